#include "link/device_bar.h"

#include "base/accessible_names.h"
#include "base/controls.h"
#include "base/field_reading.h"
#include "base/settings.h"
#include "console/log.h"
#include "link/link_failure.h"
#include "link/port_list.h"

#include <wx/utils.h>

#include <cstdlib>

DeviceBar::DeviceBar()
{
    resetTimer.SetOwner(this, IdOf(ID_RESETTIMER));
    Bind(wxEVT_TIMER, &DeviceBar::OnResetTimer, this, IdOf(ID_RESETTIMER));
    portListTimer.SetOwner(this, IdOf(ID_PORTLISTTIMER));
    Bind(wxEVT_TIMER, &DeviceBar::OnPortListTimer, this, IdOf(ID_PORTLISTTIMER));
}

void DeviceBar::Build(wxWindow* parent, wxSizer* bar, BoardTalk& boardTalk)
{
    talk = &boardTalk;
    Put(bar, NewHeading(parent, ID_STATICTEXT1, "Device", BarFont(wxFONTWEIGHT_BOLD, "Arial")), {kAllCentred, 1});
    deviceField = NewTextField(parent, ID_TEXTCTRL22, "", wxSize(32, 21));
    Put(bar, deviceField, {kAllCentred, 0});
    statusLabel = NewHeading(parent, ID_STATICTEXT2, LookOf(LinkState::Disconnected).text, BarFont(wxFONTWEIGHT_BOLD));
    Put(bar, statusLabel, {kAllCentred, 0});
    Put(bar, NewHorizontalLine(parent, ID_STATICLINE7), {kAllExpand, 0});

    Put(bar, NewHeading(parent, ID_STATICTEXT24, "Serial port", BarFont(wxFONTWEIGHT_BOLD, "Arial")),
        {kAllCentred, 5});
    wxButton* refreshButton = NewButton(parent, ID_BUTTON4, "Refresh list");
    refreshButton->Bind(wxEVT_BUTTON, &DeviceBar::OnRefreshPortList, this);
    Put(bar, refreshButton, {kAllExpand, 1});
    portBox = NewComboBox(parent, ID_COMBOBOX1, wxSize(69, 21), {}, -1);
    portBox->Bind(wxEVT_TEXT, &DeviceBar::OnPortBoxText, this);
    portBox->Bind(wxEVT_COMBOBOX, &DeviceBar::OnPortBoxText, this);
    Put(bar, portBox, {kAllExpand, 1});
    Put(bar, NewLabel(parent, ID_STATICTEXT51, "Baudrate"), {kAllCentred, 0});
    baudBox = NewComboBox(parent, ID_COMBOBOX2, wxSize(79, 21), {"9600", "19200", "38400", "57600", "115200"}, 4);
    baudBox->Disable();
    Put(bar, baudBox, {kAllCentred, 5});
    openButton = NewButton(parent, ID_BUTTON1, "Open");
    openButton->Bind(wxEVT_BUTTON, &DeviceBar::OnOpenPort, this);
    Put(bar, openButton, {kAllExpand, 1});
    resetButton = NewButton(parent, ID_BUTTON8, "Reset (Arduino)");
    resetButton->Bind(wxEVT_BUTTON, &DeviceBar::OnResetArduino, this);
    Put(bar, resetButton, {kAllExpand, 1});
    closeButton = NewButton(parent, ID_BUTTON2, "Close", wxSize(62, 23));
    closeButton->Bind(wxEVT_BUTTON, &DeviceBar::OnClosePort, this);
    closeButton->Disable();
    Put(bar, closeButton, {kAllExpand, 1});
    PutSpacer(bar, 91, 12, {kAllCentred, 5});
    Put(bar, NewHorizontalLine(parent, ID_STATICLINE8), {kAllExpand, 0});
}

void DeviceBar::Start()
{
    ShowLinkState(LinkState::Disconnected);
    RefreshPortList();
    LoadSettings(); // after the refresh, so a remembered name is the box's text
    WatchDevices();
    DescribeChosenPort();
    resetButton->Disable();
}

// No thread may touch the dialog once it goes.
void DeviceBar::Stop()
{
    resetTimer.Stop();
    StopWatchingDevices();
    portListTimer.Stop();
    serial.Close();
}

