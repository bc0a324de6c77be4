// What the user sees when the dialog first appears.

#include "dialog_fixture.h"

#include <wx/notebook.h>
#include <wx/stockitem.h>

#include <functional>
#include <set>
#include <vector>

namespace {

// Checks what the dialog shows when it first appears: its title and status, the pane texts, which
// device-bar controls are enabled, label texts and bold fonts, the combo-box items, the notebook
// pages, the window style, the idle timers, and the uniqueness of control ids. Most checks are
// table-driven: a loop walks a constant array and uses SCOPED_TRACE with NameOf(id) to name the
// control whenever a check fails.
struct ControlState {
    ControlId id;
    bool enabled;
};

// At start, every control in the device bar is enabled except the last four: close, reset, baud
// box and inputs-only box.
const ControlState kDeviceBar[] = {
    {kOpenButton, true},
    {kRefreshListButton, true},
    {kPortBox, true},
    {kUdpStartButton, true},
    {kUdpStopButton, true},
    {kUdpPortField, true},
    {kConsoleButton, true},
    {kQuitButton, true},
    {kCloseButton, false},
    {kResetButton, false},
    {kBaudBox, false},
    {kInputsOnlyBox, false},
};

struct Label {
    ControlId id;
    const char* text;
    bool bold;
};

// Each entry gives the exact label, with embedded newlines compared in escaped form, and whether
// the font weight must be bold.
const Label kLabels[] = {
    {kRemarksLabel, "Remarks", false},
    {kResultLabel, "Result section for ini file", false},
    {kNumericSizeLabel, "Numeric\nmemory size", false},
    {kDiscreteSizeLabel, "Discrete\nmemory size", false},
    {kDeviceHeading, "Device", true},
    {kStatusLabel, "Disconnected", true},
    {kSerialPortHeading, "Serial port", true},
    {kBaudrateLabel, "Baudrate", false},
    {kUdpServerHeading, "UDP server", true},
    {kUdpPortLabel, "UDP port", false},
    {kConsoleHeading, "Console", true},
    {kClearAllButton, "ClearAll", false},
    {kRefreshListButton, "Refresh list", false},
    {kOpenButton, "Open", false},
    {kResetButton, "Reset (Arduino)", false},
    {kCloseButton, "Close", false},
    {kUdpStartButton, "Start", false},
    {kUdpStopButton, "Stop", false},
    {kConsoleButton, "Console ON/OFF", false},
    {kInputsOnlyBox, "Inputs only", false},
    {kQuitButton, "Quit", false},
};

struct Box {
    ControlId id;
    std::vector<std::string> items;
    const char* text;
};

// Items are compared as an ordered vector, so the numeric box must list its initial value 128
// ahead of 48; the third field is the value shown at start.
const Box kBoxes[] = {
    {kNumericSizeBox, {"128", "48", "96", "144", "192", "240", "288", "336", "384"}, "128"},
    {kDiscreteSizeBox, {"64", "128", "256", "384", "512", "640", "768", "896", "1024"}, "64"},
    {kBaudBox, {"9600", "19200", "38400", "57600", "115200"}, "115200"},
};

// Reads the items by index from 0 to GetCount()-1 as UTF-8, so an empty box yields an empty
// vector.
std::vector<std::string> ItemsOf(const wxItemContainer& box)
{
    std::vector<std::string> items;
    for (unsigned i = 0; i < box.GetCount(); ++i)
        items.push_back(box.GetString(i).utf8_string());
    return items;
}

} // namespace

TEST_F(DialogTest, TitleStatusAndPanesAtStart)
{
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Config helper 0.3.2 - extended IO edition");
    ExpectStatus(LinkState::Disconnected);
    EXPECT_EQ(Text(kRemarksPane), "Some comment (remove all to omit comments)");
    EXPECT_EQ(Text(kResultPane), "");
    EXPECT_EQ(Text(kDeviceField), "");
    EXPECT_EQ(Text(kUdpPortField), "12345");
    EXPECT_EQ(Text(kPortBox), "Select port"); // nothing remembered yet
    EXPECT_FALSE(Find<wxCheckBox>(kInputsOnlyBox)->GetValue());
}

