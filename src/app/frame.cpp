// The window around the parts: the left column with the two panes, the
// notebook with the memory-size row under it, a vertical line and the
// device bar.

#include "app/dialog.h"

#include "base/controls.h"
#include "exchange/output_page.h"
#include "sections/axes_page.h"
#include "sections/control_page.h"
#include "sections/indication_page.h"
#include "sections/input_page.h"

#include <algorithm>

namespace {

// The tab labels, by Page.
constexpr std::array<const char*, kPageCount> kTabLabels = {
    "DiscrCtrls", "NumCtrls", "Indication", "Axes", "AlphNum Indic", "Discrete Indic",
};

// A tab's room beyond its label in GTK's notebook.
constexpr int kTabPadding = 36;

} // namespace

void loggerDialog::BuildFrame()
{
    auto* top = NewGrid(3, 1);
    auto* mainRow = NewGrid(3, 6);
    Put(mainRow, BuildLeftColumn(), {kAllExpand, 0});
    Put(mainRow, BuildCentreColumn(), {kAllCentredHorizontally, 0});
    Put(mainRow, NewLine(this, ID_STATICLINE1, wxLI_VERTICAL), {kAllExpand, 0});

    auto* rightColumn = NewGrid(11, 1);
    Put(rightColumn, BuildDeviceBar(), {kNoLeftCentred, 8});
    Put(mainRow, rightColumn, {kAllExpand, 0});

    Put(top, mainRow, {kAllExpand, 0});
    SetSizer(top);
}

// The panes, and under them the plugin's file they are written into.
wxSizer* loggerDialog::BuildLeftColumn()
{
    auto* column = NewGrid(2, 1);
    Put(column, results.Build(this), {kAllExpand, 0});
    Put(column, pluginFile.Build(this), {kAllExpand, 0});
    return column;
}

wxSizer* loggerDialog::BuildCentreColumn()
{
    auto* column = NewGrid(22, 1);
    notebook = new wxNotebook(this, IdOf(ID_NOTEBOOK1), wxDefaultPosition, wxDefaultSize, 0,
                              NameOf(ID_NOTEBOOK1));
    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &loggerDialog::OnPageChanging, this);
    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &loggerDialog::OnPageChanged, this);
    BuildPages();
    Put(column, notebook, {kAllExpand, 5});
    Put(column, exchange.BuildMemorySizeRow(this), {kAllCentred, 5});
    return column;
}

void loggerDialog::BuildPages()
{
    auto* controlPage = new ControlPage(notebook, results, pluginFile);
    exchange.ShowEventsOn(*controlPage);
    auto* inputPage = new InputPage(notebook, results, pluginFile);
    exchange.ShowReadingsOn(*inputPage);
    pages = {controlPage,
             inputPage,
             new IndicationPage(notebook, results, exchange, pluginFile),
             new AxesPage(notebook, results, pluginFile),
             new OutputPage(notebook, OutputPage::kNumeric, exchange.Memory()),
             new OutputPage(notebook, OutputPage::kDiscrete, exchange.Memory())};
    // In the order of Page; the first page added is the one in front at start.
    for (std::size_t i = 0; i < kPageCount; ++i)
        notebook->AddPage(pages[i], _(kTabLabels[i]), false);
    SizePagesBehindTheFirst();
    FitNotebook();
}

// As large as the largest page, and wide enough for every tab: GTK would
// hide the last ones behind arrows.
void loggerDialog::FitNotebook()
{
    int tabsWidth = 0;
    for (const char* label : kTabLabels)
        tabsWidth += notebook->GetTextExtent(_(label)).x + kTabPadding;
    notebook->SetMinSize(wxDefaultSize); // the best size is never below the minimum
    notebook->InvalidateBestSize();
    notebook->SetMinSize(wxSize(std::max(notebook->GetBestSize().x, tabsWidth), -1));
}

wxSizer* loggerDialog::BuildDeviceBar()
{
    auto* bar = NewGrid(40, 1);
    deviceBar.Build(this, bar);
    udp.Build(this, bar);
    console.Build(this, bar);
    wxButton* quitButton = NewButton(this, ID_BUTTON3, "Quit");
    quitButton->Bind(wxEVT_BUTTON, &loggerDialog::OnQuit, this);
    Put(bar, quitButton, {kAllExpand, 1});
    return bar;
}
