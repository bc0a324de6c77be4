/*
 * Builds the texts an editor page shows about the open plugin file: the sections it already has
 * for a key, an input, an indication output or an axis, and what a composed section would clash
 * with. ClashOf parses the composed text as a file of its own, takes its first section and checks
 * it in turn against the file for the same name, against the pane for the same name, and, for
 * [IND] and [Axis] kinds, against file sections on the same output or axis. Each finding is one
 * line, and the lines are joined with newlines.
 */
#include "sections/bindings.h"

#include "base/number_text.h"
#include "sections/section_text.h"

#include <vector>

namespace {

// Past this many sections on one output, the rest are counted.
constexpr std::size_t kShownSections = 3;

std::string Bracketed(std::string_view name) { return "[" + std::string(name) + "]"; }

std::string LinesOf(const std::vector<const SectionPlace*>& places)
{
    std::string lines;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i > 0)
            lines += i + 1 == places.size() ? " and " : ", ";
        lines += std::to_string(places[i]->line);
    }
    return lines;
}

// Each section's description, one to a line, past kShownSections counted.
std::string DescribeEach(const PluginFile& file, const std::vector<const SectionPlace*>& places)
{
    std::string text;
    // With five places, three descriptions are shown and then "and 2 more".
    for (std::size_t i = 0; i < places.size() && i < kShownSections; ++i)
        text += (text.empty() ? "" : "\n") + file.Describe(places[i]->name);
    if (places.size() > kShownSections)
        text += "\nand " + std::to_string(places.size() - kShownSections) + " more";
    return text;
}

// Drops every place named `name`, keeping the order, so a section is never reported against
// itself.
std::vector<const SectionPlace*> Without(std::vector<const SectionPlace*> places, std::string_view name)
{
    std::vector<const SectionPlace*> others;
    for (const SectionPlace* place : places)
        if (place->name != name)
            others.push_back(place);
    return others;
}

// The [IND] sections of the file on the output `section` drives: a unit's
// positions when it names a device, a discrete position when not.
std::vector<const SectionPlace*> SameOutput(const PluginFile& file, const SectionPlace& section)
{
    // Without a whole-number pos there is no output to compare, so no clash is reported.
    const std::optional<int> position = ParseInteger(section.Value("pos"));
    if (!position)
        return {};
    // No devadr means a discrete position, looked up as device -1 with length 1, the same form
    // IndicationBinding uses for places that are not numeric.
    if (section.Value("devadr").empty())
        return file.IndicationsOn(-1, *position, 1);
    const std::optional<int> device = ParseInteger(section.Value("devadr"));
    const std::optional<int> length = ParseInteger(section.Value("len"));
    // A devadr or len that is not a whole number gives no clash.
    if (!device || !length)
        return {};
    return file.IndicationsOn(*device, *position, *length);
}

std::vector<std::string> OutputClashes(const PluginFile& file, const SectionPlace& section)
{
    std::vector<std::string> clashes;
    for (const SectionPlace* other : Without(SameOutput(file, section), section.name))
        clashes.push_back(Bracketed(section.name) + " drives the same output as " + Bracketed(other->name) +
                          " in " + file.Name() + " (line " + std::to_string(other->line) + ")");
    return clashes;
}

std::vector<std::string> AxisClashes(const PluginFile& file, const SectionPlace& section)
{
    // An axis value that is not a whole number gives no clash.
    const std::optional<int> axis = ParseInteger(section.Value("axis"));
    if (!axis)
        return {};
    std::vector<std::string> clashes;
    for (const SectionPlace* other : Without(file.AxesOn(*axis), section.name))
        clashes.push_back(Bracketed(section.name) + " is on axis " + std::to_string(*axis) + ", as " +
                          Bracketed(other->name) + " in " + file.Name() + " (line " +
                          std::to_string(other->line) + ")");
    return clashes;
}

} // namespace

std::string KeyBinding(const PluginFile& file, int key)
{
    // The name is built with "%04d", so key 7 is looked up as "Key0007".
    return file.Describe(FormatSection("Key%04d", {key}));
}

std::string InputBinding(const PluginFile& file, const std::string& eventId)
{
    return file.Describe("Inp" + eventId);
}

std::string IndicationBinding(const PluginFile& file, const IndicationPlace& place)
{
    const std::string name = "IND " + place.name;
    // A numeric place is matched by device, position and length, a discrete one as device -1 with
    // length 1.
    const auto onOutput = place.numeric ? file.IndicationsOn(place.device, place.position, place.length)
                                        : file.IndicationsOn(-1, place.position, 1);
    const std::string others = DescribeEach(file, Without(onOutput, name));
    // With no name typed, only the sections already on that output are described.
    if (place.name.empty())
        return others;
    // The named section comes first, then the others on the output after "On the same output:".
    return file.Describe(name) + (others.empty() ? "" : "\nOn the same output: " + others);
}

std::string AxisBinding(const PluginFile& file, int axis)
{
    const auto places = file.AxesOn(axis);
    if (places.empty())
        return "No [Axis] section of " + file.Name() + " is on axis " + std::to_string(axis);
    return DescribeEach(file, places);
}

std::string ClashOf(const PluginFile& file, std::string_view paneBefore, std::string_view section)
{
    // Only the first section of the composed text is checked; text without any section gives no
    // clash.
    const PluginFile composed = PluginFile::FromBytes("", std::string(section));
    if (composed.Sections().empty())
        return "";
    const SectionPlace& added = composed.Sections().front();
    std::vector<std::string> clashes;
    // Exactly one match and two or more are reported with different messages, each listing the
    // file's line numbers through LinesOf.
    if (const auto inFile = file.FindAll(added.name); inFile.size() == 1)
        clashes.push_back(Bracketed(added.name) + " is already in " + file.Name() + " (line " +
                          LinesOf(inFile) + "); writing replaces it");
    else if (!inFile.empty())
        clashes.push_back(Bracketed(added.name) + " is in " + file.Name() + " more than once (lines " +
                          LinesOf(inFile) + "); it is not written until one of them is removed");
    // One match among the pane's earlier blocks is enough, hence the break.
    for (const PaneBlock& block : ReadPane(paneBefore).blocks)
        if (block.name == added.name) {
            clashes.push_back(Bracketed(added.name) + " is already in the result pane; writing takes the last one");
            break;
        }
    // Only [IND] and [Axis] sections have an output or an axis to compare; every other kind adds
    // nothing here.
    const auto more = added.kind == SectionKind::Ind    ? OutputClashes(file, added)
                      : added.kind == SectionKind::Axis ? AxisClashes(file, added)
                                                        : std::vector<std::string>{};
    clashes.insert(clashes.end(), more.begin(), more.end());
    std::string text;
    for (const std::string& clash : clashes)
        text += (text.empty() ? "" : "\n") + clash;
    return text;
}
