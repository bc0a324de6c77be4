#pragma once
// The NumCtrls page: "[Inp%s]" sections for the board's numeric inputs,
// with the calibration of their device range. Owns its controls. Appends
// the sections it composes to the result pane.

#include "sections/calibration_grid.h"
#include "sections/section_sink.h"

#include <wx/panel.h>

class InputPage : public wxPanel {
public:
    InputPage(wxWindow* notebook, SectionSink& results);

private:
    void Build();
    void UpdateInputIndexField();
    void OnInputDatarefChoice(wxCommandEvent& event);
    void OnInputPagePaint(wxPaintEvent& event);
    void OnAddInputSection(wxCommandEvent& event);

    SectionSink& results;
    wxTextCtrl* inputEventField = nullptr; // "EvId(decimal)", the section name
    wxTextCtrl* currentValueField = nullptr;
    wxChoice* inputDatarefChoice = nullptr;
    wxTextCtrl* inputIndexField = nullptr;
    wxTextCtrl* inputDatarefField = nullptr;
    CalibrationGrid calibration;
};
