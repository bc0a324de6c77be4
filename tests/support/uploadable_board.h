#pragma once
// The far end of a board's port as an Uno's is: the sketch answers the
// program's detect requests, and the bootloader answers an uploader's
// STK500v1 conversation (get-sync, parameters, set-device, enter and leave
// programming mode, read signature, load address, page writes and reads).
// The reset that starts a real bootloader is not seen on these lines, so
// the bootloader starts with the uploader's first command byte outside a
// frame, and the sketch runs again once programming mode is left. A byte the
// bootloader cannot take where a command or its end is due is a fault: it
// answers "not in sync", as the real one does, and the fault is kept.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UploadableBoard {
public:
    // Reads and answers on `port` (not owned, non-blocking) on a thread of
    // its own until it goes.
    explicit UploadableBoard(int port);
    ~UploadableBoard();
    UploadableBoard(const UploadableBoard&) = delete;
    UploadableBoard& operator=(const UploadableBoard&) = delete;

    int DetectRequestsAnswered() const { return detectRequests; }
    // Conversations that ended in leaving programming mode.
    int UploadsDone() const { return uploads; }
    // What the bootloader could not take, one a line; empty when it took
    // every byte.
    std::string Faults() const;
    // Flash as written, from address 0, unwritten bytes 0xFF.
    std::vector<unsigned char> Flash() const;

private:
    void Run();
    void Take(unsigned char byte);
    void Sketch(unsigned char byte);
    void Bootloader(unsigned char byte);
    void Answer(const std::vector<unsigned char>& reply);
    void Fault(const std::string& what);

    int port;
    std::atomic<bool> stop{false};
    std::atomic<int> detectRequests{0};
    std::atomic<int> uploads{0};
    // The sketch: the frame being read, if one is.
    std::string frame;
    bool inFrame = false;
    // The bootloader: whether it runs, and the command read so far.
    bool booted = false;
    std::vector<unsigned char> command;
    unsigned address = 0; // in bytes
    mutable std::mutex mutex;
    std::string faults;
    std::map<unsigned, unsigned char> flash;
    std::thread thread;
};

// An Intel HEX image of `bytes` from address 0, as a compiler writes one.
void WriteIntelHex(const std::string& path, const std::vector<unsigned char>& bytes);
