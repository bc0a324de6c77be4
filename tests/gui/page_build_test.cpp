// The pages behind the first are built when they first come to the front.
// The dialog has the size it would have with every page built, because an
// unbuilt page stands in with the size it measured at an earlier start; a
// start that cannot trust those sizes builds every page and measures it.

#include "base/accessible_names.h"
#include "base/page_sizes.h"
#include "dialog_fixture.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

namespace {

// A control of each page, in the order of Page.
constexpr ControlId kOneControlOf[] = {kControlNameField, kInputDatarefField, kTestDataField,
                                       kAxisDatarefField, kNumericOutputGrid, kDiscreteOutputGrid};
constexpr ControlId kPanels[] = {ID_PANEL1, ID_PANEL6, ID_PANEL2, ID_PANEL3, ID_PANEL4, ID_PANEL5};

constexpr Page kPagesBehind[] = {Page::NumCtrls, Page::Indication, Page::Axes, Page::AlphNumIndic,
                                 Page::DiscreteIndic};

class PageBuildTest : public DialogTest {
protected:
    // Each test starts from sizes measured for it, and leaves none behind
    // for the next.
    void SetUp() override
    {
        std::filesystem::remove(PageSizesFile());
        DialogTest::SetUp();
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        std::filesystem::remove(PageSizesFile());
    }

    bool Built(Page page) const
    {
        auto* panel = dynamic_cast<PagePanel*>(wxWindow::FindWindowByName(NameOf(kPanels[IndexOf(page)]), dialog.get()));
        return panel && panel->IsBuilt();
    }
    bool HasControlsOf(Page page) const
    {
        return wxWindow::FindWindowByName(NameOf(kOneControlOf[IndexOf(page)]), dialog.get()) != nullptr;
    }
    // A dialog started without known sizes: every page built at once.
    wxSize SizeWithEveryPageBuilt()
    {
        Restart("");
        return dialog->GetSize();
    }
    // Starts the dialog anew with the sizes file holding `text` (none when
    // empty).
    void Restart(const std::string& text)
    {
        dialog.reset();
        std::filesystem::remove(PageSizesFile());
        if (!text.empty())
            std::ofstream(PageSizesFile()) << text;
        written = text;
        dialog = std::make_unique<loggerDialog>(nullptr);
    }
    // The sizes the dialog keeps for the next start, once it has replaced
    // what the file held when it started.
    PageSizes KeptSizes() const
    {
        const auto kept = [this] {
            std::ifstream file(PageSizesFile());
            const std::string text(std::istreambuf_iterator<char>(file), {});
            return text == written ? std::nullopt : ParsePageSizes(text);
        };
        EXPECT_TRUE(RunEventLoopUntil([&] { return kept().has_value(); }));
        return kept().value_or(PageSizes{});
    }
    // What the sizes file held when Restart started the dialog.
    std::string written;
};

std::string AccessibleName(wxWindow* control)
{
    const char* name = atk_object_get_name(gtk_widget_get_accessible(control->GetHandle()));
    return name ? name : "";
}

} // namespace

TEST_F(PageBuildTest, OnlyThePageInFrontIsBuiltUntilTheUserBringsAnotherToTheFront)
{
    const wxSize size = dialog->GetSize();
    EXPECT_TRUE(Built(Page::DiscrCtrls));
    EXPECT_TRUE(HasControlsOf(Page::DiscrCtrls));
    for (const Page page : kPagesBehind) {
        SCOPED_TRACE(NameOf(kPanels[IndexOf(page)]));
        EXPECT_FALSE(Built(page));
        EXPECT_FALSE(HasControlsOf(page));
        ShowPage(page);
        EXPECT_TRUE(Built(page));
        EXPECT_TRUE(HasControlsOf(page));
        EXPECT_EQ(dialog->GetSize(), size);
    }
    // Named for screen readers as the fields built at start are.
    EXPECT_EQ(AccessibleName(Find(kTestDataField)), "Data for indication test");
    EXPECT_EQ(AccessibleName(Find(kAxisDatarefField)), "Dataref");
    EXPECT_EQ(AccessibleName(Find(kInputEventFilterField)), "Event filter");
}

TEST_F(PageBuildTest, TheDialogHasTheSizeOfEveryPageBuiltAndTheFirstStartKeepsTheSizes)
{
    const wxSize lazy = dialog->GetSize();
    EXPECT_EQ(SizeWithEveryPageBuilt(), lazy);
    for (const Page page : kPagesBehind)
        EXPECT_TRUE(Built(page)) << NameOf(kPanels[IndexOf(page)]);

    const PageSizes kept = KeptSizes();
    for (std::size_t i = 0; i < kPageCount; ++i) {
        const wxSize measured = Find(kPanels[i])->GetBestSize();
        EXPECT_TRUE((kept.pages[i] == PageSize{measured.x, measured.y})) << NameOf(kPanels[i]);
    }
}

// Sizes of another program, toolkit or theme, or a first page that measures
// otherwise, are not taken: every page is built and measured again.
TEST_F(PageBuildTest, SizesMeasuredUnderAnotherAppearanceAreMeasuredAgain)
{
    const wxSize size = dialog->GetSize();
    const PageSizes known = ReadPageSizes(PageSizesFile()).value_or(PageSizes{});
    PageSizes otherProgram = known;
    otherProgram.appearance += " and another";
    PageSizes otherFirstPage = known;
    otherFirstPage.pages[IndexOf(Page::DiscrCtrls)].height += 1;
    for (const PageSizes& untrusted : {otherProgram, otherFirstPage}) {
        Restart(PageSizesText(untrusted));
        for (const Page page : kPagesBehind)
            EXPECT_TRUE(Built(page)) << NameOf(kPanels[IndexOf(page)]);
        EXPECT_EQ(dialog->GetSize(), size);
        const PageSizes kept = KeptSizes();
        EXPECT_EQ(kept.appearance, known.appearance);
        EXPECT_TRUE(kept.pages[IndexOf(Page::DiscrCtrls)] == known.pages[IndexOf(Page::DiscrCtrls)]);
    }
}

// What the appearance does not tell (a style sheet of the user's own) shows
// when a page measures other than it stood in with: the dialog then takes
// the size of every page built, and the next start knows it.
TEST_F(PageBuildTest, APageThatMeasuresOtherwiseGivesTheDialogItsTrueSize)
{
    const wxSize size = dialog->GetSize();
    const PageSizes known = ReadPageSizes(PageSizesFile()).value_or(PageSizes{});
    PageSizes wrong = known;
    wrong.pages[IndexOf(Page::Indication)] = {100, 100};
    wrong.pages[IndexOf(Page::Axes)] = {2000, 900};
    Restart(PageSizesText(wrong));
    EXPECT_FALSE(Built(Page::Indication));
    EXPECT_NE(dialog->GetSize(), size);

    ShowPage(Page::Indication);
    for (const Page page : kPagesBehind)
        EXPECT_TRUE(Built(page)) << NameOf(kPanels[IndexOf(page)]);
    EXPECT_EQ(dialog->GetSize(), size);
    EXPECT_EQ(dialog->GetMinSize(), size);
    EXPECT_EQ(AccessibleName(Find(kAxisDatarefField)), "Dataref");
    const PageSizes kept = KeptSizes();
    for (std::size_t i = 0; i < kPageCount; ++i)
        EXPECT_TRUE(kept.pages[i] == known.pages[i]) << NameOf(kPanels[i]);
}
