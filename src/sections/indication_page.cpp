/*
 * Builds and runs the Indication page, which composes indication sections and keeps the board
 * supplied with test data. The test data is made of the indication type, the "*Device:",
 * "**Position:" and "Length:" fields and "Data for indication test". A change to any of them calls
 * TellTestData, which hands the board the current values. Changing either choice also re-enables
 * fields through the type mask and refreshes the binding line, and edits to the section name and
 * the three address fields refresh that line as well. "Add indication section" reads the whole
 * form and appends any non-empty section that FormatIndicationSection returns.
 */
#include "sections/indication_page.h"

#include "base/controls.h"
#include "base/field_reading.h"
#include "sections/bindings.h"
#include "sections/section_text.h"

namespace {
const wxSize kNameFieldSize(300, -1);
const wxSize kNumberFieldSize(60, -1);
} // namespace

// The lambda reads indicationTypeChoice and four fields that only Build creates, so the binding
// text must not be asked for before BuildContents.
IndicationPage::IndicationPage(wxWindow* notebook, SectionSink& results, TestDataSink& board,
                               PluginBindings& bindings)
    : PagePanel(notebook, ID_PANEL2),
      results(results), board(board),
      bindingLine(bindings, [this](const PluginFile& file) { return IndicationBindingText(file); })
{
}

void IndicationPage::BuildContents()
{
    // Build comes first because every later step dereferences its controls.
    Build();
    UpdateIndicationFields();
    // The event handlers are bound only at the end of Build, after the fields have their starting
    // text. No change event reports those starting values, so this call sends them to the board at
    // once, including the test data "0".
    TellTestData();
    bindingLine.ShowBinding();
}

