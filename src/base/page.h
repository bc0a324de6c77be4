#pragma once
// The notebook's pages, in tab order: a page's value is its index in the
// notebook. What each page is made of (panel, tab label, builder) is listed
// once, in src/app/frame.cpp.

#include <cstddef>

enum class Page : int {
    DiscrCtrls,
    NumCtrls,
    Indication,
    Axes,
    AlphNumIndic,
    DiscreteIndic, // the last: kPageCount counts up to it
};

constexpr std::size_t kPageCount = static_cast<std::size_t>(Page::DiscreteIndic) + 1;

constexpr std::size_t IndexOf(Page page) { return static_cast<std::size_t>(page); }
