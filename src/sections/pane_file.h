#pragma once
// The file that keeps the remarks pane and the result pane between runs,
// and what it holds. Plain text, so a user can look into it:
//
//   config-helper panes 1        the kind of file and its version
//   remarks 4                    a pane's name and the length of its text in
//   mine                         bytes, the text with its line ends as the
//   result 11                    pane holds them, and a line end after it
//   [Key0012]                    (here with CR LF: 11 bytes)
//   end                          nothing follows
//
// The lengths and the last line tell a file that was cut short.

#include <cstddef>
#include <string>
#include <string_view>

// The two panes' texts in UTF-8, line ends as the panes hold them.
struct PaneTexts {
    std::string remarks;
    std::string result;
};

// What the remarks pane says at a first start.
constexpr const char* kRemarksAtStart = "Some comment (remove all to omit comments)";
// The panes as at a first start; nothing in them is the user's.
PaneTexts PanesAtStart();
bool IsAtStart(const PaneTexts& texts);

// No pane file is larger, to be written or read.
constexpr std::size_t kMostPaneFileBytes = std::size_t{16} << 20;

std::string EncodePanes(const PaneTexts& texts);
// The texts in `bytes`; false with `failure` saying what is wrong with them,
// as the end of a sentence about the file ("is cut short").
bool DecodePanes(std::string_view bytes, PaneTexts& texts, std::string& failure);

// What a pane file gave.
enum class PaneFileRead { kNone, kRead, kUnreadable };
// Reads and decodes the file at `path`: kNone when there is no such file;
// kUnreadable with `failure` saying why (decoding, or larger than
// kMostPaneFileBytes, found before it is read).
PaneFileRead ReadPaneFile(const std::string& path, PaneTexts& texts, std::string& failure);
