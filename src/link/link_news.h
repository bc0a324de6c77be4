#pragma once
// What the board connection tells the parts that show the link or talk over
// it: what happened to the port, and why where it failed or waits.

#include <string>

enum class LinkEvent {
    Opened,       // "Open" opened the port
    OpenFailed,   // "Open" could not
    Closed,       // "Close" ended the port, or the wait for the board
    Unplugged,    // the open port's device went away: the board is waited for
    SteppedAside, // another program opened the port: it is left to that program until free
    BackButBusy,  // the board is back, but another program holds its port: still waiting
    Back,         // the board was taken back, opened again as by "Open"
    Reset,        // "Reset (Arduino)" restarts the board
    PortsChanged, // a serial device came to the machine or left it
};

struct LinkNews {
    LinkEvent event;
    std::string reason; // why it failed or waits, for the user; empty for the others
};

// Where the connection stands, as the controls follow it.
enum class LinkPhase {
    Closed,  // no port: "Open" offers one
    Held,    // the port is the program's: frames go to the board
    Waiting, // let go of; the board is waited for until it is back or "Close"
};

class LinkListener {
public:
    virtual void Told(const LinkNews& news) = 0;

protected:
    ~LinkListener() = default;
};