void IndicationPage::Build()
{
    auto* sizer = NewGrid(0, 1);

    auto* choices = NewGrid(0, 1);
    auto* typeRow = NewGrid(1, 0);
    // The entries are 0 empty, 1 Numeric and 2 Discrete. IndicationBindingText tests for 2, so
    // reordering this list changes what counts as discrete.
    indicationTypeChoice = NewChoice(this, ID_CHOICE4,
                                     {"", "Numeric ( LCD, 7-seg ind. Servo/Stepper motors )",
                                      "Discrete ( LEDs, Lamps, Power keys )"},
                                     1);
    Put(typeRow, indicationTypeChoice, {kLeftCentred, 5});
    Put(typeRow, NewLabel(this, ID_STATICTEXT18, "Indication type"), {kLeftCentred, 5});
    Put(choices, typeRow, {kAllExpand, 0});
    auto* datarefRow = NewGrid(1, 0);
    // Unlike the DiscrCtrls page's list, this one has no "Command" entry, so here selection 1 is
    // "Dataref int".
    indicationDatarefChoice = NewChoice(
        this, ID_CHOICE3, {"", "Dataref int", "Dataref float", "Array int", "Array float"}, 1);
    Put(datarefRow, indicationDatarefChoice, {kLeftCentred, 5});
    Put(datarefRow, NewLabel(this, ID_STATICTEXT16, "Dataref type"), {kLeftCentred, 5});
    Put(choices, datarefRow, {kAllExpand, 0});
    Put(choices, NewLabel(this, ID_STATICTEXT17, "Dataref"), {kLeftCentred, 5});
    indicationDatarefField = NewTextField(this, ID_TEXTCTRL11, "", kNameFieldSize);
    Put(choices, indicationDatarefField, {kAllExpand, 5});
    Put(sizer, choices, {kAllExpand, 0});

    auto* sectionRow = NewGrid(1, 0);
    indicationSectionField = PutLabelledField(this, sectionRow, ID_STATICTEXT20, "[section name]",
                                              ID_TEXTCTRL13, LabelAlign::Right, wxSize(200, -1));
    Put(sizer, sectionRow, {kAllExpand, 0});

    auto* columns = NewGrid(1, 0);
    auto* testColumn = NewGrid(0, 1);
    Put(testColumn, NewLabel(this, ID_STATICTEXT19, "Data for indication test"), {kLeftCentred, 5});
    // Starts as "0", so TellTestData has non-empty text to send before anything is typed.
    testDataField = NewTextField(this, ID_TEXTCTRL12, "0", wxSize(150, -1));
    Put(testColumn, testDataField, {kAllExpand, 5});
    PutSpacer(testColumn, 20, 20, {kAllCentred, 5});
    wxButton* addButton = NewButton(this, ID_BUTTON6, "Add indication section");
    addButton->Bind(wxEVT_BUTTON, &IndicationPage::OnAddIndicationSection, this);
    Put(testColumn, addButton, {kAllCentred, 5});
    Put(columns, testColumn, {kAllCentred, 0});

    auto* address = NewGrid(0, 2);
    unitField = PutLabelledField(this, address, ID_STATICTEXT21, "*Device:", ID_TEXTCTRL14,
                                 LabelAlign::Right, kNumberFieldSize);
    positionField = PutLabelledField(this, address, ID_STATICTEXT22, "**Position:", ID_TEXTCTRL15,
                                     LabelAlign::Right, kNumberFieldSize);
    lengthField = PutLabelledField(this, address, ID_STATICTEXT23, "Length:", ID_TEXTCTRL16,
                                   LabelAlign::Right, kNumberFieldSize);
    indicationIndexField = PutLabelledField(this, address, ID_STATICTEXT29, "Index", ID_TEXTCTRL21,
                                            LabelAlign::Right, kNumberFieldSize);
    Put(columns, address, {kAllCentred, 0});

    auto* valueColumn = NewGrid(0, 1);
    auto* values = NewGrid(0, 2);
    factorField = PutLabelledField(this, values, ID_STATICTEXT25, "Factor:", ID_TEXTCTRL18,
                                   LabelAlign::Right, kNumberFieldSize);
    offsetField = PutLabelledField(this, values, ID_STATICTEXT26, "Offset:", ID_TEXTCTRL19,
                                   LabelAlign::Right, kNumberFieldSize);
    maskField = PutLabelledField(this, values, ID_STATICTEXT28, "Mask:", ID_TEXTCTRL20,
                                 LabelAlign::Right, kNumberFieldSize);
    Put(valueColumn, values, {kAllCentred, 0});
    leadingZeroesBox = NewCheckBox(this, ID_CHECKBOX1, "Show leading zeroes");
    Put(valueColumn, leadingZeroesBox, {kAllCentred, 5});
    Put(columns, valueColumn, {kAllCentred, 0});
    Put(sizer, columns, {kAllExpand, 0});

    Put(sizer, NewLabel(this, ID_STATICTEXT7, "Prepared data"), {kLeftCentred, 5});
    auto* presets = NewGrid(3, 2);
    const std::array<ControlId, 3> presetIds = {ID_TEXTCTRL23, ID_TEXTCTRL24, ID_TEXTCTRL45};
    const std::array<ControlId, 3> buttonIds = {ID_BUTTON15, ID_BUTTON16, ID_BUTTON17};
    const std::array<const char*, 3> buttonLabels = {"Value 1 >", "Value 2 >", "Value 3 >"};
    // presetFields has three slots, matching the three id and label arrays that are indexed
    // alongside it.
    for (std::size_t i = 0; i < presetFields.size(); ++i) {
        presetFields[i] = NewTextField(this, presetIds[i], "", wxSize(150, -1));
        Put(presets, presetFields[i], {kLeftCentred, 5});
        wxButton* copy = NewButton(this, buttonIds[i], buttonLabels[i]);
        // i is captured by value, so each button copies from its own row's field into the test
        // data field.
        copy->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { CopyText(presetFields[i], testDataField); });
        Put(presets, copy, {kLeftCentred, 5});
    }
    Put(sizer, presets, {kAllExpand, 0});

    Put(sizer, bindingLine.Build(this, ID_STATICTEXT84), {kAllExpand, 5});
    Put(sizer, NewHorizontalLine(this, ID_STATICLINE12), {kAllExpand, 5});
    Put(sizer,
        NewLabel(this, ID_STATICTEXT69,
                 "*   means 8-symbols unit (one of 8)\n** offset within the device for alphanumeric "
                 "device.\n     Absolute offset for discrete indicators"),
        {kLeftCentred, 5});

    for (wxChoice* choice : {indicationTypeChoice, indicationDatarefChoice})
        choice->Bind(wxEVT_CHOICE, &IndicationPage::OnIndicationChoice, this);
    // Typing in these four fields changes only the test data, not which fields are enabled, so
    // TellTestData is all they need.
    for (wxTextCtrl* field : {unitField, positionField, lengthField, testDataField})
        field->Bind(wxEVT_TEXT, &IndicationPage::OnTestFieldChanged, this);
    // These four fields decide which file sections the binding line looks up, so each edit
    // refreshes it.
    for (wxTextCtrl* field : {indicationSectionField, unitField, positionField, lengthField})
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            event.Skip(); // the test data follows the same fields
            bindingLine.ShowBinding();
        });
    SetSizer(sizer);
    sizer->Fit(this);
}

