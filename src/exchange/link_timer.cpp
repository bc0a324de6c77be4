// The link timer: every 20 ms, once Open or Reset has started it, the test
// data goes into the output memory and the memory goes to the board.

#include "app/dialog.h"
#include "base/field_reading.h"
#include "console/log.h"

#include <climits>
#include <initializer_list>

namespace {

// Hands one frame of this kind to the port: the result of Serial::Write.
int Send(OutputKind kind, OutputMemory& memory, Serial& serial, int numericSize, int discreteSize)
{
    const auto write = [&serial](const char* data, int length) { return serial.Write(data, length); };
    if (kind == OutputKind::Numeric)
        return memory.SendNumeric(numericSize, write);
    if (kind == OutputKind::Discrete)
        return memory.SendDiscrete(discreteSize, write);
    return serial.Write(kDetectRequest, kDetectRequestLength);
}

void EchoDetectRequest()
{
    SetConsoleColour(ConsoleColour::DetectEcho);
    LogLine("{DET}\n");
    SetConsoleColour(ConsoleColour::AfterDetectEcho);
}

} // namespace

// The fields change only when the user types into them or picks from their
// lists; the ticks send what was read then. The watch sits on each field, so
// it sees the change before the field's own handlers on the dialog do.
void loggerDialog::WatchLinkFields()
{
    for (wxWindow* field : std::initializer_list<wxWindow*>{numericSizeBox, discreteSizeBox, unitField,
                                                            positionField, lengthField, testDataField})
        field->Bind(wxEVT_TEXT, &loggerDialog::OnLinkFieldChanged, this);
    // An item set from a list by the program raises only the list's event.
    numericSizeBox->Bind(wxEVT_COMBOBOX, &loggerDialog::OnLinkFieldChanged, this);
    discreteSizeBox->Bind(wxEVT_COMBOBOX, &loggerDialog::OnLinkFieldChanged, this);
    indicationTypeChoice->Bind(wxEVT_CHOICE, &loggerDialog::OnLinkFieldChanged, this);
}

// The one place where the fields' texts become what the ticks send.
void loggerDialog::ReadLinkFields()
{
    linkFields.indicationType = indicationTypeChoice->GetSelection();
    linkFields.numericSize = MemorySize(FieldText(numericSizeBox), kNumericCapacity);
    linkFields.discreteSize = MemorySize(FieldText(discreteSizeBox), kDiscreteCapacity);
    linkFields.unit = FieldInteger(unitField);
    linkFields.position = FieldInteger(positionField);
    linkFields.length = FieldInteger(lengthField);
    linkFields.testData = FieldText(testDataField);
}

void loggerDialog::OnLinkFieldChanged(wxCommandEvent& event)
{
    ReadLinkFields();
    event.Skip(); // on to the field's own handler: choosing a size also clears
}

void loggerDialog::OnLinkTimer(wxTimerEvent&)
{
    FollowThePort();
    const int numericSize = linkFields.numericSize;
    const int discreteSize = linkFields.discreteSize;
    const TickPlan plan = linkSchedule.NextTick(selectedPage);
    if (!plan.active) {
        lineShare.Forget();
        return;
    }

    outputMemory.CopyTestData(linkFields.indicationType, linkFields.unit, linkFields.position,
                              linkFields.length, linkFields.testData, numericSize, discreteSize);

    // The rest of a frame the port took only in part goes first; then the
    // frames that keep what waits for the line fresh.
    bool failed = serial.SendPending() == -1;
    const Handout handout =
        lineShare.Choose(plan, OutputMemory::FrameLength(numericSize), OutputMemory::FrameLength(discreteSize),
                         serial.Backlog(), serial.PaceBytesPerSecond());
    for (int i = 0; i < handout.count; ++i) {
        const OutputKind kind = handout.kinds[static_cast<std::size_t>(i)];
        const int result = Send(kind, outputMemory, serial, numericSize, discreteSize);
        failed |= result == -1;
        if (result <= 0)
            continue;
        lineShare.Handed(kind);
        if (kind == OutputKind::Detect && !inputsOnlyBox->GetValue())
            EchoDetectRequest(); // only once the port has the request
    }
    if (failed && serial.Vanished()) {
        LetGoOfVanishedPort(); // an unplugged board is no communication error
        return;
    }
    if (failed) {
        ShowLinkState(LinkState::CommError, serial.LastFailure());
        return; // a tick that could not write is not counted as silence
    }
    if (linkWatchdog < INT_MAX && ++linkWatchdog == 20)
        ShowLinkState(LinkState::Disconnected);
}
