/*
 * Builds and runs the page for analog inputs. It shows the board's readings, keeps their recent
 * history for the gauge, and composes a section from the dataref fields and the calibration grid.
 * Record drops messages that the event filter rejects and feeds the history and the sweep.
 * ShowReading writes the reading fields, carries a running sweep's range into the grid and redraws
 * the gauge. Edits in the grid call ShowCalibration, which updates the line under the grid and the
 * gauge. The trace timer keeps redrawing between readings, and the "Sweep" toggle turns range
 * capture on and off.
 */
#include "sections/input_page.h"

#include "base/controls.h"
#include "base/field_reading.h"
#include "base/number_text.h"
#include "sections/bindings.h"
#include "sections/reading_gauge.h"

#include <cmath>

namespace {
const wxSize kNameFieldSize(300, -1);
const wxSize kNumberFieldSize(70, -1);
// How often the trace moves on while no reading comes.
constexpr int kTraceStepMs = 200;
} // namespace

// The lambda reads inputEventField, which only BuildReadings sets, so the binding text must not be
// asked for before BuildContents.
InputPage::InputPage(wxWindow* notebook, SectionSink& results, PluginBindings& bindings)
    : PagePanel(notebook, ID_PANEL6),
      results(results),
      bindingLine(bindings, [this](const PluginFile& file) { return InputBindingText(file); })
{
}

void InputPage::BuildContents()
{
    Build();
    ShowCalibration();
    bindingLine.ShowBinding();
}

void InputPage::Build()
{
    auto* sizer = NewGrid(0, 1);
    // BuildReadings runs first because the grid's reading callback and the binding handler below
    // use currentValueField and inputEventField, which it creates.
    Put(sizer, BuildReadings(), {kAllExpand, 0});
    Put(sizer, NewHorizontalLine(this, ID_STATICLINE3), {kAllExpand, 5});

    auto* dataref = NewGrid(0, 1);
    auto* typeRow = NewGrid(1, 0);
    inputDatarefChoice = NewDatarefTypeChoice(this, ID_CHOICE7);
    inputDatarefChoice->Bind(wxEVT_CHOICE, &InputPage::OnInputDatarefChoice, this);
    Put(typeRow, inputDatarefChoice, {kLeftCentred, 5});
    Put(typeRow, NewLabel(this, ID_STATICTEXT31, "Dataref type"), {kLeftCentred, 5});
    PutSpacer(typeRow, 20, 10, {kAllCentred, 5});
    inputIndexField = PutLabelledField(this, typeRow, ID_STATICTEXT56, "Index:", ID_TEXTCTRL49,
                                       LabelAlign::Right, kNumberFieldSize);
    // Starts disabled. ApplyIndexFieldState leaves it alone while the empty entry is chosen, so it
    // stays off until an array type is picked.
    inputIndexField->Disable();
    Put(dataref, typeRow, {kAllExpand, 0});
    Put(dataref, NewLabel(this, ID_STATICTEXT34, "Dataref"), {kLeftCentred, 5});
    inputDatarefField = NewTextField(this, ID_TEXTCTRL46, "", kNameFieldSize);
    Put(dataref, inputDatarefField, {kAllExpand, 5});
    Put(sizer, dataref, {kAllExpand, 0});
    Put(sizer, NewHorizontalLine(this, ID_STATICLINE4), {kAllExpand, 5});

    auto* calibrationRow = NewGrid(1, 0);
    // The ids follow the member order of CalibrationIds: in each row the capture button, device
    // field, label and field or check box, with the maximum row first. The reading callback
    // returns currentValueField, so a capture button copies the latest reading's text.
    calibration.Build(this, calibrationRow,
                      {ID_BUTTON18, ID_TEXTCTRL50, ID_STATICTEXT57, ID_TEXTCTRL51, ID_BUTTON19, ID_TEXTCTRL56,
                       ID_STATICTEXT58, ID_TEXTCTRL57, ID_BUTTON20, ID_TEXTCTRL58, ID_STATICTEXT60, ID_CHECKBOX4},
                      [this] { return currentValueField; }, [this] { ShowCalibration(); });
    sweepButton = new wxToggleButton(this, IdOf(ID_TOGGLEBUTTON1), _("Sweep"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, NameOf(ID_TOGGLEBUTTON1));
    sweepButton->SetToolTip(_("While on, DeviceMin and DeviceMax follow the lowest and highest reading; "
                              "when it stops, DevCenter takes where the input rests"));
    sweepButton->Bind(wxEVT_TOGGLEBUTTON, &InputPage::OnSweep, this);
    Put(calibrationRow, sweepButton, {kAllCentred, 5});
    Put(sizer, calibrationRow, {kAllCentredHorizontally, 0});
    calibrationLine = NewCalibrationLine(this, ID_STATICTEXT72);
    Put(sizer, calibrationLine, {kAllCentred, 2});
    Put(sizer, NewHorizontalLine(this, ID_STATICLINE11), {kAllExpand, 5});
    addButton = NewButton(this, ID_BUTTON21, "Add Dataref  put section");
    addButton->Bind(wxEVT_BUTTON, &InputPage::OnAddInputSection, this);
    Put(sizer, addButton, {kAllCentred, 5});
    Put(sizer, bindingLine.Build(this, ID_STATICTEXT83), {kAllExpand, 5});
    // The board's readings and the user's typing both change the section's name.
    inputEventField->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { bindingLine.ShowBinding(); });

    traceTimer.Bind(wxEVT_TIMER, &InputPage::OnTraceTimer, this);
    Bind(wxEVT_PAINT, &InputPage::OnInputPagePaint, this);
    SetSizer(sizer);
    sizer->Fit(this);
}

