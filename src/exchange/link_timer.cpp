// The link timer: every 20 ms, once Open or Reset has started it, the test
// data goes into the output memory and the memory goes to the board.

#include "app/dialog.h"
#include "console/log.h"
#include "sections/field_reading.h"

#include <climits>

void loggerDialog::OnLinkTimer(wxTimerEvent&)
{
    // The sizes are read on every tick: typing a size changes it at once.
    const int numericSize = MemorySize(FieldText(numericSizeBox), kNumericCapacity);
    const int discreteSize = MemorySize(FieldText(discreteSizeBox), kDiscreteCapacity);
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
                         serial.Backlog(), serial.LineBytesPerSecond());
    const auto write = [this](const char* data, int length) { return serial.Write(data, length); };
    for (int i = 0; i < handout.count; ++i) {
        const OutputKind kind = handout.kinds[static_cast<std::size_t>(i)];
        int result = -1;
        if (kind == OutputKind::Numeric)
            result = outputMemory.SendNumeric(numericSize, write);
        else if (kind == OutputKind::Discrete)
            result = outputMemory.SendDiscrete(discreteSize, write);
        else
            result = serial.Write(kDetectRequest, kDetectRequestLength);
        failed |= result == -1;
        if (result <= 0)
            continue;
        lineShare.Handed(kind);
        // Echoed only once the port has the request.
        if (kind == OutputKind::Detect && !inputsOnlyBox->GetValue()) {
            SetConsoleColour(11);
            LogLine("{DET}\n");
            SetConsoleColour(15);
        }
    }
    if (failed) {
        ShowLinkState("Comm.Error", wxColour(255, 0, 0));
        return; // a tick that could not write is not counted as silence
    }
    if (linkWatchdog < INT_MAX && ++linkWatchdog == 20)
        ShowLinkState("Disconnected", wxColour(128, 128, 0));
}
