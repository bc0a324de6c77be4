// The pages' sizes kept from one start to the next: what is written is read
// back as it was, and anything else in the file counts as no sizes known,
// so a start builds every page and measures it again.

#include "base/page_sizes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

PageSizes Example()
{
    return {"program 1 2.3; gtk 3.24.38; theme Adwaita; font Sans 10",
            {{{461, 376}, {564, 521}, {511, 569}, {564, 484}, {375, 442}, {413, 300}}}};
}

void ExpectSame(const PageSizes& read, const PageSizes& written)
{
    EXPECT_EQ(read.appearance, written.appearance);
    for (std::size_t i = 0; i < kPageCount; ++i)
        EXPECT_TRUE(read.pages[i] == written.pages[i]) << "page " << i;
}

} // namespace

TEST(PageSizes, WrittenAndReadBackThroughTheFile)
{
    char name[] = "/tmp/helper-page-sizes-XXXXXX";
    const std::string folder = mkdtemp(name);
    const std::string file = folder + "/config-helper/page-sizes";
    EXPECT_FALSE(ReadPageSizes(file)) << "no file, no sizes";
    std::string failure;
    ASSERT_TRUE(WritePageSizes(file, Example(), failure)) << failure;
    const std::optional<PageSizes> read = ReadPageSizes(file);
    ASSERT_TRUE(read);
    ExpectSame(*read, Example());
    std::filesystem::remove_all(folder);
}

// The appearance is one line whatever it holds.
TEST(PageSizes, AnAppearanceWithLineBreaksStaysOneLine)
{
    PageSizes sizes = Example();
    sizes.appearance = "theme A\nfont B\r";
    const std::optional<PageSizes> read = ParsePageSizes(PageSizesText(sizes));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->appearance, "theme A font B ");
}

TEST(PageSizes, AnythingButAWholeFileOfTheirsIsNoSizes)
{
    const std::string good = PageSizesText(Example());
    const std::string lines = good.substr(good.find('\n') + 1); // without the heading
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another heading", "config-helper page sizes 2\n" + lines},
        {"cut short", good.substr(0, good.size() - 8)},
        {"a line more", good + "1 1\n"},
        {"a word in a size", "config-helper page sizes 1\nx\n461 376\n564 tall\n511 569\n564 484\n375 442\n413 300\n"},
        {"three numbers", "config-helper page sizes 1\nx\n461 376 1\n564 521\n511 569\n564 484\n375 442\n413 300\n"},
        {"negative", "config-helper page sizes 1\nx\n-461 376\n564 521\n511 569\n564 484\n375 442\n413 300\n"},
        {"beyond any screen", "config-helper page sizes 1\nx\n461 376\n564 521\n511 5690000\n564 484\n375 442\n413 300\n"},
        {"binary", "config-helper page sizes 1\n" + std::string("\0\xff\n", 3)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParsePageSizes(c.text)) << c.what;
    EXPECT_TRUE(ParsePageSizes(good));
}
