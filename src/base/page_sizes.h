#pragma once
// What the notebook's pages measured when they were last built, kept from
// one start to the next. The dialog takes its size from its largest page,
// and a start that knows the sizes needs to build only the page in front.
// The sizes hold for the appearance they were measured under (the program,
// the toolkit, the theme, the fonts); they live in the user's cache folder,
// so removing them costs one slower start.

#include "base/page.h"

#include <array>
#include <optional>
#include <string>

struct PageSize {
    int width = 0;
    int height = 0;
};

inline bool operator==(PageSize a, PageSize b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(PageSize a, PageSize b) { return !(a == b); }

struct PageSizes {
    std::string appearance; // one line
    std::array<PageSize, kPageCount> pages{};
};

// $XDG_CACHE_HOME/config-helper/page-sizes, or ~/.cache/config-helper/page-sizes.
std::string PageSizesFile();

// The file's text: a first line naming it, the appearance, then a line
// "WIDTH HEIGHT" for each page in the order of Page.
std::string PageSizesText(const PageSizes& sizes);
// Nothing for a text that is not such a file, in whole.
std::optional<PageSizes> ParsePageSizes(const std::string& text);

// Nothing when the file is missing or unreadable.
std::optional<PageSizes> ReadPageSizes(const std::string& file);
// Replaces the file whole; false with `failure` saying why.
bool WritePageSizes(const std::string& file, const PageSizes& sizes, std::string& failure);
