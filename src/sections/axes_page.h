#pragma once
// The Axes page: the sixteen axis value fields and "[Axis %s]" sections
// with the calibration of their device range. Owns its controls. Appends the
// sections it composes to the result pane; shows what the plugin's file
// has on the chosen axis.

#include "base/controls.h"
#include "sections/binding_line.h"
#include "sections/calibration_grid.h"
#include "sections/section_sink.h"

#include <array>

class AxesPage : public PagePanel {
public:
    AxesPage(wxWindow* notebook, SectionSink& results, PluginBindings& bindings);

private:
    void BuildContents() override;
    void Build();
    void UpdateAxisIndexField();
    // White on black and bold for the chosen axis.
    void HighlightAxis(int axis);
    void OnAxisDatarefChoice(wxCommandEvent& event);
    void OnAxisChanged(wxCommandEvent& event);
    void OnAddAxisSection(wxCommandEvent& event);
    // The line under the calibration grid and "Add".
    void ShowCalibration();

    SectionSink& results;
    BindingLine bindingLine; // the file's [Axis %s] sections on the chosen axis
    std::array<wxTextCtrl*, 16> axisFields{}; // value fields by axis number
    wxChoice* axisDatarefChoice = nullptr;
    wxChoice* axisChoice = nullptr;
    wxTextCtrl* axisDatarefField = nullptr;
    wxTextCtrl* axisSectionField = nullptr;
    wxTextCtrl* axisIndexField = nullptr;
    CalibrationGrid calibration;
    wxStaticText* calibrationLine = nullptr;
    wxButton* addButton = nullptr;
};
