/*
 * Saves and loads the texts of the remarks and result panes in a line-based file: a
 * kind-and-version line, each text as a "name length" line followed by exactly that many bytes and
 * a line end, then an "end" line. EncodePanes writes that form. DecodePanes checks each part in
 * order through Reader, which walks a view of the bytes and names the first fault, and overwrites
 * the caller's texts only once all of it is read. ReadPaneFile opens, checks and reads the file
 * before decoding it, and tells a missing file apart from an unreadable one.
 */
#include "sections/pane_file.h"

#include <glib.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kKind = "config-helper panes ";
constexpr int kVersion = 1;
constexpr std::string_view kEnd = "end";

// Reads a file's lines and texts from the front, saying what is wrong at
// the first thing that is.
class Reader {
public:
    // Holds a view of the caller's bytes, which must outlive the reader.
    explicit Reader(std::string_view bytes) : rest(bytes) {}

    bool Line(std::string_view& line, std::string& failure)
    {
        const std::size_t end = rest.find('\n');
        // A last line without its line end counts as cut short.
        if (end == std::string_view::npos)
            return CutShort(failure);
        line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    }

    // "NAME LENGTH", then LENGTH bytes and a line end.
    bool Text(std::string_view name, std::string& text, std::string& failure)
    {
        std::string_view line;
        if (!Line(line, failure))
            return false;
        std::size_t length = 0;
        // The digits follow "NAME ", with the offset clamped for short lines: "remarks 12" gives
        // "12".
        const std::string_view digits = line.substr(std::min(line.size(), name.size() + 1));
        const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
        // Refuses another name, no digits, anything that is not a plain unsigned number, and
        // characters after the digits.
        if (line.substr(0, name.size() + 1) != std::string(name) + " " || digits.empty() ||
            error != std::errc() || stop != digits.data() + digits.size())
            return BadBytes(failure);
        // The text needs its length plus one byte for its line end: a length of 5 with 5 bytes
        // left is cut short.
        if (length >= rest.size())
            return CutShort(failure);
        // The length counts line ends inside the text, so a text may hold newlines; only the byte
        // after it must be one.
        if (rest[length] != '\n')
            return BadBytes(failure);
        text.assign(rest.substr(0, length));
        rest.remove_prefix(length + 1);
        // Checked after the bytes are consumed; on failure DecodePanes leaves the caller's texts
        // untouched.
        if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
            failure = "is not UTF-8";
            return false;
        }
        return true;
    }

    bool AtEnd() const { return rest.empty(); }

    static bool CutShort(std::string& failure)
    {
        failure = "is cut short";
        return false;
    }
    static bool BadBytes(std::string& failure)
    {
        failure = "has bad bytes";
        return false;
    }

private:
    std::string_view rest;
};

bool CannotRead(std::string& failure)
{
    // Only correct while errno still holds the failing call's error.
    failure = std::string("cannot be read: ") + std::strerror(errno);
    return false;
}

bool TooLarge(std::string& failure)
{
    // Shifting by 20 gives whole MiB, rounded down.
    failure = "is larger than " + std::to_string(kMostPaneFileBytes >> 20) + " MiB";
    return false;
}

// The file's bytes, refused unread when its size is too large; and should it
// grow meanwhile, the reading stops there too.
bool ReadBytes(int file, std::string& bytes, std::string& failure)
{
    struct stat status {};
    if (fstat(file, &status) != 0)
        return CannotRead(failure);
    // Directories, pipes and devices are refused before any read.
    if (!S_ISREG(status.st_mode)) {
        failure = "is not a plain file";
        return false;
    }
    // The size is checked before reading, and again in the loop, since the file can grow
    // meanwhile.
    if (static_cast<std::size_t>(status.st_size) > kMostPaneFileBytes)
        return TooLarge(failure);
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(file, buffer, sizeof buffer);
        if (count < 0)
            return CannotRead(failure);
        if (count == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(count));
        if (bytes.size() > kMostPaneFileBytes)
            return TooLarge(failure);
    }
}

} // namespace

// The start state: the stock remarks and an empty result, as IsAtStart checks.
PaneTexts PanesAtStart() { return {kRemarksAtStart, ""}; }

bool IsAtStart(const PaneTexts& texts) { return texts.remarks == kRemarksAtStart && texts.result.empty(); }

std::string EncodePanes(const PaneTexts& texts)
{
    std::string bytes = std::string(kKind) + std::to_string(kVersion) + "\n";
    // Each text goes out with its byte count: remarks "ab\nc" becomes "remarks 4\nab\nc\n".
    for (const auto& [name, text] : {std::pair{"remarks", &texts.remarks}, std::pair{"result", &texts.result}})
        bytes += std::string(name) + " " + std::to_string(text->size()) + "\n" + *text + "\n";
    return bytes += std::string(kEnd) + "\n";
}

bool DecodePanes(std::string_view bytes, PaneTexts& texts, std::string& failure)
{
    // What starts otherwise is some other file; the start of the kind alone
    // is one cut short.
    if (bytes.substr(0, kKind.size()) != kKind.substr(0, bytes.size())) {
        failure = "is not a pane file";
        return false;
    }
    Reader reader(bytes);
    std::string_view line;
    if (!reader.Line(line, failure))
        return false;
    // The version line must match exactly, so another number, or blanks after it, is refused.
    if (line != std::string(kKind) + std::to_string(kVersion)) {
        failure = "is of another version than " + std::to_string(kVersion);
        return false;
    }
    PaneTexts read;
    if (!reader.Text("remarks", read.remarks, failure) || !reader.Text("result", read.result, failure) ||
        !reader.Line(line, failure))
        return false;
    // Bytes after the "end" line count as bad bytes.
    if (line != kEnd || !reader.AtEnd())
        return Reader::BadBytes(failure);
    texts = std::move(read);
    return true;
}

PaneFileRead ReadPaneFile(const std::string& path, PaneTexts& texts, std::string& failure)
{
    // Not blocking: something else by the name, a pipe say, is refused below.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A missing file is not a failure and sets no failure text.
    if (file < 0 && errno == ENOENT)
        return PaneFileRead::kNone;
    std::string bytes;
    // Reading and decoding run only after a successful open, each stopping at the first failure it
    // meets.
    const bool read = file >= 0 && ReadBytes(file, bytes, failure) && DecodePanes(bytes, texts, failure);
    if (file < 0)
        CannotRead(failure);
    else
        close(file);
    return read ? PaneFileRead::kRead : PaneFileRead::kUnreadable;
}
