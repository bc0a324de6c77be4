// Incoming messages, applied on the GUI thread: the console lines, the
// status label, the Device field, the event monitor of DiscrCtrls and the
// readings of NumCtrls. They come from the receive thread through
// src/exchange/handover.cpp.

#include "exchange/board_exchange.h"

#include "console/console_box.h"
#include "console/log.h"
#include "exchange/message_lines.h"

#include <gtk/gtk.h>

void BoardExchange::OnDeviceMessages(const std::vector<IncomingItem>& items)
{
    // What an unplugged board sent before it went may still be queued once
    // its port is let go: the board is not there to be "Connected".
    if (link.WaitsForTheBoard())
        return;
    MonitorWrites writes;
    const auto now = std::chrono::steady_clock::now();
    for (const IncomingItem& item : items)
        OnDeviceMessage(item, now, writes);
    ShowMonitorWrites(writes);
}

void BoardExchange::OnDeviceMessage(const IncomingItem& item, std::chrono::steady_clock::time_point now,
                                    MonitorWrites& writes)
{
    const bool inputsOnly = console.InputsOnly();
    if (item.acknowledgement) {
        if (!inputsOnly)
            LogLine("\nACK\n");
        return;
    }
    const DeviceMessage& m = item.message;
    writes.heard = true;
    linkWatchdog = 0;
    if (!m.parsed)
        return; // a sign of life only
    if (m.kind == kDetectResponseKind) {
        writes.device = m.eventId;
        if (!inputsOnly) {
            SetConsoleColour(ConsoleColour::DetectResponse);
            LogLine("%s", DetectResponseLine(m).c_str());
            SetConsoleColour(ConsoleColour::Normal);
        }
    } else if (selectedPage == Page::DiscrCtrls && m.kind != kUnshownKind) {
        SetConsoleColour(ConsoleColour::ControlEvent);
        LogLine("%s", ControlEventLine(m).c_str());
        SetConsoleColour(ConsoleColour::Normal);
        writes.eventId = m.eventId;
        writes.eventBody = LastEventText(m);
    } else if (selectedPage == Page::NumCtrls && readingMonitor && readingMonitor->Record(m, now)) {
        writes.readingId = m.eventId;
        writes.readingBody = LastEventText(m);
        writes.reading = m.value;
    }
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
        link.ShowLinkState(LinkState::Connected); // in turn with the link timer's states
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
        link.ShowDevice(writes.device);
    if (writes.eventId >= 0 && eventMonitor)
        eventMonitor->ShowEvent(writes.eventId, writes.eventBody);
    if (writes.readingId >= 0 && readingMonitor)
        readingMonitor->ShowReading(writes.readingId, writes.readingBody, writes.reading);
}
