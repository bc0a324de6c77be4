#pragma once
// The plugin's INI file, without any window: the bytes as they stand on
// disk, the sections found in them, what is wrong in them, and the file that
// merging the result pane into them gives. Every byte the program did not
// compose stays as it was: comments, sections of kinds the program does not
// compose, order, spacing, line breaks and encoding.
//
// A line ends at LF; a CR in front of the LF is part of the line break. A
// UTF-8 byte-order mark at the start of the file is no part of the first
// line's text, and stays in the bytes.
//
// A section is a header line, "[" at its start and "]" as its last character
// other than spaces, tabs or CR, and the lines that follow it up to the next
// block. The comment lines ("#" or ";" first) directly above a header, with
// no empty line between, are its remarks; remarks, header and following
// lines are the section's block, so the empty lines after its last line
// belong to it too. Lines in front of the first block belong to no section.
// Names are what stands between the brackets, compared byte for byte.
//
// Texts meant for the user (descriptions, problems, the plan's lists) are
// UTF-8: a byte of the file that is not UTF-8 shows as U+FFFD there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest file the program opens.
constexpr std::size_t kPluginFileLimit = 32u << 20;

// The kinds of section the program composes, by the word in front of their
// name: "Key", "IND ", "Inp", "Axis ".
enum class SectionKind { Key, Ind, Inp, Axis, Other };

struct SectionPlace {
    std::string name;         // between the brackets: "Key0163", "IND speed"
    SectionKind kind = SectionKind::Other;
    int line = 0;             // of the header, counted from 1
    std::size_t blockBegin = 0; // first byte of the remarks directly above, or of the header
    std::size_t headerBegin = 0;
    std::size_t end = 0;      // one past the block's last byte, line break and empty lines included
    // The "key: value" lines of the section as they stand (line break cut
    // off), in order; lines without a colon, comments and empty lines left out.
    std::vector<std::string> lines;
    // The text after "key:" of the first line whose key (spaces and tabs
    // around it cut off) is `key`, with leading spaces and tabs cut off;
    // empty when absent.
    std::string Value(std::string_view key) const;
};

// What is wrong in the file, counted in full, the first few in words, in
// the order of the lines where they show.
struct FileProblems {
    std::size_t count = 0;
    std::vector<std::string> first; // at most kShownProblems
    static constexpr std::size_t kShownProblems = 5;
};

// One section of the result pane, with the remarks block in front of it.
struct PaneBlock {
    std::string name;
    std::string text; // as it stands in the pane, line breaks included
};

struct PaneBlocks {
    std::vector<PaneBlock> blocks;   // in the pane's order
    std::size_t strayLines = 0;      // lines with text that belong to no section
};

// The pane cut into blocks, as a file is.
PaneBlocks ReadPane(std::string_view pane);

// What writing the pane would do, for the user to confirm.
struct MergePlan {
    std::vector<std::string> replaced;  // names whose block changes, in the file's order
    std::vector<std::string> unchanged; // names the file already holds just as the pane does
    std::vector<std::string> added;     // names, in the pane's order
    std::vector<std::string> refused;   // why a block cannot be written ("[Key0001] is in
                                        // plugin.ini twice: lines 3 and 9; it is not written")
    std::vector<std::string> doubled;   // names the pane holds more than once; its last one goes
    std::size_t strayLines = 0;
    // False exactly when writing would leave the file as it is, byte for byte.
    bool Changes() const { return changes; }
    bool changes = false; // set by PluginFile::Plan
};

class PluginFile {
public:
    // Reads the file at `path`: a regular file (reached through links) of at
    // most kPluginFileLimit bytes, without waiting on anything: a FIFO, a
    // device or a folder is refused without being opened. Nothing, with
    // `why` saying so in the user's words and naming the file, when it
    // cannot be read: "/x/plugin.ini is a folder, not a file".
    static std::optional<PluginFile> Read(const std::string& path, std::string& why);
    // The same from bytes already at hand; `path` only names it.
    static PluginFile FromBytes(std::string path, std::string bytes);

    const std::string& Path() const { return path; }
    // The file's own name, without its folder: "plugin.ini".
    std::string Name() const;
    const std::string& Bytes() const;
    const std::vector<SectionPlace>& Sections() const;

    // The first section of that name ("Key0163", without brackets); nullptr
    // when the file has none.
    const SectionPlace* Find(std::string_view name) const;
    // Every section of that name, in the file's order.
    std::vector<const SectionPlace*> FindAll(std::string_view name) const;
    // "plugin.ini: 31 Key, 6 IND, 2 Inp, 4 Axis, 3 other": the kinds the
    // file holds, in that order, those it lacks left out; "plugin.ini: 3
    // other sections" when it holds none of the four; "plugin.ini: no
    // sections".
    std::string Summary() const;
    // Names held more than once, two [IND] sections on one output, two
    // [Axis] sections on one axis. A section whose devadr, pos, len or axis
    // is not a whole decimal number takes no part in the last two.
    FileProblems Problems() const;

    // "[Key0163], line 8: mode: command, command: sim/lights/landing_lights_toggle",
    // or "[Key0170] is not in plugin.ini". Each section of the name when it
    // is there more than once, one to a line.
    std::string Describe(std::string_view name) const;
    // The [IND] sections on the numeric output of unit `device` that overlap
    // positions pos..pos+len-1 (none when len < 1), or (device < 0) on the
    // discrete output at `pos`; in the file's order.
    std::vector<const SectionPlace*> IndicationsOn(int device, int pos, int len) const;
    // The [Axis] sections on axis `axis`, in the file's order.
    std::vector<const SectionPlace*> AxesOn(int axis) const;

    // The line break the file uses: "\n" when every line break in it is LF
    // (and its last byte no CR, which is a CR LF cut short), "\r\n"
    // otherwise, also for a file without any.
    std::string_view LineBreak() const;

    MergePlan Plan(const PaneBlocks& pane) const;
    // The file with the pane merged in: a section whose name the file holds
    // once replaces that section's block in place; new ones go at the end,
    // in the pane's order, after a line break when the file's last line had
    // none. Of a name the pane holds more than once, its last block goes.
    // Written sections take the file's line breaks, and end with one. Where
    // a written block would otherwise run into the next one (its last line
    // a comment, or the file's last line one), an empty line goes between,
    // so that the comment stays where it was. Every other byte stays.
    // Blocks the plan refuses are left out.
    std::string Merged(const PaneBlocks& pane) const;

private:
    struct Content; // the bytes, the sections and what is looked up in them
    PluginFile(std::string path, std::shared_ptr<const Content> content);
    std::string Merge(const PaneBlocks& pane, MergePlan& plan) const;

    std::string path;
    std::shared_ptr<const Content> content; // shared by copies: it never changes
};

// Replaces the file that `read` was read from with `merged`: the old bytes
// go to NAME.bak beside it, the new file is written beside it, synced, renamed
// over it and the folder synced, with the old file's mode and owner; a link
// stays a link and its target is written. Refused, with nothing written, when
// the file on disk no longer holds what `read` holds. `why` says, naming the
// file, why it was refused or failed; the old file then stands as it was.
enum class WriteResult { Written, ChangedOnDisk, Failed };
WriteResult WritePluginFile(const PluginFile& read, std::string_view merged, std::string& why);
