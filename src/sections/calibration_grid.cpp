/*
 * Builds and reads a calibration grid for a device range and provides the helpers that show its
 * verdict. Build stores the reading-field callback and the change hook, lays out three capture
 * rows, two sim fields and the has-center checkbox, and binds every field and the checkbox to the
 * hook, so the owning page redraws its calibration line on each edit. Read gathers the six values,
 * and Describe passes them with addPressed to DescribeCalibration.
 */
#include "sections/calibration_grid.h"

#include "base/accessible_names.h"
#include "base/controls.h"
#include "base/field_reading.h"

namespace {
const wxSize kNumberFieldSize(70, -1);
} // namespace

void CalibrationGrid::Build(wxWindow* page, wxSizer* sizer, const CalibrationIds& ids, ReadingField readingField,
                            std::function<void()> changedHook)
{
    reading = std::move(readingField);
    changed = std::move(changedHook);
    auto* grid = NewGrid(3, 4);
    // A capture button and the device field it fills.
    const auto captureRow = [&](ControlId buttonId, const char* text, ControlId fieldId) {
        auto* button = NewButton(page, buttonId, text);
        Put(grid, button, {kAllExpand, 5});
        auto* field = NewTextField(page, fieldId, "", kNumberFieldSize);
        Put(grid, field, {kLeftCentred, 5});
        // reading() is called at the press, so the value copied comes from whichever field the
        // page returns at that moment.
        button->Bind(wxEVT_BUTTON, [this, field](wxCommandEvent&) { CopyText(reading(), field); });
        return std::make_pair(button, field);
    };
    deviceMax = captureRow(ids.maxButton, "DeviceMax >", ids.deviceMax).second;
    simMax = PutLabelledField(page, grid, ids.simMaxLabel, "SimMax:", ids.simMax, LabelAlign::Right,
                              kNumberFieldSize);
    // The centre button is kept as well, because ShowCentre enables it together with the centre
    // field.
    std::tie(centreButton, deviceCenter) = captureRow(ids.centreButton, "DevCenter >", ids.deviceCenter);
    simMin = PutLabelledField(page, grid, ids.simMinLabel, "SimMin:", ids.simMin, LabelAlign::Right,
                              kNumberFieldSize);
    deviceMin = captureRow(ids.minButton, "DeviceMin >", ids.deviceMin).second;
    Put(grid, NewLabel(page, ids.hasCenterLabel, "Has center:", wxALIGN_RIGHT), {kRightCentred, 5});
    hasCenter = NewCheckBox(page, ids.hasCenter, "");
    hasCenter->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        ShowCentre();
        // Ticking the box changes what Read returns, so the page is told just as it is for a text
        // edit.
        changed();
    });
    Put(grid, hasCenter, {kLeftCentred, 5});
    for (wxTextCtrl* field : {deviceMax, simMax, deviceCenter, simMin, deviceMin})
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { changed(); });
    // These stay disabled until the has-center box is clicked, because ShowCentre runs only on
    // that event.
    centreButton->Disable();
    deviceCenter->Disable();
    Put(sizer, grid, {kAllCentred, 0});
}

void CalibrationGrid::ShowCentre()
{
    const bool centre = hasCenter->GetValue();
    deviceCenter->Enable(centre);
    centreButton->Enable(centre);
}

void CalibrationGrid::SetDeviceRange(int lowest, int highest)
{
    // The values are written as plain decimals, for example -512 and 511.
    ShowText(deviceMin, wxString::Format("%d", lowest));
    ShowText(deviceMax, wxString::Format("%d", highest));
}

void CalibrationGrid::SetDeviceCenter(int centre) { ShowText(deviceCenter, wxString::Format("%d", centre)); }

CalibrationFields CalibrationGrid::Read() const
{
    return {FieldText(deviceMax), FieldText(deviceCenter), FieldText(deviceMin),
            FieldText(simMax),    FieldText(simMin),       hasCenter->GetValue()};
}

CalibrationLine CalibrationGrid::Describe(CalibrationPage page) const
{
    return DescribeCalibration(Read(), page, addPressed);
}

wxStaticText* NewCalibrationLine(wxWindow* page, ControlId id)
{
    // As wide as the page's grids, so that a reason needs no new layout.
    auto* line = new wxStaticText(page, IdOf(id), "", wxDefaultPosition, wxSize(560, -1),
                                  wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL, NameOf(id));
    line->SetMinSize(wxSize(560, line->GetCharHeight()));
    return line;
}

void ShowCalibrationLine(wxStaticText* line, wxButton* add, const CalibrationLine& said)
{
    const wxString text = wxString::FromUTF8(said.text);
    // An unchanged label returns early, so the tooltip and the screen-reader text are rewritten
    // only when the verdict's text changes.
    if (line->GetLabel() == text)
        return;
    line->SetLabel(text);
    // Only a verdict that stops Add becomes the button's tooltip and accessible description;
    // otherwise the tooltip is removed and an empty description is passed.
    const wxString reason = said.stopsAdd ? text : wxString();
    if (reason.empty())
        add->UnsetToolTip();
    else
        add->SetToolTip(reason);
    DescribeForScreenReaders(add, reason);
}

wxChoice* NewDatarefTypeChoice(wxWindow* page, ControlId id)
{
    // Item 1, "Dataref int", is preselected; item 0 is empty.
    return NewChoice(page, id, {"", "Dataref int", "Dataref float", "Array int", "Array float"}, 1);
}

void ApplyIndexFieldState(wxTextCtrl* indexField, int datarefType)
{
    // A negative state leaves the field as it is; 1 enables it and any other non-negative value
    // disables it.
    const int state = IndexFieldState(datarefType);
    if (state >= 0)
        indexField->Enable(state == 1);
}
