#pragma once
// Who holds a serial port. A program takes a port for itself with TIOCEXCL,
// which nothing lists, and most often a flock or fcntl lock beside it, which
// /proc/locks lists for every user, root's daemons included. Failing a
// lock, a process of the same user whose descriptors include the port's
// device (other users' descriptors cannot be read).

#include <string>

// "avrdude (pid 4242)", or empty when no process but this one is found.
// For a holder known to take boards' ports for itself (ModemManager,
// brltty), a second line says how to keep it away.
std::string HolderOf(const std::string& devicePath, const std::string& procRoot = "/proc");
// "in use by avrdude (pid 4242)", or "in use by another program" for an
// empty holder.
std::string InUseText(const std::string& holder);
