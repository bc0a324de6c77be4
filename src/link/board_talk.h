#pragma once
// What the board connection asks of the part that talks to the board: it
// is told what happens to the port, and given the link timer's ticks.

#include "link/link_news.h"
#include "link/serial.h"

class BoardTalk : public LinkListener {
public:
    // Every 20 ms while the connection holds a port, once it has made sure
    // that the port is still there and still the program's alone.
    virtual void Tick(Serial& port) = 0;

protected:
    ~BoardTalk() = default;
};
