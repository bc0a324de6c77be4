/*
 * Builds and runs the DiscrCtrls page. BuildContents creates the controls, enables the fields that
 * the starting control and dataref choices use, and shows the binding line. Every control pointer
 * stays null until Build runs, so nothing else may touch the controls before it. Changing either
 * choice re-runs UpdateControlFields. "Add control section" reads every field into a
 * ControlSectionInput, composes it with FormatControlSection and appends any non-empty result
 * through the binding line. Board events arrive through ShowEvent, and its write to the key-number
 * field also refreshes the binding line.
 */
#include "sections/control_page.h"

#include "base/controls.h"
#include "base/field_reading.h"
#include "console/log.h"
#include "sections/bindings.h"
#include "sections/section_text.h"

namespace {
const wxSize kNameFieldSize(300, -1);
const wxSize kNumberFieldSize(70, -1);
} // namespace

// The lambda reads eventIdField, which only Build sets, so the binding text must not be asked for
// before BuildContents has run.
ControlPage::ControlPage(wxWindow* notebook, SectionSink& results, PluginBindings& bindings)
    : PagePanel(notebook, ID_PANEL1),
      results(results),
      bindingLine(bindings, [this](const PluginFile& file) { return KeyBindingText(file); })
{
}

void ControlPage::BuildContents()
{
    // Build comes first because UpdateControlFields and ShowBinding both dereference the choices
    // and fields it creates.
    Build();
    UpdateControlFields();
    bindingLine.ShowBinding();
}

void ControlPage::Build()
{
    auto* sizer = NewGrid(0, 1);

    auto* monitor = NewGrid(1, 0);
    eventBodyField = PutLabelledField(this, monitor, ID_STATICTEXT15, "Last control event:", ID_TEXTCTRL25);
    eventIdField = PutLabelledField(this, monitor, ID_STATICTEXT68, "EvID(decimal)", ID_TEXTCTRL10,
                                    LabelAlign::Left, kNumberFieldSize);
    Put(sizer, monitor, {kAllExpand, 0});
    Put(sizer, NewHorizontalLine(this, ID_STATICLINE2), {kAllExpand, 5});

    auto* names = NewGrid(0, 1);
    auto* typeRow = NewGrid(1, 0);
    // Index 0 of each list is the empty entry, so "Button" and "Command" are both selection 1, and
    // ControlFieldMask and the formatter receive these raw indexes.
    controlTypeChoice = NewChoice(this, ID_CHOICE2,
                                  {"", "Button", "Cyclic button", "Toggle switch",
                                   "Rotary switch position", "Encoder"},
                                  1);
    Put(typeRow, controlTypeChoice, {kLeftCentred, 5});
    Put(typeRow, NewLabel(this, ID_STATICTEXT5, "Control type"), {kLeftCentred, 5});
    Put(names, typeRow, {kAllExpand, 0});
    auto* datarefRow = NewGrid(1, 0);
    controlDatarefChoice = NewChoice(
        this, ID_CHOICE1, {"", "Command", "Dataref int", "Dataref float", "Array int", "Array float"}, 1);
    Put(datarefRow, controlDatarefChoice, {kLeftCentred, 5});
    Put(datarefRow, NewLabel(this, ID_STATICTEXT3, "Datref type"), {kLeftCentred, 5});
    Put(names, datarefRow, {kAllExpand, 0});
    Put(names, NewLabel(this, ID_STATICTEXT4, "Dataref / Command / Command_0"), {kLeftCentred, 5});
    controlNameField = NewTextField(this, ID_TEXTCTRL1, "", kNameFieldSize);
    Put(names, controlNameField, {kAllExpand, 5});
    Put(names, NewLabel(this, ID_STATICTEXT27, "Command_1"), {kLeftCentred, 5});
    command1Field = NewTextField(this, ID_TEXTCTRL17, "", kNameFieldSize);
    Put(names, command1Field, {kAllExpand, 5});
    Put(sizer, names, {kAllExpand, 0});

    auto* bottom = NewGrid(1, 0);
    wxButton* addButton = NewButton(this, ID_BUTTON5, "Add control section");
    // The button is bound here and not kept: the page holds no pointer to it after Build.
    addButton->Bind(wxEVT_BUTTON, &ControlPage::OnAddControlSection, this);
    Put(bottom, addButton, {kAllCentred, 5});
    auto* values = NewGrid(0, 2);
    value0Field = PutLabelledField(this, values, ID_STATICTEXT14, "0:", ID_TEXTCTRL9, LabelAlign::Right,
                                   kNumberFieldSize);
    value1Field = PutLabelledField(this, values, ID_STATICTEXT13, "1:", ID_TEXTCTRL8, LabelAlign::Right,
                                   kNumberFieldSize);
    controlIndexField = PutLabelledField(this, values, ID_STATICTEXT11, "Index:", ID_TEXTCTRL6,
                                         LabelAlign::Right, kNumberFieldSize);
    Put(bottom, values, {kAllCentred, 0});
    auto* range = NewGrid(0, 2);
    minField = PutLabelledField(this, range, ID_STATICTEXT8, "Min:", ID_TEXTCTRL3, LabelAlign::Right,
                                kNumberFieldSize);
    maxField = PutLabelledField(this, range, ID_STATICTEXT9, "Max:", ID_TEXTCTRL4, LabelAlign::Right,
                                kNumberFieldSize);
    incrementField = PutLabelledField(this, range, ID_STATICTEXT10, "Increment:", ID_TEXTCTRL5,
                                      LabelAlign::Right, kNumberFieldSize);
    Put(bottom, range, {kAllCentred, 0});
    Put(sizer, bottom, {kAllExpand, 0});
    Put(sizer, bindingLine.Build(this, ID_STATICTEXT82), {kAllExpand, 5});

    // The board's events and the user's typing both change the key number.
    eventIdField->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { bindingLine.ShowBinding(); });
    // A change in either choice alters which fields the mask enables, so both share one handler.
    for (wxChoice* choice : {controlTypeChoice, controlDatarefChoice})
        choice->Bind(wxEVT_CHOICE, &ControlPage::OnControlChoice, this);
    SetSizer(sizer);
    sizer->Fit(this);
}

