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

void loggerDialog::OnLinkTimer(wxTimerEvent&)
{
    // The sizes are read on every tick: typing a size changes it at once.
    const int numericSize = MemorySize(FieldText(numericSizeBox), kNumericCapacity);
    const int discreteSize = MemorySize(FieldText(discreteSizeBox), kDiscreteCapacity);
    FollowThePort();
    const TickPlan plan = linkSchedule.NextTick(selectedPage);
    if (!plan.active) {
        lineShare.Forget();
        return;
    }

    outputMemory.CopyTestData(indicationTypeChoice->GetSelection(), FieldInteger(unitField),
                              FieldInteger(positionField), FieldInteger(lengthField),
                              FieldText(testDataField), numericSize, discreteSize);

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
