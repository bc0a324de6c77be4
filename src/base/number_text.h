#pragma once
// Numbers read from field texts under the "C" locale: the plugin reads
// points, whatever the user's LC_NUMERIC.

#include <locale.h>
#include <optional>
#include <string_view>

// The "C" locale, used for every number read or written.
locale_t CLocale();

// The whole text as a base-10 integer within 32 bits (leading blanks and a
// sign allowed); nothing when it does not convert.
std::optional<int> ParseInteger(std::string_view text);
// The same, with 0 for a text that does not convert.
int ReadInteger(std::string_view text);
// The whole text as a real with a point as decimal separator, whatever the
// locale; 0.0 when it does not convert.
double ReadReal(std::string_view text);
