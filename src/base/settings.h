#pragma once
// The user's remembered settings: a few named texts in
// $XDG_CONFIG_HOME/KorvaneConfigHelperExtIO.conf (~/.config when the
// variable is not set), with /etc/KorvaneConfigHelperExtIO.conf supplying
// values missing there.

#include <wx/string.h>

#include <utility>
#include <vector>

// The value of `key`, or `fallback` when neither file has it (or a file
// cannot be read).
wxString ReadSetting(const wxString& key, const wxString& fallback);

// Writes these values, keeping every other one in the file. The file is
// replaced whole, so a crash or a power cut never leaves it half written;
// false with `failure` saying why.
bool WriteSettings(const std::vector<std::pair<wxString, wxString>>& values, std::string& failure);
