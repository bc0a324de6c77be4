// Incoming messages are split on the receive thread and applied on the GUI
// thread (src/exchange/incoming.cpp).

#include "exchange/handover.h"

#include "exchange/board_exchange.h"
#include "exchange/protocol.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

std::atomic<BoardExchange*> publishedExchange{nullptr};
MessageAssembler assembler; // one for the process: a message may span Close and Open

// Results handed over but not yet applied. A serial line brings a few
// thousand messages a second at most, which the GUI thread applies at once;
// a pseudo-terminal can bring far more. Past this backlog the receive thread
// reads more slowly for a moment, so the queue cannot eat the memory; the
// bytes wait in the port meanwhile, and nothing is lost.
constexpr int kMaxBacklog = 20000;
std::atomic<int> backlog{0};

void LetTheGuiCatchUp()
{
    for (int i = 0; i < 100 && backlog.load() > kMaxBacklog; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct Batch {
    std::vector<IncomingItem> items;
    void Message(const DeviceMessage& m) { items.push_back({false, m}); }
    void Acknowledgement() { items.push_back({true, {}}); }
};

} // namespace

void PublishExchange(BoardExchange* exchange) { publishedExchange = exchange; }

int SerialReceiveCallback(const char* data, int count)
{
    if (count <= 0)
        return 0;
    LetTheGuiCatchUp();
    Batch batch;
    assembler.Feed(data, count, batch);
    BoardExchange* exchange = publishedExchange;
    if (exchange && !batch.items.empty()) {
        // One deferred call per block keeps the order and costs the GUI
        // thread one event however many messages the block held.
        backlog += static_cast<int>(batch.items.size());
        exchange->CallAfter([exchange, items = std::move(batch.items)] {
            exchange->OnDeviceMessages(items);
            backlog -= static_cast<int>(items.size());
        });
    }
    return 0;
}
