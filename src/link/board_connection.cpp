// Boards come and go: a port whose device vanished is let go at once, so the
// kernel can give the board its old name back when it is plugged in again,
// and the same board is opened again by itself until the user presses Close.
// The program never shares a port: when another program opens it (an
// uploader, a terminal, ModemManager's probe), it is let go the same way,
// and the board is taken back on the same path once that program is done.

#include "link/board_connection.h"

#include "console/log.h"
#include "link/link_failure.h"
#include "link/port_holder.h"
#include "link/port_identity.h"
#include "link/port_list.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

BoardConnection::BoardConnection(std::unique_ptr<SettingsStore> store, DeviceFolders deviceFolders)
    : settings(std::move(store)), folders(std::move(deviceFolders))
{
}

BoardConnection::~BoardConnection() { Stop(); }

void BoardConnection::Tell(LinkListener& listener) { listeners.push_back(&listener); }

void BoardConnection::TalkThrough(BoardTalk& boardTalk)
{
    talk = &boardTalk;
    Tell(boardTalk);
}

void BoardConnection::TellAll(const LinkNews& news)
{
    for (LinkListener* listener : listeners)
        listener->Told(news);
}

void BoardConnection::Start()
{
    WatchDevices();
    pace.Start();
}

// No thread may touch the dialog once it goes.
void BoardConnection::Stop()
{
    pace.Stop();
    for (LoopTimer* timer : {&resetPulse, &portListSettled, &lookAgain})
        timer->Stop();
    portEvents.reset();
    returnEvents.reset();
    deviceEvents.reset();
    serial.Close();
}

std::vector<std::string> BoardConnection::PortNames() const
{
    std::string text;
    ListPorts(text, folders.sysfsTty);
    std::vector<std::string> names;
    std::string line;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        names.push_back(line);
        line.clear();
    }
    return names;
}

std::string BoardConnection::DescribePort(const std::string& portName) const
{
    return ::DescribePort(portName, folders);
}

// A baud rate that is not a positive number (possible only through the
// settings file) is refused by the port, with the port's own lines.
void BoardConnection::Open(const PortChoice& choice)
{
    EndWait();
    Enter(LinkPhase::Closed);
    const bool named = !choice.port.empty();
    if (!named)
        LogLine("%s\n", kNoPortChosenText);
    if (!named || !OpenWatched(choice.port, choice.baudRate)) {
        SetConsoleColour(ConsoleColour::PortFailed);
        LogLine("Could not open port %s\n", choice.port.c_str());
        SetConsoleColour(ConsoleColour::Normal);
        TellAll({LinkEvent::OpenFailed, named ? serial.LastFailure() : kNoPortChosenText});
        return;
    }
    reconnect.Remember(IdentifyPort(DevicePath(choice.port), folders));
    openedPort = choice.port;
    openedBaud = choice.baudRate;
    settings->Save(choice.shown);
    LogOpened();
    Enter(LinkPhase::Held);
    TellAll({LinkEvent::Opened, ""});
}

void BoardConnection::Close(const std::string& shownPort)
{
    EndWait();
    Enter(LinkPhase::Closed);
    portWatch.reset();
    serial.Close();
    LogLine("Port %s closed\n", shownPort.c_str());
    TellAll({LinkEvent::Closed, ""});
}

// The board's talk starts again, whether or not a port is open.
void BoardConnection::Reset()
{
    TellAll({LinkEvent::Reset, ""});
    serial.DtrOff();
    resetPulse.Start(std::chrono::milliseconds(500), false);
}

void BoardConnection::Quit(const LinkSettings& shown, const std::string& shownPort)
{
    if (phase != LinkPhase::Held)
        return;
    settings->Save(shown);
    Enter(LinkPhase::Closed);
    portWatch.reset();
    serial.Close();
    LogLine("Port %s closed\n", shownPort.c_str());
}

void BoardConnection::Tick()
{
    if (phase != LinkPhase::Held || !FollowThePort())
        return;
    talk->Tick(serial);
    if (serial.Vanished())
        LetGoOfVanishedPort(); // a write found the device gone: no communication error
}

// A port that did not open keeps the watch it had: it still tells when the
// programs that held the port are done.
bool BoardConnection::OpenWatched(const std::string& port, int baud)
{
    if (!serial.Open(port.c_str(), baud))
        return false;
    portEvents.reset(); // before its descriptor goes
    portWatch = std::make_unique<PortWatch>(DevicePath(port));
    return true;
}

// The link timer ticks while a port is held, and only then.
void BoardConnection::Enter(LinkPhase next)
{
    phase = next;
    pace.Needed(phase == LinkPhase::Held);
}

void BoardConnection::LogOpened() const
{
    SetConsoleColour(ConsoleColour::PortOpened);
    LogLine("Port %s opened at %d\n", openedPort.c_str(), openedBaud);
    SetConsoleColour(ConsoleColour::Normal);
}

