#include "console/log.h"

#include "console/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <unistd.h>

namespace {
bool consoleShown = false;
int unshownLines = -1; // where lines go while no console shows them; -1: nowhere

// Standard output is the console's terminal while one is open. A terminal
// whose window has gone (EIO) or a reader that went away (EPIPE) just means
// nobody reads: the line is dropped, the program goes on.
void WriteOut(const std::string& text)
{
    const int target = consoleShown ? STDOUT_FILENO : unshownLines;
    for (std::size_t at = 0; target >= 0 && at < text.size();) {
        const ssize_t written = write(target, text.data() + at, text.size() - at);
        if (written > 0)
            at += static_cast<std::size_t>(written);
        else if (written == 0 || errno != EINTR)
            return;
    }
}
} // namespace

std::mutex& OutputLock()
{
    static std::mutex lock;
    return lock;
}

bool ConsoleShown() { return consoleShown; }

void SetConsoleShown(bool shown) { consoleShown = shown; }

void SendUnshownLinesTo(int descriptor)
{
    const std::lock_guard<std::mutex> hold(OutputLock());
    unshownLines = descriptor;
}

int UnshownLinesDescriptor()
{
    const std::lock_guard<std::mutex> hold(OutputLock());
    return unshownLines;
}

void SendUnshownLinesAsAsked(const char* setting)
{
    SendUnshownLinesTo(setting && std::strcmp(setting, "stderr") == 0 ? STDERR_FILENO : -1);
}

void LogLine(const char* format, ...)
{
    const std::lock_guard<std::mutex> hold(OutputLock());
    // Most lines go nowhere (no console open): they are not even formatted.
    if (!consoleShown && unshownLines < 0)
        return;
    va_list args;
    va_start(args, format);
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string line(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    WriteOut(line);
}

std::string ColourSequence(int attribute)
{
    // Console colour bits are blue, green, red; terminal colours count red,
    // green, blue.
    const auto terminalColour = [](int bits) {
        return ((bits & 4) ? 1 : 0) | ((bits & 2) ? 2 : 0) | ((bits & 1) ? 4 : 0);
    };
    const int text = attribute & 0xF;
    const int background = (attribute >> 4) & 0xF;
    const int textCode = ((text & 8) ? 90 : 30) + terminalColour(text);
    const int backgroundCode = ((background & 8) ? 100 : 40) + terminalColour(background);
    return "\x1b[0;" + std::to_string(textCode) + ";" + std::to_string(backgroundCode) + "m";
}

void SetConsoleColour(ConsoleColour colour)
{
    const std::lock_guard<std::mutex> hold(OutputLock());
    if (consoleShown)
        WriteOut(ColourSequence(static_cast<int>(colour)));
}
