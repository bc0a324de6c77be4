#pragma once
// What tells one board from another when it is plugged in again: the by-id
// link that led to its port, and who it says it is on the USB bus. A
// bootloader that takes the board's place has other USB ids and another
// by-id name, so it is not taken for the board.

#include "link/device_folders.h"

#include <string>

// What the USB device behind a port says of itself, from sysfs; all empty
// for a port that is not on USB.
struct UsbFacts {
    std::string vendorId, productId, serial, product, manufacturer;
};

UsbFacts ReadUsbFacts(const std::string& devicePath, const std::string& sysfsTty);

// What the port of this name is, for the user to tell boards apart: the USB
// device's product and maker, its ids and serial number, and its by-id link,
// one a line; empty when nothing is known of it.
std::string DescribePort(const std::string& portName, const DeviceFolders& folders);

struct PortIdentity {
    std::string path;     // the device path the port was opened by
    std::string byIdLink; // the by-id link to the same device, empty if none
    std::string usb;      // "vendor:product serial", empty if not on USB
};

PortIdentity IdentifyPort(const std::string& devicePath, const DeviceFolders& folders);
// The by-id link in `byIdFolder` that leads to the device, empty if none.
std::string ByIdLinkOf(const std::string& devicePath, const std::string& byIdFolder);
// Where the board shows up again: its by-id link if it had one, else its path.
std::string ReturnPath(const PortIdentity& board);
// The same board is there now, under the name it is waited for.
bool SameBoardPresent(const PortIdentity& board, const DeviceFolders& folders);
