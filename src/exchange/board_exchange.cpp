#include "exchange/board_exchange.h"

#include "base/controls.h"
#include "base/field_reading.h"
#include "console/console_box.h"
#include "console/log.h"
#include "exchange/handover.h"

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

BoardExchange::BoardExchange(wxWindow& window, BoardLink& link, const ConsoleBox& console)
    : window(window), link(link), console(console)
{
    linkTimer.SetOwner(this, IdOf(ID_LINKTIMER));
    Bind(wxEVT_TIMER, &BoardExchange::OnLinkTimer, this, IdOf(ID_LINKTIMER));
}

BoardExchange::~BoardExchange() { Stop(); }

wxSizer* BoardExchange::BuildMemorySizeRow(wxWindow* parent)
{
    auto* row = NewGrid(1, 0);
    numericSizeBox = NewComboBox(parent, ID_COMBOBOX3, wxSize(78, 21),
                                 {"128", "48", "96", "144", "192", "240", "288", "336", "384"}, 0);
    Put(row, numericSizeBox, {kAllCentred, 5});
    Put(row, NewLabel(parent, ID_STATICTEXT70, "Numeric\nmemory size"), {kAllCentred, 5});
    wxButton* clearAllButton = NewButton(parent, ID_BUTTON24, "ClearAll");
    clearAllButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { outputMemory.ClearAll(); });
    Put(row, clearAllButton, {kAllCentred, 5});
    discreteSizeBox = NewComboBox(parent, ID_COMBOBOX4, wxSize(72, 21),
                                  {"64", "128", "256", "384", "512", "640", "768", "896", "1024"}, 0);
    Put(row, discreteSizeBox, {kAllCentred, 5});
    Put(row, NewLabel(parent, ID_STATICTEXT71, "Discrete\nmemory size"), {kAllCentred, 5});
    for (wxComboBox* box : {numericSizeBox, discreteSizeBox}) {
        box->Bind(wxEVT_TEXT, &BoardExchange::OnSizeText, this);
        // An item set from a list by the program raises only the list's event.
        box->Bind(wxEVT_COMBOBOX, &BoardExchange::OnSizeChosen, this);
    }
    ReadMemorySizes();
    return row;
}

void BoardExchange::Start()
{
    link.Port().SetCallback(SerialReceiveCallback);
    PublishExchange(this);
    linkTimer.Start(20, wxTIMER_CONTINUOUS);
}

// No thread may touch the exchange once it goes.
void BoardExchange::Stop()
{
    linkTimer.Stop();
    StopMonitorFrames();
    PublishExchange(nullptr);
}

void BoardExchange::RestartTalking()
{
    linkWatchdog = 0;
    linkSchedule.Start();
}

// The one place where the size boxes' texts become what the ticks send.
void BoardExchange::ReadMemorySizes()
{
    numericSize = MemorySize(FieldText(numericSizeBox), kNumericCapacity);
    discreteSize = MemorySize(FieldText(discreteSizeBox), kDiscreteCapacity);
}

void BoardExchange::OnSizeText(wxCommandEvent&) { ReadMemorySizes(); }

// Choosing a size also clears both memories.
void BoardExchange::OnSizeChosen(wxCommandEvent&)
{
    ReadMemorySizes();
    outputMemory.ClearAll();
}

// Every 20 ms, once Open or Reset has started the schedule, the test data goes
// into the output memory and the memory goes to the board.
void BoardExchange::OnLinkTimer(wxTimerEvent&)
{
    link.FollowThePort();
    const TickPlan plan = linkSchedule.NextTick(selectedPage);
    if (!plan.active) {
        lineShare.Forget();
        return;
    }

    outputMemory.CopyTestData(testData.type, testData.unit, testData.position, testData.length, testData.data,
                              numericSize, discreteSize);

    // The rest of a frame the port took only in part goes first; then the
    // frames that keep what waits for the line fresh.
    Serial& serial = link.Port();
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
        if (kind == OutputKind::Detect && !console.InputsOnly())
            EchoDetectRequest(); // only once the port has the request
    }
    if (failed && serial.Vanished()) {
        link.LetGoOfVanishedPort(); // an unplugged board is no communication error
        return;
    }
    if (failed) {
        link.ShowLinkState(LinkState::CommError, serial.LastFailure());
        return; // a tick that could not write is not counted as silence
    }
    if (linkWatchdog < INT_MAX && ++linkWatchdog == 20)
        link.ShowLinkState(LinkState::Disconnected);
}
