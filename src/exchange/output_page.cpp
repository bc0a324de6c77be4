/*
 * Builds one output page from its Layout: a grid with column labels counting from 0 and row labels
 * stepping by rowStep, beside a column holding a spacer and a Clear outputs button. The button
 * clears the OutputMemory handed in. The page keeps a reference to its Layout, so the Layout must
 * outlive the page, which the two static constants do.
 */
#include "exchange/output_page.h"

#include "base/controls.h"

#include <wx/grid.h>

// Numeric rows are labelled 0 to 15, one per unit of 8 positions; discrete rows are labelled 0, 10
// and so on up to 60, ten outputs to a row.
const OutputPage::Layout OutputPage::kNumeric = {ID_PANEL4, ID_GRID1, ID_BUTTON7, 16, 8, 1, 244};
const OutputPage::Layout OutputPage::kDiscrete = {ID_PANEL5, ID_GRID2, ID_BUTTON11, 7, 10, 10, 246};

namespace {

// Its cells are the user's own: nothing of the program reads or writes them.
wxGrid* NewOutputGrid(wxWindow* page, const OutputPage::Layout& layout)
{
    auto* grid = new wxGrid(page, IdOf(layout.grid), wxDefaultPosition, wxDefaultSize, 0, NameOf(layout.grid));
    grid->CreateGrid(layout.rows, layout.cols, wxGrid::wxGridSelectCells);
    grid->EnableEditing(true);
    grid->EnableGridLines(true);
    for (int col = 0; col < layout.cols; ++col)
        grid->SetColLabelValue(col, _(wxString::Format("%d", col)));
    for (int row = 0; row < layout.rows; ++row)
        grid->SetRowLabelValue(row, _(wxString::Format("%d", row * layout.rowStep)));
    grid->SetDefaultCellFont(grid->GetFont());
    grid->SetDefaultCellTextColour(grid->GetForegroundColour());
    // Columns as narrow as their contents allow, before the dialog takes its
    // size from the pages.
    grid->AutoSizeColumns(true);
    return grid;
}

} // namespace

OutputPage::OutputPage(wxWindow* notebook, const Layout& layout, OutputMemory& memory)
    : PagePanel(notebook, layout.panel),
      layout(layout), memory(memory)
{
}

void OutputPage::BuildContents()
{
    auto* sizer = NewGrid(0, 3);
    Put(sizer, NewOutputGrid(this, layout), {kAllExpand, 5});
    auto* side = NewGrid(0, 1);
    PutSpacer(side, 20, layout.spacerHeight, {kAllCentred, 5});
    wxButton* clearButton = NewButton(this, layout.clearButton, "Clear outputs");
    // Bound to this page, so the clear reaches the memory given at construction.
    clearButton->Bind(wxEVT_BUTTON, &OutputPage::OnClearOutputs, this);
    Put(side, clearButton, {kAllCentred, 5});
    Put(sizer, side, {kAllCentred, 0});
    SetSizer(sizer);
    sizer->Fit(this);
}

void OutputPage::OnClearOutputs(wxCommandEvent&) { memory.ClearOutputs(); }
