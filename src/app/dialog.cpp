// Construction of the dialog: the frame and pages, the timers, the event
// wiring and the state the user sees when the dialog first appears.

#include "app/dialog.h"

#include "base/accessible_names.h"
#include "base/controls.h"
#include "console/debug_console.h"
#include "exchange/handover.h"
#include "link/udp_controls.h"

loggerDialog::loggerDialog(wxWindow* parent, wxWindowID id)
{
    // After every timer tick the toolkit would send idle and update-UI events
    // to each of the dialog's two hundred controls, though none of them asks
    // for these events; now only windows that ask get them. The toolkit's own
    // upkeep of each window (OnInternalIdle) goes on regardless.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    // The default dialog style has a caption, a system menu and a close box,
    // and no resize border.
    Create(parent, id, _("wxWidgets app"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
           "wxID_ANY");
    BuildFrame();
    NameFieldsForScreenReaders(this);
    // Nothing here handles the erase event, and sending it makes the toolkit
    // build a drawing context, with a look-up of the theme's colours and font,
    // for the dialog and each page at every repaint. The theme's background
    // is drawn the same without it.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    for (wxPanel* page : pages)
        page->SetBackgroundStyle(wxBG_STYLE_SYSTEM);

    linkTimer.SetOwner(this, IdOf(ID_LINKTIMER));
    linkTimer.Start(20, wxTIMER_CONTINUOUS);
    resetTimer.SetOwner(this, IdOf(ID_RESETTIMER));
    resetTimer.Start(999999, wxTIMER_ONE_SHOT);
    portListTimer.SetOwner(this, IdOf(ID_PORTLISTTIMER));

    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    ConnectEvents();
    FinishInitialisation();
}

// No thread may touch the dialog once it goes: the receive threads end and
// the output comes back from the console before any member is destroyed.
loggerDialog::~loggerDialog()
{
    linkTimer.Stop();
    resetTimer.Stop();
    StopWatchingDevices();
    portListTimer.Stop();
    StopMonitorFrames();
    serial.Close();
    udpServer.Stop();
    CloseDebugConsole();
}

namespace {

// What the toolkit does for one window at idle time, leaving out its children.
bool IdleUpkeepOf(wxWindow* window, wxIdleEvent& event)
{
    window->OnInternalIdle();
    if (wxIdleEvent::GetMode() != wxIDLE_PROCESS_ALL && !window->HasExtraStyle(wxWS_EX_PROCESS_IDLE))
        return false;
    event.SetEventObject(window);
    window->HandleWindowEvent(event);
    return event.MoreRequested();
}

} // namespace

// The toolkit visits every window at idle time, after every tick of the link
// timer. Most of the dialog's windows sit on the notebook pages out of sight,
// which need no upkeep until they come into view; the first idle time after
// that does what was left (their tab order, say).
bool loggerDialog::SendIdleEvents(wxIdleEvent& event)
{
    bool needMore = IdleUpkeepOf(this, event);
    for (wxWindow* child : GetChildren()) {
        if (child != notebook) {
            needMore |= child->SendIdleEvents(event);
            continue;
        }
        needMore |= IdleUpkeepOf(notebook, event);
        if (wxWindow* page = notebook->GetCurrentPage())
            needMore |= page->SendIdleEvents(event);
    }
    return needMore;
}

namespace {

// One row of the event wiring: which control, which event, which handler.
struct Wire {
    ControlId source;
    wxEventType type;
    wxObjectEventFunction handler;
};

} // namespace

void loggerDialog::ConnectEvents()
{
    // In this order; several controls share a handler where they act alike.
    const Wire wiring[] = {
        {ID_CHOICE2, wxEVT_CHOICE, wxCommandEventHandler(loggerDialog::OnControlChoice)},
        {ID_CHOICE1, wxEVT_CHOICE, wxCommandEventHandler(loggerDialog::OnControlChoice)},
        {ID_BUTTON5, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnAddControlSection)},
        {ID_CHOICE7, wxEVT_CHOICE, wxCommandEventHandler(loggerDialog::OnInputDatarefChoice)},
        {ID_BUTTON18, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnInputCaptureMax)},
        {ID_BUTTON19, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnInputCaptureCenter)},
        {ID_BUTTON20, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnInputCaptureMin)},
        {ID_CHECKBOX4, wxEVT_CHECKBOX, wxCommandEventHandler(loggerDialog::OnInputHasCenter)},
        {ID_BUTTON21, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnAddInputSection)},
        {ID_PANEL6, wxEVT_PAINT, wxPaintEventHandler(loggerDialog::OnInputPagePaint)},
        {ID_CHOICE4, wxEVT_CHOICE, wxCommandEventHandler(loggerDialog::OnIndicationChoice)},
        {ID_CHOICE3, wxEVT_CHOICE, wxCommandEventHandler(loggerDialog::OnIndicationChoice)},
        {ID_BUTTON6, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnAddIndicationSection)},
        {ID_BUTTON15, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnPresetValue1)},
        {ID_BUTTON16, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnPresetValue2)},
        {ID_BUTTON17, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnPresetValue3)},
        {ID_CHOICE6, wxEVT_CHOICE, wxCommandEventHandler(loggerDialog::OnAxisDatarefChoice)},
        {ID_CHOICE5, wxEVT_CHOICE, wxCommandEventHandler(loggerDialog::OnAxisChanged)},
        {ID_BUTTON12, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnAxisCaptureMax)},
        {ID_BUTTON13, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnAxisCaptureCenter)},
        {ID_BUTTON14, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnAxisCaptureMin)},
        {ID_CHECKBOX3, wxEVT_CHECKBOX, wxCommandEventHandler(loggerDialog::OnAxisHasCenter)},
        {ID_BUTTON10, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnAddAxisSection)},
        {ID_BUTTON7, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnClearOutputs)},
        {ID_BUTTON11, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnClearOutputs)},
        {ID_NOTEBOOK1, wxEVT_NOTEBOOK_PAGE_CHANGED, wxNotebookEventHandler(loggerDialog::OnPageChanged)},
        {ID_COMBOBOX3, wxEVT_COMBOBOX, wxCommandEventHandler(loggerDialog::OnClearAll)},
        {ID_BUTTON24, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnClearAll)},
        {ID_COMBOBOX4, wxEVT_COMBOBOX, wxCommandEventHandler(loggerDialog::OnClearAll)},
        {ID_BUTTON4, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnRefreshPortList)},
        {ID_COMBOBOX1, wxEVT_TEXT, wxCommandEventHandler(loggerDialog::OnPortBoxText)},
        {ID_COMBOBOX1, wxEVT_COMBOBOX, wxCommandEventHandler(loggerDialog::OnPortBoxText)},
        {ID_BUTTON1, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnOpenPort)},
        {ID_BUTTON8, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnResetArduino)},
        {ID_BUTTON2, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnClosePort)},
        {ID_BUTTON22, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnUdpStart)},
        {ID_BUTTON23, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnUdpStop)},
        {ID_BUTTON9, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnConsoleToggle)},
        {ID_BUTTON3, wxEVT_BUTTON, wxCommandEventHandler(loggerDialog::OnQuit)},
        {ID_LINKTIMER, wxEVT_TIMER, wxTimerEventHandler(loggerDialog::OnLinkTimer)},
        {ID_RESETTIMER, wxEVT_TIMER, wxTimerEventHandler(loggerDialog::OnResetTimer)},
        {ID_PORTLISTTIMER, wxEVT_TIMER, wxTimerEventHandler(loggerDialog::OnPortListTimer)},
    };
    for (const Wire& wire : wiring) {
        // Paint events do not travel up to the dialog: that one is connected
        // on the NumCtrls panel itself, with the dialog handling it.
        wxWindow* source = wire.type == wxEVT_PAINT ? PanelOf(Page::NumCtrls) : static_cast<wxWindow*>(this);
        const int id = wire.type == wxEVT_PAINT ? wxID_ANY : IdOf(wire.source);
        source->Connect(id, wxID_ANY, wire.type, wire.handler, nullptr, this);
    }
    WatchLinkFields();
}

void loggerDialog::FinishInitialisation()
{
    SetTitle(_("Config helper 0.3.2 - extended IO edition"));

    ShowLinkState(LinkState::Disconnected);
    linkWatchdog = 0;

    RefreshPortList();
    LoadSettings(); // after the refresh, so a remembered name is the box's text
    WatchDevices();
    DescribeChosenPort();

    PublishDialog(this);

    UpdateControlFields();
    UpdateIndicationFields();
    outputMemory.ClearAll();
    ReadLinkFields();

    resetButton->Disable();
    resetTimer.Stop();
    consoleToggle = 0;

    axisChoice->SetSelection(0);
    HighlightAxis(0);

    notebook->Refresh(true);
    udpServer.SetCallback(IgnoreDatagram);
}
