/*
 * Keeps one label under a page's form that holds two texts: the binding, which is what the open
 * file has for the page, and the clash found by the last Add. ShowBinding and PluginFileChanged
 * refresh the binding, Append sets the clash, and Show joins the two with the clash first.
 */
#include "sections/binding_line.h"

namespace {
// As wide as the pages' grids; room for a clash and a binding of two lines
// without a new layout.
constexpr int kLineWidth = 560;
constexpr int kLineCount = 3;
} // namespace

wxString FileTextShown(const std::string& bytes)
{
    const wxString shown = wxString::FromUTF8(bytes);
    // An empty result from non-empty bytes means the UTF-8 conversion failed, so the bytes are
    // read as Latin-1 instead.
    return shown.empty() && !bytes.empty() ? wxString(bytes.c_str(), wxConvISO8859_1) : shown;
}

BindingLine::BindingLine(PluginBindings& bindings, Describe describe)
    : bindings(bindings),
      describe(std::move(describe))
{
}

wxStaticText* BindingLine::Build(wxWindow* page, ControlId id)
{
    line = new wxStaticText(page, IdOf(id), "", wxDefaultPosition, wxSize(kLineWidth, -1),
                            wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, NameOf(id));
    line->SetMinSize(wxSize(kLineWidth, kLineCount * line->GetCharHeight()));
    // Listening starts only after the label exists, because PluginFileChanged writes to it.
    bindings.Listen(*this);
    return line;
}

std::string BindingLine::Described() const
{
    const PluginFile* file = bindings.OpenFile();
    return file ? describe(*file) : "";
}

void BindingLine::ShowBinding()
{
    std::string text = Described();
    if (text == binding)
        return;
    binding = std::move(text);
    Show();
}

void BindingLine::Append(SectionSink& results, const std::string& section)
{
    clash = section.empty() ? "" : bindings.ClashOf(section);
    results.Append(section);
    Show();
}

void BindingLine::PluginFileChanged()
{
    clash.clear();
    binding = Described();
    Show();
}

void BindingLine::Show()
{
    const std::string text = clash.empty() ? binding : binding.empty() ? clash : clash + "\n" + binding;
    line->SetLabelText(FileTextShown(text)); // an "&" is shown, not taken as a mnemonic
}
