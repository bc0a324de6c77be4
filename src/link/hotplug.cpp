// Boards come and go: a port whose device vanished is let go at once, so the
// kernel can give the board its old name back when it is plugged in again,
// and the same board is opened again by itself until the user presses Close.
// The program never shares a port: when another program opens it (an
// uploader, a terminal, ModemManager's probe), it is let go the same way,
// and the board is taken back on the same path once that program is done.

#include "link/device_bar.h"

#include "base/accessible_names.h"
#include "base/field_reading.h"
#include "console/log.h"
#include "link/link_failure.h"
#include "link/port_holder.h"

#include <glib-unix.h>

#include <cerrno>

// Before anything of this tick is sent: an open by another program that
// came since the last tick is seen before the next frame would go out.
void DeviceBar::FollowThePort()
{
    if (serial.Vanished()) {
        LetGoOfVanishedPort();
        return;
    }
    const bool told = portWatch && portWatch->TakeEvents();
    if (portWatch && !reconnect.Waiting() && portWatch->OpenedByOthers()) {
        StepAside();
        return;
    }
    // A port that others still hold, or opened and closed since the last
    // tick (a probe that comes again and again), is not back yet: its
    // settling time starts again once they have left it alone.
    const bool free = !portWatch || (portWatch->AllClosed() && !told);
    const auto now = Reconnect::Clock::now();
    if (reconnect.Waiting() && reconnect.TimeToTry(free && SameBoardPresent(reconnect.Board(), deviceFolders), now))
        TakeTheBoardBack();
}

// A port that did not open keeps the watch it had: it still tells when the
// programs that held the port are done.
bool DeviceBar::OpenWatched(const std::string& port, int baud)
{
    if (!serial.Open(port.c_str(), baud))
        return false;
    portWatch = std::make_unique<PortWatch>(DevicePath(port));
    return true;
}

// The receive thread only notes that the device went away; the port is
// released here, on the thread that writes to it. Its node went with it.
void DeviceBar::LetGoOfVanishedPort()
{
    portWatch.reset();
    LetGo();
    SayWhyLetGo(UnpluggedText(openedPort));
}

// Named once let go: whoever opened the port has it to itself by then. A
// brief opener (a probe, a `cat`) may be gone already, and is "another
// program".
void DeviceBar::StepAside()
{
    LetGo();
    portWatch->TakeEvents(); // the program's own close, before another's can merge with it
    const std::string holder = HolderOf(ReturnPath(reconnect.Board()), deviceFolders.proc);
    SayWhyLetGo(SteppedAsideText(openedPort, InUseText(holder)));
}

// Through the one path that ends a port: no frame follows, the receive
// thread reads nothing more, and the board is waited for. "Close" stays
// enabled: it ends the wait.
void DeviceBar::LetGo()
{
    serial.Close();
    talk->StopTalking();
    resetTimer.Stop();
    resetButton->Disable();
    reconnect.Begin();
}

void DeviceBar::SayWhyLetGo(const std::string& reason)
{
    ShowLinkState(LinkState::Disconnected, reason);
    LogLine("%s\n", reason.c_str());
}

// Opened as by Open, with its reset pulse, at the rate of the last Open,
// whether it was unplugged or another program had it. A port that another
// program holds now (an uploader flashing the board) is never taken from it.
void DeviceBar::TakeTheBoardBack()
{
    const std::string path = ReturnPath(reconnect.Board());
    const auto now = Reconnect::Clock::now();
    const std::string holder = HolderOf(path, deviceFolders.proc);
    const bool opened = holder.empty() && OpenWatched(path, openedBaud);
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
