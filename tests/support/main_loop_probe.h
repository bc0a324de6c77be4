#pragma once
// GLib's main loop, which the toolkit runs, seen from a test: running it
// until a condition holds, and whether anything but a descriptor can wake
// it.

#include <chrono>
#include <functional>

// Runs the loop until `condition` holds, for at most `deadline`; whether it
// came to hold.
bool RunLoopUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds deadline = std::chrono::seconds(20));
// No timer of any kind is due, however far off: only a descriptor the loop
// watches can wake it.
bool LoopAsleep();
