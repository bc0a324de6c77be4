#pragma once
// The line under an editor page's form: what the plugin's file holds for what
// is on the page and, after "Add", what the new section clashes with. Empty
// while no file is open. A screen reader reads it as the label it is.

#include "base/control_ids.h"
#include "sections/plugin_bindings.h"
#include "sections/section_sink.h"

#include <wx/stattext.h>

#include <functional>
#include <string>

class PluginFile;

// Bytes of the plugin's file as shown: UTF-8 where they are, else Latin-1.
wxString FileTextShown(const std::string& bytes);

class BindingLine : public BindingListener {
public:
    // What the open file holds for what is on the page now.
    using Describe = std::function<std::string(const PluginFile& file)>;
    BindingLine(PluginBindings& bindings, Describe describe);

    wxStaticText* Build(wxWindow* page, ControlId id);
    // Follows the page: called when what is on the page changes.
    void ShowBinding();
    // Appends `section` to the results; what it clashes with stays shown
    // until the next "Add" or until the file changes.
    void Append(SectionSink& results, const std::string& section);

    void PluginFileChanged() override;

private:
    // What the open file holds for the page now; empty while none is open.
    std::string Described() const;
    void Show();

    PluginBindings& bindings;
    Describe describe;
    wxStaticText* line = nullptr;
    std::string binding, clash;
};
