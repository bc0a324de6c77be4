/*
 * Gives each GUI test a new loggerDialog and drives its controls by building the command event a
 * user's action would raise and processing it on the control's own handler, so the bound handlers
 * run before the helper returns. Controls are looked up by ControlId through Find. Text helpers
 * work on any wxTextEntry and fall back to a window's label. Timers and queued calls run only
 * inside RunEventLoop, which spins a nested wxEventLoop that a one-shot timer stops;
 * RunEventLoopUntil polls a condition between such spins.
 */
#include "dialog_fixture.h"

#include "base/page_sizes.h"
#include "sections/pane_keeper.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>

#include <filesystem>

// Each test starts as at a first start: the panes an earlier test left are
// gone. The pages' sizes are known, as at every start but the first, so
// the pages behind the first are built when a test brings them to the front.
void DialogTest::SetUp()
{
    std::filesystem::remove_all(PaneFolder());
    if (!std::filesystem::exists(PageSizesFile())) {
        // Built only so that it writes the page sizes file; it is destroyed at the end of this
        // block, before the test's dialog is made.
        loggerDialog measuring(nullptr);
        RunEventLoopUntil([] { return std::filesystem::exists(PageSizesFile()); });
    }
    dialog = std::make_unique<loggerDialog>(nullptr);
}

// Destroys the dialog, closing anything it owns, before the next SetUp clears the pane folder.
void DialogTest::TearDown() { dialog.reset(); }

std::string DialogTest::Text(ControlId id) const
{
    wxWindow* window = Find(id);
    if (auto* field = dynamic_cast<wxTextEntry*>(window))
        return field->GetValue().utf8_string();
    // A missing window yields an empty string; Find has already failed the test.
    return window ? window->GetLabel().utf8_string() : std::string();
}

void DialogTest::SetText(ControlId id, const std::string& text) const
{
    // wxTextEntry::SetValue raises wxEVT_TEXT, so handlers react as to typing; other kinds of
    // control are left unchanged.
    if (auto* field = dynamic_cast<wxTextEntry*>(Find(id)))
        field->SetValue(wxString::FromUTF8(text));
}

void DialogTest::Click(ControlId id) const
{
    auto* button = Find<wxButton>(id);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    // Processed directly, not queued: the click's handlers have run when Click returns.
    button->GetEventHandler()->ProcessEvent(event);
}

void DialogTest::Choose(ControlId id, int item) const
{
    wxWindow* window = Find(id);
    auto* items = dynamic_cast<wxItemContainer*>(window);
    ASSERT_NE(items, nullptr);
    items->SetSelection(item);
    // A wxComboBox is also an item container but raises wxEVT_COMBOBOX, so the event type follows
    // the control's kind.
    const bool combo = dynamic_cast<wxComboBox*>(window) != nullptr;
    wxCommandEvent event(combo ? wxEVT_COMBOBOX : wxEVT_CHOICE, window->GetId());
    event.SetEventObject(window);
    event.SetInt(item);
    event.SetString(items->GetString(item));
    window->GetEventHandler()->ProcessEvent(event);
}

void DialogTest::Check(ControlId id, bool checked) const
{
    auto* box = Find<wxCheckBox>(id);
    // Set before the event, so a handler that reads the box sees the new state, as after a real
    // click.
    box->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(checked ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

void DialogTest::Toggle(ControlId id, bool on) const
{
    auto* button = Find<wxToggleButton>(id);
    button->SetValue(on);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    event.SetInt(on ? 1 : 0);
    button->GetEventHandler()->ProcessEvent(event);
}

void DialogTest::Receive(const std::string& bytes) const
{
    // 30 ms of event loop lets the dialog apply what was handed over.
    HandOver(bytes);
    RunEventLoop(30);
}

void DialogTest::HandOver(const std::string& bytes) const { DialogInspector::HandOver(*dialog, bytes); }

void DialogTest::ShowPage(Page page) const { Find<wxNotebook>(kNotebook)->SetSelection(IndexOf(page)); }

void DialogTest::ShowEveryPage() const
{
    // Counts down so the first page comes to the front last; page-- > 0 stops at 0 without
    // wrapping: 3 pages visit 2, 1, 0.
    for (std::size_t page = kPageCount; page-- > 0;)
        ShowPage(static_cast<Page>(page));
}

void DialogTest::Tick() const
{
    DialogInspector::Tick(*dialog);
}

void DialogTest::ExpectStatus(LinkState state) const
{
    const LinkStateLook& look = LookOf(state);
    EXPECT_EQ(Text(kStatusLabel), look.text);
    EXPECT_EQ(Find(kStatusLabel)->GetForegroundColour(), wxColour(look.red, look.green, look.blue));
}

void DialogTest::RunEventLoop(int milliseconds)
{
    wxEventLoop loop;
    wxTimer stopper;
    // On a busy machine the timer may be due before the loop has handled
    // what was queued before it: that is handled first, whatever the time.
    stopper.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) {
        // Queued events are handled before the loop exits, even when the timer fires early.
        wxTheApp->ProcessPendingEvents();
        loop.Exit();
    });
    stopper.StartOnce(milliseconds);
    loop.Run();
}

bool DialogTest::RunEventLoopUntil(const std::function<bool()>& condition, int deadline)
{
    // Polls every 20 ms: the default 20000 allows 1000 spins. The final check counts a condition
    // that came true during the last spin.
    for (int waited = 0; waited < deadline; waited += 20) {
        if (condition())
            return true;
        RunEventLoop(20);
    }
    return condition();
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n\n";
        else
            out += c;
    }
    return out;
}