// The fields the board writes, the filter, and the gauge under them.
wxSizer* InputPage::BuildReadings()
{
    auto* readings = NewGrid(0, 1);
    auto* events = NewGrid(2, 4);
    eventBodyField = PutLabelledField(this, events, ID_STATICTEXT61, "Last control event:", ID_TEXTCTRL59);
    inputEventField = PutLabelledField(this, events, ID_STATICTEXT64, "EvId(decimal)", ID_TEXTCTRL60,
                                       LabelAlign::Left, kNumberFieldSize);
    filterField = PutLabelledField(this, events, ID_STATICTEXT62, "Event filter", ID_TEXTCTRL61);
    // Each keystroke rebuilds the filter, and Record applies it only to messages that come later.
    filterField->Bind(wxEVT_TEXT, &InputPage::OnFilterText, this);
    currentValueField = PutLabelledField(this, events, ID_STATICTEXT63, "Current value", ID_TEXTCTRL62,
                                         LabelAlign::Left, kNumberFieldSize);
    Put(readings, events, {kAllExpand, 0});

    auto* gaugeRow = NewGrid(1, 0);
    gauge = new ReadingGauge(this, history);
    Put(gaugeRow, gauge, {kAllCentred, 5});
    zoomBox = NewCheckBox(this, ID_CHECKBOX5, "Zoom");
    zoomBox->SetToolTip(_("Scale the gauge to the range seen instead of 0 to 65535"));
    zoomBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ShowGauge(); });
    Put(gaugeRow, zoomBox, {kAllCentred, 5});
    Put(readings, gaugeRow, {kAllExpand, 0});
    return readings;
}

bool InputPage::Record(const DeviceMessage& message, LiveClock::time_point at)
{
    // A message the filter rejects returns false before it touches the history or the sweep.
    if (!IsShownReading(message, filter))
        return false;
    // For example, after readings of event 5, the first reading of event 7 clears the history,
    // which then starts over with it, so the noise covers a single input.
    if (message.eventId != historyEventId) {
        history.Clear(); // one input's readings tell nothing of another's noise
        historyEventId = message.eventId;
    }
    history.Add(message.value, at);
    lastReadingAt = at;
    // sweep.Add is called whether or not the sweep is on. ShowReading copies the sweep's range
    // into the grid only while it is on.
    sweep.Add(message.value);
    return true;
}

void InputPage::ShowReading(int eventId, const std::string& body, int value)
{
    ShowText(eventBodyField, wxString(body.c_str(), wxConvLibc));
    ShowText(inputEventField, wxString::Format("%d", eventId));
    ShowText(currentValueField, wxString::Format("%d", value));
    // Kept so that the gauge, including the timer's redraws, can show the simulator value without
    // a new reading.
    lastReading = value;
    // Only while the sweep is on and has a range are both device fields set from its lowest and
    // highest values, as typing would set them.
    if (sweep.IsOn() && sweep.Range())
        calibration.SetDeviceRange(sweep.Range()->lowest, sweep.Range()->highest);
    ShowGauge(); // the line under the grid follows the fields, not the readings
    // Started on the first reading after a stop. Later readings find it running and leave its
    // schedule alone.
    if (!traceTimer.IsRunning())
        traceTimer.Start(kTraceStepMs);
}

