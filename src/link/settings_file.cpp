#include "link/settings_file.h"

#include "base/replace_file.h"
#include "console/log.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kAppName = "KorvaneConfigHelperExtIO";

wxString SettingsPath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const wxString folder = xdg && *xdg ? wxString(xdg) : wxGetHomeDir() + "/.config";
    return folder + "/" + kAppName + ".conf";
}

std::unique_ptr<wxFileConfig> OpenSettings()
{
    return std::make_unique<wxFileConfig>(kAppName, wxEmptyString, SettingsPath(), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
}

} // namespace

LinkSettings SettingsFile::Load()
{
    const wxLogNull quiet; // an unreadable or garbled file gives the defaults
    const auto settings = OpenSettings();
    return {settings->Read("SerialPort", "Select port").utf8_string(),
            settings->Read("BaudRate", "115200").utf8_string()};
}

// wxFileConfig's own Flush removes the old file before it renames the new
// one into place, and makes neither last on disk: a crash or a power cut
// there loses the settings. They are written whole instead.
void SettingsFile::Save(const LinkSettings& shown)
{
    const wxLogNull quiet; // a garbled file read first is no message either
    const auto settings = OpenSettings();
    settings->Write("SerialPort", wxString::FromUTF8(shown.port));
    settings->Write("BaudRate", wxString::FromUTF8(shown.baudRate));
    wxMemoryOutputStream text;
    settings->Save(text); // which leaves nothing for Flush when the settings go
    std::string bytes(text.GetSize(), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    std::string failure;
    if (!ReplaceFile(std::string(SettingsPath().fn_str()), bytes, failure))
        LogLine("The settings are not written: %s\n", failure.c_str());
}
