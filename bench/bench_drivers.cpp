// The link timer's output through models of the serial drivers boards come
// with: frames a second of each kind, the worst wait in the driver (the
// board's time) and the GUI time of a tick, one row per driver, rate and sizes, each
// against its goal. The model's clock moves 20 ms a tick; the GUI time is
// measured on the real clock. Prints the same rows as bench_link.

#include "base/control_roles.h"
#include "bench_rows.h"
#include "dialog_access.h"
#include "driver_model.h"
#include "frame_reader.h"
#include "link/port_closer.h"
#include "output_capture.h"
#include "pseudo_board.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/notebook.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

struct Case {
    // The driver is ignored when `nativePace` is set: the model is then a native USB board reading
    // at that pace.
    DriverKind driver;
    int baud;
    int numericSize, discreteSize;
    // Numeric and discrete frames must each reach `framesGoal`; {DET} frames must reach
    // `detectGoal` and, as `main` checks, stay at or below 5 a second.
    double framesGoal, detectGoal; // a second, each
    double nativePace = 0;         // a native USB board's bytes a second; 0: the line's rate
    // The line's rate, e.g. 9600 / 11 ≈ 873 bytes a second, the same pace the last case gives its
    // native board.
    double Pace() const { return nativePace > 0 ? nativePace : baud / 11.0; }
};

struct Result {
    double numeric = 0, discrete = 0, detect = 0;
    double worstWaitMs = 0, boundMs = 0, longestTickMs = 0;
    // Turns false as soon as any delivered frame reads as garbled.
    bool whole = true;
};

template <class T>
T* Control(loggerDialog& dialog, ControlId id)
{
    // Null when no window of that name under the dialog is a `T`; the callers here use the result
    // without checking.
    return dynamic_cast<T*>(wxWindow::FindWindowByName(NameOf(id), &dialog));
}

void SetText(loggerDialog& dialog, ControlId id, const std::string& text)
{
    Control<wxComboBox>(dialog, id)->SetValue(text);
}

