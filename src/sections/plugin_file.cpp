/*
 * Reads a plugin's INI-like file into sections, indexes them by name and by the output or axis
 * they use, and words the clashes it finds. A PluginFile shares one immutable Content, built once
 * by FromBytes: the bytes are cut into blocks, then IndexNames, IndexPlaces and FindProblems run
 * in that order, each using what the one before built. Merge puts pane blocks into the file's
 * bytes, replacing sections held once and appending new ones. WritePluginFile checks that the disk
 * still holds the bytes read, keeps them as .bak, then replaces the file.
 */
#include "sections/plugin_file.h"

#include "base/number_text.h"
#include "base/replace_file.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <unordered_map>

namespace {

// A leading UTF-8 byte order mark is skipped when lines are read, but offsets still count from the
// text's first byte.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Marks "no section" in the name chains and "no remarks yet" while cutting.
constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);

// The word in front of a section's name, and how the summary counts it.
struct KindWord {
    SectionKind kind;
    std::string_view prefix;
    const char* counted;
};
// KindOf takes the first prefix that matches: "IND speed" is Ind, "INDspeed" is Other, "Key0012"
// is Key.
constexpr KindWord kKindWords[] = {
    {SectionKind::Key, "Key", "Key"},
    {SectionKind::Ind, "IND ", "IND"},
    {SectionKind::Inp, "Inp", "Inp"},
    {SectionKind::Axis, "Axis ", "Axis"},
};

SectionKind KindOf(std::string_view name)
{
    for (const KindWord& word : kKindWords)
        if (name.substr(0, word.prefix.size()) == word.prefix)
            return word.kind;
    return SectionKind::Other;
}

// ---- Lines and blocks ----------------------------------------------------

struct Line {
    std::size_t begin = 0;  // first byte of its text
    std::string_view text;  // without its line break
    bool crLf = false, lf = false;
};

// Calls `visit` with each line of `text`; a final line without a break is a
// line, the nothing after a final break is not.
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit)
{
    std::size_t at = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    while (at < text.size()) {
        const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                                      : text.size();
        Line line;
        line.begin = at;
        line.lf = found != nullptr;
        // Only a CR directly before the LF counts; a CR with no LF after it stays in the line's
        // text.
        line.crLf = line.lf && end > at && text[end - 1] == '\r';
        line.text = text.substr(at, end - at - (line.crLf ? 1 : 0));
        visit(line);
        // Example: "a\r\nb" gives "a" at 0 with crLf, then "b" at 3 with no break.
        at = line.lf ? end + 1 : end;
    }
}

enum class LineKind { Blank, Comment, Header, Text };

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r") == std::string_view::npos; }

bool IsComment(std::string_view text) { return !text.empty() && (text[0] == '#' || text[0] == ';'); }

LineKind KindOfLine(std::string_view text, std::string_view& name)
{
    if (IsBlank(text))
        return LineKind::Blank;
    if (IsComment(text))
        return LineKind::Comment;
    const std::size_t last = text.find_last_not_of(" \t\r");
    // A header starts with '[' at the very first byte and ends with ']' at the last non-blank
    // byte. `last > 0` keeps a lone "[" from counting. Example: "[IND speed]  " gives last 10 and
    // the name "IND speed"; " [Key1]" is text.
    if (text[0] == '[' && last > 0 && text[last] == ']') {
        name = text.substr(1, last - 1);
        return LineKind::Header;
    }
    return LineKind::Text;
}

// A text cut into blocks: the sections, the lines in front of the first,
// and the line breaks met.
struct Blocks {
    std::vector<SectionPlace> sections;
    std::size_t strayLines = 0;
    bool anyCrLf = false, anyLf = false;
};

