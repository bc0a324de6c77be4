#include "base/accessible_names.h"

#include "base/control_ids.h"
#include "base/spoken_name.h"

#include <wx/choice.h>
#include <wx/control.h>

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

// A field and the label, heading or button beside it that tells what it holds.
struct Naming {
    ControlId field;
    ControlId label;
};

constexpr Naming kNamings[] = {
    // The frame.
    {ID_TEXTCTRL2, ID_STATICTEXT6}, {ID_TEXTCTRL7, ID_STATICTEXT12},
    {ID_COMBOBOX3, ID_STATICTEXT70}, {ID_COMBOBOX4, ID_STATICTEXT71},
    {ID_TEXTCTRL22, ID_STATICTEXT1}, {ID_COMBOBOX1, ID_STATICTEXT24},
    {ID_COMBOBOX2, ID_STATICTEXT51}, {ID_TEXTCTRL47, ID_STATICTEXT32},
    // DiscrCtrls.
    {ID_TEXTCTRL25, ID_STATICTEXT15}, {ID_TEXTCTRL10, ID_STATICTEXT68},
    {ID_CHOICE2, ID_STATICTEXT5}, {ID_CHOICE1, ID_STATICTEXT3},
    {ID_TEXTCTRL1, ID_STATICTEXT4}, {ID_TEXTCTRL17, ID_STATICTEXT27},
    {ID_TEXTCTRL9, ID_STATICTEXT14}, {ID_TEXTCTRL8, ID_STATICTEXT13},
    {ID_TEXTCTRL6, ID_STATICTEXT11}, {ID_TEXTCTRL3, ID_STATICTEXT8},
    {ID_TEXTCTRL4, ID_STATICTEXT9}, {ID_TEXTCTRL5, ID_STATICTEXT10},
    // NumCtrls; the device range fields take the text of their capture buttons.
    {ID_TEXTCTRL59, ID_STATICTEXT61}, {ID_TEXTCTRL60, ID_STATICTEXT64},
    {ID_TEXTCTRL61, ID_STATICTEXT62}, {ID_TEXTCTRL62, ID_STATICTEXT63},
    {ID_CHOICE7, ID_STATICTEXT31}, {ID_TEXTCTRL49, ID_STATICTEXT56},
    {ID_TEXTCTRL46, ID_STATICTEXT34}, {ID_TEXTCTRL50, ID_BUTTON18},
    {ID_TEXTCTRL51, ID_STATICTEXT57}, {ID_TEXTCTRL56, ID_BUTTON19},
    {ID_TEXTCTRL57, ID_STATICTEXT58}, {ID_TEXTCTRL58, ID_BUTTON20},
    {ID_CHECKBOX4, ID_STATICTEXT60},
    // Indication; the prepared data fields take the text of their buttons.
    {ID_CHOICE4, ID_STATICTEXT18}, {ID_CHOICE3, ID_STATICTEXT16},
    {ID_TEXTCTRL11, ID_STATICTEXT17}, {ID_TEXTCTRL13, ID_STATICTEXT20},
    {ID_TEXTCTRL12, ID_STATICTEXT19}, {ID_TEXTCTRL14, ID_STATICTEXT21},
    {ID_TEXTCTRL15, ID_STATICTEXT22}, {ID_TEXTCTRL16, ID_STATICTEXT23},
    {ID_TEXTCTRL21, ID_STATICTEXT29}, {ID_TEXTCTRL18, ID_STATICTEXT25},
    {ID_TEXTCTRL19, ID_STATICTEXT26}, {ID_TEXTCTRL20, ID_STATICTEXT28},
    {ID_TEXTCTRL23, ID_BUTTON15}, {ID_TEXTCTRL24, ID_BUTTON16},
    {ID_TEXTCTRL45, ID_BUTTON17},
    // Axes.
    {ID_TEXTCTRL30, ID_STATICTEXT35}, {ID_TEXTCTRL26, ID_STATICTEXT33},
    {ID_TEXTCTRL27, ID_STATICTEXT36}, {ID_TEXTCTRL28, ID_STATICTEXT37},
    {ID_TEXTCTRL29, ID_STATICTEXT38}, {ID_TEXTCTRL31, ID_STATICTEXT39},
    {ID_TEXTCTRL32, ID_STATICTEXT40}, {ID_TEXTCTRL33, ID_STATICTEXT41},
    {ID_TEXTCTRL34, ID_STATICTEXT42}, {ID_TEXTCTRL35, ID_STATICTEXT43},
    {ID_TEXTCTRL36, ID_STATICTEXT44}, {ID_TEXTCTRL37, ID_STATICTEXT45},
    {ID_TEXTCTRL38, ID_STATICTEXT46}, {ID_TEXTCTRL39, ID_STATICTEXT47},
    {ID_TEXTCTRL40, ID_STATICTEXT48}, {ID_TEXTCTRL41, ID_STATICTEXT49},
    {ID_CHOICE6, ID_STATICTEXT52}, {ID_CHOICE5, ID_STATICTEXT50},
    {ID_TEXTCTRL42, ID_STATICTEXT53}, {ID_TEXTCTRL43, ID_STATICTEXT54},
    {ID_TEXTCTRL48, ID_STATICTEXT59}, {ID_TEXTCTRL44, ID_BUTTON12},
    {ID_TEXTCTRL54, ID_STATICTEXT65}, {ID_TEXTCTRL52, ID_BUTTON13},
    {ID_TEXTCTRL55, ID_STATICTEXT66}, {ID_TEXTCTRL53, ID_BUTTON14},
    {ID_CHECKBOX3, ID_STATICTEXT67},
};

