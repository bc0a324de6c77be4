#pragma once
// The left column: the remarks pane and the result pane under it.
// Owns both panes. Every editor page appends its sections here; nothing else
// reads or writes them.

#include "sections/section_sink.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

class ResultPane : public SectionSink {
public:
    // Creates the column's controls on `parent`; its sizer.
    wxSizer* Build(wxWindow* parent);

    void Append(const std::string& section) override;

private:
    wxTextCtrl* remarksPane = nullptr;
    wxTextCtrl* resultPane = nullptr;
};
