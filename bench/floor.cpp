// The yardstick for the program's own cost: the least a program of the same
// design pays to the toolkit. One modal dialog with one text field and a
// 20 ms timer whose ticks do nothing.
//
// With --write N it also shows N control events a second the way the event
// monitor does, each written into a second field as its body beside its
// identifier: the toolkit's own cost of that visible work.

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <cstring>

namespace {

class FloorDialog : public wxDialog {
public:
    explicit FloorDialog(int writesPerSecond) : wxDialog(nullptr, wxID_ANY, "Floor program")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        idField = new wxTextCtrl(this, wxID_ANY);
        sizer->Add(idField, wxSizerFlags().Border().Expand());
        if (writesPerSecond > 0) {
            bodyField = new wxTextCtrl(this, wxID_ANY);
            sizer->Add(bodyField, wxSizerFlags().Border().Expand());
            writer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowEvent(); });
            writer.Start(1000 / writesPerSecond, wxTIMER_CONTINUOUS);
        }
        SetSizerAndFit(sizer);
        ticks.Bind(wxEVT_TIMER, [](wxTimerEvent&) {});
        ticks.Start(20, wxTIMER_CONTINUOUS);
    }

private:
    void ShowEvent()
    {
        const int id = ++events & 0xFF;
        idField->SetValue(wxString::Format("%d", id));
        bodyField->SetValue(wxString::Format("{1%02X}", id));
    }

    wxTextCtrl* idField = nullptr;
    wxTextCtrl* bodyField = nullptr;
    wxTimer ticks, writer;
    int events = 0;
};

int writesPerSecond = 0;

class FloorApp : public wxApp {
public:
    bool OnInit() override
    {
        {
            FloorDialog dialog(writesPerSecond);
            dialog.ShowModal();
        }
        return false;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(FloorApp);

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        writesPerSecond = std::atoi(argv[2]);
    int toolkitArgs = 1; // the options above are this program's own
    wxEntry(toolkitArgs, argv);
    return 0;
}
