#pragma once
// The device bar's console group: "Console ON/OFF" and "Inputs only".
// Owns both controls and whether the debug console is open. Tells others
// only whether the console is to show inputs alone.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/event.h>
#include <wx/sizer.h>

class ConsoleBox : public wxEvtHandler {
public:
    // Creates the group's controls on `parent`, at the end of `bar`.
    void Build(wxWindow* parent, wxSizer* bar);
    // "Inputs only": the console leaves out the lines of the program's own
    // requests and of acknowledgements.
    bool InputsOnly() const;
    // Closes the console if it is open: the output comes back to the program.
    void Stop();

private:
    void OnConsoleToggle(wxCommandEvent& event);
    // The terminal window was closed by its own close box.
    void OnConsoleGone(int generation);

    wxButton* consoleButton = nullptr;
    wxCheckBox* inputsOnlyBox = nullptr;
    int consoleToggle = 0;     // bit 0: the debug console is open
    int consoleGeneration = 0; // tells a console's end from an earlier one's
};
