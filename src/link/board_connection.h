#pragma once
// The link to the board: the serial port the user opened, the watch on its
// node for other programs, the watch on the machine's serial devices, the
// wait for a board that was unplugged or whose port another program took,
// and the remembered settings. Tells its listeners what happened, and gives
// the part that talks to the board a tick every 20 ms while it holds a port.
// Between those ticks, and while no port is held, it wakes only for what it
// waits for: a device that comes or goes, an open or close of the port, the
// end of a settling time or of a reset pulse.

#include "link/board_talk.h"
#include "link/device_folders.h"
#include "link/device_watch.h"
#include "link/link_news.h"
#include "link/link_pace.h"
#include "link/link_settings.h"
#include "link/main_loop.h"
#include "link/port_watch.h"
#include "link/reconnect.h"
#include "link/serial.h"

#include <memory>
#include <string>
#include <vector>

struct DialogInspector;

// What "Open" is asked to open.
struct PortChoice {
    std::string port;    // the port box's text, in the C library's character set
    int baudRate = 0;    // the Baudrate box's text read as a number, 0 if it is none
    LinkSettings shown;  // both boxes' texts, remembered once the port opens
};

class BoardConnection {
public:
    explicit BoardConnection(std::unique_ptr<SettingsStore> settings,
                             DeviceFolders folders = MachineDeviceFolders());
    ~BoardConnection();
    BoardConnection(const BoardConnection&) = delete;
    BoardConnection& operator=(const BoardConnection&) = delete;

    // Who is told what happens, in the order they were added.
    void Tell(LinkListener& listener);
    // The part that talks to the board: told as the others, and ticked.
    void TalkThrough(BoardTalk& talk);

    // Watches the machine's devices and turns the link timer on.
    void Start();
    // Tear-down: nothing is watched or timed any more, and the port is
    // released, its receive thread ended.
    void Stop();

    LinkSettings RememberedSettings() const { return settings->Load(); }
    // The machine's serial ports, in natural order, and what the named one
    // is (a USB board's product, maker, ids and by-id link; empty if
    // nothing is known of it).
    std::vector<std::string> PortNames() const;
    std::string DescribePort(const std::string& portName) const;

    // "Open", "Close" (which also ends a wait for the board) and "Reset
    // (Arduino)". `shownPort` is the port box's text, as the log names it.
    void Open(const PortChoice& choice);
    void Close(const std::string& shownPort);
    void Reset();
    // "Quit": with a port held, remembers `shown` and releases the port,
    // telling nobody; the window goes next.
    void Quit(const LinkSettings& shown, const std::string& shownPort);

    // One tick of the link timer: the port is followed, then ticked.
    void Tick();

    // The link timer; a caller that ticks by hand stops it meanwhile.
    LinkPace& Pace() { return pace; }
    LinkPhase Phase() const { return phase; }
    bool WaitsForTheBoard() const { return phase == LinkPhase::Waiting; }
    Serial& Port() { return serial; }

private:
    friend struct DialogInspector;

    void TellAll(const LinkNews& news);
    bool OpenWatched(const std::string& port, int baud);
    void Enter(LinkPhase next);
    bool FollowThePort();
    void LetGoOfVanishedPort();
    void StepAside();
    void LetGo(LinkEvent why, const std::string& reason);
    void EndWait();
    void LookForTheBoard();
    void OnPortEvents();
    void TakeTheBoardBack();
    void WatchDevices();
    void OnDeviceChanges();
    void LogOpened() const;

    std::unique_ptr<SettingsStore> settings;
    DeviceFolders folders;
    std::vector<LinkListener*> listeners;
    BoardTalk* talk = nullptr;

    Serial serial;
    LinkPhase phase = LinkPhase::Closed;
    std::string openedPort; // the port box's text at the last successful Open
    int openedBaud = 0;
    Reconnect reconnect; // the board on the open port, and the wait for its return
    std::string toldWhy; // the reason last told while waiting, which the log tells once
    // Opens and closes of the port's node, from just after the program's
    // open until Close or an unplug; while waiting, read as they come.
    std::unique_ptr<PortWatch> portWatch;
    std::unique_ptr<DescriptorWatch> portEvents;
    // The folder where the board shows up again, while it is waited for.
    std::unique_ptr<DeviceWatch> returnWatch;
    std::unique_ptr<DescriptorWatch> returnEvents;
    std::unique_ptr<DeviceWatch> deviceWatch;
    std::unique_ptr<DescriptorWatch> deviceEvents;

    LinkPace pace{[this] { Tick(); }};
    LoopTimer resetPulse{[this] { serial.DtrOn(); }};          // ends the DTR pulse of "Reset (Arduino)"
    LoopTimer portListSettled{[this] { TellAll({LinkEvent::PortsChanged, ""}); }}; // a burst of device events is over
    LoopTimer lookAgain{[this] { LookForTheBoard(); }};        // the settling or retry time is up
};
