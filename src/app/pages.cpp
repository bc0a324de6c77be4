// The notebook's pages behind the first are built when they first come to
// the front, which makes the start quicker and the program smaller while
// they stay unseen. The dialog takes its size from the largest page, so an
// unbuilt page stands in with the size it measured when it was last built:
// at an earlier start under the same appearance, or else at this one, which
// then builds every page to measure it.

#include "app/dialog.h"

#include "base/accessible_names.h"
#include "console/log.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Whatever the pages' sizes follow besides their own code: the program
// (built anew, its layout may have changed), the toolkit, the theme, the
// fonts and the screen's resolution and scale. What this leaves out (a
// style sheet of the user's own, a font installed since) the first page
// built tells apart: see BuildPageInFront.
std::string Appearance()
{
    struct stat program{};
    stat("/proc/self/exe", &program);
    gchar* theme = nullptr;
    gchar* font = nullptr;
    gint dpi = 0;
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme, "gtk-font-name", &font, "gtk-xft-dpi", &dpi,
                 "gtk-application-prefer-dark-theme", &dark, nullptr);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    const auto text = [](const char* value) { return std::string(value ? value : ""); };
    const std::string appearance =
        "program " + std::to_string(program.st_size) + " " + std::to_string(program.st_mtim.tv_sec) + "." +
        std::to_string(program.st_mtim.tv_nsec) + "; gtk " + std::to_string(gtk_get_major_version()) + "." +
        std::to_string(gtk_get_minor_version()) + "." + std::to_string(gtk_get_micro_version()) + "; theme " +
        text(theme) + (dark ? " dark" : "") + "; font " + text(font) + "; dpi " + std::to_string(dpi) +
        "; scale " + std::to_string(monitor ? gdk_monitor_get_scale_factor(monitor) : 1) + "; GTK_THEME " +
        text(g_getenv("GTK_THEME")) + "; GDK_SCALE " + text(g_getenv("GDK_SCALE")) + "; GDK_DPI_SCALE " +
        text(g_getenv("GDK_DPI_SCALE"));
    g_free(theme);
    g_free(font);
    return appearance;
}

PageSize SizeOf(const wxWindow* page)
{
    const wxSize size = page->GetBestSize();
    return {size.x, size.y};
}

} // namespace

// The page in front at start is built at once; the others stand in with the
// sizes they measured before, when those were measured under this
// appearance and the first page still measures what it did then.
void loggerDialog::SizePagesBehindTheFirst()
{
    pages[IndexOf(Page::DiscrCtrls)]->BuildOnce();
    const std::optional<PageSizes> known = ReadPageSizes(PageSizesFile());
    if (!known || known->appearance != Appearance() ||
        known->pages[IndexOf(Page::DiscrCtrls)] != SizeOf(pages[IndexOf(Page::DiscrCtrls)])) {
        BuildEveryPage();
        KeepPageSizes();
        return;
    }
    pageSizes = *known;
    for (std::size_t i = 0; i < kPageCount; ++i)
        if (!pages[i]->IsBuilt())
            pages[i]->SetMinSize(wxSize(pageSizes.pages[i].width, pageSizes.pages[i].height));
}

void loggerDialog::BuildEveryPage()
{
    for (PagePanel* page : pages) {
        page->SetMinSize(wxDefaultSize);
        page->BuildOnce();
        page->InvalidateBestSize();
    }
    pageSizes = MeasuredPageSizes();
}

PageSizes loggerDialog::MeasuredPageSizes() const
{
    PageSizes measured{Appearance(), {}};
    for (std::size_t i = 0; i < kPageCount; ++i)
        measured.pages[i] = SizeOf(pages[i]);
    return measured;
}

// Written once the window shows: the file is for the next start.
void loggerDialog::KeepPageSizes()
{
    CallAfter([this] {
        std::string failure;
        if (!WritePageSizes(PageSizesFile(), pageSizes, failure))
            LogLine("The page sizes are not kept for the next start: %s\n", failure.c_str());
    });
}

// Built before the notebook shows it, and named for screen readers as the
// pages built at start are. A page that measures other than it stood in
// with was measured under an appearance the sizes do not tell (a style
// sheet of the user's own, say): every page is built and measured then, the
// dialog takes the size they give, and the next start knows it.
void loggerDialog::BuildPageInFront(Page page)
{
    PagePanel* panel = pages[IndexOf(page)];
    if (panel->IsBuilt())
        return;
    panel->SetMinSize(wxDefaultSize);
    panel->BuildOnce();
    panel->InvalidateBestSize();
    NameFieldsForScreenReaders(panel);
    if (SizeOf(panel) != pageSizes.pages[IndexOf(page)]) {
        std::vector<PagePanel*> unbuilt;
        for (PagePanel* other : pages)
            if (!other->IsBuilt())
                unbuilt.push_back(other);
        BuildEveryPage();
        for (PagePanel* built : unbuilt)
            NameFieldsForScreenReaders(built);
        KeepPageSizes();
        FitNotebook();
        GetSizer()->SetSizeHints(this);
        GetSizer()->Fit(this);
    }
    panel->Layout();
}

void loggerDialog::OnPageChanging(wxNotebookEvent& event)
{
    BuildPageInFront(static_cast<Page>(event.GetSelection()));
}
