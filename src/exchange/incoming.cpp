// Incoming messages, applied on the GUI thread: the console lines, the
// status label, the Device field and the event monitor of DiscrCtrls. They
// come from the receive thread through src/exchange/handover.cpp.

#include "app/dialog.h"
#include "console/log.h"
#include "exchange/message_lines.h"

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

void loggerDialog::ShowMonitorWrites(const MonitorWrites& writes)
{
    if (writes.heard)
        ShowLinkState(LinkState::Connected);
    if (writes.device >= 0)
        deviceField->SetValue(wxString::Format("%d", writes.device));
    if (writes.eventId >= 0) {
        eventIdField->SetValue(wxString::Format("%d", writes.eventId));
        eventBodyField->SetValue(wxString(writes.eventBody.c_str(), wxConvLibc));
    }
}