void IndicationPage::UpdateIndicationFields()
{
    // In the order of the mask's bits.
    EnableByMask({unitField, positionField, lengthField, factorField, offsetField, maskField,
                  leadingZeroesBox, indicationIndexField},
                 IndicationFieldMask(indicationTypeChoice->GetSelection(),
                                     indicationDatarefChoice->GetSelection()));
}

IndicationSectionInput IndicationPage::Read() const
{
    // Every field is read whether or not the mask enabled it.
    IndicationSectionInput in;
    in.datarefType = indicationDatarefChoice->GetSelection();
    in.indicationType = indicationTypeChoice->GetSelection();
    in.index = FieldInteger(indicationIndexField);
    in.device = FieldInteger(unitField);
    in.position = FieldInteger(positionField);
    in.length = FieldInteger(lengthField);
    in.factor = FieldInteger(factorField);
    in.offset = FieldInteger(offsetField);
    in.mask = FieldInteger(maskField);
    // Presence is taken from emptiness, apart from the integer, so a blank field and one holding 0
    // can still be told apart.
    in.hasFactor = !factorField->IsEmpty();
    in.hasOffset = !offsetField->IsEmpty();
    in.hasMask = !maskField->IsEmpty();
    in.leadingZeroes = leadingZeroesBox->GetValue();
    in.section = FieldText(indicationSectionField);
    in.dataref = FieldText(indicationDatarefField);
    return in;
}

// The fields change only when the user types into them or picks from their
// lists; the link timer sends what was read then, not on every tick.
void IndicationPage::TellTestData()
{
    board.UseTestData({indicationTypeChoice->GetSelection(), FieldInteger(unitField),
                       FieldInteger(positionField), FieldInteger(lengthField), FieldText(testDataField)});
}

void IndicationPage::OnIndicationChoice(wxCommandEvent&)
{
    // All three depend on the indication type: the test data carries it, and both the mask and the
    // binding lookup read it.
    TellTestData();
    UpdateIndicationFields();
    bindingLine.ShowBinding();
}

// Bound to the four test-data fields only; the enabled state and the binding line are left alone
// here.
void IndicationPage::OnTestFieldChanged(wxCommandEvent&) { TellTestData(); }

void IndicationPage::OnAddIndicationSection(wxCommandEvent&)
{
    const std::string section = FormatIndicationSection(Read());
    // An empty string means nothing could be composed, and then nothing is appended.
    if (!section.empty())
        bindingLine.Append(results, section);
}

std::string IndicationPage::IndicationBindingText(const PluginFile& file) const
{
    // Only selection 2, "Discrete", counts as discrete. Both the empty entry 0 and "Numeric" 1
    // pass true in the second slot.
    const bool discrete = indicationTypeChoice->GetSelection() == 2;
    return IndicationBinding(file, {FieldText(indicationSectionField), !discrete, FieldInteger(unitField),
                                    FieldInteger(positionField), FieldInteger(lengthField)});
}
