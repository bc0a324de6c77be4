#include "exchange/handover.h"

#include <chrono>
#include <thread>

namespace {

// A serial line brings a few thousand messages a second at most, which the
// GUI thread applies at once; a pseudo-terminal can bring far more. Past
// this backlog the receive thread reads more slowly for a moment, so the
// queue cannot eat the memory; the bytes wait in the port meanwhile, and
// nothing is lost.
constexpr int kMaxBacklog = 20000;

struct Batch {
    std::vector<IncomingItem> items;
    void Message(const DeviceMessage& m) { items.push_back({false, m}); }
    void Acknowledgement() { items.push_back({true, {}}); }
};

} // namespace

void Handover::LetTheGuiCatchUp() const
{
    for (int i = 0; i < 100 && backlog.load() > kMaxBacklog; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Handover::Received(const char* data, int count)
{
    if (count <= 0)
        return;
    LetTheGuiCatchUp();
    Batch batch;
    assembler.Feed(data, count, batch);
    if (!taking || batch.items.empty())
        return;
    // One deferred call per block keeps the order and costs the GUI thread
    // one event however many messages the block held.
    backlog += static_cast<int>(batch.items.size());
    CallAfter([this, items = std::move(batch.items)] {
        apply(items);
        backlog -= static_cast<int>(items.size());
    });
}