void ControlPage::UpdateControlFields()
{
    // In the order of the mask's bits.
    EnableByMask({value0Field, value1Field, minField, maxField, incrementField, controlIndexField,
                  command1Field, controlNameField},
                 ControlFieldMask(controlTypeChoice->GetSelection(), controlDatarefChoice->GetSelection()));
}

ControlSectionInput ControlPage::Read() const
{
    // Every field is read whether or not it is enabled, and the selections go in as they stand,
    // with 0 for the empty entry.
    ControlSectionInput in;
    in.name = FieldText(controlNameField);
    in.command1 = FieldText(command1Field);
    in.datarefType = controlDatarefChoice->GetSelection();
    in.controlType = controlTypeChoice->GetSelection();
    in.key = FieldInteger(eventIdField);
    in.index = FieldInteger(controlIndexField);
    in.value0 = FieldInteger(value0Field);
    in.value1 = FieldInteger(value1Field);
    in.min = FieldInteger(minField);
    in.max = FieldInteger(maxField);
    in.increment = FieldInteger(incrementField);
    return in;
}

void ControlPage::OnControlChoice(wxCommandEvent&) { UpdateControlFields(); }

void ControlPage::OnAddControlSection(wxCommandEvent&)
{
    // Brings the enabled fields into line with the current choices before the fields are read.
    UpdateControlFields();
    const ControlSectionInput in = Read();
    const std::string section = FormatControlSection(in);
    // For toggle sections the second command goes to the log even when no section is composed,
    // because this runs before the empty check.
    if (IsToggleSection(in.controlType, in.datarefType))
        LogLine("command_1: %s\n", in.command1.c_str());
    // An empty string means nothing could be composed, and then nothing is appended.
    if (!section.empty())
        bindingLine.Append(results, section);
}

void ControlPage::ShowEvent(int eventId, const std::string& body)
{
    // SetValue emits wxEVT_TEXT, so this write also runs the handler bound in Build and refreshes
    // the binding line for the new key number.
    eventIdField->SetValue(wxString::Format("%d", eventId));
    // wxConvLibc converts the body with the C library's current locale.
    eventBodyField->SetValue(wxString(body.c_str(), wxConvLibc));
}

// Nothing to look up before an event came or a key number was typed.
std::string ControlPage::KeyBindingText(const PluginFile& file) const
{
    // A typed key number counts too: with "12" in the field, the file is searched for key 12
    // before any event arrives.
    return eventIdField->IsEmpty() ? "" : KeyBinding(file, FieldInteger(eventIdField));
}