// Before anything of this tick is sent: an open by another program that
// came since the last tick is seen before the next frame would go out.
// Whether the port is still the program's.
bool BoardConnection::FollowThePort()
{
    if (serial.Vanished()) {
        LetGoOfVanishedPort();
        return false;
    }
    if (portWatch)
        portWatch->TakeEvents();
    if (portWatch && portWatch->OpenedByOthers()) {
        StepAside();
        return false;
    }
    return true;
}

// The receive thread or a write only notes that the device went away; the
// port is released here, on the thread that writes to it. Its node went
// with it.
void BoardConnection::LetGoOfVanishedPort()
{
    portWatch.reset();
    serial.Close();
    LetGo(LinkEvent::Unplugged, UnpluggedText(openedPort));
}

// Named once let go: whoever opened the port has it to itself by then. A
// brief opener (a probe, a `cat`) may be gone already, and is "another
// program".
void BoardConnection::StepAside()
{
    serial.Close();
    portWatch->TakeEvents(); // the program's own close, before another's can merge with it
    const std::string holder = HolderOf(ReturnPath(reconnect.Board()), folders.proc);
    LetGo(LinkEvent::SteppedAside, SteppedAsideText(openedPort, InUseText(holder)));
}

// The port is released: no frame follows, the receive thread reads nothing
// more, and the board is waited for where it shows up again, and, while
// others hold the port, for them to close it. "Close" ends the wait.
void BoardConnection::LetGo(LinkEvent why, const std::string& reason)
{
    Enter(LinkPhase::Waiting);
    resetPulse.Stop();
    reconnect.Begin();
    toldWhy = reason;
    if (portWatch)
        portEvents = std::make_unique<DescriptorWatch>(portWatch->Descriptor(), [this] { OnPortEvents(); });
    const std::string folder = std::filesystem::path(ReturnPath(reconnect.Board())).parent_path().string();
    returnWatch = std::make_unique<DeviceWatch>(std::vector<std::string>{folder});
    returnEvents = std::make_unique<DescriptorWatch>(returnWatch->Descriptor(), [this] {
        returnWatch->TakeChanges();
        LookForTheBoard();
    });
    LogLine("%s\n", reason.c_str());
    TellAll({why, reason});
    LookForTheBoard();
}

void BoardConnection::EndWait()
{
    lookAgain.Stop();
    portEvents.reset();
    returnEvents.reset();
    returnWatch.reset();
}

// A port that others opened or closed since it was last looked at (a probe
// that comes again and again) is not back yet: its settling time starts
// again once they have left it alone.
void BoardConnection::OnPortEvents()
{
    if (portWatch->TakeEvents())
        reconnect.Unsettle();
    LookForTheBoard();
}

// The board is taken back once it has come back, nobody else holds its
// port, and both have lasted the settling time; until then the wait looks
// again only when something changes or that time is up.
void BoardConnection::LookForTheBoard()
{
    if (phase != LinkPhase::Waiting)
        return;
    const bool free = !portWatch || portWatch->AllClosed();
    const auto now = Reconnect::Clock::now();
    if (reconnect.TimeToTry(free && SameBoardPresent(reconnect.Board(), folders), now))
        TakeTheBoardBack();
    if (phase != LinkPhase::Waiting)
        return;
    const std::optional<Reconnect::Clock::time_point> next = reconnect.NextTry();
    if (!next) {
        lookAgain.Stop();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Reconnect::Clock::now());
    lookAgain.Start(std::max(wait, std::chrono::milliseconds(0)), false);
}

// Opened as by Open, with its reset pulse, at the rate of the last Open,
// whether it was unplugged or another program had it. A port that another
// program holds now (an uploader flashing the board) is never taken from it.
void BoardConnection::TakeTheBoardBack()
{
    const std::string path = ReturnPath(reconnect.Board());
    const auto now = Reconnect::Clock::now();
    const std::string holder = HolderOf(path, folders.proc);
    const bool opened = holder.empty() && OpenWatched(path, openedBaud);
    if (!opened) {
        reconnect.TriedIn(now);
        if (!holder.empty() || serial.LastOpenError() == EBUSY) {
            const std::string busy = BackButBusyText(path, InUseText(holder));
            if (busy != toldWhy)
                LogLine("%s\n", busy.c_str());
            toldWhy = busy;
            TellAll({LinkEvent::BackButBusy, busy});
        }
        return;
    }
    EndWait();
    Enter(LinkPhase::Held);
    LogLine("The board is back on %s\n", path.c_str());
    LogOpened();
    TellAll({LinkEvent::Back, ""});
}

void BoardConnection::WatchDevices()
{
    deviceEvents.reset(); // before its descriptor goes
    deviceWatch = std::make_unique<DeviceWatch>(std::vector<std::string>{folders.dev, folders.byId});
    deviceEvents = std::make_unique<DescriptorWatch>(deviceWatch->Descriptor(), [this] { OnDeviceChanges(); });
}

// A device comes with a burst of events (its node, then its links): the
// list is told once they are over, while sysfs and /dev agree again.
void BoardConnection::OnDeviceChanges()
{
    if (deviceWatch->TakeChanges())
        portListSettled.Start(std::chrono::milliseconds(250), false);
    LookForTheBoard();
}
