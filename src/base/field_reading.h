#pragma once
// How handlers read the dialog's fields: texts through the C library's
// character set (a text that does not convert counts as empty), numbers
// from the whole text.

#include <wx/textctrl.h>

#include <string>

std::string FieldText(const wxTextEntry* field);
int FieldInteger(const wxTextEntry* field);
// Sets the field's text, as a normal text change, where it differs: an
// unchanged text raises no event and costs no redraw.
void ShowText(wxTextEntry* field, const wxString& text);
// Sets the target's text to the source's, as a normal text change.
void CopyText(const wxTextEntry* source, wxTextEntry* target);
