#pragma once
// The two remembered settings, as the device bar's boxes show them, and
// where they are kept between runs.

#include <string>

struct LinkSettings {
    std::string port;     // the port box's text
    std::string baudRate; // the Baudrate box's text
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // What was remembered; a default for what is missing or unreadable.
    virtual LinkSettings Load() = 0;
    virtual void Save(const LinkSettings& settings) = 0;
};
