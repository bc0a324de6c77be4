/*
 * Builds the UDP group's controls and switches them between idle and serving. Start parses the
 * port field and starts the server, and only on success locks the field and the Start button and
 * enables Stop; Stop undoes that. The constructor gives the server a callback that discards every
 * datagram, so nothing received goes further.
 */
#include "link/udp_box.h"

#include "base/controls.h"
#include "base/field_reading.h"
#include "base/number_text.h"

namespace {
// Drops each datagram; the server's receive loop does not look at the returned value.
int IgnoreDatagram(char*, int) { return 0; }
} // namespace

UdpBox::UdpBox() { udpServer.SetCallback(IgnoreDatagram); }

void UdpBox::Build(wxWindow* parent, wxSizer* bar)
{
    Put(bar, NewHeading(parent, ID_STATICTEXT55, "UDP server", BarFont(wxFONTWEIGHT_BOLD)), {kAllCentred, 0});
    auto* portRow = NewGrid(0, 3);
    Put(portRow, NewHeading(parent, ID_STATICTEXT32, "UDP port", BarFont(wxFONTWEIGHT_NORMAL, "Arial")),
        {kAllCentred, 5});
    udpPortField = NewTextField(parent, ID_TEXTCTRL47, "12345", wxSize(47, 21));
    Put(portRow, udpPortField, {kAllCentred, 5});
    Put(bar, portRow, {kAllCentred, 0});
    auto* startStopRow = NewGrid(0, 3);
    udpStartButton = NewButton(parent, ID_BUTTON22, "Start", wxSize(52, 23));
    udpStartButton->Bind(wxEVT_BUTTON, &UdpBox::OnUdpStart, this);
    Put(startStopRow, udpStartButton, {kAllCentred, 5});
    udpStopButton = NewButton(parent, ID_BUTTON23, "Stop", wxSize(49, 23));
    udpStopButton->Bind(wxEVT_BUTTON, &UdpBox::OnUdpStop, this);
    Put(startStopRow, udpStopButton, {kAllCentred, 5});
    Put(bar, startStopRow, {kAllCentred, 0});
    Put(bar, NewHorizontalLine(parent, ID_STATICLINE9), {kAllExpand, 0});
}

void UdpBox::Stop() { udpServer.Stop(); }

void UdpBox::OnUdpStart(wxCommandEvent&)
{
    // Not a whole number: no port to bind, so it fails like a port in use.
    const std::optional<int> port = ParseInteger(FieldText(udpPortField));
    // Start returns non-zero when the socket, bind or thread start fails, so the controls stay as
    // they are and the user can try another port.
    if (!port || udpServer.Start(*port) != 0)
        return;
    udpStartButton->Disable();
    udpPortField->Disable();
    udpStopButton->Enable();
}

void UdpBox::OnUdpStop(wxCommandEvent&)
{
    udpServer.Stop();
    udpStartButton->Enable();
    udpPortField->Enable();
    udpStopButton->Disable();
}
