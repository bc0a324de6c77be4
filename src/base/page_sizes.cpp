/*
 * Writes and reads the page-size file: a fixed heading, one appearance line and one
 * width-and-height line per page. Parsing is strict, so any other text rejects the whole file.
 * Writes go through ReplaceFile.
 */
#include "base/page_sizes.h"

#include "base/replace_file.h"

#include <glib.h>

#include <fstream>
#include <sstream>

namespace {

constexpr const char* kHeading = "config-helper page sizes 1";
// Far beyond any screen: a larger number is not a size the program wrote.
constexpr int kLargestSide = 100000;

bool Plausible(PageSize size)
{
    return size.width >= 0 && size.height >= 0 && size.width <= kLargestSide && size.height <= kLargestSide;
}

} // namespace

std::string PageSizesFile() { return std::string(g_get_user_cache_dir()) + "/config-helper/page-sizes"; }

std::string PageSizesText(const PageSizes& sizes)
{
    std::string appearance = sizes.appearance;
    // Line breaks become spaces because the parser reads the appearance with a single getline.
    for (char& c : appearance)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::string text = std::string(kHeading) + "\n" + appearance + "\n";
    for (const PageSize& page : sizes.pages)
        text += std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
    return text;
}

std::optional<PageSizes> ParsePageSizes(const std::string& text)
{
    std::istringstream lines(text);
    std::string heading;
    PageSizes sizes;
    // A heading from any other format or version fails the exact comparison, so such a file is
    // ignored.
    if (!std::getline(lines, heading) || heading != kHeading || !std::getline(lines, sizes.appearance))
        return std::nullopt;
    for (PageSize& page : sizes.pages) {
        std::string line;
        if (!std::getline(lines, line))
            return std::nullopt;
        std::istringstream numbers(line);
        std::string rest;
        // Each line must hold exactly two integers, each from 0 to 100000; "800 600 x" or "-1 600"
        // rejects the file.
        if (!(numbers >> page.width >> page.height) || numbers >> rest || !Plausible(page))
            return std::nullopt;
    }
    std::string rest;
    // Extra words after the last page reject the file, though trailing blank lines and spaces
    // pass.
    if (lines >> rest)
        return std::nullopt;
    return sizes;
}

std::optional<PageSizes> ReadPageSizes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return ParsePageSizes(text.str());
}

bool WritePageSizes(const std::string& file, const PageSizes& sizes, std::string& failure)
{
    return ReplaceFile(file, PageSizesText(sizes), failure);
}
