#pragma once
// What the NumCtrls and Axes pages share: the grid of device-range
// calibration fields, laid out alike on both, and the dataref type choice
// with the "Index:" field it governs.

#include "base/control_ids.h"
#include "sections/section_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

struct CalibrationIds {
    ControlId maxButton, deviceMax, simMaxLabel, simMax;
    ControlId centreButton, deviceCenter, simMinLabel, simMin;
    ControlId minButton, deviceMin, hasCenterLabel, hasCenter;
};

// Three rows of four cells: capture button, device field, label, field or
// check box. The centre pair starts disabled, as "Has center" starts clear,
// and follows that box.
class CalibrationGrid {
public:
    // The field whose text the capture buttons copy: the reading of the moment.
    using ReadingField = std::function<const wxTextEntry*()>;

    // Creates the grid's controls on `page` and adds the grid to `sizer`;
    // `changed` runs after every change of a field or of "Has center".
    void Build(wxWindow* page, wxSizer* sizer, const CalibrationIds& ids, ReadingField reading,
               std::function<void()> changed);
    // The fields as texts, and whether a centre is given.
    CalibrationFields Read() const;
    // Sets the device range's fields, as typing would.
    void SetDeviceRange(int lowest, int highest);
    void SetDeviceCenter(int centre);
    // The page's "Add" was pressed: from now on the line under the grid
    // judges the fields, empty or not.
    void AddPressed() { addPressed = true; }
    // What the line under the grid says of the fields.
    CalibrationLine Describe(CalibrationPage page) const;

private:
    void ShowCentre();

    bool addPressed = false;
    ReadingField reading;
    std::function<void()> changed;
    wxButton* centreButton = nullptr;
    wxTextCtrl* deviceMax = nullptr;
    wxTextCtrl* simMax = nullptr;
    wxTextCtrl* deviceCenter = nullptr;
    wxTextCtrl* simMin = nullptr;
    wxTextCtrl* deviceMin = nullptr;
    wxCheckBox* hasCenter = nullptr;
};

// The line under the grid that says why no section can be composed, or what
// the section will make of the device range.
wxStaticText* NewCalibrationLine(wxWindow* page, ControlId id);
// Shows `said` on that line; a reason that stops "Add" also as tooltip and
// accessible description of the page's "Add" button.
void ShowCalibrationLine(wxStaticText* line, wxButton* add, const CalibrationLine& said);

wxChoice* NewDatarefTypeChoice(wxWindow* page, ControlId id);
// Enables "Index:" for arrays and disables it for plain datarefs; the empty
// entry leaves it as it is.
void ApplyIndexFieldState(wxTextCtrl* indexField, int datarefType);
