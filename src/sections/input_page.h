#pragma once
// The NumCtrls page: the live readings of the board's analog inputs ("Last
// control event:", "EvId(decimal)", "Current value", a gauge and a sweep
// over the input's travel), and "[Inp%s]" sections with the calibration of
// their device range. Owns its controls and the recent readings. Appends
// the sections it composes to the result pane; shows the readings the board
// exchange hands it.

#include "base/controls.h"
#include "exchange/event_monitor.h"
#include "sections/binding_line.h"
#include "sections/calibration_grid.h"
#include "sections/live_reading.h"
#include "sections/section_sink.h"

#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/tglbtn.h>

class ReadingGauge;

class InputPage : public PagePanel, public ReadingMonitor {
public:
    InputPage(wxWindow* notebook, SectionSink& results, PluginBindings& bindings);

    bool Record(const DeviceMessage& message, LiveClock::time_point at) override;
    void ShowReading(int eventId, const std::string& body, int value) override;

private:
    void BuildContents() override;
    void Build();
    wxSizer* BuildReadings();
    void UpdateInputIndexField();
    // The line under the calibration grid, "Add" and the gauge after a
    // change of the calibration.
    void ShowCalibration();
    // The gauge after a reading, a change of the calibration or of "Zoom",
    // and while the input rests.
    void ShowGauge();
    void OnInputDatarefChoice(wxCommandEvent& event);
    void OnInputPagePaint(wxPaintEvent& event);
    void OnFilterText(wxCommandEvent& event);
    void OnSweep(wxCommandEvent& event);
    void OnTraceTimer(wxTimerEvent& event);
    void OnAddInputSection(wxCommandEvent& event);
    // The file's [Inp%s] section of the identifier, once there is one.
    std::string InputBindingText(const PluginFile& file) const;

    SectionSink& results;
    BindingLine bindingLine;
    wxTextCtrl* eventBodyField = nullptr;  // "Last control event:"
    wxTextCtrl* inputEventField = nullptr; // "EvId(decimal)", the section name
    wxTextCtrl* filterField = nullptr;     // "Event filter"
    wxTextCtrl* currentValueField = nullptr;
    ReadingGauge* gauge = nullptr;
    wxCheckBox* zoomBox = nullptr;
    wxChoice* inputDatarefChoice = nullptr;
    wxTextCtrl* inputIndexField = nullptr;
    wxTextCtrl* inputDatarefField = nullptr;
    CalibrationGrid calibration;
    wxToggleButton* sweepButton = nullptr;
    wxStaticText* calibrationLine = nullptr;
    wxButton* addButton = nullptr;

    EventFilter filter{""};
    ReadingHistory history;
    int historyEventId = -1; // the input whose readings the history holds
    std::optional<int> lastReading;
    LiveClock::time_point lastReadingAt;
    Sweep sweep;
    wxTimer traceTimer; // moves the trace on while the input rests
};
