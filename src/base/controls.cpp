/*
 * Builds wxWidgets controls whose window identifier comes from IdOf and whose window name comes
 * from NameOf, so any control can be found again by its ControlId; label and item texts pass
 * through _() for translation. Pixel sizes given by the layout become minimum sizes, raised to the
 * control's best size so that GTK text is not clipped. Put and PutSpacer add items to sizers with
 * proportion 1. PagePanel puts off building a page's contents until BuildOnce is first called.
 */
#include "base/controls.h"

#include <algorithm>

namespace {

// The pixel sizes of the layout are minimums: where GTK needs more room for a
// control's text or frame, the control may grow so that nothing is clipped.
void KeepTextVisible(wxWindow* control, wxSize size)
{
    // GetBestSize reflects the text already set, so this runs after the label or items are in
    // place. For a requested 60 by -1 and a best size of 84 by 30, the minimum becomes 84 by 30,
    // since -1 never wins the max.
    const wxSize best = control->GetBestSize();
    control->SetMinSize(wxSize(std::max(size.x, best.x), std::max(size.y, best.y)));
}

// A text field grows in height to GTK's own and in width to show its initial
// text; longer texts scroll within it.
void KeepFieldTextVisible(wxTextCtrl* field, wxSize size)
{
    // Multi-line and empty fields keep the requested width. A one-line field with text takes its
    // text's extent plus 24 pixels: an extent of 100 against a requested 80 gives a width of 124.
    const bool showWholeText = !field->IsMultiLine() && !field->IsEmpty();
    const int textWidth = showWholeText ? field->GetTextExtent(field->GetValue()).x + 24 : 0;
    field->SetMinSize(wxSize(std::max(size.x, textWidth),
                             std::max(size.y, field->GetBestSize().y)));
}

} // namespace

void Put(wxSizer* sizer, wxWindow* item, Place place) { sizer->Add(item, 1, place.flags, place.border); }

void Put(wxSizer* sizer, wxSizer* item, Place place) { sizer->Add(item, 1, place.flags, place.border); }

void PutSpacer(wxSizer* sizer, int width, int height, Place place)
{
    sizer->Add(width, height, 1, place.flags, place.border);
}

wxFlexGridSizer* NewGrid(int rows, int cols) { return new wxFlexGridSizer(rows, cols, 0, 0); }

wxStaticText* NewLabel(wxWindow* parent, ControlId id, const char* text, long style)
{
    return new wxStaticText(parent, IdOf(id), _(text), wxDefaultPosition, wxDefaultSize, style,
                            NameOf(id));
}

wxTextCtrl* NewTextField(wxWindow* parent, ControlId id, const char* text, wxSize size, long style)
{
    auto* field = new wxTextCtrl(parent, IdOf(id), *text ? _(text) : wxString(), wxDefaultPosition,
                                 size, style, wxDefaultValidator, NameOf(id));
    // A default size is left to wxWidgets, so only an explicit size is turned into a minimum.
    if (size != wxDefaultSize)
        KeepFieldTextVisible(field, size);
    return field;
}

wxButton* NewButton(wxWindow* parent, ControlId id, const char* label, wxSize size)
{
    auto* button = new wxButton(parent, IdOf(id), _(label), wxDefaultPosition, size, 0,
                                wxDefaultValidator, NameOf(id));
    if (size != wxDefaultSize)
        KeepTextVisible(button, size);
    return button;
}

wxCheckBox* NewCheckBox(wxWindow* parent, ControlId id, const char* label)
{
    auto* box = new wxCheckBox(parent, IdOf(id), _(label), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, NameOf(id));
    box->SetValue(false);
    return box;
}

wxStaticLine* NewLine(wxWindow* parent, ControlId id, long style, wxSize size)
{
    return new wxStaticLine(parent, IdOf(id), wxDefaultPosition, size, style, NameOf(id));
}

wxChoice* NewChoice(wxWindow* parent, ControlId id, std::initializer_list<const char*> items,
                    int selected)
{
    auto* choice = new wxChoice(parent, IdOf(id), wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, NameOf(id));
    for (const char* item : items)
        choice->Append(*item ? _(item) : wxString());
    choice->SetSelection(selected);
    return choice;
}

wxComboBox* NewComboBox(wxWindow* parent, ControlId id, wxSize size,
                        std::initializer_list<const char*> items, int selected)
{
    auto* box = new wxComboBox(parent, IdOf(id), wxEmptyString, wxDefaultPosition, size, 0, nullptr,
                               0, wxDefaultValidator, NameOf(id));
    for (const char* item : items)
        box->Append(_(item));
    // A negative index selects nothing, and the box starts with empty text.
    if (selected >= 0)
        box->SetSelection(selected);
    // This is applied whatever the size: with wxDefaultSize both parts are -1, so the best size
    // wins.
    KeepTextVisible(box, size);
    return box;
}

wxTextCtrl* PutLabelledField(wxWindow* page, wxSizer* grid, ControlId label, const char* text,
                             ControlId field, LabelAlign align, wxSize size, long fieldStyle)
{
    const bool right = align == LabelAlign::Right;
    Put(grid, NewLabel(page, label, text, right ? wxALIGN_RIGHT : 0),
        {right ? kRightCentred : kLeftCentred, 5});
    wxTextCtrl* entry = NewTextField(page, field, "", size, fieldStyle);
    Put(grid, entry, {kLeftCentred, 5});
    return entry;
}

void EnableByMask(const std::array<wxWindow*, 8>& fields, unsigned mask)
{
    // Only the low eight bits count: a mask of 0x105 enables fields 0 and 2 and disables the other
    // six.
    for (std::size_t bit = 0; bit < fields.size(); ++bit)
        fields[bit]->Enable((mask >> bit) & 1);
}

wxFont BarFont(wxFontWeight weight, const wxString& face)
{
    return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false, face);
}

wxStaticText* NewHeading(wxWindow* parent, ControlId id, const char* text, const wxFont& font)
{
    wxStaticText* label = NewLabel(parent, id, text);
    label->SetFont(font);
    return label;
}

wxStaticLine* NewHorizontalLine(wxWindow* parent, ControlId id)
{
    return NewLine(parent, id, wxLI_HORIZONTAL, wxSize(10, -1));
}

PagePanel::PagePanel(wxWindow* notebook, ControlId id)
    : wxPanel(notebook, IdOf(id), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, NameOf(id))
{
}

void PagePanel::BuildOnce()
{
    // The flag is set before BuildContents runs, so a call made while the contents are being built
    // returns at once instead of building twice.
    if (built)
        return;
    built = true;
    BuildContents();
}
