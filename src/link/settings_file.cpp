/*
 * Reads the two link settings through the settings module and writes them back, passing port and
 * rate as UTF-8 text; a failed write only leaves a log line.
 */
#include "link/settings_file.h"

#include "base/settings.h"
#include "console/log.h"

LinkSettings SettingsFile::Load()
{
    return {ReadSetting("SerialPort", "Select port").utf8_string(), ReadSetting("BaudRate", "115200").utf8_string()};
}

void SettingsFile::Save(const LinkSettings& shown)
{
    std::string failure;
    if (!WriteSettings({{"SerialPort", wxString::FromUTF8(shown.port)}, {"BaudRate", wxString::FromUTF8(shown.baudRate)}},
                       failure))
        LogLine("The settings are not written: %s\n", failure.c_str());
}
