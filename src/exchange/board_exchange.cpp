#include "exchange/board_exchange.h"

#include "base/controls.h"
#include "base/field_reading.h"
#include "console/console_box.h"
#include "console/log.h"

#include <gtk/gtk.h>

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

BoardExchange::BoardExchange(wxWindow& window, BoardConnection& connection, LinkView& view,
                             const ConsoleBox& console)
    : window(window), connection(connection), view(view), console(console)
{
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
    connection.Port().SetCallback([this](const char* data, int count) { handover.Received(data, count); });
    handover.Start();
}

// No thread may touch the exchange once it goes.
void BoardExchange::Stop()
{
    StopMonitorFrames();
    handover.Stop();
}

// Reset also forgets the board's silence so far.
void BoardExchange::Told(const LinkNews& news)
{
    switch (news.event) {
    case LinkEvent::Reset:
        linkWatchdog = 0;
        linkSchedule.Start();
        break;
    case LinkEvent::Opened:
    case LinkEvent::Back:
        linkSchedule.Start();
        break;
    case LinkEvent::Closed:
    case LinkEvent::Unplugged:
    case LinkEvent::SteppedAside:
        linkSchedule.Stop();
        break;
    case LinkEvent::OpenFailed:
    case LinkEvent::BackButBusy:
    case LinkEvent::PortsChanged:
        break;
    }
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
void BoardExchange::Tick(Serial& serial)
{
    const TickPlan plan = linkSchedule.NextTick(selectedPage);
    if (!plan.active) {
        lineShare.Forget();
        return;
    }

    outputMemory.CopyTestData(testData.type, testData.unit, testData.position, testData.length, testData.data,
                              numericSize, discreteSize);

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
        if (kind == OutputKind::Detect && !console.InputsOnly())
            EchoDetectRequest(); // only once the port has the request
    }
    if (failed && serial.Vanished())
        return; // an unplugged board is no communication error: the connection lets go of it
    if (failed) {
        view.ShowLinkState(LinkState::CommError, serial.LastFailure());
        return; // a tick that could not write is not counted as silence
    }
    if (linkWatchdog < INT_MAX && ++linkWatchdog == 20)
        view.ShowLinkState(LinkState::Disconnected);
}

// What an unplugged board sent before it went may still be queued once its
// port is let go: the board is not there to be "Connected".
void BoardExchange::OnDeviceMessages(const std::vector<IncomingItem>& items)
{
    if (connection.WaitsForTheBoard())
        return;
    MonitorWrites writes;
    const IncomingContext context{selectedPage, console.InputsOnly(), readingMonitor,
                                  std::chrono::steady_clock::now()};
    for (const IncomingItem& item : items)
        ApplyIncoming(item, context, writes);
    if (writes.heard)
        linkWatchdog = 0;
    ShowMonitorWrites(writes);
}

namespace {

gboolean OnFrame(GtkWidget*, GdkFrameClock*, gpointer exchange)
{
    return static_cast<BoardExchange*>(exchange)->OnMonitorFrame() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

} // namespace

// The display shows a field's text once a frame, so a field written more
// often only ever shows the last value of each frame. The first write after
// a quiet frame goes at once, which keeps a single event's way to the screen
// short; what comes after it within the frame is held and written, with its
// last values, just before the next frame is drawn. A dialog that is not on
// screen draws no frames and is written at once.
void BoardExchange::ShowMonitorWrites(const MonitorWrites& writes)
{
    if (writes.heard)
        view.ShowLinkState(LinkState::Connected); // in turn with the link timer's states
    if (!writes.AnyField())
        return;
    if (monitorFrameCallback != 0) {
        heldMonitorWrites.Follow(writes);
        return;
    }
    WriteMonitorFields(writes);
    if (window.IsShownOnScreen())
        monitorFrameCallback = gtk_widget_add_tick_callback(window.GetHandle(), OnFrame, this, nullptr);
}

// Just before a frame is drawn: writes what was held; whether to watch the
// next frame too.
bool BoardExchange::OnMonitorFrame()
{
    if (!heldMonitorWrites.AnyField()) {
        monitorFrameCallback = 0;
        return false;
    }
    WriteMonitorFields(heldMonitorWrites);
    heldMonitorWrites = MonitorWrites();
    return true;
}

void BoardExchange::StopMonitorFrames()
{
    if (monitorFrameCallback != 0)
        gtk_widget_remove_tick_callback(window.GetHandle(), monitorFrameCallback);
    monitorFrameCallback = 0;
}

void BoardExchange::WriteMonitorFields(const MonitorWrites& writes)
{
    if (writes.device >= 0)
        view.ShowDevice(writes.device);
    if (writes.eventId >= 0 && eventMonitor)
        eventMonitor->ShowEvent(writes.eventId, writes.eventBody);
    if (writes.readingId >= 0 && readingMonitor)
        readingMonitor->ShowReading(writes.readingId, writes.readingBody, writes.reading);
}
