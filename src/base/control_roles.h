/*
 * Gives each control that code outside the dialog looks up a role name of type ControlId, each
 * equal to one of the enumerators from control_ids.h. IdOf and NameOf turn such a value into the
 * window identifier reserved at start-up and the window name the control is created with. The
 * roles are constexpr, so they cost nothing at run time and can appear in constant expressions and
 * array initialisers. The groups follow the dialog's layout: the left column, the device bar, each
 * notebook page in turn, and the file box.
 */
#pragma once
// What each control is for, by the name a reader would give it. The window
// names (ID_BUTTON21 and so on) are the dialog's own and stay as they are;
// code that looks a control up from outside the dialog says which one it
// means through these.

#include "base/control_ids.h"

#include <array>

// Left column
constexpr ControlId kRemarksLabel = ID_STATICTEXT6;
// A label and the pane it names are separate windows with separate identifiers, so enabling,
// hiding or renaming one leaves the other as it was.
constexpr ControlId kRemarksPane = ID_TEXTCTRL2;
constexpr ControlId kResultLabel = ID_STATICTEXT12;
constexpr ControlId kResultPane = ID_TEXTCTRL7;

// Notebook and the memory-size row under it
constexpr ControlId kNotebook = ID_NOTEBOOK1;
constexpr ControlId kNumericSizeBox = ID_COMBOBOX3;
constexpr ControlId kNumericSizeLabel = ID_STATICTEXT70;
constexpr ControlId kClearAllButton = ID_BUTTON24;
constexpr ControlId kDiscreteSizeBox = ID_COMBOBOX4;
constexpr ControlId kDiscreteSizeLabel = ID_STATICTEXT71;

// Device bar
constexpr ControlId kDeviceHeading = ID_STATICTEXT1;
constexpr ControlId kDeviceField = ID_TEXTCTRL22;
constexpr ControlId kStatusLabel = ID_STATICTEXT2;
constexpr ControlId kLinkReasonLine = ID_STATICTEXT74;
constexpr ControlId kSerialPortHeading = ID_STATICTEXT24;
constexpr ControlId kRefreshListButton = ID_BUTTON4;
constexpr ControlId kPortBox = ID_COMBOBOX1;
constexpr ControlId kBaudrateLabel = ID_STATICTEXT51;
constexpr ControlId kBaudBox = ID_COMBOBOX2;
// Open, reset and close are three distinct buttons, ID_BUTTON1, ID_BUTTON8 and ID_BUTTON2; an
// enumerator's number says nothing of a control's position or order.
constexpr ControlId kOpenButton = ID_BUTTON1;
constexpr ControlId kResetButton = ID_BUTTON8;
constexpr ControlId kCloseButton = ID_BUTTON2;
constexpr ControlId kUdpServerHeading = ID_STATICTEXT55;
constexpr ControlId kUdpPortLabel = ID_STATICTEXT32;
constexpr ControlId kUdpPortField = ID_TEXTCTRL47;
constexpr ControlId kUdpStartButton = ID_BUTTON22;
constexpr ControlId kUdpStopButton = ID_BUTTON23;
constexpr ControlId kConsoleHeading = ID_STATICTEXT30;
constexpr ControlId kConsoleButton = ID_BUTTON9;
constexpr ControlId kInputsOnlyBox = ID_CHECKBOX2;
constexpr ControlId kQuitButton = ID_BUTTON3;

// DiscrCtrls page
constexpr ControlId kEventBodyField = ID_TEXTCTRL25;
constexpr ControlId kEventIdField = ID_TEXTCTRL10;
constexpr ControlId kControlTypeChoice = ID_CHOICE2;
constexpr ControlId kControlDatarefTypeChoice = ID_CHOICE1;
constexpr ControlId kControlNameField = ID_TEXTCTRL1;
constexpr ControlId kCommand1Field = ID_TEXTCTRL17;
constexpr ControlId kAddControlSectionButton = ID_BUTTON5;
// The suffix numbers run against the roles here (kValue0Field is ID_TEXTCTRL9, kValue1Field is
// ID_TEXTCTRL8), so a control must be reached through its role, never by arithmetic on its
// enumerator.
constexpr ControlId kValue0Field = ID_TEXTCTRL9;
constexpr ControlId kValue1Field = ID_TEXTCTRL8;
constexpr ControlId kControlIndexField = ID_TEXTCTRL6;
constexpr ControlId kMinField = ID_TEXTCTRL3;
constexpr ControlId kMaxField = ID_TEXTCTRL4;
constexpr ControlId kIncrementField = ID_TEXTCTRL5;

// NumCtrls page
constexpr ControlId kInputEventBodyField = ID_TEXTCTRL59;
constexpr ControlId kInputEventIdField = ID_TEXTCTRL60;
constexpr ControlId kInputEventFilterField = ID_TEXTCTRL61;
constexpr ControlId kInputCurrentValueField = ID_TEXTCTRL62;
constexpr ControlId kReadingGauge = ID_PANEL7;
constexpr ControlId kGaugeZoomBox = ID_CHECKBOX5;
constexpr ControlId kInputDatarefTypeChoice = ID_CHOICE7;
constexpr ControlId kInputIndexField = ID_TEXTCTRL49;
constexpr ControlId kInputDatarefField = ID_TEXTCTRL46;
// The calibration rows come as max, centre and min, each with a capture button and a device field.
// Only max and min also have a sim field, and the has-centre box and problem line close the set.
constexpr ControlId kInputCaptureMaxButton = ID_BUTTON18;
constexpr ControlId kInputDeviceMaxField = ID_TEXTCTRL50;
constexpr ControlId kInputSimMaxField = ID_TEXTCTRL51;
constexpr ControlId kInputCaptureCenterButton = ID_BUTTON19;
constexpr ControlId kInputDeviceCenterField = ID_TEXTCTRL56;
constexpr ControlId kInputSimMinField = ID_TEXTCTRL57;
constexpr ControlId kInputCaptureMinButton = ID_BUTTON20;
constexpr ControlId kInputDeviceMinField = ID_TEXTCTRL58;
constexpr ControlId kInputHasCenterBox = ID_CHECKBOX4;
constexpr ControlId kSweepButton = ID_TOGGLEBUTTON1;
constexpr ControlId kInputCalibrationProblem = ID_STATICTEXT72;
constexpr ControlId kAddInputSectionButton = ID_BUTTON21;

