#pragma once
// The line under an editor page's form: what the plugin's file holds for what
// is on the page and, after "Add", what the new section clashes with. Empty
// while no file is open. A screen reader reads it as the label it is.

#include "base/control_ids.h"

#include <wx/stattext.h>

#include <string>

// Bytes of the plugin's file as shown: UTF-8 where they are, else Latin-1.
wxString FileTextShown(const std::string& bytes);

class BindingLine {
public:
    wxStaticText* Build(wxWindow* page, ControlId id);
    // What the file holds; follows the page.
    void ShowBinding(const std::string& binding);
    // Stays until the next "Add" or until the file changes.
    void ShowClash(const std::string& clash);

private:
    void Show();

    wxStaticText* line = nullptr;
    std::string binding, clash;
};
