/*
 * Lays out the Axes page and turns its form into an axis section. The sixteen value fields are
 * made in kAxisPairs order, so axisFields[n] is axis n, and the axis choice picks which field is
 * highlighted, which one the calibration grid's capture buttons copy from, and which axis the
 * binding line describes. BuildContents must run Build first, because the selection, the highlight
 * and both lines touch controls that Build creates. "Add" appends a section through the binding
 * line only when the calibration shows no problem.
 */
#include "sections/axes_page.h"

#include "base/controls.h"
#include "base/field_reading.h"
#include "sections/bindings.h"

#include <wx/settings.h>

namespace {

const wxSize kNameFieldSize(300, -1);
const wxSize kNumberFieldSize(70, -1);

// An axis value field and its label.
struct AxisPair {
    ControlId label;
    const char* text;
    ControlId field;
};

// By axis number.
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

} // namespace

// The describe lambda reads axisChoice each time it is called, so the binding line must not be
// asked for a description before Build has created the choice.
AxesPage::AxesPage(wxWindow* notebook, SectionSink& results, PluginBindings& bindings)
    : PagePanel(notebook, ID_PANEL3),
      results(results),
      bindingLine(bindings, [this](const PluginFile& file) { return AxisBinding(file, axisChoice->GetSelection()); })
{
}

void AxesPage::BuildContents()
{
    Build();
    // Selection and highlight both start at axis 0, the choice's initial item, so the grid and the
    // binding line agree on which field is current.
    axisChoice->SetSelection(0);
    HighlightAxis(0);
    ShowCalibration();
    bindingLine.ShowBinding();
}

void AxesPage::ShowCalibration()
{
    ShowCalibrationLine(calibrationLine, addButton, calibration.Describe(CalibrationPage::Axes));
}

void AxesPage::Build()
{
    auto* sizer = NewGrid(0, 1);
    auto* axes = NewGrid(4, 8);
    for (std::size_t axis = 0; axis < kAxisPairs.size(); ++axis) {
        const AxisPair& pair = kAxisPairs[axis];
        Put(axes, NewLabel(this, pair.label, pair.text, wxALIGN_RIGHT), {kRightCentred, 3});
        axisFields[axis] = NewTextField(this, pair.field, "12345", wxSize(60, -1), wxTE_RIGHT);
        Put(axes, axisFields[axis], {kLeftCentred, 3});
    }
    Put(sizer, axes, {kAllCentred, 5});

    auto* choices = NewGrid(1, 0);
    axisDatarefChoice = NewDatarefTypeChoice(this, ID_CHOICE6);
    axisDatarefChoice->Bind(wxEVT_CHOICE, &AxesPage::OnAxisDatarefChoice, this);
    Put(choices, axisDatarefChoice, {kLeftCentred, 5});
    Put(choices, NewLabel(this, ID_STATICTEXT52, "Dataref type"), {kLeftCentred, 5});
    PutSpacer(choices, 20, 10, {kAllCentred, 5});
    axisChoice = NewChoice(this, ID_CHOICE5,
                           {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                            "14", "15"},
                           0);
    axisChoice->Bind(wxEVT_CHOICE, &AxesPage::OnAxisChanged, this);
    Put(choices, axisChoice, {kLeftCentred, 5});
    Put(choices, NewLabel(this, ID_STATICTEXT50, "Axis"), {kLeftCentred, 5});
    Put(sizer, choices, {kAllExpand, 0});

    Put(sizer, NewLabel(this, ID_STATICTEXT53, "Dataref"), {kLeftCentred, 5});
    axisDatarefField = NewTextField(this, ID_TEXTCTRL42, "", kNameFieldSize);
    Put(sizer, axisDatarefField, {kAllExpand, 5});

    auto* nameRow = NewGrid(1, 0);
    axisSectionField = PutLabelledField(this, nameRow, ID_STATICTEXT54, "[section name]", ID_TEXTCTRL43,
                                        LabelAlign::Right, wxSize(200, -1));
    PutSpacer(nameRow, 20, 10, {kAllCentred, 5});
    axisIndexField = PutLabelledField(this, nameRow, ID_STATICTEXT59, "Index:", ID_TEXTCTRL48,
                                      LabelAlign::Right, kNumberFieldSize);
    // The field starts disabled; only a dataref-type choice event turns it on or off, through
    // UpdateAxisIndexField.
    axisIndexField->Disable();
    Put(sizer, nameRow, {kAllExpand, 0});

    auto* calibrationRow = NewGrid(1, 0);
    PutSpacer(calibrationRow, 20, 10, {kAllCentred, 5});
    calibration.Build(this, calibrationRow,
                      {ID_BUTTON12, ID_TEXTCTRL44, ID_STATICTEXT65, ID_TEXTCTRL54, ID_BUTTON13, ID_TEXTCTRL52,
                       ID_STATICTEXT66, ID_TEXTCTRL55, ID_BUTTON14, ID_TEXTCTRL53, ID_STATICTEXT67, ID_CHECKBOX3},
                      [this] { return axisFields[static_cast<std::size_t>(axisChoice->GetSelection())]; },
                      [this] { ShowCalibration(); });
    Put(sizer, calibrationRow, {kAllExpand, 0});
    calibrationLine = NewCalibrationLine(this, ID_STATICTEXT73);
    Put(sizer, calibrationLine, {kAllCentred, 2});
    addButton = NewButton(this, ID_BUTTON10, "Add axis section");
    addButton->Bind(wxEVT_BUTTON, &AxesPage::OnAddAxisSection, this);
    Put(sizer, addButton, {kAllCentred, 5});
    Put(sizer, bindingLine.Build(this, ID_STATICTEXT85), {kAllExpand, 5});

    SetSizer(sizer);
    sizer->Fit(this);
}

