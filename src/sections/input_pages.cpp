// The NumCtrls and Axes pages: "[Inp%s]" and "[Axis %s]" sections for the
// board's analog inputs, with the calibration of their device range.

#include "app/dialog.h"
#include "base/controls.h"
#include "base/field_reading.h"
#include "sections/section_text.h"

#include <wx/settings.h>

#include <tuple>
#include <utility>

namespace {

// Width 300 with -1 for the height, so wxWidgets picks the default height.
const wxSize kNameFieldSize(300, -1);
const wxSize kNumberFieldSize(70, -1);

// The window names of one page's calibration grid.
struct CalibrationIds {
    // The members go row by row, in the order PutCalibrationGrid fills its four-column grid;
    // BuildInputPage and BuildAxesPage list their ids in this order by aggregate initialisation.
    ControlId maxButton, deviceMax, simMaxLabel, simMax;
    ControlId centreButton, deviceCenter, simMinLabel, simMin;
    ControlId minButton, deviceMin, hasCenterLabel, hasCenter;
};

// Three rows of four cells: capture button, device field, label, field or
// check box. The centre pair starts disabled, as "Has center" starts clear.
CalibrationControls PutCalibrationGrid(wxWindow* page, wxSizer* sizer, const CalibrationIds& ids)
{
    CalibrationControls c;
    auto* grid = NewGrid(3, 4);
    // Adds two cells to the grid. The max and min rows keep only the device field; the centre row
    // also keeps its button, so that ShowCentre can enable it later.
    const auto captureRow = [&](ControlId button, const char* text, ControlId field) {
        auto* capture = NewButton(page, button, text);
        Put(grid, capture, {kAllExpand, 5});
        auto* device = NewTextField(page, field, "", kNumberFieldSize);
        Put(grid, device, {kLeftCentred, 5});
        return std::make_pair(capture, device);
    };
    // The grid fills row by row, so the label and field after each capture pair complete that row:
    // SimMax sits beside DeviceMax, SimMin beside DevCenter, and "Has center" beside DeviceMin.
    c.deviceMax = captureRow(ids.maxButton, "DeviceMax >", ids.deviceMax).second;
    c.simMax = PutLabelledField(page, grid, ids.simMaxLabel, "SimMax:", ids.simMax, LabelAlign::Right,
                                kNumberFieldSize);
    std::tie(c.centreButton, c.deviceCenter) = captureRow(ids.centreButton, "DevCenter >", ids.deviceCenter);
    c.simMin = PutLabelledField(page, grid, ids.simMinLabel, "SimMin:", ids.simMin, LabelAlign::Right,
                                kNumberFieldSize);
    c.deviceMin = captureRow(ids.minButton, "DeviceMin >", ids.deviceMin).second;
    Put(grid, NewLabel(page, ids.hasCenterLabel, "Has center:", wxALIGN_RIGHT), {kRightCentred, 5});
    c.hasCenter = NewCheckBox(page, ids.hasCenter, "");
    Put(grid, c.hasCenter, {kLeftCentred, 5});
    // Both stay disabled until the check box is set and the page's "Has center" handler calls
    // ShowCentre.
    c.centreButton->Disable();
    c.deviceCenter->Disable();
    Put(sizer, grid, {kAllCentred, 0});
    return c;
}

// Keeps the centre button and field enabled exactly while "Has center" is checked; both pages'
// check box handlers call it.
void ShowCentre(const CalibrationControls& c)
{
    const bool centre = c.hasCenter->GetValue();
    c.deviceCenter->Enable(centre);
    c.centreButton->Enable(centre);
}

void ApplyIndexFieldState(wxTextCtrl* indexField, int datarefType)
{
    // A negative state leaves the Index field as it is; 1 enables it, and any other value disables
    // it.
    const int state = IndexFieldState(datarefType);
    if (state >= 0)
        indexField->Enable(state == 1);
}

wxChoice* NewDatarefTypeChoice(wxWindow* page, ControlId id)
{
    // The position of each entry is the datarefType that the Add handlers pass on, so reordering
    // the list changes the sections they write. Position 1, "Dataref int", starts selected.
    return NewChoice(page, id, {"", "Dataref int", "Dataref float", "Array int", "Array float"}, 1);
}

// The calibration fields as texts, and whether a centre is given.
CalibrationFields ReadCalibration(const CalibrationControls& c)
{
    // The aggregate order must match CalibrationFields: device max, centre and min, then sim max
    // and min, then the check box. The device centre text is read even while its field is
    // disabled.
    return {FieldText(c.deviceMax), FieldText(c.deviceCenter), FieldText(c.deviceMin),
            FieldText(c.simMax),    FieldText(c.simMin),       c.hasCenter->GetValue()};
}

} // namespace

