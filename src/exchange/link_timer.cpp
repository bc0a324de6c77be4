// The link timer: every 20 ms, once Open or Reset has started it, the test
// data goes into the output memory and the memory goes to the board.

#include "app/dialog.h"
#include "base/field_reading.h"
#include "console/log.h"

#include <climits>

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

// The one place where the fields' texts become what the ticks send.
void loggerDialog::ReadLinkFields()
{
    linkFields.numericSize = MemorySize(FieldText(numericSizeBox), kNumericCapacity);
    linkFields.discreteSize = MemorySize(FieldText(discreteSizeBox), kDiscreteCapacity);
    linkFields.unit = FieldInteger(unitField);
    linkFields.position = FieldInteger(positionField);
    linkFields.length = FieldInteger(lengthField);
    linkFields.testData = FieldText(testDataField);
}

// Typing into one of the fields, or choosing a size from a list, takes
// effect on the next tick.
void loggerDialog::OnLinkFieldChanged(wxCommandEvent& event)
{
    ReadLinkFields();
    event.Skip(); // choosing a size also clears the memories
}

void loggerDialog::OnLinkTimer(wxTimerEvent&)
{
    const int numericSize = linkFields.numericSize;
    const int discreteSize = linkFields.discreteSize;
    const TickPlan plan = linkSchedule.NextTick(selectedPage);
    if (!plan.active) {
        lineShare.Forget();
        return;
    }

    outputMemory.CopyTestData(indicationTypeChoice->GetSelection(), linkFields.unit, linkFields.position,
                              linkFields.length, linkFields.testData, numericSize, discreteSize);

    // The rest of a frame the port took only in part goes first; then the
    // frames that keep what waits for the line fresh.
    bool failed = serial.SendPending() == -1;
    const Handout handout =
        lineShare.Choose(plan, OutputMemory::FrameLength(numericSize), OutputMemory::FrameLength(discreteSize),
                         serial.Backlog(), serial.LineBytesPerSecond());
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
    if (failed) {
        ShowLinkState(LinkState::CommError, serial.LastFailure());
        return; // a tick that could not write is not counted as silence
    }
    if (linkWatchdog < INT_MAX && ++linkWatchdog == 20)
        ShowLinkState(LinkState::Disconnected);
}
