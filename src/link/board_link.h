#pragma once
// What the part that talks to the board may ask of the device bar: the port
// to write to, and what the bar shows of the link.

#include "link/link_state.h"
#include "link/serial.h"

#include <string>

class BoardLink {
public:
    virtual Serial& Port() = 0;
    // The status label's text and colour for `state`; `failure` says why the
    // link failed, for the label's tooltip and its accessible description,
    // which keep the last reason until the board answers again.
    virtual void ShowLinkState(LinkState state, const std::string& failure = "") = 0;
    // The Device field: the identifier of the board's last detect response.
    virtual void ShowDevice(int identifier) = 0;
    // On every link-timer tick: a port whose device went away is let go,
    // and the board is taken back once it has come back and settled.
    virtual void FollowThePort() = 0;
    virtual void LetGoOfVanishedPort() = 0;
    // The open port's board was unplugged and is not back yet.
    virtual bool WaitsForTheBoard() const = 0;

protected:
    ~BoardLink() = default;
};