// One column: the event fields, a rule, the dataref type, index and name, a rule, the calibration
// grid, a rule and the Add button. It keeps the controls that the handlers read later in the
// dialog's members.
void loggerDialog::BuildInputPage(wxPanel* page)
{
    auto* sizer = NewGrid(0, 1);
    // Two rows of two label and field pairs.
    auto* events = NewGrid(2, 4);
    PutLabelledField(page, events, ID_STATICTEXT61, "Last control event:", ID_TEXTCTRL59);
    inputEventField = PutLabelledField(page, events, ID_STATICTEXT64, "EvId(decimal)", ID_TEXTCTRL60,
                                       LabelAlign::Left, kNumberFieldSize);
    PutLabelledField(page, events, ID_STATICTEXT62, "Event filter", ID_TEXTCTRL61);
    currentValueField = PutLabelledField(page, events, ID_STATICTEXT63, "Current value", ID_TEXTCTRL62,
                                         LabelAlign::Left, kNumberFieldSize);
    Put(sizer, events, {kAllExpand, 0});
    Put(sizer, NewLine(page, ID_STATICLINE3, wxLI_HORIZONTAL, wxSize(10, -1)), {kAllExpand, 5});

    auto* dataref = NewGrid(0, 1);
    auto* typeRow = NewGrid(1, 0);
    inputDatarefChoice = NewDatarefTypeChoice(page, ID_CHOICE7);
    Put(typeRow, inputDatarefChoice, {kLeftCentred, 5});
    Put(typeRow, NewLabel(page, ID_STATICTEXT31, "Dataref type"), {kLeftCentred, 5});
    PutSpacer(typeRow, 20, 10, {kAllCentred, 5});
    inputIndexField = PutLabelledField(page, typeRow, ID_STATICTEXT56, "Index:", ID_TEXTCTRL49,
                                       LabelAlign::Right, kNumberFieldSize);
    // Starts disabled; UpdateInputIndexField sets it from the type choice, both when the choice
    // changes and on each paint.
    inputIndexField->Disable();
    Put(dataref, typeRow, {kAllExpand, 0});
    Put(dataref, NewLabel(page, ID_STATICTEXT34, "Dataref"), {kLeftCentred, 5});
    inputDatarefField = NewTextField(page, ID_TEXTCTRL46, "", kNameFieldSize);
    Put(dataref, inputDatarefField, {kAllExpand, 5});
    Put(sizer, dataref, {kAllExpand, 0});
    Put(sizer, NewLine(page, ID_STATICLINE4, wxLI_HORIZONTAL, wxSize(10, -1)), {kAllExpand, 5});

    inputCalibration = PutCalibrationGrid(
        page, sizer,
        {ID_BUTTON18, ID_TEXTCTRL50, ID_STATICTEXT57, ID_TEXTCTRL51, ID_BUTTON19, ID_TEXTCTRL56,
         ID_STATICTEXT58, ID_TEXTCTRL57, ID_BUTTON20, ID_TEXTCTRL58, ID_STATICTEXT60, ID_CHECKBOX4});
    Put(sizer, NewLine(page, ID_STATICLINE11, wxLI_HORIZONTAL, wxSize(10, -1)), {kAllExpand, 5});
    Put(sizer, NewButton(page, ID_BUTTON21, "Add Dataref  put section"), {kAllCentred, 5});

    page->SetSizer(sizer);
    // Fit sizes the page to what the sizer needs at least.
    sizer->Fit(page);
}