// Comment lines directly above a header belong to that header's block; a blank or text line in
// between breaks the link. Each block runs to the next block's start. `keepLines` stores a
// section's lines holding a ':' as its fields.
Blocks CutIntoBlocks(std::string_view text, bool keepLines)
{
    Blocks cut;
    std::size_t remarksBegin = kNoSection, remarks = 0, textLines = 0;
    int number = 0;
    ForEachLine(text, [&](const Line& line) {
        ++number;
        cut.anyCrLf |= line.crLf;
        cut.anyLf |= line.lf && !line.crLf;
        std::string_view name;
        switch (KindOfLine(line.text, name)) {
        case LineKind::Comment:
            if (remarksBegin == kNoSection) {
                remarksBegin = line.begin;
                remarks = 0;
            }
            ++remarks;
            // Counts lines only in front of the first header: true adds 1, false adds 0.
            textLines += cut.sections.empty();
            return;
        case LineKind::Header: {
            const std::size_t blockBegin = remarksBegin != kNoSection ? remarksBegin : line.begin;
            // Example: "x", "# a", "# b", "[Key1]" gives textLines 3 and remarks 2, so 1 stray
            // line.
            if (cut.sections.empty())
                cut.strayLines = textLines - (remarksBegin != kNoSection ? remarks : 0);
            else
                cut.sections.back().end = blockBegin;
            SectionPlace& section = cut.sections.emplace_back();
            section.name.assign(name);
            section.kind = KindOf(name);
            section.line = number;
            section.blockBegin = blockBegin;
            section.headerBegin = line.begin;
            remarksBegin = kNoSection;
            return;
        }
        case LineKind::Text:
            textLines += cut.sections.empty();
            if (keepLines && !cut.sections.empty() && line.text.find(':') != std::string_view::npos)
                cut.sections.back().lines.emplace_back(line.text);
            break;
        case LineKind::Blank:
            break;
        }
        // Blank and text lines end any run of remarks, so the run cannot reach a later header.
        remarksBegin = kNoSection;
    });
    // Without a header, every counted line is stray; otherwise the last section runs to the end of
    // the text.
    if (cut.sections.empty())
        cut.strayLines = textLines;
    else
        cut.sections.back().end = text.size();
    return cut;
}

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Takes the first stored line whose part before ':' equals `key` once trimmed. Stored lines always
// hold a ':'. The value loses leading blanks and keeps trailing ones.
std::optional<std::string_view> FieldOf(const SectionPlace& section, std::string_view key)
{
    for (const std::string& line : section.lines) {
        const std::size_t colon = line.find(':');
        if (Trimmed(std::string_view(line).substr(0, colon)) != key)
            continue;
        std::string_view value = std::string_view(line).substr(colon + 1);
        // When the value is all blanks, find gives npos and min clamps it to the size, leaving an
        // empty value.
        value.remove_prefix(std::min(value.size(), value.find_first_not_of(" \t")));
        return value;
    }
    return std::nullopt;
}

// A field as the program reads an integer field: the whole text, decimal.
std::optional<int> NumberOf(const SectionPlace& section, std::string_view key)
{
    const std::optional<std::string_view> value = FieldOf(section, key);
    return value ? ParseInteger(*value) : std::nullopt;
}

// ---- Texts for the user --------------------------------------------------

std::string Shown(std::string text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string shown(valid);
    g_free(valid);
    return shown;
}

// With no '/', npos + 1 wraps to 0 and the whole path is the name.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string Bracketed(std::string_view name) { return "[" + std::string(name) + "]"; }

// How often a name is held: in words up to nine, in digits beyond.
std::string Times(std::size_t count)
{
    static const char* const kFromTwo[] = {"twice",      "three times", "four times", "five times",
                                           "six times",  "seven times", "eight times", "nine times"};
    // 2 gives "twice", 9 "nine times", 10 "10 times"; 0 and 1 fall to digits.
    return count >= 2 && count - 2 < std::size(kFromTwo) ? kFromTwo[count - 2] : std::to_string(count) + " times";
}

// "lines 12 and 40"; "lines 1, 2, ..., 10 and 4990 more".
std::string LinesText(const std::vector<int>& lines)
{
    constexpr std::size_t kListed = 10;
    const std::size_t listed = std::min(lines.size(), kListed);
    std::string text = "lines";
    for (std::size_t i = 0; i < listed; ++i) {
        const bool last = i + 1 == lines.size();
        text += i == 0 ? " " : last ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (lines.size() > listed)
        text += " and " + std::to_string(lines.size() - listed) + " more";
    return text;
}

// "[IND speed] is in plugin.ini twice: lines 12 and 40".
std::string HeldMoreThanOnce(std::string_view name, const std::string& file, const std::vector<int>& lines)
{
    return Bracketed(name) + " is in " + file + " " + Times(lines.size()) + ": " + LinesText(lines);
}

std::string Placed(const SectionPlace& section)
{
    return Bracketed(section.name) + " (line " + std::to_string(section.line) + ")";
}

} // namespace

