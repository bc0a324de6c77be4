// What the pages say of the plugin's file: the binding of what is on the
// page, and what a section about to be added clashes with.

#include "sections/bindings.h"

#include <gtest/gtest.h>

namespace {

// The trailing numbers are the file's own lines counted from 1, which the messages quote as the
// line of each section's header.
const PluginFile kFile = PluginFile::FromBytes("/cockpit/plugin.ini",
    "[Key0163]\n"                                                      // 1
    "mode: command\n"                                                  // 2
    "command: sim/lights/landing_lights_toggle\n"                      // 3
    "\n"                                                               // 4
    "[IND speed]\nmode: datarefPoll\ndevadr: 2\npos: 3\nlen: 3\n\n"    // 5-10
    "[IND lamp]\nmode: datarefPoll\npos: 17\n\n"                       // 11-14
    "[Axis throttle]\nmode: input\naxis: 3\n\n"                        // 15-18
    "[Inp23]\nmode: input\ndataref: sim/x\n");                         // 19-21

TEST(Bindings, EachPageSaysWhatTheFileHoldsForIt)
{
    // A binding gives the header, its line, and the section's key-value pairs in file order joined
    // by commas; key 163 is looked for as four digits, [Key0163], and a missing section names the
    // header sought.
    EXPECT_EQ(KeyBinding(kFile, 163), "[Key0163], line 1: mode: command, command: sim/lights/landing_lights_toggle");
    EXPECT_EQ(KeyBinding(kFile, 170), "[Key0170] is not in plugin.ini");
    EXPECT_EQ(InputBinding(kFile, "23"), "[Inp23], line 19: mode: input, dataref: sim/x");
    EXPECT_EQ(AxisBinding(kFile, 3), "[Axis throttle], line 15: mode: input, axis: 3");
    EXPECT_EQ(AxisBinding(kFile, 4), "No [Axis] section of plugin.ini is on axis 4");

    struct Case { IndicationPlace place; const char* expected; };
    // As the cases show, a place named in the file is found by its name alone; an unnamed place is
    // found by an output it overlaps, or gives an empty string when it overlaps none; a named
    // place that is absent also lists what drives the same output.
    const Case cases[] = {
        {{"speed", true, 7, 0, 1}, "[IND speed], line 5: mode: datarefPoll, devadr: 2, pos: 3, len: 3"},
        {{"alt", true, 2, 5, 2},
         "[IND alt] is not in plugin.ini\nOn the same output: [IND speed], line 5: mode: datarefPoll, devadr: 2, "
         "pos: 3, len: 3"},
        {{"", true, 2, 1, 3}, "[IND speed], line 5: mode: datarefPoll, devadr: 2, pos: 3, len: 3"},
        {{"", true, 2, 0, 2}, ""},
        {{"", false, 0, 17, 0}, "[IND lamp], line 11: mode: datarefPoll, pos: 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place.name + " " + std::to_string(c.place.position));
        EXPECT_EQ(IndicationBinding(kFile, c.place), c.expected);
    }
}

TEST(Bindings, ASectionAboutToBeAddedSaysWhatItClashesWith)
{
    struct Case { const char* pane; const char* section; const char* expected; };
    // A section clashes when its header is already in the file (replaced on writing) or the pane
    // (the last one is written), or when it drives an output or axis another section uses. Speed
    // covers positions 3 to 5, so position 5 clashes and 6 does not; an empty section clashes with
    // nothing. Sections to add use CRLF, the file LF.
    const Case cases[] = {
        {"", "[Key0170]\r\nmode: command\r\ncommand: x\r\n\r\n", ""},
        {"", "[Key0163]\r\nmode: command\r\ncommand: x\r\n\r\n",
         "[Key0163] is already in plugin.ini (line 1); writing replaces it"},
        {"####\r\n# a\r\n####\r\n[Key0170]\r\nmode: command\r\n\r\n", "[Key0170]\r\nmode: command\r\n\r\n",
         "[Key0170] is already in the result pane; writing takes the last one"},
        {"", "[IND alt]\r\nmode: datarefPoll\r\ndevadr: 2\r\npos: 5\r\nlen: 1\r\n",
         "[IND alt] drives the same output as [IND speed] in plugin.ini (line 5)"},
        {"", "[IND speed]\r\nmode: datarefPoll\r\ndevadr: 2\r\npos: 5\r\nlen: 1\r\n",
         "[IND speed] is already in plugin.ini (line 5); writing replaces it"},
        {"", "[IND alt]\r\nmode: datarefPoll\r\ndevadr: 2\r\npos: 6\r\nlen: 1\r\n", ""},
        {"", "[IND led]\r\nmode: datarefPoll\r\npos: 17\r\n", 
         "[IND led] drives the same output as [IND lamp] in plugin.ini (line 11)"},
        {"", "[Axis rudder]\r\nmode: input\r\naxis: 3\r\n\r\n",
         "[Axis rudder] is on axis 3, as [Axis throttle] in plugin.ini (line 15)"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(ClashOf(kFile, c.pane, c.section), c.expected);
    }
}

TEST(Bindings, ANameHeldTwiceIsNotReplaced)
{
    // A header held twice makes the clash name both lines and refuse the write, and the binding
    // lists each copy on its own line.
    const PluginFile twice = PluginFile::FromBytes("p.ini", "[Key0001]\na: 1\n[Key0001]\na: 2\n");
    EXPECT_EQ(ClashOf(twice, "", "[Key0001]\r\nmode: command\r\n\r\n"),
              "[Key0001] is in p.ini more than once (lines 1 and 3); it is not written until one of them is removed");
    EXPECT_EQ(KeyBinding(twice, 1), "[Key0001], line 1: a: 1\n[Key0001], line 3: a: 2");
}

} // namespace
