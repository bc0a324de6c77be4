#pragma once
// What the status label says of the link to the board, and in which colour.

#include <array>
#include <cstddef>
#include <cstdint>

enum class LinkState { Disconnected, Connected, CommError };

struct LinkStateLook {
    LinkState state;
    const char* text;
    std::uint8_t red, green, blue;
};

inline constexpr std::array<LinkStateLook, 3> kLinkStateLooks = {{
    {LinkState::Disconnected, "Disconnected", 128, 128, 0},
    {LinkState::Connected, "Connected", 0, 176, 0},
    {LinkState::CommError, "Comm.Error", 255, 0, 0},
}};

constexpr const LinkStateLook& LookOf(LinkState state)
{
    return kLinkStateLooks[static_cast<std::size_t>(state)];
}

static_assert(LookOf(LinkState::CommError).state == LinkState::CommError, "one row per state, in order");