TEST_F(DialogTest, DeviceBarEnabledStatesAtStart)
{
    for (const auto& control : kDeviceBar) {
        SCOPED_TRACE(NameOf(control.id));
        EXPECT_EQ(Find(control.id)->IsEnabled(), control.enabled);
    }
}

TEST_F(DialogTest, LabelsAndFontsAsLaidOut)
{
    for (const auto& label : kLabels) {
        SCOPED_TRACE(NameOf(label.id));
        wxWindow* control = Find(label.id);
        EXPECT_EQ(Escaped(control->GetLabel().utf8_string()), Escaped(label.text));
        EXPECT_EQ(control->GetFont().GetWeight() == wxFONTWEIGHT_BOLD, label.bold);
    }
}

TEST_F(DialogTest, SizeAndBaudBoxesListTheirItems)
{
    for (const auto& box : kBoxes) {
        SCOPED_TRACE(NameOf(box.id));
        auto* combo = Find<wxComboBox>(box.id);
        EXPECT_EQ(ItemsOf(*combo), box.items);
        EXPECT_EQ(combo->GetValue().utf8_string(), box.text);
    }
}

TEST_F(DialogTest, NotebookHasSixPagesWithTheFirstInFront)
{
    auto* notebook = Find<wxNotebook>(kNotebook);
    const std::vector<std::string> expected = {"DiscrCtrls", "NumCtrls",      "Indication",
                                               "Axes",       "AlphNum Indic", "Discrete Indic"};
    // Page i must be the panel at index i, and the panels are not in id order: page 1, "NumCtrls",
    // is ID_PANEL6.
    const ControlId panels[] = {ID_PANEL1, ID_PANEL6, ID_PANEL2, ID_PANEL3, ID_PANEL4, ID_PANEL5};
    ASSERT_EQ(notebook->GetPageCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(notebook->GetPageText(i).utf8_string(), expected[i]);
        EXPECT_EQ(notebook->GetPage(i)->GetName(), NameOf(panels[i]));
    }
    EXPECT_EQ(notebook->GetSelection(), 0);
}

TEST_F(DialogTest, FixedSizeDialogWithTheDefaultStyle)
{
    // Only these style bits are masked in, and of them only caption, system menu and close box may
    // be set, which rules out resizing, min/max boxes and stay-on-top.
    const long frameStyles = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER |
                             wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxSTAY_ON_TOP;
    EXPECT_EQ(dialog->GetWindowStyleFlag() & frameStyles, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    // A minimum size equal to the current size keeps the dialog at its laid-out size.
    EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
}

// Nothing of the link wakes the program until a port is opened (which the
// connection tests follow further).
TEST_F(DialogTest, LinkTimerAndResetTimerAreIdle)
{
    EXPECT_FALSE(DialogInspector::LinkTimer(*dialog).IsRunning());
    EXPECT_FALSE(DialogInspector::ResetTimer(*dialog).IsRunning());
}

TEST_F(DialogTest, EveryControlHasItsOwnIdentifier)
{
    ShowEveryPage();
    std::set<int> ids;
    std::size_t count = 0;
    // Recursively visits every descendant of the dialog. It counts each window whose name starts
    // with "ID_" and inserts its id into a set, so any repeated id leaves the set smaller than the
    // count.
    std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (child->GetName().StartsWith("ID_")) {
                ++count;
                ids.insert(child->GetId());
                // A stock id would also match a stock button's built-in label and behaviour, so
                // none may be used.
                EXPECT_FALSE(wxIsStockID(child->GetId())) << child->GetName();
            }
            walk(child);
        }
    };
    walk(dialog.get());
    EXPECT_EQ(ids.size(), count);
}
