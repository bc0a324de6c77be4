#include "sections/result_pane.h"

#include "base/controls.h"
#include "sections/section_text.h"

#include <vector>

namespace {

// A change is kept at most this long after it is made.
constexpr int kKeepDelayMs = 500;

// Each line of a multi-line control, as the control counts them, in UTF-8.
std::vector<std::string> LinesOf(const wxTextCtrl* pane)
{
    std::vector<std::string> lines;
    for (int i = 0; i < pane->GetNumberOfLines(); ++i)
        lines.push_back(pane->GetLineText(i).utf8_string());
    return lines;
}

} // namespace

ResultPane::ResultPane()
{
    keepTimer.SetOwner(this, IdOf(ID_KEEPTIMER));
    Bind(wxEVT_TIMER, &ResultPane::OnKeepTimer, this, IdOf(ID_KEEPTIMER));
}

wxSizer* ResultPane::Build(wxWindow* parent)
{
    auto* column = NewGrid(6, 1);
    Put(column, NewLabel(parent, ID_STATICTEXT6, "Remarks"), {kAllCentred, 0});
    remarksPane = NewTextField(parent, ID_TEXTCTRL2, kRemarksAtStart, wxSize(399, 64), wxTE_MULTILINE);
    Put(column, remarksPane, {kAllCentred, 5});
    Put(column, NewLabel(parent, ID_STATICTEXT12, "Result section for ini file"), {kAllCentred, 0});
    resultPane = NewTextField(parent, ID_TEXTCTRL7, "", wxSize(411, 407), wxTE_MULTILINE);
    Put(column, resultPane, {kAllExpand, 5});
    Put(column, NewHorizontalLine(parent, ID_STATICLINE5), {kAllCentred, 5});
    keepingLine = new wxStaticText(parent, IdOf(ID_STATICTEXT86), "", wxDefaultPosition, wxSize(411, -1),
                                   wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, NameOf(ID_STATICTEXT86));
    keepingLine->SetMinSize(wxSize(411, 2 * keepingLine->GetCharHeight()));
    keepingLine->SetForegroundColour(wxColour(192, 0, 0)); // the user's only copy is at stake
    Put(column, keepingLine, {kAllExpand, 2});
    for (wxTextCtrl* pane : {remarksPane, resultPane})
        pane->Bind(wxEVT_TEXT, &ResultPane::OnPaneChanged, this);
    return column;
}

void ResultPane::Start()
{
    const PaneTexts texts = keeper.Start(PaneFolder(), [this](const std::string& failure) {
        CallAfter([this, failure] { ShowKeepFailure(failure); });
    });
    // Set without a change event: what came from the file need not go back.
    remarksPane->ChangeValue(wxString::FromUTF8(texts.remarks));
    resultPane->ChangeValue(wxString::FromUTF8(texts.result));
}

void ResultPane::Stop()
{
    if (keepTimer.IsRunning()) {
        keepTimer.Stop();
        KeepPanes();
    }
    keeper.Finish();
}

// The remarks are the pane's UTF-8 lines; sections are made of field texts
// in the C library's character set.
void ResultPane::Append(const std::string& section)
{
    resultPane->AppendText(wxString::FromUTF8(RemarksBlock(LinesOf(remarksPane))));
    resultPane->AppendText(wxString(section.data(), wxConvLibc, section.size()));
}

std::string ResultPane::ResultText() const { return resultPane->GetValue().utf8_string(); }

void ResultPane::OnPaneChanged(wxCommandEvent&)
{
    if (!keepTimer.IsRunning())
        keepTimer.StartOnce(kKeepDelayMs);
}

void ResultPane::OnKeepTimer(wxTimerEvent&) { KeepPanes(); }

void ResultPane::ShowKeepFailure(const std::string& failure)
{
    keepingLine->SetLabelText(failure.empty() ? wxString()
                                              : wxString::FromUTF8("The panes could not be kept: " + failure +
                                                                   ". Write the result pane into the plugin's "
                                                                   "file before you quit."));
}

void ResultPane::KeepPanes()
{
    keeper.Keep({remarksPane->GetValue().utf8_string(), resultPane->GetValue().utf8_string()});
}
