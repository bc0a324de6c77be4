#include "base/settings.h"

#include "base/replace_file.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kAppName = "KorvaneConfigHelperExtIO";

wxString SettingsFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const wxString folder = xdg && *xdg ? wxString(xdg) : wxGetHomeDir() + "/.config";
    return folder + "/" + kAppName + ".conf";
}

std::unique_ptr<wxFileConfig> OpenSettings()
{
    return std::make_unique<wxFileConfig>(kAppName, wxEmptyString, SettingsFile(), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
}

} // namespace

wxString ReadSetting(const wxString& key, const wxString& fallback)
{
    const wxLogNull quiet; // an unreadable or garbled file gives the defaults
    return OpenSettings()->Read(key, fallback);
}

// wxFileConfig's own Flush removes the old file before it renames the new
// one into place, and makes neither last on disk: a crash or a power cut
// there loses the settings. They are written whole instead.
bool WriteSettings(const std::vector<std::pair<wxString, wxString>>& values, std::string& failure)
{
    const wxLogNull quiet; // a garbled file read first is no message either
    const auto settings = OpenSettings();
    for (const auto& [key, value] : values)
        settings->Write(key, value);
    wxMemoryOutputStream text;
    settings->Save(text); // which leaves nothing for Flush when the settings go
    std::string bytes(text.GetSize(), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    return ReplaceFile(std::string(SettingsFile().fn_str()), bytes, failure);
}
