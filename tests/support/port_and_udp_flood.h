#pragma once
// A board and a UDP sender both flooding the program at once, from a thread
// of their own, until the flood goes out of scope: the load under which the
// dialog must still tear down at once.

#include <atomic>
#include <thread>

class PortAndUdpFlood {
public:
    // Control events into the board's side `boardMaster`, as fast as a
    // 115200-baud line carries them, and datagrams to `udpPort` on loopback.
    PortAndUdpFlood(int boardMaster, int udpPort);
    ~PortAndUdpFlood();
    PortAndUdpFlood(const PortAndUdpFlood&) = delete;
    PortAndUdpFlood& operator=(const PortAndUdpFlood&) = delete;

private:
    void Run(int boardMaster, int udpPort);

    std::atomic<bool> stop{false};
    std::thread thread;
};
