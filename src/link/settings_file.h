#pragma once
// The remembered settings in the user's settings file under the XDG
// configuration folder ("SerialPort" and "BaudRate"); values missing there
// are looked for in the machine-wide file.

#include "link/link_settings.h"

class SettingsFile : public SettingsStore {
public:
    // "Select port" and "115200" for what neither file has, or a file that
    // cannot be read.
    LinkSettings Load() override;
    // Replaces the user's file whole; one that cannot be written is one log
    // line.
    void Save(const LinkSettings& settings) override;
};