// ---- The file's content ----------------------------------------------------

struct PluginFile::Content {
    // Shared by every copy of the PluginFile and never changed after FromBytes.
    std::string bytes;
    std::vector<SectionPlace> sections;
    bool lfOnly = false;
    // Look-ups at the pace of the board: the first section of each name,
    // and from each section the next one of its name.
    std::unordered_map<std::string_view, std::size_t> firstOfName;
    std::vector<std::size_t> nextOfName;
    std::vector<std::size_t> doubled; // the first section of each name held more than once
    // Outputs and axes, sorted by place and then by section.
    struct Span {
        int device;
        long long first, last;
        std::size_t section;
    };
    std::vector<Span> numeric;
    std::vector<std::pair<int, std::size_t>> discrete, axes;
    FileProblems problems;

    void IndexNames();
    void IndexPlaces();
    void FindProblems(const std::string& fileName);
    std::vector<int> LinesOf(std::size_t section) const;
};

// Chains each name's sections in file order. Example: names A, B, A, A give firstOfName A→0 and
// B→1, nextOfName[0]=2 and [2]=3, and `doubled` holds 0 once.
void PluginFile::Content::IndexNames()
{
    firstOfName.reserve(sections.size());
    nextOfName.assign(sections.size(), kNoSection);
    std::vector<std::size_t> lastOfName(sections.size(), kNoSection); // by the name's first section
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto [first, fresh] = firstOfName.try_emplace(sections[i].name, i);
        std::size_t& last = lastOfName[first->second];
        if (!fresh) {
            // `last` still equals the first index only at a name's second occurrence, so each name
            // enters `doubled` once.
            if (last == first->second)
                doubled.push_back(first->second);
            nextOfName[last] = i;
        }
        last = i;
    }
}

// Numeric [IND] sections name their unit in devadr; discrete ones have none.
void PluginFile::Content::IndexPlaces()
{
    // The presence of devadr decides numeric against discrete. A numeric section missing pos,
    // devadr or len, or with len below 1, is in neither list. A span is inclusive and computed in
    // long long: pos 10 with len 4 gives 10..13.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionPlace& section = sections[i];
        if (section.kind == SectionKind::Axis) {
            if (const auto axis = NumberOf(section, "axis"))
                axes.emplace_back(*axis, i);
        } else if (section.kind == SectionKind::Ind && FieldOf(section, "devadr")) {
            const auto device = NumberOf(section, "devadr"), pos = NumberOf(section, "pos"),
                       len = NumberOf(section, "len");
            if (device && pos && len && *len > 0)
                numeric.push_back({*device, *pos, static_cast<long long>(*pos) + *len - 1, i});
        } else if (section.kind == SectionKind::Ind) {
            if (const auto pos = NumberOf(section, "pos"))
                discrete.emplace_back(*pos, i);
        }
    }
    // Sorted by unit first, so each unit's spans sit together in order of their first place, as
    // the sweep and IndicationsOn need.
    std::sort(numeric.begin(), numeric.end(), [](const Span& a, const Span& b) {
        return std::tie(a.device, a.first, a.section) < std::tie(b.device, b.first, b.section);
    });
    std::sort(discrete.begin(), discrete.end());
    std::sort(axes.begin(), axes.end());
}

std::vector<int> PluginFile::Content::LinesOf(std::size_t section) const
{
    std::vector<int> lines;
    // Follows the chain from `section`, so given a name's first section it lists every line of
    // that name.
    for (std::size_t i = section; i != kNoSection; i = nextOfName[i])
        lines.push_back(sections[i].line);
    return lines;
}

