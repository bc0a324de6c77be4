#pragma once
// The "AlphNum Indic" and "Discrete Indic" pages: a grid laid out like the
// first numeric units or discrete outputs, and "Clear outputs". Owns its
// controls; clears the output memory it is handed.

#include "base/controls.h"
#include "exchange/output_memory.h"

class OutputPage : public PagePanel {
public:
    // What tells the two pages apart.
    struct Layout {
        ControlId panel, grid, clearButton;
        int rows, cols;
        int rowStep; // outputs per row, for the row labels
        int spacerHeight;
    };
    static const Layout kNumeric;
    static const Layout kDiscrete;

    OutputPage(wxWindow* notebook, const Layout& layout, OutputMemory& memory);

private:
    void BuildContents() override;
    void OnClearOutputs(wxCommandEvent& event);

    const Layout& layout;
    OutputMemory& memory;
};
