#pragma once
// The hand-over of what the board sends, from the receive thread to the GUI
// thread: the message assembler, the results not yet applied, and the call
// that applies them there, in order.

#include "exchange/incoming.h"
#include "exchange/protocol.h"

#include <wx/event.h>

#include <atomic>
#include <functional>
#include <vector>

class Handover : public wxEvtHandler {
public:
    // On the GUI thread, with each block's results in order.
    using Apply = std::function<void(const std::vector<IncomingItem>& items)>;

    explicit Handover(Apply apply) : apply(std::move(apply)) {}

    // Results are handed over between Start and Stop, none before or after.
    void Start() { taking = true; }
    void Stop() { taking = false; }
    // The serial receive callback, on the receive thread: splits and parses
    // the bytes and hands the results over. Never touches a control and
    // never waits for the GUI thread.
    void Received(const char* data, int count);

private:
    void LetTheGuiCatchUp() const;

    Apply apply;
    MessageAssembler assembler; // one for the program's run: a message may span Close and Open
    std::atomic<bool> taking{false};
    std::atomic<int> backlog{0}; // results handed over and not yet applied
};
