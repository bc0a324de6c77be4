// How long the calls that must never wait take, on the toolkit-free links
// with a pseudo-terminal as the board and a local UDP flood. Prints one line
// per figure: metric, value, goal, pass. Each figure is the worst of several
// runs, since one slow call is what a user would feel.

#include "bench_rows.h"
#include "output_capture.h"
#include "pseudo_board.h"
#include "udp_port_probe.h"
#include "link/serial.h"
#include "link/udp_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

template <class Action>
double TimeOf(Action action)
{
    const auto start = Clock::now();
    action();
    return Milliseconds(Clock::now() - start);
}

BenchTable rows;

int Ignore(const char*, int) { return 0; }
int IgnoreDatagram(char*, int) { return 0; }

// A board that stops reading: the port fills, frames are skipped, and the
// write fails after its time-out; no call may wait for the board meanwhile.
void WriteToAStuckBoard()
{
    double longest = 0;
    for (int run = 0; run < 3; ++run) {
        PseudoBoard board;
        Serial serial;
        if (serial.Open(board.SlavePath().c_str(), 115200) != 1)
            return;
        const std::string frame = "{LED" + std::string(15, '1') + "}";
        int result = 1;
        for (const auto start = Clock::now(); result != -1 && Clock::now() - start < 10s;) {
            longest = std::max(longest, TimeOf([&] { result = serial.Write(frame.data(), static_cast<int>(frame.size())); }));
            if (result == 0)
                std::this_thread::sleep_for(20ms);
        }
        serial.Close();
    }
    rows.AddTime("serial: longest write while the board reads nothing", longest, 5);
}

void CloseSerial()
{
    double running = 0, pulsing = 0;
    for (int run = 0; run < 5; ++run) {
        PseudoBoard board;
        Serial serial;
        serial.SetCallback(Ignore);
        if (serial.Open(board.SlavePath().c_str(), 115200) != 1)
            return;
        std::this_thread::sleep_for(1100ms); // past the reset pulse, reading
        running = std::max(running, TimeOf([&] { serial.Close(); }));
        if (serial.Open(board.SlavePath().c_str(), 115200) != 1)
            return;
        pulsing = std::max(pulsing, TimeOf([&] { serial.Close(); }));
    }
    rows.AddTime("serial: close while reading", running, 150);
    rows.AddTime("serial: close during the reset pulse", pulsing, 150);
}

void StopUdpDuringAFlood()
{
    const int port = FreeUdpPort();
    double longest = 0;
    for (int run = 0; run < 5; ++run) {
        UdpServer server;
        server.SetCallback(IgnoreDatagram);
        if (server.Start(port) != 0)
            return;
        std::atomic<bool> stop{false};
        std::thread flood([&] {
            const int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const std::string bytes(100, 'x');
            while (!stop)
                sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            close(s);
        });
        std::this_thread::sleep_for(300ms);
        longest = std::max(longest, TimeOf([&] { server.Stop(); }));
        stop = true;
        flood.join();
    }
    rows.AddTime("UDP: stop during a flood", longest, 100);
}

} // namespace

int main()
{
    {
        // The links log their steps on standard output, where the table goes.
        const OutputCapture quiet;
        WriteToAStuckBoard();
        CloseSerial();
        StopUdpDuringAFlood();
    }
    rows.Print();
    return 0;
}
