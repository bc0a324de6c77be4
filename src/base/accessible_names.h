#pragma once
// What a screen reader says about the dialog's fields, through GTK's
// accessibility objects; nothing shown changes.

#include <wx/string.h>
#include <wx/window.h>

// Gives every field, choice and combo box of the frame and of the four editor
// pages that is built under `window` (the dialog, or a page built later) the
// text of its label as accessible name, and relates the two.
void NameFieldsForScreenReaders(wxWindow* window);

// The name a screen reader gives a control that has no label of its own.
void NameForScreenReaders(wxWindow* control, const wxString& name);

// The text a screen reader gives after the control's name; empty for none.
void DescribeForScreenReaders(wxWindow* control, const wxString& description);
