#include "console/console_box.h"

#include "base/controls.h"
#include "console/debug_console.h"

void ConsoleBox::Build(wxWindow* parent, wxSizer* bar)
{
    Put(bar, NewHeading(parent, ID_STATICTEXT30, "Console", BarFont(wxFONTWEIGHT_BOLD, "Arial")), {kAllCentred, 0});
    consoleButton = NewButton(parent, ID_BUTTON9, "Console ON/OFF");
    consoleButton->Bind(wxEVT_BUTTON, &ConsoleBox::OnConsoleToggle, this);
    Put(bar, consoleButton, {kAllExpand, 5});
    inputsOnlyBox = NewCheckBox(parent, ID_CHECKBOX2, "Inputs only");
    inputsOnlyBox->Disable();
    Put(bar, inputsOnlyBox, {kAllCentred, 5});
    Put(bar, NewHorizontalLine(parent, ID_STATICLINE6), {kTopBottomExpand, 4});
    PutSpacer(bar, 91, 8, {kAllCentred, 5});
}

bool ConsoleBox::InputsOnly() const { return inputsOnlyBox->GetValue(); }

void ConsoleBox::Stop() { CloseDebugConsole(); }

void ConsoleBox::OnConsoleToggle(wxCommandEvent&)
{
    consoleToggle ^= 1;
    if (consoleToggle & 1) {
        const int generation = ++consoleGeneration;
        // The terminal may be closed by its own close box: that must not end
        // the program, only close the console as the button would.
        OpenDebugConsole([this, generation] { CallAfter([this, generation] { OnConsoleGone(generation); }); });
        inputsOnlyBox->Enable();
    } else {
        CloseDebugConsole();
        inputsOnlyBox->Disable();
    }
}

void ConsoleBox::OnConsoleGone(int generation)
{
    if (generation != consoleGeneration || !(consoleToggle & 1))
        return; // that console was already closed by the button
    consoleToggle ^= 1;
    CloseDebugConsole();
    inputsOnlyBox->Disable();
}
