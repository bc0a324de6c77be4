#pragma once
// A page that shows the board's control events while it is in front.

#include <string>

class EventMonitor {
public:
    // `body` is the message in braces, as the console shows it, in the C
    // library's character set.
    virtual void ShowEvent(int eventId, const std::string& body) = 0;

protected:
    ~EventMonitor() = default;
};