// A grid of the sixteen axis readouts over the dataref type, axis choice, dataref and section name
// fields, then a calibration grid and the Add button. The capture handlers copy from whichever
// readout the axis choice points at.
void loggerDialog::BuildAxesPage(wxPanel* page)
{
    struct AxisPair {
        ControlId label;
        const char* text;
        ControlId field;
    };
    // Index in this array is the axis number: axisFields[axis] is filled in this order, and the
    // capture handlers index it by the axis choice's selection.
    constexpr std::array<AxisPair, 16> kAxisPairs = {{
        {ID_STATICTEXT35, " 0:", ID_TEXTCTRL30}, {ID_STATICTEXT33, " 1:", ID_TEXTCTRL26},
        {ID_STATICTEXT36, " 2:", ID_TEXTCTRL27}, {ID_STATICTEXT37, " 3:", ID_TEXTCTRL28},
        {ID_STATICTEXT38, " 4:", ID_TEXTCTRL29}, {ID_STATICTEXT39, " 5:", ID_TEXTCTRL31},
        {ID_STATICTEXT40, " 6:", ID_TEXTCTRL32}, {ID_STATICTEXT41, " 7:", ID_TEXTCTRL33},
        {ID_STATICTEXT42, " 8:", ID_TEXTCTRL34}, {ID_STATICTEXT43, "9:", ID_TEXTCTRL35},
        {ID_STATICTEXT44, "10:", ID_TEXTCTRL36}, {ID_STATICTEXT45, "11:", ID_TEXTCTRL37},
        {ID_STATICTEXT46, "12:", ID_TEXTCTRL38}, {ID_STATICTEXT47, "13:", ID_TEXTCTRL39},
        {ID_STATICTEXT48, "14:", ID_TEXTCTRL40}, {ID_STATICTEXT49, "15:", ID_TEXTCTRL41},
    }};

    auto* sizer = NewGrid(0, 1);
    // Eight columns hold four label and field pairs per row, so four rows hold the sixteen axes.
    auto* axes = NewGrid(4, 8);
    for (std::size_t axis = 0; axis < kAxisPairs.size(); ++axis) {
        const AxisPair& pair = kAxisPairs[axis];
        Put(axes, NewLabel(page, pair.label, pair.text, wxALIGN_RIGHT), {kRightCentred, 3});
        axisFields[axis] = NewTextField(page, pair.field, "12345", wxSize(60, -1), wxTE_RIGHT);
        Put(axes, axisFields[axis], {kLeftCentred, 3});
    }
    Put(sizer, axes, {kAllCentred, 5});

    auto* choices = NewGrid(1, 0);
    axisDatarefChoice = NewDatarefTypeChoice(page, ID_CHOICE6);
    Put(choices, axisDatarefChoice, {kLeftCentred, 5});
    Put(choices, NewLabel(page, ID_STATICTEXT52, "Dataref type"), {kLeftCentred, 5});
    PutSpacer(choices, 20, 10, {kAllCentred, 5});
    // Entry positions equal axis numbers, which OnAddAxisSection passes on as in.axis and the
    // capture handlers use to pick axisFields; axis 0 starts selected.
    axisChoice = NewChoice(page, ID_CHOICE5,
                           {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                            "14", "15"},
                           0);
    Put(choices, axisChoice, {kLeftCentred, 5});
    Put(choices, NewLabel(page, ID_STATICTEXT50, "Axis"), {kLeftCentred, 5});
    Put(sizer, choices, {kAllExpand, 0});

    Put(sizer, NewLabel(page, ID_STATICTEXT53, "Dataref"), {kLeftCentred, 5});
    axisDatarefField = NewTextField(page, ID_TEXTCTRL42, "", kNameFieldSize);
    Put(sizer, axisDatarefField, {kAllExpand, 5});

    auto* nameRow = NewGrid(1, 0);
    axisSectionField = PutLabelledField(page, nameRow, ID_STATICTEXT54, "[section name]", ID_TEXTCTRL43,
                                        LabelAlign::Right, wxSize(200, -1));
    PutSpacer(nameRow, 20, 10, {kAllCentred, 5});
    axisIndexField = PutLabelledField(page, nameRow, ID_STATICTEXT59, "Index:", ID_TEXTCTRL48,
                                      LabelAlign::Right, kNumberFieldSize);
    axisIndexField->Disable();
    Put(sizer, nameRow, {kAllExpand, 0});

    auto* calibrationRow = NewGrid(1, 0);
    // The spacer indents the calibration grid within its row.
    PutSpacer(calibrationRow, 20, 10, {kAllCentred, 5});
    axisCalibration = PutCalibrationGrid(
        page, calibrationRow,
        {ID_BUTTON12, ID_TEXTCTRL44, ID_STATICTEXT65, ID_TEXTCTRL54, ID_BUTTON13, ID_TEXTCTRL52,
         ID_STATICTEXT66, ID_TEXTCTRL55, ID_BUTTON14, ID_TEXTCTRL53, ID_STATICTEXT67, ID_CHECKBOX3});
    Put(sizer, calibrationRow, {kAllExpand, 0});
    Put(sizer, NewButton(page, ID_BUTTON10, "Add axis section"), {kAllCentred, 5});

    page->SetSizer(sizer);
    sizer->Fit(page);
}

void loggerDialog::UpdateInputIndexField()
{
    ApplyIndexFieldState(inputIndexField, inputDatarefChoice->GetSelection());
}

