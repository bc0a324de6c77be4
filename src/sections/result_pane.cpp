// The result pane: what every section generator appends to it.

#include "app/dialog.h"
#include "sections/section_text.h"

namespace {

// Each line of a multi-line control, as the control counts them, in UTF-8.
std::vector<std::string> LinesOf(const wxTextCtrl* pane)
{
    std::vector<std::string> lines;
    for (int i = 0; i < pane->GetNumberOfLines(); ++i)
        lines.push_back(pane->GetLineText(i).utf8_string());
    return lines;
}

} // namespace

void loggerDialog::AppendRemarksBlock()
{
    resultPane->AppendText(wxString::FromUTF8(RemarksBlock(LinesOf(remarksPane))));
}

// Sections are made of field texts in the C library's character set.
void loggerDialog::AppendSection(const std::string& section)
{
    resultPane->AppendText(wxString(section.data(), wxConvLibc, section.size()));
}
