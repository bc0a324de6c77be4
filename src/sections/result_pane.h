#pragma once
// The left column: the remarks pane and the result pane under it.
// Owns both panes. Every editor page appends its sections here; nothing else
// reads or writes them. What they hold outlives the program: it is kept in a
// file a moment after each change and comes back at the next start.

#include "sections/pane_keeper.h"
#include "sections/section_sink.h"

#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

struct DialogInspector;

class ResultPane : public wxEvtHandler, public SectionSink {
public:
    ResultPane();

    // Creates the column's controls on `parent`; its sizer.
    wxSizer* Build(wxWindow* parent);
    // Shows what the panes held when the program last ended.
    void Start();
    // Tear-down: a change not yet kept is kept now.
    void Stop();

    void Append(const std::string& section) override;
    // What the result pane holds, in UTF-8.
    std::string ResultText() const;

private:
    friend struct DialogInspector;

    void OnPaneChanged(wxCommandEvent& event);
    void OnKeepTimer(wxTimerEvent& event);
    void KeepPanes();
    // Why the panes cannot be kept; empty once they are kept again.
    void ShowKeepFailure(const std::string& failure);

    wxTextCtrl* remarksPane = nullptr;
    wxTextCtrl* resultPane = nullptr;
    wxStaticText* keepingLine = nullptr;
    PaneKeeper keeper;
    // Started by a change, not by the ones after it: typing on, the panes
    // are kept every half second, however long the pane.
    wxTimer keepTimer;
};
