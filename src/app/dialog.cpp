// Construction of the dialog: the parts in the order the user sees them, the
// state the user sees when the dialog first appears, and the tear-down.

#include "app/dialog.h"

#include "base/accessible_names.h"
#include "console/log.h"

loggerDialog::loggerDialog(wxWindow* parent, wxWindowID id, const std::string& pluginFilePath)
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
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);

    SetTitle(_("Config helper 0.3.2 - extended IO edition"));
    results.Start();
    pluginFile.Start(pluginFilePath);
    connection.Tell(deviceBar);
    connection.TalkThrough(exchange);
    connection.Start();
    deviceBar.Start();
    exchange.Start();
    notebook->Refresh(true);
}

// No thread may touch the dialog once it goes: the receive threads end and
// the output comes back from the console before any member is destroyed.
// The panes are kept first, while the console still shows what that logs.
loggerDialog::~loggerDialog()
{
    results.Stop();
    exchange.Stop();
    connection.Stop();
    udp.Stop();
    console.Stop();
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

void loggerDialog::OnPageChanged(wxNotebookEvent&)
{
    exchange.PageInFront(static_cast<Page>(notebook->GetSelection()));
}

// Saves the settings and closes the port if one is held; the close box ends
// the program without either.
void loggerDialog::OnQuit(wxCommandEvent&)
{
    deviceBar.Quit();
    LogLine("Program closed\n");
    Close(false);
}
