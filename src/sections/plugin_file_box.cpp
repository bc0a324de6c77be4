/*
 * Shows the plugin's INI file under the result pane and writes the pane into it. Open reads a file
 * and hands it to Take, which makes it the open file, enables writing, redraws both text lines and
 * tells every listener; it also remembers the path in the settings so Start can open it again.
 * OnWrite cuts the pane into blocks, plans the merge, asks the user through WriteConfirmation,
 * writes, and reads the file back; when the file changed on disk, it plans again against the fresh
 * read. The outcome string holds the message shown under the summary, and a successful open clears
 * it.
 */
#include "sections/plugin_file_box.h"

#include "base/controls.h"
#include "base/settings.h"
#include "console/log.h"
#include "sections/binding_line.h"
#include "sections/bindings.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

namespace {

// The settings key of the file opened last.
constexpr const char* kFileSetting = "PluginFile";

// Lines keep this width whatever their text, since they do not resize; text that is too long is
// ellipsized instead.
const wxSize kLineSize(411, -1);

// Joins names as bracketed headers: {"Key0001", "IND x"} gives "[Key0001], [IND x]". No names give
// an empty string.
std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "[" : ", [") + name + "]";
    return text;
}

// What writing the pane would do, in words, one point to a line.
std::string PlanText(const MergePlan& plan, const std::string& fileName)
{
    std::string text;
    if (!plan.replaced.empty())
        text += "Replaced in " + fileName + ": " + Listed(plan.replaced) + "\n";
    if (!plan.added.empty())
        text += "Added at the end: " + Listed(plan.added) + "\n";
    for (const std::string& refused : plan.refused)
        text += refused + "\n";
    for (const std::string& name : plan.doubled)
        text += "The result pane holds [" + name + "] more than once: the last one is written\n";
    if (plan.strayLines > 0)
        text += std::to_string(plan.strayLines) + (plan.strayLines == 1 ? " line" : " lines") +
                " of the result pane belong to no section and are not written\n";
    // Always the last point and without a line break, since every write keeps the old bytes as
    // NAME.bak.
    text += "The file as it is now is kept as " + fileName + ".bak";
    return text;
}

// "Write" and "Cancel" under what writing would do.
class WriteConfirmation : public wxDialog {
public:
    WriteConfirmation(wxWindow* parent, const wxString& fileName, const wxString& plan)
        : wxDialog(parent, wxID_ANY, _("Write to INI file"), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "WriteConfirmation")
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, wxID_ANY, wxString::Format(_("Write the result pane into %s?"), fileName)),
                    wxSizerFlags().Border());
        auto* planText = new wxTextCtrl(this, wxID_ANY, plan, wxDefaultPosition, wxSize(520, 160),
                                        wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "WritePlan");
        column->Add(planText, wxSizerFlags(1).Expand().Border());
        auto* buttons = new wxStdDialogButtonSizer;
        auto* write = new wxButton(this, wxID_OK, _("Write"));
        buttons->AddButton(write);
        buttons->AddButton(new wxButton(this, wxID_CANCEL, _("Cancel")));
        buttons->Realize();
        column->Add(buttons, wxSizerFlags().Expand().Border());
        SetSizerAndFit(column);
        // Enter writes, as the default button's; Escape cancels.
        write->SetDefault();
        write->SetFocus();
    }
};

} // namespace

PluginFileBox::PluginFileBox(PaneSource paneSource) : pane(std::move(paneSource)) {}

wxSizer* PluginFileBox::Build(wxWindow* window)
{
    parent = window;
    auto* column = NewGrid(0, 1);
    auto* buttons = NewGrid(1, 0);
    wxButton* openButton = NewButton(parent, ID_BUTTON30, "Open INI file...");
    openButton->Bind(wxEVT_BUTTON, &PluginFileBox::OnOpen, this);
    Put(buttons, openButton, {kAllCentred, 2});
    writeButton = NewButton(parent, ID_BUTTON31, "Write to INI file");
    writeButton->Bind(wxEVT_BUTTON, &PluginFileBox::OnWrite, this);
    // Writing needs an open file, so the button stays disabled until Take enables it.
    writeButton->Disable();
    Put(buttons, writeButton, {kAllCentred, 2});
    Put(column, buttons, {kAllCentred, 0});
    fileLine = new wxStaticText(parent, IdOf(ID_STATICTEXT80), "", wxDefaultPosition, kLineSize,
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE, NameOf(ID_STATICTEXT80));
    // Two lines tall: the summary and, under it, the outcome that ShowFile adds.
    fileLine->SetMinSize(wxSize(kLineSize.x, 2 * fileLine->GetCharHeight()));
    Put(column, fileLine, {kAllExpand, 2});
    problemLine = new wxStaticText(parent, IdOf(ID_STATICTEXT81), "", wxDefaultPosition, kLineSize,
                                   wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, NameOf(ID_STATICTEXT81));
    // Room for the shown problems plus the "and N more" line that ShowFile adds.
    problemLine->SetMinSize(wxSize(kLineSize.x, (FileProblems::kShownProblems + 1) * problemLine->GetCharHeight()));
    Put(column, problemLine, {kAllExpand, 2});
    return column;
}

