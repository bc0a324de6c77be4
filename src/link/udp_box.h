#pragma once
// The device bar's UDP group: the "UDP port" field and "Start"/"Stop".
// Owns the controls and the UDP server, which takes datagrams in and drops
// them. Tells others nothing.

#include "link/udp_server.h"

#include <wx/button.h>
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

class UdpBox : public wxEvtHandler {
public:
    UdpBox();
    // Creates the group's controls on `parent`, at the end of `bar`.
    void Build(wxWindow* parent, wxSizer* bar);
    // Ends the server's receive thread.
    void Stop();

private:
    void OnUdpStart(wxCommandEvent& event);
    void OnUdpStop(wxCommandEvent& event);

    UdpServer udpServer;
    wxTextCtrl* udpPortField = nullptr;
    wxButton* udpStartButton = nullptr;
    wxButton* udpStopButton = nullptr;
};
