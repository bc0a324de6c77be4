#pragma once
// The plugin's INI file, under the result pane: "Open INI file...", "Write
// to INI file", a line naming the open file and what it holds, and what is
// wrong in it. Owns the open file, read into memory; the editor pages ask it
// what the file binds, and hear from it when the file changes. The file is
// opened again at the next start.

#include "sections/plugin_bindings.h"
#include "sections/plugin_file.h"

#include <wx/button.h>
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <functional>
#include <optional>
#include <vector>

struct DialogInspector;

// The result pane's text, as the file box writes it.
using PaneSource = std::function<std::string()>;

class PluginFileBox : public wxEvtHandler, public PluginBindings {
public:
    explicit PluginFileBox(PaneSource pane);

    // Creates the box's controls on `parent`; its sizer.
    wxSizer* Build(wxWindow* parent);
    // Opens `path` when it is not empty, else the file opened last.
    void Start(const std::string& path);

    const PluginFile* OpenFile() const override { return file ? &*file : nullptr; }
    std::string ClashOf(const std::string& section) const override;
    void Listen(BindingListener& listener) override { listeners.push_back(&listener); }

private:
    friend struct DialogInspector;

    void OnOpen(wxCommandEvent& event);
    void OnWrite(wxCommandEvent& event);
    // Reads `path` and, when it can be read, makes it the open file.
    void Open(const std::string& path);
    // Takes `read` as the open file and tells the pages.
    void Take(PluginFile read);
    // Whether the user confirms `plan`; `note` goes first.
    bool Confirm(const MergePlan& plan, const std::string& note);
    void ShowOutcome(const std::string& outcome);
    void ShowFile();

    PaneSource pane;
    wxWindow* parent = nullptr;
    wxButton* writeButton = nullptr;
    wxStaticText* fileLine = nullptr;    // the open file and what it holds; what the last step did
    wxStaticText* problemLine = nullptr; // what is wrong in the file
    std::optional<PluginFile> file;
    std::string outcome; // of the last open or write that did not succeed, or what a write did
    std::vector<BindingListener*> listeners;
};