void PluginFileBox::Start(const std::string& path)
{
    // A path that is passed in wins over the remembered one; with neither, no file is opened.
    const std::string last = ReadSetting(kFileSetting, "").utf8_string();
    if (!path.empty())
        Open(path);
    else if (!last.empty())
        Open(last);
}

std::string PluginFileBox::ClashOf(const std::string& section) const
{
    // With no open file there is nothing to clash with, so the answer is empty.
    return file ? ::ClashOf(*file, pane(), section) : std::string();
}

void PluginFileBox::OnOpen(wxCommandEvent&)
{
    wxFileDialog chooser(parent, _("Open INI file"), "", "",
                         _("INI files (*.ini)|*.ini;*.INI|All files|*"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK)
        Open(chooser.GetPath().utf8_string());
}

void PluginFileBox::Open(const std::string& path)
{
    std::string why;
    std::optional<PluginFile> read = PluginFile::Read(path, why);
    if (!read) {
        // A failed open keeps any file already open; only the message under its summary changes.
        LogLine("The plugin's file is not opened: %s\n", why.c_str());
        ShowOutcome(why);
        return;
    }
    // Cleared before Take, whose ShowFile would otherwise show an old failure under the new file's
    // summary.
    outcome.clear();
    Take(std::move(*read));
    std::string failure;
    // Only a path that was read is remembered; a path that fails to read leaves the setting as it
    // was.
    if (!WriteSettings({{kFileSetting, wxString::FromUTF8(path)}}, failure))
        LogLine("The settings are not written: %s\n", failure.c_str());
}

void PluginFileBox::Take(PluginFile read)
{
    file = std::move(read);
    writeButton->Enable();
    ShowFile();
    for (BindingListener* listener : listeners)
        listener->PluginFileChanged();
}

void PluginFileBox::OnWrite(wxCommandEvent&)
{
    if (!file)
        return;
    std::string note;
    // Repeats only when the write is refused because the file changed on disk. The file is then
    // read again, and the plan is rebuilt against it with a note in front, until the user writes
    // or cancels, or a step fails.
    for (;;) {
        // The pane is read anew on each pass, so the plan matches what it holds at that moment.
        const PaneBlocks blocks = ReadPane(pane());
        const MergePlan plan = file->Plan(blocks);
        if (!plan.Changes()) {
            std::string nothing = "Nothing to write: " + file->Name() + " already holds every section of the result pane";
            // When the plan refuses a block, the first refusal explains the empty plan better than
            // the general message does.
            if (!plan.refused.empty())
                nothing = "Nothing to write: " + plan.refused.front();
            ShowOutcome(nothing);
            return;
        }
        if (!Confirm(plan, note))
            return;
        std::string why;
        const std::string merged = file->Merged(blocks);
        const WriteResult result = WritePluginFile(*file, merged, why);
        if (result == WriteResult::Failed) {
            LogLine("The plugin's file is not written: %s\n", why.c_str());
            ShowOutcome(why);
            return;
        }
        // Read again: what is on disk now is what the pages show.
        const std::string path = file->Path();
        // Read back after ChangedOnDisk too: that result wrote nothing, and the next plan must be
        // made against what is on disk now.
        std::optional<PluginFile> again = PluginFile::Read(path, why);
        if (!again) {
            ShowOutcome(why);
            return;
        }
        // Take tells the listeners, so the pages see the file as it now stands.
        Take(std::move(*again));
        if (result == WriteResult::Written) {
            ShowOutcome("Written: " + std::to_string(plan.replaced.size()) + " replaced, " +
                        std::to_string(plan.added.size()) + " added; the old file is " + file->Name() + ".bak");
            LogLine("%s written\n", path.c_str());
            return;
        }
        // The note goes above the next confirmation, whose plan is made against the file just
        // read.
        note = file->Name() + " was changed on disk since it was read: it is read again, and this is what "
                              "writing would now do.";
    }
}

bool PluginFileBox::Confirm(const MergePlan& plan, const std::string& note)
{
    // The note, when there is one, stands on its own line above the plan.
    const std::string text = (note.empty() ? "" : note + "\n") + PlanText(plan, file->Name());
    WriteConfirmation confirmation(parent, FileTextShown(file->Name()), FileTextShown(text));
    return confirmation.ShowModal() == wxID_OK;
}

void PluginFileBox::ShowOutcome(const std::string& text)
{
    outcome = text;
    ShowFile();
}

void PluginFileBox::ShowFile()
{
    // Summary first, then the outcome on the next line; with no file, only the outcome shows.
    std::string line = file ? file->Summary() : std::string();
    if (!outcome.empty())
        line += (line.empty() ? "" : "\n") + outcome;
    fileLine->SetLabelText(FileTextShown(line));
    std::string problems;
    if (file) {
        const FileProblems found = file->Problems();
        for (const std::string& problem : found.first)
            problems += (problems.empty() ? "" : "\n") + problem;
        // count covers every problem, while first holds at most kShownProblems, so the rest are
        // summed up: 7 problems show 5 lines and "and 2 more problems in plugin.ini".
        if (found.count > found.first.size())
            problems += "\nand " + std::to_string(found.count - found.first.size()) + " more problems in " +
                        file->Name();
    }
    problemLine->SetLabelText(FileTextShown(problems));
}
