/*
 * Plays a board on the far side of a serial port: a thread reads the port and feeds each byte to a
 * sketch or, after a sync byte, to an STK500v1 bootloader. The sketch answers {DET} frames with
 * {F01}. The bootloader assembles commands, checks their end byte, stores programmed bytes in a
 * sparse map and replies in sync or out of sync, returning to the sketch on LeaveProgramming. A
 * mutex guards the flash map and the fault text, which Flash() and Faults() read from the test's
 * thread; WriteIntelHex writes an image for an uploader to send.
 */
#include "uploadable_board.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <unistd.h>

namespace {

// STK500v1's bytes (Atmel's application note AVR061).
constexpr unsigned char kInSync = 0x14, kOk = 0x10, kNoSync = 0x15, kEndOfCommand = 0x20;
enum Command : unsigned char {
    kGetSync = 0x30,
    kGetParameter = 0x41,
    kSetDevice = 0x42,
    kSetDeviceExtended = 0x45,
    kEnterProgramming = 0x50,
    kLeaveProgramming = 0x51,
    kLoadAddress = 0x55,
    kUniversal = 0x56,
    kProgramPage = 0x64,
    kReadPage = 0x74,
    kReadSignature = 0x75,
};
constexpr unsigned char kSoftwareMajor = 0x81, kSoftwareMinor = 0x82;

// The length of the command begun in `command`, its end byte included; 0
// while its header is not read yet, -1 for a command the bootloader does not
// know.
int CommandLength(const std::vector<unsigned char>& command)
{
    switch (command[0]) {
    case kGetSync:
    case kEnterProgramming:
    case kLeaveProgramming:
    case kReadSignature:
        return 2;
    case kGetParameter:
        return 3;
    case kLoadAddress:
        return 4;
    case kReadPage:
        return 5;
    case kUniversal:
        return 6;
    case kSetDevice:
        return 22;
    case kSetDeviceExtended: // its first byte counts itself and the parameters
        // Example: a second byte of 5 makes a 7-byte command.
        return command.size() < 2 ? 0 : 2 + command[1];
    case kProgramPage: // size high, size low, memory type, the page
        // Example: size bytes 0x00 0x80 give 5 + 128 = 133 bytes: the command, two size bytes, the
        // memory type, 128 data bytes and the end byte.
        return command.size() < 4 ? 0 : 5 + (command[1] << 8 | command[2]);
    default:
        return -1;
    }
}

std::string Hex(unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

} // namespace

UploadableBoard::UploadableBoard(int port) : port(port), thread([this] { Run(); }) {}

UploadableBoard::~UploadableBoard()
{
    stop = true;
    thread.join();
}

std::string UploadableBoard::Faults() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return faults;
}

std::vector<unsigned char> UploadableBoard::Flash() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Addresses never written read 0xFF: with bytes only at 0 and 3, the image is 4 bytes long,
    // with 1 and 2 at 0xFF.
    std::vector<unsigned char> bytes(flash.empty() ? 0 : flash.rbegin()->first + 1, 0xFF);
    for (const auto& [at, byte] : flash)
        bytes[at] = byte;
    return bytes;
}

