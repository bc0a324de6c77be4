#include "link/device_bar.h"

#include "base/accessible_names.h"
#include "base/controls.h"
#include "base/field_reading.h"
#include "link/link_failure.h"

#include <gtk/gtk.h>

#include <cstddef>

namespace {

// The buttons and the port box in each phase of the connection.
struct PhaseLook {
    LinkPhase phase;
    bool open, close, reset, portBox;
};

// In the order of LinkPhase. While the board is waited for, "Close" ends
// the wait; there is no port to reset.
constexpr PhaseLook kPhaseLooks[] = {
    {LinkPhase::Closed, true, false, false, true},
    {LinkPhase::Held, false, true, true, false},
    {LinkPhase::Waiting, false, true, false, false},
};

const PhaseLook& LookOf(LinkPhase phase) { return kPhaseLooks[static_cast<std::size_t>(phase)]; }

// Four lines of small type under the link's buttons, as wide as the bar:
// room for the reasons the link gives, in the height the bar has to spare.
// A reason too long for them loses its middle, so the port and what went
// wrong with it both show; the status label's tooltip has it all.
constexpr int kReasonLines = 4;

wxStaticText* NewReasonLine(wxWindow* parent)
{
    auto* line = new wxStaticText(parent, IdOf(ID_STATICTEXT74), "", wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL, NameOf(ID_STATICTEXT74));
    wxFont font = BarFont(wxFONTWEIGHT_NORMAL);
    font.SetPointSize(8);
    line->SetFont(font);
    line->SetMinSize(wxSize(-1, kReasonLines * line->GetCharHeight()));
    GtkLabel* label = GTK_LABEL(line->GetHandle());
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_lines(label, kReasonLines);
    NameForScreenReaders(line, _("Link problem"));
    return line;
}

// Sets a control's tooltip and what a screen reader says after its name.
void ShowTip(wxWindow* control, const std::string& tip)
{
    const wxString text = wxString::FromUTF8(tip);
    if (tip.empty())
        control->UnsetToolTip();
    else
        control->SetToolTip(text);
    DescribeForScreenReaders(control, text);
}

} // namespace

void DeviceBar::Build(wxWindow* parent, wxSizer* bar)
{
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
    Put(bar, closeButton, {kAllExpand, 1});
    reasonLine = NewReasonLine(parent);
    Put(bar, reasonLine, {kAllExpand, 5});
    Put(bar, NewHorizontalLine(parent, ID_STATICLINE8), {kAllExpand, 0});
}

// The list first, so a remembered name is the box's text.
void DeviceBar::Start()
{
    ShowLinkState(LinkState::Disconnected);
    ShowPhase(connection.Phase());
    RefreshPortList();
    const LinkSettings remembered = connection.RememberedSettings();
    portBox->SetValue(wxString::FromUTF8(remembered.port));
    baudBox->SetValue(wxString::FromUTF8(remembered.baudRate));
    DescribeChosenPort();
}

void DeviceBar::Quit() { connection.Quit(Shown(), FieldText(portBox)); }

// Whatever happened to the port, the label says "Disconnected" until the
// board answers, and the reason line why, as long as that holds.
void DeviceBar::Told(const LinkNews& news)
{
    if (news.event == LinkEvent::PortsChanged) {
        FollowPortList();
        return;
    }
    ShowLinkState(LinkState::Disconnected, news.reason);
    ShowPhase(connection.Phase());
}

void DeviceBar::ShowPhase(LinkPhase phase)
{
    const PhaseLook& look = LookOf(phase);
    openButton->Enable(look.open);
    closeButton->Enable(look.close);
    resetButton->Enable(look.reset);
    portBox->Enable(look.portBox);
}

void DeviceBar::ShowLinkState(LinkState state, const std::string& failure)
{
    ShowWhy(state, failure);
    // Every message from the board says "Connected": restyling a label that
    // already shows it would cost a relayout per message.
    if (state == shownState)
        return;
    shownState = state;
    const LinkStateLook& look = LookOf(state);
    statusLabel->SetForegroundColour(wxColour(look.red, look.green, look.blue));
    statusLabel->SetLabel(_(look.text));
}

// A reason holds until the label turns again: a new failure replaces it,
// and any other turn (Open, Close, Reset, the board back or answering, the
// watchdog) ends it. The tooltip keeps the last one until the board answers.
void DeviceBar::ShowWhy(LinkState state, const std::string& failure)
{
    if (const std::string tip = NextStatusTip(statusTip, state, failure); tip != statusTip) {
        statusTip = tip;
        ShowTip(statusLabel, statusTip);
    }
    if (failure == reason)
        return;
    reason = failure;
    reasonLine->SetLabelText(wxString::FromUTF8(reason));
    DescribeForScreenReaders(reasonLine, wxString::FromUTF8(reason));
}

void DeviceBar::ShowDevice(int identifier) { deviceField->SetValue(wxString::Format("%d", identifier)); }

LinkSettings DeviceBar::Shown() const { return {portBox->GetValue().utf8_string(), baudBox->GetValue().utf8_string()}; }

wxArrayString DeviceBar::PortItems() const
{
    wxArrayString items;
    for (const std::string& name : connection.PortNames())
        items.push_back(_(wxString(name.c_str(), wxConvLibc)));
    return items;
}

void DeviceBar::RefreshPortList()
{
    portBox->Clear();
    for (const wxString& item : PortItems())
        portBox->Append(item);
}

// Only the items change: what the user typed or picked stays in the box, and
// an open port is not touched.
void DeviceBar::FollowPortList()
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

void DeviceBar::DescribeChosenPort()
{
    const std::string description = connection.DescribePort(FieldText(portBox));
    if (description != portDescription) {
        portDescription = description;
        ShowTip(portBox, portDescription);
    }
}

void DeviceBar::OnRefreshPortList(wxCommandEvent&) { RefreshPortList(); }

void DeviceBar::OnOpenPort(wxCommandEvent&)
{
    connection.Open({FieldText(portBox), FieldInteger(baudBox), Shown()});
}

void DeviceBar::OnClosePort(wxCommandEvent&) { connection.Close(FieldText(portBox)); }

void DeviceBar::OnResetArduino(wxCommandEvent&) { connection.Reset(); }

void DeviceBar::OnPortBoxText(wxCommandEvent&) { DescribeChosenPort(); }
