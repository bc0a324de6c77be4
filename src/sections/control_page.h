#pragma once
// The DiscrCtrls page: the event monitor ("Last control event:",
// "EvID(decimal)") and the form of "[Key%04d]" sections for buttons,
// switches and encoders. Owns its controls. Appends the sections it
// composes to the result pane; shows the control events the board exchange
// hands it, and what the plugin's file binds to the key number.

#include "base/controls.h"
#include "exchange/event_monitor.h"
#include "sections/binding_line.h"
#include "sections/section_sink.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

struct ControlSectionInput;

class ControlPage : public PagePanel, public EventMonitor {
public:
    ControlPage(wxWindow* notebook, SectionSink& results, PluginBindings& bindings);

    void ShowEvent(int eventId, const std::string& body) override;

private:
    void BuildContents() override;
    void Build();
    // Enables the fields that the chosen control and dataref types use.
    void UpdateControlFields();
    ControlSectionInput Read() const;
    void OnControlChoice(wxCommandEvent& event);
    void OnAddControlSection(wxCommandEvent& event);
    // The file's [Key%04d] section of the key number, once there is one.
    std::string KeyBindingText(const PluginFile& file) const;

    SectionSink& results;
    BindingLine bindingLine;
    wxTextCtrl* eventBodyField = nullptr; // "Last control event:"
    wxTextCtrl* eventIdField = nullptr;   // "EvID(decimal)", the key number
    wxChoice* controlTypeChoice = nullptr;
    wxChoice* controlDatarefChoice = nullptr;
    wxTextCtrl* controlNameField = nullptr;
    wxTextCtrl* command1Field = nullptr;
    wxTextCtrl* value0Field = nullptr;
    wxTextCtrl* value1Field = nullptr;
    wxTextCtrl* controlIndexField = nullptr;
    wxTextCtrl* minField = nullptr;
    wxTextCtrl* maxField = nullptr;
    wxTextCtrl* incrementField = nullptr;
};