void Click(loggerDialog& dialog, ControlId id)
{
    auto* button = Control<wxButton>(dialog, id);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Builds a dialog whose port writes into the driver model, drives its link by hand for 250 ticks
// (5 s of model time, 20 ms a tick) and reads back what the model delivered. Each tick is timed on
// the real clock, while the backlog is read from the model's own clock.
Result Measure(const Case& c)
{
    constexpr int kSeconds = 5, kTicks = kSeconds * 50;
    const OutputCapture quiet;
    PseudoBoard board; // the port Open finds; the model takes its output
    DriverModel model = c.nativePace > 0 ? DriverModel::NativeUsbBoard(c.nativePace) : DriverModel(c.driver, c.baud);
    auto dialog = std::make_unique<loggerDialog>(nullptr);
    // Stopped so that only the explicit `Tick` calls below send anything to the model.
    DialogInspector::LinkTimer(*dialog).Stop();
    DialogInspector::Port(*dialog).UsePortIo(model);
    // Baud, sizes and port are all set before the Open click, which opens the link with them.
    SetText(*dialog, kBaudBox, std::to_string(c.baud));
    SetText(*dialog, kNumericSizeBox, std::to_string(c.numericSize));
    SetText(*dialog, kDiscreteSizeBox, std::to_string(c.discreteSize));
    SetText(*dialog, kPortBox, board.SlavePath());
    Click(*dialog, kOpenButton);
    Control<wxNotebook>(*dialog, kNotebook)->SetSelection(IndexOf(Page::Indication));

    Result result;
    // Warm-up ticks, neither timed nor sampled; the model's clock does not move during them.
    for (int i = 0; i < 49; ++i)
        DialogInspector::Tick(*dialog);
    for (int i = 0; i < kTicks; ++i) {
        const auto before = Clock::now();
        DialogInspector::Tick(*dialog);
        result.longestTickMs =
            std::max(result.longestTickMs, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        // Read after the tick has queued its frames and before the clock moves, so this is the
        // backlog at its highest point in the tick.
        result.worstWaitMs = std::max(result.worstWaitMs, 1000 * model.WaitingSeconds());
        model.Advance(20ms);
    }
    FrameReader reader(c.numericSize, c.discreteSize);
    for (const OutputFrame& frame : reader.Feed(model.Delivered())) {
        result.numeric += frame.kind == OutputFrame::Kind::Numeric;
        result.discrete += frame.kind == OutputFrame::Kind::Discrete;
        result.detect += frame.kind == OutputFrame::Kind::Detect;
        result.whole = result.whole && frame.kind != OutputFrame::Kind::Garbled;
    }
    // Counts over the 5 model seconds, e.g. 200 numeric frames give 40 a second, just meeting a
    // goal of 40.
    result.numeric /= kSeconds;
    result.discrete /= kSeconds;
    result.detect /= kSeconds;
    const double tickFrames = OutputMemory::FrameLength(c.numericSize) + OutputMemory::FrameLength(c.discreteSize) + 5;
    // The allowed backlog: the fresh-data time plus how long one tick's bytes (both frames and 5
    // more) take at the case's pace.
    result.boundMs = 1000 * (LineShare::kFreshSeconds + tickFrames / c.Pace());
    Click(*dialog, kCloseButton);
    // The port is closed and released here, while the model it writes to still exists; the model
    // goes when this function returns.
    FinishEndingPorts(); // the model's port is released before the model goes
    return result;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    // Fails when there is no display, since the dialog needs one.
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "bench_drivers: no display\n");
        return 1;
    }
    using K = DriverKind;
    // Fields in order: driver, baud, numeric size, discrete size, frames goal, {DET} goal, and
    // optionally a native board's pace. A discrete size of 1024, or a lower baud, lowers the frame
    // goal to what the line can carry.
    const Case cases[] = {
        {K::CdcAcm, 115200, 128, 64, 40, 4.5},  {K::UsbSerial, 115200, 128, 64, 40, 4.5},
        {K::UsbSerial, 115200, 128, 1024, 4, 4}, {K::UsbSerial, 38400, 128, 64, 8, 4},
        {K::CdcAcm, 9600, 128, 64, 2, 4},       {K::UsbSerial, 9600, 128, 64, 2, 4},
        {K::Uart, 9600, 128, 64, 2, 4},         {K::PseudoTerminal, 115200, 128, 64, 40, 4.5},
        {K::PseudoTerminal, 9600, 128, 64, 2, 4}, {K::CdcAcm, 115200, 128, 64, 2, 4, 873},
    };
    for (const Case& c : cases) {
        const Result r = Measure(c);
        // A row passes only when every rate, the backlog bound, the 5 ms tick limit and frame
        // wholeness all hold.
        const bool pass = r.numeric >= c.framesGoal && r.discrete >= c.framesGoal && r.detect >= c.detectGoal &&
                          r.detect <= 5 && r.worstWaitMs <= r.boundMs && r.longestTickMs <= 5 && r.whole;
        const std::string board = c.nativePace > 0 ? Format(", board reading %.0f B/s", c.nativePace) : "";
        const std::string metric = std::string("driver model: ") + FactsOf(c.driver).name + " " +
                                   std::to_string(c.baud) + " baud" + board + ", sizes " + std::to_string(c.numericSize) + "/" +
                                   std::to_string(c.discreteSize);
        const std::string value =
            Format("numeric %.1f/s, discrete %.1f/s, {DET} %.1f/s, worst backlog %.0f ms, tick %.2f ms", r.numeric,
                   r.discrete, r.detect, r.worstWaitMs, r.longestTickMs) +
            (r.whole ? "" : ", CUT FRAMES");
        const std::string goal = Format(">= %.0f/s each, {DET} %.1f-5/s, backlog <= %.0f ms, tick <= 5 ms, whole",
                                        c.framesGoal, c.detectGoal, r.boundMs);
        PrintRow(metric, value, goal, pass);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