// Every problem is found in one pass over sorted places; only the first few
// are put in words.
void PluginFile::Content::FindProblems(const std::string& fileName)
{
    enum class Type { HeldMoreThanOnce, SameOutput, SameAxis };
    struct Finding {
        int line; // where it shows: the later of the two
        Type type;
        std::size_t later, earlier;
    };
    std::vector<Finding> findings;
    // A pair is stored with its later section first, and is dated by that section's line.
    const auto pair = [&](Type type, std::size_t a, std::size_t b) {
        const auto [earlier, later] = std::minmax(a, b);
        findings.push_back({sections[later].line, type, later, earlier});
    };
    // One finding per doubled name: its first occurrence against its second.
    for (const std::size_t first : doubled)
        pair(Type::HeldMoreThanOnce, first, nextOfName[first]);
    // Numeric outputs overlap when one starts before the furthest end of
    // those that start before it on the same unit.
    for (std::size_t i = 0, furthest = 0; i < numeric.size(); ++i) {
        if (i == 0 || numeric[i].device != numeric[i - 1].device) {
            furthest = i;
            continue;
        }
        if (numeric[i].first <= numeric[furthest].last)
            pair(Type::SameOutput, numeric[furthest].section, numeric[i].section);
        if (numeric[i].last > numeric[furthest].last)
            furthest = i;
    }
    const auto sameAs = [&](const std::vector<std::pair<int, std::size_t>>& places, Type type) {
        // Each later section at a place pairs with the first one there: pos 5 in sections 2, 7 and
        // 9 gives (2,7) and (2,9).
        for (std::size_t i = 1, first = 0; i < places.size(); ++i) {
            if (places[i].first != places[first].first)
                first = i;
            else
                pair(type, places[first].second, places[i].second);
        }
    };
    sameAs(discrete, Type::SameOutput);
    sameAs(axes, Type::SameAxis);

    // `count` covers every finding; only the first kShownProblems, ordered by line, type and
    // earlier section, are put in words.
    problems.count = findings.size();
    const std::size_t shown = std::min(findings.size(), FileProblems::kShownProblems);
    std::partial_sort(findings.begin(), findings.begin() + static_cast<std::ptrdiff_t>(shown), findings.end(),
                      [](const Finding& a, const Finding& b) {
                          return std::tie(a.line, a.type, a.earlier) < std::tie(b.line, b.type, b.earlier);
                      });
    for (std::size_t i = 0; i < shown; ++i) {
        const Finding& f = findings[i];
        const SectionPlace &later = sections[f.later], &earlier = sections[f.earlier];
        switch (f.type) {
        case Type::HeldMoreThanOnce:
            // `earlier` is the name's first section, so every line of the name is listed.
            problems.first.push_back(Shown(HeldMoreThanOnce(later.name, fileName, LinesOf(f.earlier))));
            break;
        case Type::SameOutput:
            problems.first.push_back(Shown(Placed(later) + " drives the same output as " + Placed(earlier)));
            break;
        case Type::SameAxis:
            problems.first.push_back(Shown(Placed(later) + " is on axis " + later.Value("axis") + ", as " +
                                           Placed(earlier)));
            break;
        }
    }
}

// Empty when the section has no such field.
std::string SectionPlace::Value(std::string_view key) const { return std::string(FieldOf(*this, key).value_or("")); }

// ---- Reading ---------------------------------------------------------------

namespace {

std::string NotAFile(const std::string& path, mode_t mode)
{
    const char* what = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "something else";
    return path + " is " + what + ", not a file";
}

bool CannotRead(const std::string& path, std::string& why)
{
    why = "Could not read " + path + ": " + std::strerror(errno);
    return false;
}

bool TooLarge(const std::string& path, std::string& why)
{
    why = path + " is larger than " + std::to_string(kPluginFileLimit >> 20) + " MiB";
    return false;
}

// A regular file's bytes, looked at before it is opened: opening a board's
// port resets the board, and opening a FIFO waits for a writer.
bool ReadRegularFile(const std::string& path, std::string& bytes, struct stat& status, std::string& why)
{
    if (stat(path.c_str(), &status) != 0)
        return CannotRead(path, why);
    if (!S_ISREG(status.st_mode)) {
        why = NotAFile(path, status.st_mode);
        return false;
    }
    // The size is checked before reading; the limit is checked again while reading, in case the
    // file grows.
    if (static_cast<std::uintmax_t>(status.st_size) > kPluginFileLimit)
        return TooLarge(path, why);
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return CannotRead(path, why);
    // Something else may have taken its name in between.
    bool ok = fstat(file, &status) == 0 || CannotRead(path, why);
    if (ok && !S_ISREG(status.st_mode)) {
        why = NotAFile(path, status.st_mode);
        ok = false;
    }
    bytes.clear();
    if (ok)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    char block[65536];
    while (ok) {
        const ssize_t count = read(file, block, sizeof block);
        // A read cut short by a signal is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ok = count == 0 || CannotRead(path, why);
            break;
        }
        bytes.append(block, static_cast<std::size_t>(count));
        ok = bytes.size() <= kPluginFileLimit || TooLarge(path, why);
    }
    close(file);
    return ok;
}

} // namespace

