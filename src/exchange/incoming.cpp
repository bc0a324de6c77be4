// Incoming messages, applied on the GUI thread: the console lines, the
// status label, the Device field and the event monitor of DiscrCtrls. They
// come from the receive thread through src/exchange/handover.cpp.

#include "app/dialog.h"
#include "console/log.h"
#include "exchange/message_lines.h"

#include <gtk/gtk.h>

void loggerDialog::OnDeviceMessages(const std::vector<IncomingItem>& items)
{
    // What an unplugged board sent before it went may still be queued once
    // its port is let go: the board is not there to be "Connected".
    if (reconnect.Waiting())
        return;
    MonitorWrites writes;
    for (const IncomingItem& item : items)
        OnDeviceMessage(item, writes);
    ShowMonitorWrites(writes);
}

void loggerDialog::OnDeviceMessage(const IncomingItem& item, MonitorWrites& writes)
{
    const bool inputsOnly = inputsOnlyBox->GetValue();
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
    if (m.kind == 15) {
        writes.device = m.eventId;
        if (!inputsOnly) {
            SetConsoleColour(ConsoleColour::DetectResponse);
            LogLine("%s", DetectResponseLine(m).c_str());
            SetConsoleColour(ConsoleColour::Normal);
        }
    } else if (selectedPage == Page::DiscrCtrls && m.kind != 10) {
        SetConsoleColour(ConsoleColour::ControlEvent);
        LogLine("%s", ControlEventLine(m).c_str());
        SetConsoleColour(ConsoleColour::Normal);
        writes.eventId = m.eventId;
        writes.eventBody = LastEventText(m);
    }
}

namespace {

gboolean OnFrame(GtkWidget*, GdkFrameClock*, gpointer dialog)
{
    return static_cast<loggerDialog*>(dialog)->OnMonitorFrame() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

} // namespace

// The display shows a field's text once a frame, so a field written more
// often only ever shows the last value of each frame. The first write after
// a quiet frame goes at once, which keeps a single event's way to the screen
// short; what comes after it within the frame is held and written, with its
// last values, just before the next frame is drawn. A dialog that is not on
// screen draws no frames and is written at once.
void loggerDialog::ShowMonitorWrites(const MonitorWrites& writes)
{
    if (writes.heard)
        ShowLinkState(LinkState::Connected); // in turn with the link timer's states
    if (!writes.AnyField())
        return;
    if (monitorFrameCallback != 0) {
        heldMonitorWrites.Follow(writes);
        return;
    }
    WriteMonitorFields(writes);
    if (IsShownOnScreen())
        monitorFrameCallback = gtk_widget_add_tick_callback(GetHandle(), OnFrame, this, nullptr);
}

// Just before a frame is drawn: writes what was held; whether to watch the
// next frame too.
bool loggerDialog::OnMonitorFrame()
{
    if (!heldMonitorWrites.AnyField()) {
        monitorFrameCallback = 0;
        return false;
    }
    WriteMonitorFields(heldMonitorWrites);
    heldMonitorWrites = MonitorWrites();
    return true;
}

void loggerDialog::StopMonitorFrames()
{
    if (monitorFrameCallback != 0)
        gtk_widget_remove_tick_callback(GetHandle(), monitorFrameCallback);
    monitorFrameCallback = 0;
}

void loggerDialog::WriteMonitorFields(const MonitorWrites& writes)
{
    if (writes.device >= 0)
        deviceField->SetValue(wxString::Format("%d", writes.device));
    if (writes.eventId >= 0) {
        eventIdField->SetValue(wxString::Format("%d", writes.eventId));
        eventBodyField->SetValue(wxString(writes.eventBody.c_str(), wxConvLibc));
    }
}