// Indication page
constexpr ControlId kIndicationTypeChoice = ID_CHOICE4;
constexpr ControlId kIndicationDatarefTypeChoice = ID_CHOICE3;
constexpr ControlId kIndicationDatarefField = ID_TEXTCTRL11;
constexpr ControlId kIndicationSectionField = ID_TEXTCTRL13;
constexpr ControlId kTestDataField = ID_TEXTCTRL12;
constexpr ControlId kAddIndicationSectionButton = ID_BUTTON6;
constexpr ControlId kUnitField = ID_TEXTCTRL14;
constexpr ControlId kPositionField = ID_TEXTCTRL15;
constexpr ControlId kLengthField = ID_TEXTCTRL16;
constexpr ControlId kIndicationIndexField = ID_TEXTCTRL21;
constexpr ControlId kFactorField = ID_TEXTCTRL18;
constexpr ControlId kOffsetField = ID_TEXTCTRL19;
constexpr ControlId kMaskField = ID_TEXTCTRL20;
constexpr ControlId kLeadingZeroesBox = ID_CHECKBOX1;
// Both arrays hold three entries, so an index from 0 to 2 reaches a field in one and a button in
// the other; an index of 3 or more is out of range.
constexpr std::array<ControlId, 3> kPresetFields = {ID_TEXTCTRL23, ID_TEXTCTRL24, ID_TEXTCTRL45};
constexpr std::array<ControlId, 3> kPresetButtons = {ID_BUTTON15, ID_BUTTON16, ID_BUTTON17};

// Axes page
constexpr std::array<ControlId, 16> kAxisValueFields = {
    ID_TEXTCTRL30, ID_TEXTCTRL26, ID_TEXTCTRL27, ID_TEXTCTRL28, ID_TEXTCTRL29, ID_TEXTCTRL31,
    ID_TEXTCTRL32, ID_TEXTCTRL33, ID_TEXTCTRL34, ID_TEXTCTRL35, ID_TEXTCTRL36, ID_TEXTCTRL37,
    ID_TEXTCTRL38, ID_TEXTCTRL39, ID_TEXTCTRL40, ID_TEXTCTRL41,
};
// kAxisValueFields holds sixteen fields whose enumerators run 30, then 26 to 29, then 31 to 41; a
// field's place is its position in the array, not its enumerator's number.
constexpr ControlId kAxisDatarefTypeChoice = ID_CHOICE6;
constexpr ControlId kAxisChoice = ID_CHOICE5;
constexpr ControlId kAxisDatarefField = ID_TEXTCTRL42;
constexpr ControlId kAxisSectionField = ID_TEXTCTRL43;
constexpr ControlId kAxisIndexField = ID_TEXTCTRL48;
// The axis calibration roles mirror the NumCtrls input roles one for one, so code handling either
// page can treat the two sets as parallel lists.
constexpr ControlId kAxisCaptureMaxButton = ID_BUTTON12;
constexpr ControlId kAxisDeviceMaxField = ID_TEXTCTRL44;
constexpr ControlId kAxisSimMaxField = ID_TEXTCTRL54;
constexpr ControlId kAxisCaptureCenterButton = ID_BUTTON13;
constexpr ControlId kAxisDeviceCenterField = ID_TEXTCTRL52;
constexpr ControlId kAxisSimMinField = ID_TEXTCTRL55;
constexpr ControlId kAxisCaptureMinButton = ID_BUTTON14;
constexpr ControlId kAxisDeviceMinField = ID_TEXTCTRL53;
constexpr ControlId kAxisHasCenterBox = ID_CHECKBOX3;
constexpr ControlId kAxisCalibrationProblem = ID_STATICTEXT73;
constexpr ControlId kAddAxisSectionButton = ID_BUTTON10;

// Output pages
constexpr ControlId kNumericOutputGrid = ID_GRID1;
// Each output grid has its own clear button; kClearAllButton in the memory-size row is a different
// control.
constexpr ControlId kClearNumericOutputsButton = ID_BUTTON7;
constexpr ControlId kDiscreteOutputGrid = ID_GRID2;
constexpr ControlId kClearDiscreteOutputsButton = ID_BUTTON11;

// The plugin's file: the box under the result pane and each editor page's binding line
constexpr ControlId kOpenIniButton = ID_BUTTON30;
// Of these roles, two are buttons and seven are static texts: the file line, the problem line,
// four binding lines (one for each editor page) and the pane-keeping line.
constexpr ControlId kWriteIniButton = ID_BUTTON31;
constexpr ControlId kIniFileLine = ID_STATICTEXT80;
constexpr ControlId kIniProblemLine = ID_STATICTEXT81;
constexpr ControlId kKeyBindingLine = ID_STATICTEXT82;
constexpr ControlId kInputBindingLine = ID_STATICTEXT83;
constexpr ControlId kIndicationBindingLine = ID_STATICTEXT84;
constexpr ControlId kAxisBindingLine = ID_STATICTEXT85;
constexpr ControlId kPaneKeepingLine = ID_STATICTEXT86;