void loggerDialog::UpdateAxisIndexField()
{
    ApplyIndexFieldState(axisIndexField, axisDatarefChoice->GetSelection());
}

// White on black and bold for the chosen axis; the others look like the
// page's "Dataref" field.
void loggerDialog::HighlightAxis(int axis)
{
    // The plain look is read from the Dataref field on each call, so the axis chosen before goes
    // back to that look here.
    const wxColour text = axisDatarefField->GetForegroundColour();
    const wxColour background = axisDatarefField->GetBackgroundColour();
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    for (int i = 0; i < static_cast<int>(axisFields.size()); ++i) {
        wxTextCtrl* field = axisFields[i];
        const bool chosen = i == axis;
        field->SetForegroundColour(chosen ? *wxWHITE : text);
        field->SetBackgroundColour(chosen ? *wxBLACK : background);
        field->SetFont(chosen ? font.Bold() : font);
        // Erasing the background as well makes the new background colour show at once.
        field->Refresh(true);
    }
}

void loggerDialog::OnInputDatarefChoice(wxCommandEvent&) { UpdateInputIndexField(); }

void loggerDialog::OnInputPagePaint(wxPaintEvent& event)
{
    // Applied on every paint, the Index field follows the dataref type even when the selection
    // changes without a choice event.
    UpdateInputIndexField();
    event.Skip(); // the panel paints itself as usual
}

// The captured device value is the "Current value" text as it stands, copied unchanged.
void loggerDialog::OnInputCaptureMax(wxCommandEvent&) { CopyText(currentValueField, inputCalibration.deviceMax); }

void loggerDialog::OnInputCaptureCenter(wxCommandEvent&)
{
    CopyText(currentValueField, inputCalibration.deviceCenter);
}

void loggerDialog::OnInputCaptureMin(wxCommandEvent&) { CopyText(currentValueField, inputCalibration.deviceMin); }

void loggerDialog::OnInputHasCenter(wxCommandEvent&) { ShowCentre(inputCalibration); }

void loggerDialog::OnAddInputSection(wxCommandEvent&)
{
    // Section name, type, index, dataref and calibration are read from the fields; in.axis is left
    // unset, as input sections have none.
    AnalogSectionInput in;
    in.datarefType = inputDatarefChoice->GetSelection();
    in.index = FieldInteger(inputIndexField);
    // The input page's calibration goes through CalibrateInputFields, the axis page's through
    // CalibrateAxisFields.
    in.calibration = CalibrateInputFields(ReadCalibration(inputCalibration));
    in.dataref = FieldText(inputDatarefField);
    // The "EvId(decimal)" text becomes the section's name.
    in.name = FieldText(inputEventField);
    AppendRemarksBlock(); // also when no section follows
    AppendSection(FormatInputSection(in));
}

void loggerDialog::OnAxisDatarefChoice(wxCommandEvent&) { UpdateAxisIndexField(); }

void loggerDialog::OnAxisChanged(wxCommandEvent&) { HighlightAxis(axisChoice->GetSelection()); }

void loggerDialog::OnAxisCaptureMax(wxCommandEvent&)
{
    // On the Axes page the device value comes from the readout of the axis chosen in "Axis", not
    // from a single current-value field.
    CopyText(axisFields[axisChoice->GetSelection()], axisCalibration.deviceMax);
}

void loggerDialog::OnAxisCaptureCenter(wxCommandEvent&)
{
    CopyText(axisFields[axisChoice->GetSelection()], axisCalibration.deviceCenter);
}

void loggerDialog::OnAxisCaptureMin(wxCommandEvent&)
{
    CopyText(axisFields[axisChoice->GetSelection()], axisCalibration.deviceMin);
}

void loggerDialog::OnAxisHasCenter(wxCommandEvent&) { ShowCentre(axisCalibration); }

void loggerDialog::OnAddAxisSection(wxCommandEvent&)
{
    AnalogSectionInput in;
    in.datarefType = axisDatarefChoice->GetSelection();
    // The axis number is the choice's position, "0" to "15".
    in.axis = axisChoice->GetSelection();
    in.index = FieldInteger(axisIndexField);
    in.calibration = CalibrateAxisFields(ReadCalibration(axisCalibration));
    in.dataref = FieldText(axisDatarefField);
    // The section name comes from the page's "[section name]" field, not from an event id.
    in.name = FieldText(axisSectionField);
    AppendRemarksBlock(); // also when no section follows
    AppendSection(FormatAxisSection(in));
}
