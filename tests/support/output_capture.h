#pragma once
// What a piece of code prints on standard output, for tests to compare.

#include <functional>
#include <string>

// Everything printed on standard output while `action` runs.
std::string CaptureOutput(const std::function<void()>& action);

// Standard output goes to a file from construction to destruction, and so
// do the log lines that no console shows (as if the user had asked for
// them); Text() reads what has arrived so far.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;
    std::string Text() const;

private:
    int saved = -1;
    int file = -1;
    int savedLogTarget = -1;
};
