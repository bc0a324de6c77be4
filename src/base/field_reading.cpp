/*
 * Reads field text as bytes in the C library's character set, reads integers from that text, and
 * writes field text only where it would change.
 */
#include "base/field_reading.h"

#include "base/number_text.h"

std::string FieldText(const wxTextEntry* field)
{
    const wxString text = field->GetValue(); // outlives the converted bytes
    const wxScopedCharBuffer bytes = text.mb_str(wxConvLibc);
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

int FieldInteger(const wxTextEntry* field) { return ReadInteger(FieldText(field)); }

void ShowText(wxTextEntry* field, const wxString& text)
{
    if (field->GetValue() != text)
        field->SetValue(text);
}

// Unlike ShowText, this sets the target even when the two texts already match.
void CopyText(const wxTextEntry* source, wxTextEntry* target) { target->SetValue(source->GetValue()); }
