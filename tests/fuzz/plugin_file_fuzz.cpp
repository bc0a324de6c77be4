// libFuzzer target: any bytes as the plugin's INI file, read, summed up,
// checked for problems and described section by section; then the same
// bytes as the result pane merged into it, and the first half of them as
// the file with the second half as the pane.

#include "base/number_text.h"
#include "sections/plugin_file.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <optional>
#include <string>

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what); // unbuffered, so it outlives the abort
    std::abort();
}

// Texts for the user are UTF-8 whatever bytes the file holds.
void CheckShown(const std::string& text)
{
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        Broken("a text for the user is UTF-8");
}

// The blocks follow one another from the first to the end of the file, each
// from its remarks to the next one's, with its header a line of its own.
void CheckBlocks(const PluginFile& file)
{
    const std::string& bytes = file.Bytes();
    const auto& sections = file.Sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionPlace& s = sections[i];
        if (s.blockBegin > s.headerBegin || s.headerBegin >= s.end || s.end > bytes.size())
            Broken("a block holds its header");
        const bool afterMark = s.headerBegin == 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        const bool lineStart = s.headerBegin == 0 || bytes[s.headerBegin - 1] == '\n' || afterMark;
        if (bytes[s.headerBegin] != '[' || !lineStart)
            Broken("a header starts a line");
        if (bytes.compare(s.headerBegin + 1, s.name.size(), s.name) != 0)
            Broken("the name stands after the bracket");
        if ((i + 1 < sections.size() ? sections[i + 1].blockBegin : bytes.size()) != s.end)
            Broken("a block ends where the next begins");
        if (i > 0 && s.line <= sections[i - 1].line)
            Broken("headers in the order of their lines");
    }
}

// Where a section drives or reads, as the plugin's users write it: a
// numeric output (unit, first and last position), a discrete one or an axis.
struct Place {
    enum { None, Numeric, Discrete, Axis } kind = None;
    long long unit = 0, first = 0, last = 0;
};

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool HasKey(const SectionPlace& s, const char* key)
{
    return std::any_of(s.lines.begin(), s.lines.end(),
                       [&](const std::string& line) { return Trimmed(line.substr(0, line.find(':'))) == key; });
}

Place PlaceOf(const SectionPlace& s)
{
    const auto number = [&](const char* key) { return ParseInteger(s.Value(key)); };
    if (s.kind == SectionKind::Axis && number("axis"))
        return {Place::Axis, 0, *number("axis"), *number("axis")};
    if (s.kind == SectionKind::Ind && HasKey(s, "devadr")) {
        if (number("devadr") && number("pos") && number("len") && *number("len") > 0)
            return {Place::Numeric, *number("devadr"), *number("pos"), *number("pos") + *number("len") - 1LL};
        return {};
    }
    if (s.kind == SectionKind::Ind && number("pos"))
        return {Place::Discrete, 0, *number("pos"), *number("pos")};
    return {};
}

// The sections the file says are where `place` is.
std::vector<const SectionPlace*> SectionsAt(const PluginFile& file, const Place& place)
{
    const int first = static_cast<int>(place.first);
    switch (place.kind) {
    case Place::Axis:
        return file.AxesOn(first);
    case Place::Discrete:
        return file.IndicationsOn(-1, first, 0);
    case Place::Numeric:
        return file.IndicationsOn(static_cast<int>(place.unit), first,
                                  static_cast<int>(std::min(place.last - place.first + 1, 1000LL)));
    case Place::None:
        break;
    }
    return {};
}

// The problems counted one pair at a time: a name held more than once, and
// each section that shares an output or an axis with one before it (by
// place, then by line).
std::size_t ProblemsCountedSlowly(const PluginFile& file)
{
    const auto& sections = file.Sections();
    std::vector<Place> places;
    for (const SectionPlace& s : sections)
        places.push_back(PlaceOf(s));
    std::size_t count = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto all = file.FindAll(sections[i].name);
        count += all.size() > 1 && all.front() == &sections[i];
        for (std::size_t j = 0; j < sections.size(); ++j) {
            const Place &a = places[i], &b = places[j];
            const bool before = std::tie(b.first, j) < std::tie(a.first, i);
            if (a.kind != Place::None && a.kind == b.kind && a.unit == b.unit && before && b.last >= a.first &&
                b.first <= a.last) {
                ++count;
                break;
            }
        }
    }
    return count;
}

void CheckLookUps(const PluginFile& file)
{
    for (const SectionPlace& s : file.Sections()) {
        const std::vector<const SectionPlace*> all = file.FindAll(s.name);
        if (file.Find(s.name) != all.front() || std::find(all.begin(), all.end(), &s) == all.end())
            Broken("every section is found by its name");
        // Each name described once: a file of many sections of one name
        // costs no more than one of many names.
        if (&s == all.front()) {
            const std::string described = file.Describe(s.name);
            CheckShown(described);
            if (std::count(described.begin(), described.end(), '\n') + 1 != static_cast<std::ptrdiff_t>(all.size()))
                Broken("each section of a name is described, one to a line");
        }
        // A unit below 0 asks for a discrete output.
        const Place place = PlaceOf(s);
        if (place.kind == Place::None || (place.kind == Place::Numeric && place.unit < 0))
            continue;
        const std::vector<const SectionPlace*> there = SectionsAt(file, place);
        if (std::find(there.begin(), there.end(), &s) == there.end())
            Broken("a section is found where it drives or reads");
    }
    CheckShown(file.Describe("Key0170"));
    if (file.Sections().size() <= 300 && file.Problems().count != ProblemsCountedSlowly(file))
        Broken("problems counted as one pair at a time counts them");
}

void CheckMerge(const PluginFile& file, const std::string& paneText)
{
    const PaneBlocks empty = ReadPane("");
    if (file.Merged(empty) != file.Bytes() || file.Plan(empty).Changes())
        Broken("merging an empty pane leaves the file as it is");
    const PaneBlocks pane = ReadPane(paneText);
    const std::string once = file.Merged(pane);
    const MergePlan plan = file.Plan(pane);
    if (plan.Changes() != (once != file.Bytes()))
        Broken("the plan says whether the file changes");
    for (const auto* names : {&plan.replaced, &plan.unchanged, &plan.added, &plan.refused, &plan.doubled})
        for (const std::string& name : *names)
            CheckShown(name);
    const PluginFile written = PluginFile::FromBytes(file.Path(), once);
    if (written.Merged(pane) != once || written.Plan(pane).Changes())
        Broken("merging twice gives what merging once gives");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const PluginFile file = PluginFile::FromBytes("/fuzz/plugin.ini", bytes);
    if (file.Bytes() != bytes)
        Broken("the file's bytes are kept");
    CheckShown(file.Summary());
    const FileProblems problems = file.Problems();
    if (problems.first.size() != std::min(problems.count, FileProblems::kShownProblems))
        Broken("the first few problems are said");
    for (const std::string& problem : problems.first)
        CheckShown(problem);
    CheckBlocks(file);
    CheckLookUps(file);
    CheckMerge(file, bytes);
    const std::size_t half = size / 2;
    CheckMerge(PluginFile::FromBytes("/fuzz/plugin.ini", bytes.substr(0, half)), bytes.substr(half));
    return 0;
}
