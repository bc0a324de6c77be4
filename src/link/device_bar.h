#pragma once
// The device bar's link group, the view of the board connection: the Device
// field, the status label and the reason line under it, the port list and
// the baud rate, Open, Reset (Arduino) and Close. Owns those controls and
// their handlers; what the user asks goes to the connection, and what the
// connection and the board exchange tell, it shows.

#include "link/board_connection.h"
#include "link/link_news.h"
#include "link/link_view.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>

class DeviceBar : public LinkListener, public LinkView {
public:
    explicit DeviceBar(BoardConnection& connection) : connection(connection) {}

    // Creates the group's controls on `parent`, at the start of `bar`.
    void Build(wxWindow* parent, wxSizer* bar);
    // The state the user first sees: the port list, the remembered port
    // and rate.
    void Start();
    // "Quit": a held port is released, the boxes' texts remembered.
    void Quit();

    void Told(const LinkNews& news) override;
    void ShowLinkState(LinkState state, const std::string& failure = "") override;
    void ShowDevice(int identifier) override;

private:
    void ShowPhase(LinkPhase phase);
    void ShowWhy(LinkState state, const std::string& failure);
    LinkSettings Shown() const;
    wxArrayString PortItems() const;
    void RefreshPortList();
    // The port list follows the machine without touching the box's text.
    void FollowPortList();
    // The port box's tooltip says what the named port is.
    void DescribeChosenPort();
    void OnRefreshPortList(wxCommandEvent& event);
    void OnOpenPort(wxCommandEvent& event);
    void OnClosePort(wxCommandEvent& event);
    void OnResetArduino(wxCommandEvent& event);
    void OnPortBoxText(wxCommandEvent& event);

    BoardConnection& connection;
    std::optional<LinkState> shownState; // none until Start styles the label
    // The status label's tooltip: why the link failed last, until the
    // board answers again; and the reason line's text: why it is down now.
    std::string statusTip;
    std::string reason;
    std::string portDescription; // the port box's tooltip

    wxTextCtrl* deviceField = nullptr;
    wxStaticText* statusLabel = nullptr;
    wxStaticText* reasonLine = nullptr;
    wxComboBox* portBox = nullptr;
    wxComboBox* baudBox = nullptr;
    wxButton* openButton = nullptr;
    wxButton* resetButton = nullptr;
    wxButton* closeButton = nullptr;
};
