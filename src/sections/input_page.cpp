#include "sections/input_page.h"

#include "base/controls.h"
#include "base/field_reading.h"

namespace {
const wxSize kNameFieldSize(300, -1);
const wxSize kNumberFieldSize(70, -1);
} // namespace

InputPage::InputPage(wxWindow* notebook, SectionSink& results)
    : wxPanel(notebook, IdOf(ID_PANEL6), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, NameOf(ID_PANEL6)),
      results(results)
{
    Build();
}

void InputPage::Build()
{
    auto* sizer = NewGrid(0, 1);
    auto* events = NewGrid(2, 4);
    PutLabelledField(this, events, ID_STATICTEXT61, "Last control event:", ID_TEXTCTRL59);
    inputEventField = PutLabelledField(this, events, ID_STATICTEXT64, "EvId(decimal)", ID_TEXTCTRL60,
                                       LabelAlign::Left, kNumberFieldSize);
    PutLabelledField(this, events, ID_STATICTEXT62, "Event filter", ID_TEXTCTRL61);
    currentValueField = PutLabelledField(this, events, ID_STATICTEXT63, "Current value", ID_TEXTCTRL62,
                                         LabelAlign::Left, kNumberFieldSize);
    Put(sizer, events, {kAllExpand, 0});
    Put(sizer, NewHorizontalLine(this, ID_STATICLINE3), {kAllExpand, 5});

    auto* dataref = NewGrid(0, 1);
    auto* typeRow = NewGrid(1, 0);
    inputDatarefChoice = NewDatarefTypeChoice(this, ID_CHOICE7);
    inputDatarefChoice->Bind(wxEVT_CHOICE, &InputPage::OnInputDatarefChoice, this);
    Put(typeRow, inputDatarefChoice, {kLeftCentred, 5});
    Put(typeRow, NewLabel(this, ID_STATICTEXT31, "Dataref type"), {kLeftCentred, 5});
    PutSpacer(typeRow, 20, 10, {kAllCentred, 5});
    inputIndexField = PutLabelledField(this, typeRow, ID_STATICTEXT56, "Index:", ID_TEXTCTRL49,
                                       LabelAlign::Right, kNumberFieldSize);
    inputIndexField->Disable();
    Put(dataref, typeRow, {kAllExpand, 0});
    Put(dataref, NewLabel(this, ID_STATICTEXT34, "Dataref"), {kLeftCentred, 5});
    inputDatarefField = NewTextField(this, ID_TEXTCTRL46, "", kNameFieldSize);
    Put(dataref, inputDatarefField, {kAllExpand, 5});
    Put(sizer, dataref, {kAllExpand, 0});
    Put(sizer, NewHorizontalLine(this, ID_STATICLINE4), {kAllExpand, 5});

    calibration.Build(this, sizer,
                      {ID_BUTTON18, ID_TEXTCTRL50, ID_STATICTEXT57, ID_TEXTCTRL51, ID_BUTTON19, ID_TEXTCTRL56,
                       ID_STATICTEXT58, ID_TEXTCTRL57, ID_BUTTON20, ID_TEXTCTRL58, ID_STATICTEXT60, ID_CHECKBOX4},
                      [this] { return currentValueField; });
    Put(sizer, NewHorizontalLine(this, ID_STATICLINE11), {kAllExpand, 5});
    wxButton* addButton = NewButton(this, ID_BUTTON21, "Add Dataref  put section");
    addButton->Bind(wxEVT_BUTTON, &InputPage::OnAddInputSection, this);
    Put(sizer, addButton, {kAllCentred, 5});

    Bind(wxEVT_PAINT, &InputPage::OnInputPagePaint, this);
    SetSizer(sizer);
    sizer->Fit(this);
}

void InputPage::UpdateInputIndexField()
{
    ApplyIndexFieldState(inputIndexField, inputDatarefChoice->GetSelection());
}

void InputPage::OnInputDatarefChoice(wxCommandEvent&) { UpdateInputIndexField(); }

void InputPage::OnInputPagePaint(wxPaintEvent& event)
{
    UpdateInputIndexField();
    event.Skip(); // the panel paints itself as usual
}

void InputPage::OnAddInputSection(wxCommandEvent&)
{
    AnalogSectionInput in;
    in.datarefType = inputDatarefChoice->GetSelection();
    in.index = FieldInteger(inputIndexField);
    in.calibration = CalibrateInputFields(calibration.Read());
    in.dataref = FieldText(inputDatarefField);
    in.name = FieldText(inputEventField);
    results.Append(FormatInputSection(in)); // the remarks block also when no section follows
}