void AxesPage::UpdateAxisIndexField()
{
    ApplyIndexFieldState(axisIndexField, axisDatarefChoice->GetSelection());
}

// The others look like the page's "Dataref" field.
void AxesPage::HighlightAxis(int axis)
{
    // The colours are taken from the Dataref field on each call, so the fields that are not chosen
    // follow its current look.
    const wxColour text = axisDatarefField->GetForegroundColour();
    const wxColour background = axisDatarefField->GetBackgroundColour();
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // Every field is restyled, not only the old and new choice, so no earlier highlight stays; an
    // axis outside 0 to 15 leaves none highlighted.
    for (int i = 0; i < static_cast<int>(axisFields.size()); ++i) {
        wxTextCtrl* field = axisFields[static_cast<std::size_t>(i)];
        const bool chosen = i == axis;
        field->SetForegroundColour(chosen ? *wxWHITE : text);
        field->SetBackgroundColour(chosen ? *wxBLACK : background);
        field->SetFont(chosen ? font.Bold() : font);
        field->Refresh(true);
    }
}

void AxesPage::OnAxisDatarefChoice(wxCommandEvent&) { UpdateAxisIndexField(); }

void AxesPage::OnAxisChanged(wxCommandEvent&)
{
    // The calibration fields keep their values when the axis changes; the next capture reads the
    // newly chosen axis.
    HighlightAxis(axisChoice->GetSelection());
    bindingLine.ShowBinding();
}

void AxesPage::OnAddAxisSection(wxCommandEvent&)
{
    // The press is recorded before the line is redrawn, because Describe passes addPressed on to
    // DescribeCalibration.
    calibration.AddPressed();
    ShowCalibration();
    if (!CalibrationProblem(calibration.Read(), CalibrationPage::Axes).empty())
        return; // the line under the grid says why
    AnalogSectionInput in;
    in.datarefType = axisDatarefChoice->GetSelection();
    in.axis = axisChoice->GetSelection();
    // The index is read even while its field is disabled.
    in.index = FieldInteger(axisIndexField);
    in.calibration = CalibrateAxisFields(calibration.Read());
    in.dataref = FieldText(axisDatarefField);
    in.name = FieldText(axisSectionField);
    bindingLine.Append(results, FormatAxisSection(in)); // the remarks block also when no section follows
}
