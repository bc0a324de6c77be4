#pragma once
// What the plugin's file already does with what is on an editor page, and
// what a section about to be added would clash with, in the user's words.
// No window.

#include "sections/plugin_file.h"

#include <string>
#include <string_view>

// DiscrCtrls: the file's [Key%04d] section for the key number.
std::string KeyBinding(const PluginFile& file, int key);
// NumCtrls: the file's [Inp%s] section for the identifier as typed.
std::string InputBinding(const PluginFile& file, const std::string& eventId);

// The Indication page's section name and output.
struct IndicationPlace {
    std::string name;
    bool numeric = true; // on a unit of the numeric output; else a discrete position
    int device = 0, position = 0, length = 0;
};
// Indication: the file's [IND %s] sections of that name and those on that output.
std::string IndicationBinding(const PluginFile& file, const IndicationPlace& place);
// Axes: the file's [Axis %s] sections on that axis.
std::string AxisBinding(const PluginFile& file, int axis);

// What `section`, composed and about to be appended to the result pane,
// clashes with: a section of its name in the file or earlier in the pane, a
// section of the file on the same output or axis. Empty when nothing.
std::string ClashOf(const PluginFile& file, std::string_view paneBefore, std::string_view section);
