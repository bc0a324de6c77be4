#pragma once
// The device bar's link group: the Device field, the status label, the port
// list and the baud rate, Open, Reset (Arduino) and Close. Owns those
// controls, the serial link, the remembered settings, and the following of
// boards that are unplugged and plugged in again, or whose port another
// program opens (an uploader). Tells the board exchange when to start and
// stop talking; offers it the port and the status label.

#include "link/board_link.h"
#include "link/board_talk.h"
#include "link/device_folders.h"
#include "link/device_watch.h"
#include "link/port_watch.h"
#include "link/reconnect.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>

struct DialogInspector;

class DeviceBar : public wxEvtHandler, public BoardLink {
public:
    DeviceBar();

    // Creates the group's controls on `parent`, at the start of `bar`; what
    // they start and stop goes to `talk`.
    void Build(wxWindow* parent, wxSizer* bar, BoardTalk& talk);
    // The state the user first sees: the port list, the remembered port and
    // rate, the watch on the machine's ports.
    void Start();
    // "Quit" with the link started: saves the settings and closes the port.
    void SaveAndClose();
    // Tear-down: the receive thread ends and nothing is watched any more.
    void Stop();

    // Reads what the device watch has to tell; from the main loop, whenever
    // it has something.
    void TakeDeviceEvents();

    Serial& Port() override { return serial; }
    void ShowLinkState(LinkState state, const std::string& failure = "") override;
    void ShowDevice(int identifier) override;
    void FollowThePort() override;
    void LetGoOfVanishedPort() override;
    bool WaitsForTheBoard() const override { return reconnect.Waiting(); }

private:
    friend struct DialogInspector;

    void RefreshPortList();
    wxArrayString PortItems() const;
    void SaveSettings();
    void LoadSettings();
    void OnRefreshPortList(wxCommandEvent& event);
    void OnOpenPort(wxCommandEvent& event);
    void OnClosePort(wxCommandEvent& event);
    void OnResetArduino(wxCommandEvent& event);
    void OnResetTimer(wxTimerEvent& event);

    // Boards coming and going, and other programs on the port (src/link/hotplug.cpp)
    bool OpenWatched(const std::string& port, int baud);
    void StepAside();
    void LetGo();
    void SayWhyLetGo(const std::string& reason);
    void TakeTheBoardBack();
    // The port list follows the device watch: re-read a moment after the
    // last event of a burst, without touching the box's text.
    void WatchDevices();
    void StopWatchingDevices();
    void OnPortListTimer(wxTimerEvent& event);
    // The port box's tooltip says what the named port is.
    void DescribeChosenPort();
    void OnPortBoxText(wxCommandEvent& event);

    BoardTalk* talk = nullptr;
    Serial serial;
    std::string openedPort; // the port box's text at the last successful Open
    int openedBaud = 0;
    DeviceFolders deviceFolders = MachineDeviceFolders();
    Reconnect reconnect; // the board on the open port, and the wait for its return
    // Opens and closes of the port's node, from just after the program's
    // open until Close or an unplug.
    std::unique_ptr<PortWatch> portWatch;
    std::unique_ptr<DeviceWatch> deviceWatch;
    unsigned int deviceWatchSource = 0; // its place in the main loop

    wxTextCtrl* deviceField = nullptr;
    wxStaticText* statusLabel = nullptr;
    wxComboBox* portBox = nullptr;
    wxComboBox* baudBox = nullptr;
    wxButton* openButton = nullptr;
    wxButton* resetButton = nullptr;
    wxButton* closeButton = nullptr;

    wxTimer resetTimer;    // ends the DTR pulse of "Reset (Arduino)"
    wxTimer portListTimer; // the end of a burst of device events
};
