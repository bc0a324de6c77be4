// The yardstick for the program's own cost: the least a program of the same
// design pays to the toolkit. One modal dialog with one text field and a
// 20 ms timer whose ticks do nothing.
//
// With --write N it also shows N control events a second the way the event
// monitor does, each written into a second field as its body beside its
// identifier: the toolkit's own cost of that visible work. With --readings
// it shows a reading at every display frame the way NumCtrls does: three
// fields written and a gauge of the same size with a trace redrawn.

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <cstring>

namespace {

// A frame at 60 Hz.
constexpr int kFrameMs = 16;

// The least a gauge of NumCtrls' size costs: a frame, a bar and a trace of
// one line per column.
class FloorGauge : public wxWindow {
public:
    explicit FloorGauge(wxWindow* parent) : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(420, 96))
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
    }
    int reading = 0;

private:
    void Paint()
    {
        wxPaintDC dc(this);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.DrawText(wxString::Format("Raw %d", reading), 2, 0);
        dc.DrawRectangle(1, 20, 16, 75);
        for (int x = 22; x < 418; ++x)
            dc.DrawLine(x, 20 + (x + reading) % 70, x, 25 + (x + reading) % 70);
    }
};

class FloorDialog : public wxDialog {
public:
    FloorDialog(int writesPerSecond, bool readings) : wxDialog(nullptr, wxID_ANY, "Floor program")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        idField = new wxTextCtrl(this, wxID_ANY);
        sizer->Add(idField, wxSizerFlags().Border().Expand());
        if (writesPerSecond > 0 || readings) {
            bodyField = new wxTextCtrl(this, wxID_ANY);
            sizer->Add(bodyField, wxSizerFlags().Border().Expand());
        }
        if (writesPerSecond > 0) {
            writer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowEvent(); });
            writer.Start(1000 / writesPerSecond, wxTIMER_CONTINUOUS);
        }
        if (readings) {
            valueField = new wxTextCtrl(this, wxID_ANY);
            sizer->Add(valueField, wxSizerFlags().Border().Expand());
            gauge = new FloorGauge(this);
            sizer->Add(gauge, wxSizerFlags().Border());
            writer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowReading(); });
            writer.Start(kFrameMs, wxTIMER_CONTINUOUS);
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

    void ShowReading()
    {
        const int value = (++events * 37) & 0xFFFF;
        idField->SetValue("163");
        bodyField->SetValue(wxString::Format("{1A3%04X}", value));
        valueField->SetValue(wxString::Format("%d", value));
        gauge->reading = value;
        gauge->Refresh(false);
    }

    wxTextCtrl* idField = nullptr;
    wxTextCtrl* bodyField = nullptr;
    wxTextCtrl* valueField = nullptr;
    FloorGauge* gauge = nullptr;
    wxTimer ticks, writer;
    int events = 0;
};

int writesPerSecond = 0;
bool readings = false;

class FloorApp : public wxApp {
public:
    bool OnInit() override
    {
        {
            FloorDialog dialog(writesPerSecond, readings);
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
    readings = argc == 2 && std::strcmp(argv[1], "--readings") == 0;
    int toolkitArgs = 1; // the options above are this program's own
    wxEntry(toolkitArgs, argv);
    return 0;
}
