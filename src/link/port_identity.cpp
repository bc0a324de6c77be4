/*
 * Reads what sysfs and the by-id folder say about a tty device, so that a board can be described
 * to the user and known again when it comes back. ReadUsbFacts resolves the node, follows the
 * tty's sysfs device link and climbs to the USB device folder, and UsbIdentity packs its vendor,
 * product and serial into one string. IdentifyPort keeps the path, the by-id link and that string
 * together, and SameBoardPresent later checks the ReturnPath and, where a USB string was kept,
 * compares it with a fresh reading.
 */
#include "link/port_identity.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// An empty path stands for any failure, such as a missing node or a dangling link, and callers
// take it as "nothing known".
fs::path Canonical(const fs::path& path)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    return error ? fs::path() : canonical;
}

bool IsCharacterDevice(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::string UsbIdentity(const UsbFacts& usb)
{
    // Without a vendor id no USB device was found, so the identity is empty; otherwise it reads
    // like "2341:0043 SN1", or "2341:0043" when there is no serial.
    if (usb.vendorId.empty())
        return {};
    return usb.vendorId + ":" + usb.productId + (usb.serial.empty() ? "" : " " + usb.serial);
}

} // namespace

// A tty's sysfs entry leads to its interface; the USB device, with the ids
// and strings, is the first folder above that has an idVendor file.
UsbFacts ReadUsbFacts(const std::string& devicePath, const std::string& sysfsTty)
{
    const fs::path device = Canonical(devicePath);
    if (device.empty())
        return {};
    fs::path folder = Canonical(fs::path(sysfsTty) / device.filename() / "device");
    // Four folders at most are tried, starting with the interface itself: for
    // ".../1-1.2/1-1.2:1.0" the first has no idVendor and the next, "1-1.2", does. The loop also
    // stops at an empty path or at the root.
    for (int up = 0; up < 4 && !folder.empty() && folder != folder.root_path(); ++up, folder = folder.parent_path()) {
        std::error_code error;
        if (!fs::exists(folder / "idVendor", error))
            continue;
        return {FirstLine(folder / "idVendor"), FirstLine(folder / "idProduct"), FirstLine(folder / "serial"),
                FirstLine(folder / "product"), FirstLine(folder / "manufacturer")};
    }
    return {};
}

std::string DescribePort(const std::string& portName, const DeviceFolders& folders)
{
    if (portName.empty())
        return {};
    const std::string path = DevicePath(portName);
    const UsbFacts usb = ReadUsbFacts(path, folders.sysfsTty);
    std::string lines;
    const auto addLine = [&lines](const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; };
    if (!usb.product.empty())
        addLine(usb.product + (usb.manufacturer.empty() ? "" : " (" + usb.manufacturer + ")"));
    else if (!usb.manufacturer.empty())
        addLine(usb.manufacturer);
    if (!usb.vendorId.empty())
        addLine("USB " + usb.vendorId + ":" + usb.productId + (usb.serial.empty() ? "" : ", serial " + usb.serial));
    if (const std::string link = ByIdLinkOf(path, folders.byId); !link.empty())
        addLine(link);
    return lines;
}

std::string ByIdLinkOf(const std::string& devicePath, const std::string& byIdFolder)
{
    const fs::path device = Canonical(devicePath);
    if (device.empty())
        return {};
    // A path that is already in the by-id folder is kept as it was given, so the board is waited
    // for under the user's own name.
    if (fs::path(devicePath).parent_path() == fs::path(byIdFolder))
        return devicePath; // opened by its by-id name
    std::vector<std::string> links;
    std::error_code error;
    for (auto it = fs::directory_iterator(byIdFolder, error); !error && it != fs::directory_iterator();
         it.increment(error))
        if (Canonical(it->path()) == device)
            links.push_back(it->path().string());
    // When several links lead to one device, the smallest in string order is chosen, so the answer
    // does not depend on the directory's order.
    return links.empty() ? std::string() : *std::min_element(links.begin(), links.end());
}

PortIdentity IdentifyPort(const std::string& devicePath, const DeviceFolders& folders)
{
    return {devicePath, ByIdLinkOf(devicePath, folders.byId),
            UsbIdentity(ReadUsbFacts(devicePath, folders.sysfsTty))};
}

std::string ReturnPath(const PortIdentity& board) { return board.byIdLink.empty() ? board.path : board.byIdLink; }

bool SameBoardPresent(const PortIdentity& board, const DeviceFolders& folders)
{
    const std::string path = ReturnPath(board);
    if (!IsCharacterDevice(path))
        return false;
    // A board with no USB identity is taken as present on its path alone.
    return board.usb.empty() || UsbIdentity(ReadUsbFacts(path, folders.sysfsTty)) == board.usb;
}
