#pragma once
// A fresh loggerDialog for each test, found control by control through its
// window names and driven with the events a user's action would raise.

#include "app/dialog.h"
#include "base/control_roles.h"
#include "dialog_access.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>

#include <functional>
#include <filesystem>
#include <memory>
#include <string>

class DialogTest : public testing::Test {
public:
    // Runs the event loop for this long, so timers tick and CallAfter runs.
    static void RunEventLoop(int milliseconds);
    // Runs the event loop until `condition` holds, at most `deadline` ms;
    // whether it came to hold.
    static bool RunEventLoopUntil(const std::function<bool()>& condition, int deadline = 20000);

protected:
    void SetUp() override;
    void TearDown() override;

    // The control, found by its window name; fails the test if there is none.
    template <class T = wxWindow>
    T* Find(ControlId id) const
    {
        const char* name = NameOf(id);
        wxWindow* window = wxWindow::FindWindowByName(name, dialog.get());
        EXPECT_NE(window, nullptr) << "no control named " << name;
        T* control = dynamic_cast<T*>(window);
        EXPECT_NE(control, nullptr) << name << " is not of the expected kind";
        return control;
    }

    std::string Text(ControlId id) const;
    void SetText(ControlId id, const std::string& text) const;
    void Click(ControlId id) const;
    void Choose(ControlId id, int item) const;
    void Check(ControlId id, bool checked) const;
    // Presses a toggle button into the state `on`.
    void Toggle(ControlId id, bool on) const;

    // Bytes as the receive thread would hand them over, applied.
    void Receive(const std::string& bytes) const;
    // The same, not yet applied.
    void HandOver(const std::string& bytes) const;
    // Brings the page to the front, as a click on its tab does; the page is
    // built then if it was not.
    void ShowPage(Page page) const;
    // Brings every page to the front in turn, as a user looking through them
    // would, and the first back.
    void ShowEveryPage() const;

    // One tick of the link timer, handled at once (tests that tick by hand
    // stop the real timer first).
    void Tick() const;
    // The status label shows the state's text in the state's colour.
    void ExpectStatus(LinkState state) const;

    std::unique_ptr<loggerDialog> dialog;
};

// Texts in failure messages with their control characters made visible.
std::string Escaped(const std::string& text);
