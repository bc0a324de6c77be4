#pragma once
// Who holds a serial port: a process of the same user whose descriptors
// include the port's device (other users' descriptors cannot be read).

#include <string>

// "avrdude (pid 4242)", or empty when no process of ours but this one holds it.
std::string HolderOf(const std::string& devicePath, const std::string& procRoot = "/proc");
// "in use by avrdude (pid 4242)", or "in use by another program" for an
// empty holder.
std::string InUseText(const std::string& holder);
