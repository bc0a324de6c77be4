/*
 * Floods a pseudo-terminal's board side and a loopback UDP port from one thread. The thread runs
 * from construction until the destructor sets stop and joins it after the current round.
 */
#include "port_and_udp_flood.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

PortAndUdpFlood::PortAndUdpFlood(int boardMaster, int udpPort)
    : thread(&PortAndUdpFlood::Run, this, boardMaster, udpPort)
{
}

PortAndUdpFlood::~PortAndUdpFlood()
{
    stop = true;
    thread.join();
}

void PortAndUdpFlood::Run(int boardMaster, int udpPort)
{
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(udpPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // 21 events every 10 ms: what the line carries, in bursts.
    std::string burst;
    // 21 frames of 5 bytes make 105 bytes per 10 ms, about 10500 bytes a second, near the 11520
    // that a 115200-baud line carries at 10 bits per byte.
    for (int i = 0; i < 21; ++i)
        burst += "{1A3}";
    while (!stop) {
        if (write(boardMaster, burst.data(), burst.size()) < 0) {
            // the port is full or closed: the board keeps trying
        }
        sendto(udp, "datagram", 8, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(udp);
}