// The widgets a screen reader meets: for choices and combo boxes the combo
// box itself (announced by its current item until it has a name) and the
// entry inside an editable one, where the keyboard focus goes; for a
// multi-line field its text view.
std::vector<GtkWidget*> SpokenWidgets(wxWindow* control)
{
    if (!dynamic_cast<wxChoice*>(control))
        return {control->GetConnectWidget()};
    std::vector<GtkWidget*> widgets = {control->GetHandle()};
    if (GtkWidget* entry = gtk_bin_get_child(GTK_BIN(control->GetHandle())); entry && GTK_IS_ENTRY(entry))
        widgets.push_back(entry);
    return widgets;
}

// wxGTK makes each label the mnemonic label of the next control created,
// whichever that is, and GTK turns that into "labelled by" relations: a label
// right of its choice would name the next row's choice.
void DropGuessedLabels(GtkWidget* field)
{
    GList* labels = gtk_widget_list_mnemonic_labels(field);
    for (GList* item = labels; item; item = item->next)
        if (GTK_IS_LABEL(item->data))
            gtk_label_set_mnemonic_widget(GTK_LABEL(item->data), nullptr);
    g_list_free(labels);
}

void DropRelations(AtkObject* object, AtkRelationType type, AtkRelationType reverse)
{
    AtkRelationSet* set = atk_object_ref_relation_set(object);
    if (AtkRelation* relation = atk_relation_set_get_relation_by_type(set, type)) {
        GPtrArray* targets = atk_relation_get_target(relation);
        for (guint i = 0; i < targets->len; ++i)
            atk_object_remove_relationship(ATK_OBJECT(g_ptr_array_index(targets, i)), reverse, object);
        atk_relation_set_remove(set, relation);
    }
    g_object_unref(set);
}

void Relate(GtkWidget* fieldWidget, GtkWidget* labelWidget, const std::string& name)
{
    DropGuessedLabels(fieldWidget);
    AtkObject* fieldObject = gtk_widget_get_accessible(fieldWidget);
    AtkObject* labelObject = gtk_widget_get_accessible(labelWidget);
    DropRelations(fieldObject, ATK_RELATION_LABELLED_BY, ATK_RELATION_LABEL_FOR);
    atk_object_set_name(fieldObject, name.c_str());
    atk_object_add_relationship(fieldObject, ATK_RELATION_LABELLED_BY, labelObject);
    atk_object_add_relationship(labelObject, ATK_RELATION_LABEL_FOR, fieldObject);
}

void Name(wxWindow* field, wxWindow* label)
{
    GtkWidget* labelWidget = label->GetHandle();
    if (GTK_IS_LABEL(labelWidget))
        gtk_label_set_mnemonic_widget(GTK_LABEL(labelWidget), nullptr);
    DropRelations(gtk_widget_get_accessible(labelWidget), ATK_RELATION_LABEL_FOR, ATK_RELATION_LABELLED_BY);
    const std::string name = SpokenName(std::string(static_cast<wxControl*>(label)->GetLabelText().utf8_str()));
    for (GtkWidget* fieldWidget : SpokenWidgets(field))
        Relate(fieldWidget, labelWidget, name);
}

} // namespace

// A field and its label sit on the same page, or both on the frame.
void NameFieldsForScreenReaders(wxWindow* window)
{
    for (const Naming& naming : kNamings)
        if (wxWindow* field = window->FindWindow(IdOf(naming.field)))
            Name(field, window->FindWindow(IdOf(naming.label)));
}

void NameForScreenReaders(wxWindow* control, const wxString& name)
{
    atk_object_set_name(gtk_widget_get_accessible(control->GetHandle()), name.utf8_str());
}

void DescribeForScreenReaders(wxWindow* control, const wxString& description)
{
    atk_object_set_description(gtk_widget_get_accessible(control->GetHandle()), description.utf8_str());
}
