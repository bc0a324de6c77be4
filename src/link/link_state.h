#pragma once
// What the status label says of the link to the board, and in which colour.

#include <cstddef>
#include <cstdint>
#include <iterator>

enum class LinkState { Disconnected, Connected, CommError };

struct LinkStateLook {
    LinkState state;
    const char* text;
    std::uint8_t red, green, blue;
};

// In the order of LinkState.
inline constexpr LinkStateLook kLinkStateLooks[] = {
    {LinkState::Disconnected, "Disconnected", 128, 128, 0}, // olive
    {LinkState::Connected, "Connected", 0, 176, 0},         // green
    {LinkState::CommError, "Comm.Error", 255, 0, 0},        // red
};

constexpr const LinkStateLook& LookOf(LinkState state)
{
    return kLinkStateLooks[static_cast<std::size_t>(state)];
}

constexpr bool InStateOrder()
{
    for (std::size_t i = 0; i < std::size(kLinkStateLooks); ++i)
        if (static_cast<std::size_t>(kLinkStateLooks[i].state) != i)
            return false;
    return true;
}
static_assert(InStateOrder(), "one row per state, in the order of LinkState");
