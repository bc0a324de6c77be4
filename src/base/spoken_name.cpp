/*
 * Collapses a label's white space into single inner spaces and drops a trailing " >".
 */
#include "base/spoken_name.h"

#include <cctype>

std::string SpokenName(const std::string& labelText)
{
    std::string name;
    bool gap = false;
    for (const char c : labelText) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            gap = !name.empty();
            continue;
        }
        if (gap)
            name += ' ';
        name += c;
        gap = false;
    }
    // For "  Open  >" the loop builds "Open >", and this check leaves "Open".
    if (name.size() > 1 && name.compare(name.size() - 2, 2, " >") == 0)
        name.resize(name.size() - 2);
    return name;
}
