#pragma once
// What the part that talks to the board shows in the device bar: the link's
// state as the board's traffic tells it, and the board's identifier.

#include "link/link_state.h"

#include <string>

class LinkView {
public:
    // The status label's text and colour for `state`; `failure` says why the
    // link failed, for the label's tooltip and the reason line under it.
    virtual void ShowLinkState(LinkState state, const std::string& failure = "") = 0;
    // The Device field: the identifier of the board's last detect response.
    virtual void ShowDevice(int identifier) = 0;

protected:
    ~LinkView() = default;
};
