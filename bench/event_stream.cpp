/*
 * Builds the event bodies the benchmarks send as the board, and checks that a captured console
 * echoed events 0 to total-1 in sequence.
 */
#include "event_stream.h"

#include <cstdio>
#include <sstream>

std::string EventBody(int i)
{
    char body[8];
    std::snprintf(body, sizeof body, "{1%02X}", i & 0xFF);
    return body;
}

bool EchoesEveryEventInOrder(const std::string& console, int total)
{
    std::istringstream lines(console);
    std::string line;
    int next = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("{1", 0) != 0)
            continue; // not an echo of a control event
        char expected[32];
        // Event 300 must echo as "{12C}  44".
        std::snprintf(expected, sizeof expected, "%s  %d", EventBody(next).c_str(), next & 0xFF);
        if (line != expected)
            return false;
        ++next;
    }
    return next == total;
}
