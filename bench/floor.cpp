// The yardstick for the program's own cost: the least a program of the same
// design pays to the toolkit. One modal dialog with one text field and a
// 20 ms timer whose ticks do nothing.

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace {

class FloorDialog : public wxDialog {
public:
    FloorDialog() : wxDialog(nullptr, wxID_ANY, "Floor program")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxTextCtrl(this, wxID_ANY), wxSizerFlags().Border().Expand());
        SetSizerAndFit(sizer);
        ticks.Bind(wxEVT_TIMER, [](wxTimerEvent&) {});
        ticks.Start(20, wxTIMER_CONTINUOUS);
    }

private:
    wxTimer ticks;
};

class FloorApp : public wxApp {
public:
    bool OnInit() override
    {
        {
            FloorDialog dialog;
            dialog.ShowModal();
        }
        return false;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(FloorApp);

int main(int argc, char** argv)
{
    wxEntry(argc, argv);
    return 0;
}
