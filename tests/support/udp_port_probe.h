#pragma once
// Which UDP ports on this machine are free, for the tests of the UDP server.

// Whether a UDP port on this machine can be bound now.
bool UdpPortIsFree(int port);
// A UDP port that nothing on this machine holds now, as the kernel picks one:
// tests that run beside each other, or beside another copy of the suite, do
// not meet on it.
int FreeUdpPort();