void InputPage::ShowCalibration()
{
    // NumCtrls tells Describe which page's rules to judge by, and OnAddInputSection passes the
    // same value to CalibrationProblem.
    ShowCalibrationLine(calibrationLine, addButton, calibration.Describe(CalibrationPage::NumCtrls));
    ShowGauge();
}

void InputPage::ShowGauge()
{
    // The gauge takes its range from the grid's text, so edits show on it before any section is
    // added.
    const CalibrationFields fields = calibration.Read();
    ReadingGauge::View view;
    view.reading = lastReading;
    view.deviceMin = ParseInteger(fields.deviceMin);
    view.deviceMax = ParseInteger(fields.deviceMax);
    // Without "Has center", no centre goes to the gauge, whatever the centre field holds.
    if (fields.hasCenter)
        view.deviceCenter = ParseInteger(fields.deviceCenter);
    view.zoomed = zoomBox->GetValue();
    view.noise = history.Noise(LiveClock::now());
    // Before the first reading there is nothing to convert, so the simulator value and the speech
    // stay unset.
    if (lastReading) {
        const Calibration composed = CalibrateInputFields(fields);
        const double value = SimulatorValue(composed, *lastReading);
        if (std::isfinite(value))
            view.simulatorValue = SimulatorValueText(value);
        view.speech = GaugeSpeech(*lastReading, composed, view.noise);
    }
    gauge->Show(view);
}

// The trace and the noise keep moving while the input rests, until its
// readings have all passed out of the trace or the page is out of sight.
void InputPage::OnTraceTimer(wxTimerEvent&)
{
    // For example, once the last reading is older than kTraceSpan, the timer stops, and the next
    // ShowReading starts it again.
    if (!IsShownOnScreen() || LiveClock::now() - lastReadingAt > ReadingHistory::kTraceSpan) {
        traceTimer.Stop();
        return;
    }
    ShowGauge();
}

void InputPage::UpdateInputIndexField()
{
    ApplyIndexFieldState(inputIndexField, inputDatarefChoice->GetSelection());
}

void InputPage::OnInputDatarefChoice(wxCommandEvent&) { UpdateInputIndexField(); }

void InputPage::OnInputPagePaint(wxPaintEvent& event)
{
    // Each paint re-applies the state from the current choice, so "Index:" follows the selection
    // even when it changes without a wxEVT_CHOICE, which SetSelection does not send.
    UpdateInputIndexField();
    event.Skip(); // the panel paints itself as usual
}

void InputPage::OnFilterText(wxCommandEvent&) { filter = EventFilter(FieldText(filterField)); }

// Stopped, with "Has center", DevCenter takes where the input rests now.
void InputPage::OnSweep(wxCommandEvent&)
{
    if (sweepButton->GetValue()) {
        sweep.Start();
        return;
    }
    sweep.Stop();
    // On stopping, the sweep's range is written into the grid once more; nothing is written if the
    // sweep never got a range.
    if (sweep.Range())
        calibration.SetDeviceRange(sweep.Range()->lowest, sweep.Range()->highest);
    if (calibration.Read().hasCenter)
        if (const std::optional<int> centre = history.RestingMean(LiveClock::now()))
            calibration.SetDeviceCenter(*centre);
}

void InputPage::OnAddInputSection(wxCommandEvent&)
{
    // Must come before ShowCalibration, so that the line redrawn for this press already judges
    // empty fields.
    calibration.AddPressed();
    ShowCalibration();
    const CalibrationFields fields = calibration.Read();
    if (!CalibrationProblem(fields, CalibrationPage::NumCtrls).empty())
        return; // the line under the grid says why
    AnalogSectionInput in;
    in.datarefType = inputDatarefChoice->GetSelection();
    // The index is read even when the field is disabled for a plain dataref.
    in.index = FieldInteger(inputIndexField);
    in.calibration = CalibrateInputFields(fields);
    in.dataref = FieldText(inputDatarefField);
    // The section's name is the "EvId(decimal)" text, whether the board wrote it or the user typed
    // it.
    in.name = FieldText(inputEventField);
    bindingLine.Append(results, FormatInputSection(in)); // the remarks block also when no section follows
}

// Nothing to look up before a reading came or an identifier was typed.
std::string InputPage::InputBindingText(const PluginFile& file) const
{
    return inputEventField->IsEmpty() ? "" : InputBinding(file, FieldText(inputEventField));
}
