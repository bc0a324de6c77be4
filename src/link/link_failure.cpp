#include "link/link_failure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

const char* const kNotOpenText = "No port is open";
const char* const kNoPortChosenText = "No port was chosen";

namespace {

// `what` and the first line of `inUse`, the wait, then the rest of `inUse`.
std::string WaitingText(const std::string& what, const std::string& inUse)
{
    const auto lineEnd = std::min(inUse.find('\n'), inUse.size());
    return what + inUse.substr(0, lineEnd) + "; waiting until it is free" + inUse.substr(lineEnd);
}

} // namespace

std::string OpenFailureText(const std::string& path, int error, const std::string& inUse)
{
    if (error == EBUSY && !inUse.empty())
        return "Could not open " + path + ": " + inUse;
    // Debian gives serial ports to the dialout group; a user outside it gets EACCES.
    if (error == EACCES)
        return "No write access to " + path + ": add your user to the dialout group";
    return "Could not open " + path + ": " + std::strerror(error);
}

std::string WriteFailureText(const std::string& path, int error)
{
    return "Could not write to " + path + ": " + std::strerror(error);
}

std::string SetupFailureText(const std::string& path, const std::string& problem)
{
    return "Could not set up " + path + ": " + problem;
}

std::string UnpluggedText(const std::string& port) { return "The board was unplugged from " + port; }

std::string BackButBusyText(const std::string& path, const std::string& inUse)
{
    return WaitingText("The board is back on " + path + " but ", inUse);
}

std::string SteppedAsideText(const std::string& port, const std::string& inUse)
{
    return WaitingText("Stepped aside from " + port + ", ", inUse);
}

std::string StalledText(std::chrono::steady_clock::duration quiet)
{
    // Tenths by hand: the toolkit sets the user's locale, and "1,3 s" next to
    // "Comm.Error" would read as two numbers.
    const auto tenths = (std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count() + 50) / 100;
    return "The board has taken no bytes for " + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10) + " s";
}

std::string NextStatusTip(const std::string& shown, LinkState state, const std::string& failure)
{
    if (!failure.empty())
        return failure;
    return state == LinkState::Connected ? std::string() : shown;
}