void UploadableBoard::Run()
{
    while (!stop) {
        pollfd ready{port, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0)
            continue;
        unsigned char buffer[4096];
        // Without POLLIN, such as a hang-up alone, count is -1, and the sleep below keeps poll
        // from returning at once in a tight loop.
        const ssize_t count = (ready.revents & POLLIN) != 0 ? read(port, buffer, sizeof buffer) : -1;
        if (count <= 0) {
            // A pseudo-terminal's board side is hung up while nobody has the
            // port open: it has nothing to read until someone does.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        for (ssize_t i = 0; i < count; ++i)
            Take(buffer[i]);
    }
}

void UploadableBoard::Take(unsigned char byte)
{
    if (booted)
        Bootloader(byte);
    else
        Sketch(byte);
}

void UploadableBoard::Sketch(unsigned char byte)
{
    // An opening brace restarts the frame even inside one; bytes outside frames are ignored unless
    // they start the bootloader.
    if (byte == '{') {
        inFrame = true;
        frame.clear();
    }
    if (inFrame) {
        frame += static_cast<char>(byte);
        if (byte != '}')
            return;
        inFrame = false;
        if (frame == "{DET}") {
            Answer({'{', 'F', '0', '1', '}'});
            ++detectRequests;
        }
        return;
    }
    if (byte == kGetSync) {
        booted = true;
        // The sync byte is also the first byte of the bootloader's first command.
        Bootloader(byte);
    }
}

void UploadableBoard::Bootloader(unsigned char byte)
{
    command.push_back(byte);
    const int length = CommandLength(command);
    if (length < 0) {
        Fault(Hex(byte) + " where a command was due");
        command.clear();
        Answer({kNoSync});
        return;
    }
    // Length 0 waits for more of the header; a command still shorter than its length waits for
    // more bytes.
    if (length == 0 || command.size() < static_cast<std::size_t>(length))
        return;
    const std::vector<unsigned char> done = std::move(command);
    // Cleared after the move, since a moved-from vector is valid but not known to be empty.
    command.clear();
    if (done.back() != kEndOfCommand) {
        Fault(Hex(done.back()) + " where the end of command " + Hex(done[0]) + " was due");
        Answer({kNoSync});
        return;
    }
    std::vector<unsigned char> reply = {kInSync};
    switch (done[0]) {
    case kGetParameter:
        reply.push_back(done[1] == kSoftwareMajor || done[1] == kSoftwareMinor ? 4 : 3);
        break;
    case kReadSignature: // an ATmega328P
        reply.insert(reply.end(), {0x1E, 0x95, 0x0F});
        break;
    case kUniversal:
        reply.push_back(0);
        break;
    case kLoadAddress: // in words
        // Converts a little-endian word address to bytes: 0x40 0x00 gives byte 0x80. The address
        // stays put after a page, so each page needs its own LoadAddress.
        address = 2u * (done[1] | done[2] << 8);
        break;
    case kProgramPage: {
        const std::lock_guard<std::mutex> lock(mutex);
        // Data runs from index 4 to just before the end byte; the size field and the memory type
        // are not used here.
        for (std::size_t i = 4; i + 1 < done.size(); ++i)
            flash[address + static_cast<unsigned>(i - 4)] = done[i];
        break;
    }
    case kReadPage: {
        const std::lock_guard<std::mutex> lock(mutex);
        // The size is big-endian, unlike the address.
        const unsigned size = done[1] << 8 | done[2];
        for (unsigned i = 0; i < size; ++i) {
            const auto at = flash.find(address + i);
            reply.push_back(at == flash.end() ? 0xFF : at->second);
        }
        break;
    }
    case kLeaveProgramming: // the sketch starts again
        booted = false;
        ++uploads;
        break;
    default:
        break;
    }
    reply.push_back(kOk);
    Answer(reply);
}

void UploadableBoard::Answer(const std::vector<unsigned char>& reply)
{
    std::size_t sent = 0;
    while (sent < reply.size() && !stop) {
        const ssize_t count = write(port, reply.data() + sent, reply.size() - sent);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        pollfd room{port, POLLOUT, 0};
        // Waits at most 20 ms for room, so stop is still seen when the other side stops reading.
        poll(&room, 1, 20);
    }
}

void UploadableBoard::Fault(const std::string& what)
{
    const std::lock_guard<std::mutex> lock(mutex);
    faults += what + "\n";
}

void WriteIntelHex(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream hex(path);
    const auto record = [&hex](unsigned address, unsigned type, const unsigned char* data, std::size_t length) {
        unsigned sum = static_cast<unsigned>(length) + (address >> 8) + (address & 0xFF) + type;
        char text[16];
        std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(length), address, type);
        hex << text;
        for (std::size_t i = 0; i < length; ++i) {
            std::snprintf(text, sizeof text, "%02X", data[i]);
            hex << text;
            sum += data[i];
        }
        // The checksum is the two's complement of the byte sum: the end record's sum is 1, so its
        // checksum is FF and it reads :00000001FF.
        std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        hex << text;
    };
    for (std::size_t at = 0; at < bytes.size(); at += 16)
        record(static_cast<unsigned>(at), 0, bytes.data() + at, std::min<std::size_t>(16, bytes.size() - at));
    record(0, 1, nullptr, 0);
}
