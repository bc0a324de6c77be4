/*
 * Turns whole field texts into integers and reals with strtoll_l and strtod_l under one shared "C"
 * locale, so the user's locale never changes how digits or the decimal point are read.
 */
#include "base/number_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

locale_t CLocale()
{
    // Made on the first call and kept for the run; every later call returns the same handle.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

std::optional<int> ParseInteger(std::string_view text)
{
    const std::string whole(text);
    if (whole.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = strtoll_l(whole.c_str(), &end, 10, CLocale());
    // The end pointer must reach the terminator, so "12abc" is rejected. "3000000000" converts as
    // a long long but is above INT_MAX, so it gives nothing.
    const bool converted = end != whole.c_str() && *end == '\0' && errno != ERANGE;
    if (!converted || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

int ReadInteger(std::string_view text) { return ParseInteger(text).value_or(0); }

double ReadReal(std::string_view text)
{
    const std::string whole(text);
    if (whole.empty())
        return 0.0;
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(whole.c_str(), &end, CLocale());
    const bool converted = end != whole.c_str() && *end == '\0' && errno != ERANGE;
    return converted ? value : 0.0;
}
