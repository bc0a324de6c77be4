#pragma once
// What the status label's tooltip and the reason line under it tell about
// the last failure of the link, in words a user without the console can act
// on.

#include "link/link_state.h"

#include <chrono>
#include <string>

// `error` is the errno value that open, flock or write gave; for a port in
// use (EBUSY), `inUse` says by whom (port_holder.h), and how to keep that
// holder away on a second line, if it is one that takes boards' ports.
std::string OpenFailureText(const std::string& path, int error, const std::string& inUse = "");
std::string WriteFailureText(const std::string& path, int error);
// The port refused the line settings or the rate, for the reason given.
std::string SetupFailureText(const std::string& path, const std::string& problem);
// The board has left a frame half taken for this long.
std::string StalledText(std::chrono::steady_clock::duration quiet);
extern const char* const kNotOpenText;
// "Open" with nothing in the port box.
extern const char* const kNoPortChosenText;
// The open port's device went away; `port` as the user named it at Open.
std::string UnpluggedText(const std::string& port);
// The unplugged board is back on `path`, but another program holds the port;
// `inUse` names it (port_holder.h), and its second line, if any, goes last.
std::string BackButBusyText(const std::string& path, const std::string& inUse);
// Another program opened the port, so the program let go of it; `port` as
// the user named it at Open, `inUse` as above.
std::string SteppedAsideText(const std::string& port, const std::string& inUse);

// The tooltip after the status label turns to `state`: a new failure's
// reason replaces it; it stays until the board answers again (Connected).
std::string NextStatusTip(const std::string& shown, LinkState state, const std::string& failure);