void DeviceBar::ShowLinkState(LinkState state, const std::string& failure)
{
    const std::string shownTip(statusLabel->GetToolTipText().utf8_str());
    const std::string tip = NextStatusTip(shownTip, state, failure);
    if (tip != shownTip) {
        const wxString tipText = wxString::FromUTF8(tip);
        if (tip.empty())
            statusLabel->UnsetToolTip();
        else
            statusLabel->SetToolTip(tipText);
        DescribeForScreenReaders(statusLabel, tipText);
    }
    // Every message from the board says "Connected": restyling a label that
    // already shows it would cost a relayout per message.
    const LinkStateLook& look = LookOf(state);
    const wxColour colour(look.red, look.green, look.blue);
    if (statusLabel->GetLabel() == _(look.text) && statusLabel->GetForegroundColour() == colour)
        return;
    statusLabel->SetForegroundColour(colour);
    statusLabel->SetLabel(_(look.text));
}

wxArrayString DeviceBar::PortItems() const
{
    wxArrayString items;
    std::string text;
    if (ListPorts(text, deviceFolders.sysfsTty) == 0)
        return items;
    std::string line;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        items.push_back(_(wxString(line.c_str(), wxConvLibc)));
        line.clear();
    }
    return items;
}

void DeviceBar::RefreshPortList()
{
    portBox->Clear();
    for (const wxString& item : PortItems())
        portBox->Append(item);
}

void DeviceBar::OnRefreshPortList(wxCommandEvent&) { RefreshPortList(); }

void DeviceBar::ShowDevice(int identifier) { deviceField->SetValue(wxString::Format("%d", identifier)); }

void DeviceBar::OnOpenPort(wxCommandEvent&)
{
    ShowLinkState(LinkState::Disconnected);
    const int baud = FieldInteger(baudBox);
    const std::string port = FieldText(portBox);
    // A baud text that is not a positive number (possible only through the
    // settings file) is refused by the port, with the port's own lines.
    reconnect.End();
    if (OpenWatched(port, baud)) {
        reconnect.Remember(IdentifyPort(DevicePath(port), deviceFolders));
        talk->StartTalking();
        SaveSettings();
        openButton->Disable();
        closeButton->Enable();
        resetButton->Enable();
        portBox->Disable();
        openedPort = port;
        openedBaud = baud;
        SetConsoleColour(ConsoleColour::PortOpened);
        LogLine("Port %s opened at %d\n", port.c_str(), baud);
    } else {
        ShowLinkState(LinkState::Disconnected, serial.LastFailure());
        SetConsoleColour(ConsoleColour::PortFailed);
        LogLine("Could not open port %s\n", port.c_str());
    }
    SetConsoleColour(ConsoleColour::Normal);
}

void DeviceBar::OnClosePort(wxCommandEvent&)
{
    ShowLinkState(LinkState::Disconnected);
    talk->StopTalking();
    closeButton->Disable();
    openButton->Enable();
    resetButton->Disable();
    portBox->Enable();
    reconnect.End();
    portWatch.reset();
    serial.Close();
    LogLine("Port %s closed\n", FieldText(portBox).c_str());
}

void DeviceBar::OnResetArduino(wxCommandEvent&)
{
    ShowLinkState(LinkState::Disconnected);
    talk->RestartTalking(); // whether or not a port is open
    serial.DtrOff();
    resetTimer.Start(500, wxTIMER_CONTINUOUS);
}

void DeviceBar::OnResetTimer(wxTimerEvent&)
{
    serial.DtrOn();
    resetTimer.Stop();
}

void DeviceBar::SaveAndClose()
{
    SaveSettings();
    serial.Close();
    LogLine("Port %s closed\n", FieldText(portBox).c_str());
}

// A file that cannot be written is not the user's problem here: one log
// line says so.
void DeviceBar::SaveSettings()
{
    std::string failure;
    if (!WriteSettings({{"SerialPort", portBox->GetValue()}, {"BaudRate", baudBox->GetValue()}}, failure))
        LogLine("The settings are not written: %s\n", failure.c_str());
}

void DeviceBar::LoadSettings()
{
    portBox->SetValue(ReadSetting("SerialPort", "Select port"));
    baudBox->SetValue(ReadSetting("BaudRate", "115200"));
}
