#pragma once
// A pseudo-terminal standing in for the board on a serial port.

#include <chrono>
#include <string>

// The board's end of a pseudo-terminal; the program opens SlavePath().
class PseudoBoard {
public:
    PseudoBoard();
    ~PseudoBoard();
    PseudoBoard(const PseudoBoard&) = delete;
    PseudoBoard& operator=(const PseudoBoard&) = delete;

    const std::string& SlavePath() const { return slavePath; }
    int Master() const { return master; }
    void Send(const std::string& bytes) const;
    // Whatever arrives within `wait` (reading stops early once nothing more
    // comes for 50 ms after the first byte).
    std::string Receive(std::chrono::milliseconds wait) const;
    // Everything waiting now, without blocking.
    std::string Drain() const;
    // The board is unplugged: the master side closes.
    void Unplug();

private:
    int master = -1;
    std::string slavePath;
};
