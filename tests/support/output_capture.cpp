/*
 * Redirects standard output and the unshown log lines into an unnamed temporary file while the
 * object lives, and reads that file back on demand; the destructor undoes both redirections.
 */
#include "output_capture.h"

#include "console/log.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

OutputCapture::OutputCapture()
{
    std::fflush(stdout);
    char path[] = "/tmp/helper-capture-XXXXXX";
    file = mkstemp(path);
    // Unlinked at once, so the file lasts only as long as its descriptors.
    unlink(path);
    saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    savedLogTarget = UnshownLinesDescriptor();
    SendUnshownLinesTo(STDOUT_FILENO);
}

OutputCapture::~OutputCapture()
{
    SendUnshownLinesTo(savedLogTarget);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(file);
}

std::string OutputCapture::Text() const
{
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        // pread leaves alone the offset that stdout shares with this descriptor, so later writes
        // still append where expected.
        const ssize_t count = pread(file, buffer, sizeof buffer, at);
        if (count <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
        at += count;
    }
}

std::string CaptureOutput(const std::function<void()>& action)
{
    const OutputCapture capture;
    action();
    return capture.Text();
}
