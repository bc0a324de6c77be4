#pragma once
// The program's only way of printing: printf-style log lines, which the
// debug console shows while it is open, and the colour of the text that
// follows.

#include <string>

#if defined(__GNUC__)
#define HELPER_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#else
#define HELPER_PRINTF_LIKE
#endif

// While no debug console is open, log lines are dropped: a program started
// from the desktop would otherwise fill the user's journal with them. These
// send them to `descriptor` instead (-1: nowhere again).
void SendUnshownLinesTo(int descriptor);
int UnshownLinesDescriptor();
// The user's wish, from the environment variable kLogSetting: "stderr" sends
// the lines no console shows to standard error.
constexpr const char* kLogSetting = "CONFIG_HELPER_LOG";
void SendUnshownLinesAsAsked(const char* setting);

// Prints one formatted line as one write, so lines printed by two threads
// never cut into each other.
void LogLine(const char* format, ...) HELPER_PRINTF_LIKE;

// Colour attribute: bits 0-3 the text colour (1 blue, 2 green, 4 red, 8
// bright), bits 4-7 the background; named after what each colour marks.
enum class ConsoleColour : int {
    Normal = 7,            // grey: the lines in between
    PortOpened = 10,       // bright green: a port opened
    DetectEcho = 11,       // bright cyan: the detect request sent
    PortFailed = 12,       // bright red: a port that would not open
    DetectResponse = 13,   // bright magenta: the board's answer to it
    ControlEvent = 14,     // bright yellow: a control of the board moved
    AfterDetectEcho = 15,  // bright white: what follows the echo
};

// Takes effect in the debug console from the next text on; does nothing
// while no console is open.
void SetConsoleColour(ConsoleColour colour);

// The terminal sequence for a colour attribute.
std::string ColourSequence(int attribute);