PluginFile::PluginFile(std::string path, std::shared_ptr<const Content> content)
    : path(std::move(path)), content(std::move(content))
{
}

PluginFile PluginFile::FromBytes(std::string path, std::string bytes)
{
    auto content = std::make_shared<Content>();
    content->bytes = std::move(bytes);
    // Sections are moved into `content` before indexing, because the name index keeps views into
    // them.
    Blocks cut = CutIntoBlocks(content->bytes, true);
    content->sections = std::move(cut.sections);
    // A CR at the very end is a CR LF cut short: the break that completes it is one.
    content->lfOnly = cut.anyLf && !cut.anyCrLf && content->bytes.back() != '\r';
    content->IndexNames();
    content->IndexPlaces();
    content->FindProblems(FileName(path));
    return PluginFile(std::move(path), std::move(content));
}

std::optional<PluginFile> PluginFile::Read(const std::string& path, std::string& why)
{
    std::string bytes;
    struct stat status {};
    if (!ReadRegularFile(path, bytes, status, why))
        return std::nullopt;
    return FromBytes(path, std::move(bytes));
}

// ---- What the file holds ---------------------------------------------------

std::string PluginFile::Name() const { return FileName(path); }

const std::string& PluginFile::Bytes() const { return content->bytes; }

const std::vector<SectionPlace>& PluginFile::Sections() const { return content->sections; }

const SectionPlace* PluginFile::Find(std::string_view name) const
{
    const auto found = content->firstOfName.find(name);
    return found == content->firstOfName.end() ? nullptr : &content->sections[found->second];
}

std::vector<const SectionPlace*> PluginFile::FindAll(std::string_view name) const
{
    std::vector<const SectionPlace*> all;
    const auto found = content->firstOfName.find(name);
    if (found != content->firstOfName.end())
        for (std::size_t i = found->second; i != kNoSection; i = content->nextOfName[i])
            all.push_back(&content->sections[i]);
    return all;
}

std::string PluginFile::Summary() const
{
    // Counts are indexed by the kind's value, with Other counted as well. Example: 3 Key, 1 IND
    // and 2 Other give "plugin.ini: 3 Key, 1 IND, 2 other"; 2 Other alone give "2 other sections".
    std::size_t counts[std::size(kKindWords) + 1] = {};
    for (const SectionPlace& section : content->sections)
        ++counts[static_cast<std::size_t>(section.kind)];
    std::string text;
    for (const KindWord& word : kKindWords)
        if (const std::size_t count = counts[static_cast<std::size_t>(word.kind)])
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + word.counted;
    const std::size_t others = counts[static_cast<std::size_t>(SectionKind::Other)];
    if (others > 0 && !text.empty())
        text += ", " + std::to_string(others) + " other";
    else if (others > 0)
        text = std::to_string(others) + (others == 1 ? " other section" : " other sections");
    return Shown(Name() + ": " + (text.empty() ? "no sections" : text));
}

FileProblems PluginFile::Problems() const { return content->problems; }

// One line per occurrence, in file order, showing only the fields kept (lines with a ':').
std::string PluginFile::Describe(std::string_view name) const
{
    std::string text;
    for (const SectionPlace* section : FindAll(name)) {
        if (!text.empty())
            text += '\n';
        text += Bracketed(name) + ", line " + std::to_string(section->line);
        for (std::size_t i = 0; i < section->lines.size(); ++i)
            text += (i == 0 ? ": " : ", ") + section->lines[i];
    }
    return Shown(text.empty() ? Bracketed(name) + " is not in " + Name() : text);
}

namespace {

std::vector<const SectionPlace*> InFileOrder(const std::vector<SectionPlace>& sections, std::vector<std::size_t> found)
{
    // Section indices follow the file, so sorting them gives file order.
    std::sort(found.begin(), found.end());
    std::vector<const SectionPlace*> places;
    places.reserve(found.size());
    for (const std::size_t i : found)
        places.push_back(&sections[i]);
    return places;
}

std::vector<std::size_t> At(const std::vector<std::pair<int, std::size_t>>& places, int place)
{
    std::vector<std::size_t> found;
    // The pairs are sorted by place and then by index, so {place, 0} finds the first section at
    // that place.
    const auto first = std::lower_bound(places.begin(), places.end(), std::pair<int, std::size_t>{place, 0});
    for (auto at = first; at != places.end() && at->first == place; ++at)
        found.push_back(at->second);
    return found;
}

} // namespace

