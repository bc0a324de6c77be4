// Boards come and go: a port whose device vanished is let go at once, so the
// kernel can give the board its old name back when it is plugged in again,
// and the same board is opened again by itself until the user presses Close.

#include "link/device_bar.h"

#include "base/accessible_names.h"
#include "base/field_reading.h"
#include "console/log.h"
#include "link/link_failure.h"
#include "link/port_holder.h"

#include <glib-unix.h>

#include <cerrno>

void DeviceBar::FollowThePort()
{
    if (serial.Vanished()) {
        LetGoOfVanishedPort();
        return;
    }
    const auto now = Reconnect::Clock::now();
    if (reconnect.Waiting() && reconnect.TimeToTry(SameBoardPresent(reconnect.Board(), deviceFolders), now))
        TakeTheBoardBack();
}

// The receive thread only notes that the device went away; the port is
// released here, on the thread that writes to it, through the one path that
// ends a port. "Close" stays enabled: it ends the wait for the board.
void DeviceBar::LetGoOfVanishedPort()
{
    serial.Close();
    talk->StopTalking();
    resetTimer.Stop();
    resetButton->Disable();
    reconnect.Begin();
    const std::string unplugged = UnpluggedText(openedPort);
    ShowLinkState(LinkState::Disconnected, unplugged);
    LogLine("%s\n", unplugged.c_str());
}

// Opened as by Open, with its reset pulse, at the rate of the last Open. A
// port that another program holds now (an uploader flashing the board) is
// never taken from it.
void DeviceBar::TakeTheBoardBack()
{
    const std::string path = ReturnPath(reconnect.Board());
    const auto now = Reconnect::Clock::now();
    const std::string holder = HolderOf(path, deviceFolders.proc);
    const bool opened = holder.empty() && serial.Open(path.c_str(), openedBaud);
    if (!opened) {
        reconnect.TriedIn(now);
        if (!holder.empty() || serial.LastOpenError() == EBUSY) {
            const std::string busy = BackButBusyText(path, InUseText(holder));
            if (busy != statusLabel->GetToolTipText().utf8_string())
                LogLine("%s\n", busy.c_str());
            ShowLinkState(LinkState::Disconnected, busy);
        }
        return;
    }
    reconnect.End();
    talk->StartTalking();
    resetButton->Enable();
    LogLine("The board is back on %s\n", path.c_str());
    SetConsoleColour(ConsoleColour::PortOpened);
    LogLine("Port %s opened at %d\n", openedPort.c_str(), openedBaud);
    SetConsoleColour(ConsoleColour::Normal);
}

namespace {

gboolean DeviceEventsWaiting(gint, GIOCondition, gpointer bar)
{
    static_cast<DeviceBar*>(bar)->TakeDeviceEvents();
    return G_SOURCE_CONTINUE;
}

} // namespace

void DeviceBar::WatchDevices()
{
    StopWatchingDevices();
    deviceWatch = std::make_unique<DeviceWatch>(std::vector<std::string>{deviceFolders.dev, deviceFolders.byId});
    if (deviceWatch->Descriptor() >= 0)
        deviceWatchSource = g_unix_fd_add(deviceWatch->Descriptor(), G_IO_IN, DeviceEventsWaiting, this);
}

void DeviceBar::StopWatchingDevices()
{
    if (deviceWatchSource != 0)
        g_source_remove(deviceWatchSource);
    deviceWatchSource = 0;
    deviceWatch.reset();
}

// A device comes with a burst of events (its node, then its links): the list
// is read once they are over, while sysfs and /dev agree again.
void DeviceBar::TakeDeviceEvents()
{
    if (deviceWatch->TakeChanges())
        portListTimer.StartOnce(250);
}

// Only the items change: what the user typed or picked stays in the box, and
// an open port is not touched.
void DeviceBar::OnPortListTimer(wxTimerEvent&)
{
    const wxArrayString items = PortItems();
    if (items == portBox->GetStrings())
        return;
    const wxString text = portBox->GetValue();
    const long insertionPoint = portBox->GetInsertionPoint();
    portBox->Set(items);
    if (portBox->GetValue() != text) {
        portBox->ChangeValue(text);
        portBox->SetInsertionPoint(insertionPoint);
    }
    DescribeChosenPort(); // the named port may be the one that came or went
}

void DeviceBar::OnPortBoxText(wxCommandEvent&) { DescribeChosenPort(); }

void DeviceBar::DescribeChosenPort()
{
    const wxString tip = wxString::FromUTF8(DescribePort(FieldText(portBox), deviceFolders));
    if (tip == portBox->GetToolTipText())
        return;
    if (tip.empty())
        portBox->UnsetToolTip();
    else
        portBox->SetToolTip(tip);
    DescribeForScreenReaders(portBox, tip);
}
