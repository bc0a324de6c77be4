#pragma once
// The Indication page: "[IND %s]" sections for numeric displays and
// discrete lamps, and the test data that goes to the board while the page
// is in front. Owns its controls. Appends the sections it composes to the
// result pane; tells the board exchange its test data whenever it changes;
// shows what the plugin's file has under the section name and on the output.

#include "base/controls.h"
#include "exchange/test_data.h"
#include "sections/binding_line.h"
#include "sections/section_sink.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <array>

struct IndicationSectionInput;

class IndicationPage : public PagePanel {
public:
    IndicationPage(wxWindow* notebook, SectionSink& results, TestDataSink& board, PluginBindings& bindings);

private:
    void BuildContents() override;
    void Build();
    // Enables the fields that the chosen indication and dataref types use.
    void UpdateIndicationFields();
    IndicationSectionInput Read() const;
    void TellTestData();
    void OnIndicationChoice(wxCommandEvent& event);
    void OnTestFieldChanged(wxCommandEvent& event);
    void OnAddIndicationSection(wxCommandEvent& event);
    // The file's [IND %s] sections of the section name and on the output.
    std::string IndicationBindingText(const PluginFile& file) const;

    SectionSink& results;
    TestDataSink& board;
    BindingLine bindingLine;
    wxChoice* indicationTypeChoice = nullptr;
    wxChoice* indicationDatarefChoice = nullptr;
    wxTextCtrl* indicationDatarefField = nullptr;
    wxTextCtrl* indicationSectionField = nullptr;
    wxTextCtrl* testDataField = nullptr; // "Data for indication test", also sent to the board
    wxTextCtrl* unitField = nullptr;     // "*Device:"
    wxTextCtrl* positionField = nullptr;
    wxTextCtrl* lengthField = nullptr;
    wxTextCtrl* indicationIndexField = nullptr;
    wxTextCtrl* factorField = nullptr;
    wxTextCtrl* offsetField = nullptr;
    wxTextCtrl* maskField = nullptr;
    wxCheckBox* leadingZeroesBox = nullptr;
    std::array<wxTextCtrl*, 3> presetFields{}; // "Prepared data", copied by "Value 1 >" to "Value 3 >"
};