// A negative device asks for discrete sections at `pos`, and `len` is ignored. Otherwise it asks
// for the spans on that unit that overlap pos..pos+len-1. The scan stops at the first span
// starting past the range. Example: device 1, pos 12, len 2 gives 12..13, which matches [10,13]
// and stops at [20,21].
std::vector<const SectionPlace*> PluginFile::IndicationsOn(int device, int pos, int len) const
{
    if (device < 0)
        return InFileOrder(content->sections, At(content->discrete, pos));
    if (len < 1)
        return {};
    std::vector<std::size_t> found;
    const long long first = pos, last = first + len - 1;
    const auto& numeric = content->numeric;
    auto at = std::lower_bound(numeric.begin(), numeric.end(), device,
                               [](const Content::Span& span, int unit) { return span.device < unit; });
    for (; at != numeric.end() && at->device == device && at->first <= last; ++at)
        if (at->last >= first)
            found.push_back(at->section);
    return InFileOrder(content->sections, std::move(found));
}

std::vector<const SectionPlace*> PluginFile::AxesOn(int axis) const
{
    return InFileOrder(content->sections, At(content->axes, axis));
}

std::string_view PluginFile::LineBreak() const { return content->lfOnly ? "\n" : "\r\n"; }

// ---- The pane and the merge ------------------------------------------------

PaneBlocks ReadPane(std::string_view pane)
{
    // Pane blocks keep no fields. Each block's text runs from its remarks to the next block, blank
    // lines included.
    Blocks cut = CutIntoBlocks(pane, false);
    PaneBlocks read;
    read.strayLines = cut.strayLines;
    read.blocks.reserve(cut.sections.size());
    for (SectionPlace& section : cut.sections)
        read.blocks.push_back(
            {std::move(section.name), std::string(pane.substr(section.blockBegin, section.end - section.blockBegin))});
    return read;
}

namespace {

// A pane block as the file writes it: each line with the file's break. CRs
// at a line's end go with the break, so that none is left to make an LF file
// a CR LF one.
std::string WithLineBreaks(std::string_view text, std::string_view lineBreak)
{
    std::string written;
    written.reserve(text.size() + text.size() / 8);
    // Every line, the last included, ends with `lineBreak`, and a break at the very end adds no
    // empty line. Example: "a\r\r\nb" with "\n" gives "a\nb\n".
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        written.append(line).append(lineBreak);
        at = end + 1;
    }
    return written;
}

// A text holding only the byte order mark counts as being at a line start.
bool AtLineStart(const std::string& text) { return text.empty() || text.back() == '\n' || text == kByteOrderMark; }

bool LastLineIsComment(const std::string& text)
{
    if (text.empty() || text.back() != '\n')
        return false;
    // Looks at the line before the final break: in "x\n# c\n" it starts at 2.
    const std::size_t before = text.rfind('\n', text.size() - 2);
    std::size_t start = before == std::string::npos ? 0 : before + 1;
    if (start == 0 && text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0)
        start = kByteOrderMark.size();
    return IsComment(std::string_view(text).substr(start));
}

// Puts `piece` after what is composed so far, so that each keeps its lines:
// a last line without a break gets one, and a comment line at the end gets
// an empty line after it, or it would become the next block's remarks.
void Join(std::string& composed, std::string_view piece, std::string_view lineBreak)
{
    if (piece.empty())
        return;
    if (!AtLineStart(composed))
        composed += lineBreak;
    if (LastLineIsComment(composed))
        composed += lineBreak;
    composed += piece;
}

} // namespace

