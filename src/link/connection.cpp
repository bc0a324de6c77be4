// The device bar's serial controls: port list, Open, Close, Reset (Arduino),
// Quit, and the two remembered settings.

#include "app/dialog.h"
#include "base/accessible_names.h"
#include "base/field_reading.h"
#include "console/log.h"
#include "exchange/handover.h"
#include "link/link_failure.h"
#include "link/port_list.h"

#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {

constexpr const char* kAppName = "KorvaneConfigHelperExtIO";

// The user's settings file under the XDG configuration folder; values
// missing there are looked for in the machine-wide file.
wxString SettingsFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const wxString folder = xdg && *xdg ? wxString(xdg) : wxGetHomeDir() + "/.config";
    return folder + "/" + kAppName + ".conf";
}

std::unique_ptr<wxFileConfig> OpenSettings()
{
    return std::make_unique<wxFileConfig>(kAppName, wxEmptyString, SettingsFile(), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
}

} // namespace

void loggerDialog::ShowLinkState(LinkState state, const std::string& failure)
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

wxArrayString loggerDialog::PortItems() const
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

void loggerDialog::RefreshPortList()
{
    portBox->Clear();
    for (const wxString& item : PortItems())
        portBox->Append(item);
}

void loggerDialog::OnRefreshPortList(wxCommandEvent&) { RefreshPortList(); }

void loggerDialog::OnOpenPort(wxCommandEvent&)
{
    ShowLinkState(LinkState::Disconnected);
    serial.SetCallback(SerialReceiveCallback);
    const int baud = FieldInteger(baudBox);
    const std::string port = FieldText(portBox);
    // A baud text that is not a positive number (possible only through the
    // settings file) is refused by the port, with the port's own lines.
    reconnect.End();
    if (serial.Open(port.c_str(), baud)) {
        reconnect.Remember(IdentifyPort(DevicePath(port), deviceFolders));
        linkSchedule.Start();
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

void loggerDialog::OnClosePort(wxCommandEvent&)
{
    ShowLinkState(LinkState::Disconnected);
    linkSchedule.Stop();
    closeButton->Disable();
    openButton->Enable();
    resetButton->Disable();
    portBox->Enable();
    reconnect.End();
    serial.Close();
    LogLine("Port %s closed\n", FieldText(portBox).c_str());
}

void loggerDialog::OnResetArduino(wxCommandEvent&)
{
    ShowLinkState(LinkState::Disconnected);
    linkWatchdog = 0;
    linkSchedule.Start(); // whether or not a port is open
    serial.DtrOff();
    resetTimer.Start(500, wxTIMER_CONTINUOUS);
}

void loggerDialog::OnResetTimer(wxTimerEvent&)
{
    serial.DtrOn();
    resetTimer.Stop();
}

void loggerDialog::OnQuit(wxCommandEvent&)
{
    if (linkSchedule.Started()) {
        SaveSettings();
        serial.Close();
        LogLine("Port %s closed\n", FieldText(portBox).c_str());
    }
    LogLine("Program closed\n");
    Close(false);
}

void loggerDialog::SaveSettings()
{
    const wxLogNull quiet; // a folder that cannot be written is not the user's problem here
    wxFileName::Mkdir(wxFileName(SettingsFile()).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const auto settings = OpenSettings();
    settings->Write("SerialPort", portBox->GetValue());
    settings->Write("BaudRate", baudBox->GetValue());
    settings->Flush();
}

void loggerDialog::LoadSettings()
{
    const wxLogNull quiet; // an unreadable or garbled file gives the defaults
    const auto settings = OpenSettings();
    portBox->SetValue(settings->Read("SerialPort", "Select port"));
    baudBox->SetValue(settings->Read("BaudRate", "115200"));
}