// The pane's last block of each name is used. A name held once in the file is replaced in place, a
// name not in the file is appended, in pane order, and a name held more than once in the file is
// refused. `plan` is reset first, so it describes only this merge.
std::string PluginFile::Merge(const PaneBlocks& pane, MergePlan& plan) const
{
    plan = MergePlan();
    plan.strayLines = pane.strayLines;
    // The last block of each name goes.
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> lastOfName; // block, count
    for (std::size_t i = 0; i < pane.blocks.size(); ++i) {
        // The map's keys are views into the pane's block names; `count` reaching 2 reports a pane
        // name only once.
        auto& [last, count] = lastOfName.try_emplace(pane.blocks[i].name, i, 0).first->second;
        last = i;
        if (++count == 2)
            plan.doubled.push_back(Shown(pane.blocks[i].name));
    }
    std::vector<std::pair<std::size_t, std::size_t>> replacements; // section, block
    std::vector<std::size_t> additions;
    for (std::size_t i = 0; i < pane.blocks.size(); ++i) {
        const std::string& name = pane.blocks[i].name;
        if (lastOfName.at(name).first != i)
            continue;
        const auto found = content->firstOfName.find(name);
        if (found == content->firstOfName.end())
            additions.push_back(i);
        else if (content->nextOfName[found->second] == kNoSection)
            replacements.emplace_back(found->second, i);
        else
            plan.refused.push_back(
                Shown(HeldMoreThanOnce(name, Name(), content->LinesOf(found->second)) + "; it is not written"));
    }
    // Section indices follow the file, so `copied` only ever moves forward through the bytes.
    std::sort(replacements.begin(), replacements.end());

    const std::string_view bytes = content->bytes, lineBreak = LineBreak();
    std::string composed;
    composed.reserve(bytes.size() + bytes.size() / 16);
    std::size_t copied = 0;
    for (const auto& [index, block] : replacements) {
        const SectionPlace& section = content->sections[index];
        const std::string written = WithLineBreaks(pane.blocks[block].text, lineBreak);
        // Unchanged or replaced is decided by comparing bytes, after the pane text has taken the
        // file's line breaks.
        const bool same = written == bytes.substr(section.blockBegin, section.end - section.blockBegin);
        (same ? plan.unchanged : plan.replaced).push_back(Shown(section.name));
        // Copies the file's bytes between the previous replaced section and this one.
        Join(composed, bytes.substr(copied, section.blockBegin - copied), lineBreak);
        Join(composed, written, lineBreak);
        copied = section.end;
    }
    // The rest of the file is copied, then the new sections are appended after it.
    Join(composed, bytes.substr(copied), lineBreak);
    for (const std::size_t block : additions) {
        plan.added.push_back(Shown(pane.blocks[block].name));
        Join(composed, WithLineBreaks(pane.blocks[block].text, lineBreak), lineBreak);
    }
    plan.changes = composed != bytes;
    return composed;
}

MergePlan PluginFile::Plan(const PaneBlocks& pane) const
{
    MergePlan plan;
    // Plan and Merged each run the whole merge; each keeps one of its two results.
    Merge(pane, plan);
    return plan;
}

std::string PluginFile::Merged(const PaneBlocks& pane) const
{
    MergePlan plan;
    return Merge(pane, plan);
}

// ---- Writing ---------------------------------------------------------------

WriteResult WritePluginFile(const PluginFile& read, std::string_view merged, std::string& why)
{
    const std::string& path = read.Path();
    // A link stays a link: its target is the file written.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        why = "Could not write " + path + ": " + std::strerror(errno);
        return WriteResult::Failed;
    }
    const std::string target = resolved;
    std::free(resolved);
    std::string onDisk;
    struct stat status {};
    // The target is read again and compared with the bytes read before. If another program changed
    // it, nothing is written.
    if (!ReadRegularFile(target, onDisk, status, why))
        return WriteResult::Failed;
    if (onDisk != read.Bytes()) {
        why = path + " changed on disk after it was read";
        return WriteResult::ChangedOnDisk;
    }
    ReplaceOptions like;
    // The backup and the new file take the old file's permission bits, owner and group.
    like.mode = status.st_mode & 07777;
    like.owner = status.st_uid;
    like.group = status.st_gid;
    like.makeFolder = false;
    std::string failure;
    const std::string kept = target + ".bak";
    // The old bytes are kept as .bak before the file is replaced, so a failed write still leaves
    // them on disk.
    if (!ReplaceFile(kept, onDisk, failure, like)) {
        why = "Could not keep the old file as " + kept + ": " + std::strerror(errno);
        return WriteResult::Failed;
    }
    if (!ReplaceFile(target, merged, failure, like)) {
        why = "Could not write " + path + ": " + std::strerror(errno);
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}
