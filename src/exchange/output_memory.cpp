#include "exchange/output_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

int MemorySize(std::string_view text, int capacity)
{
    const std::string whole(text);
    errno = 0;
    const long value = std::strtol(whole.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, 0, capacity));
}

namespace {

// Whether the text reads as an odd number the way atoi reads it: white
// space, a sign, then digits up to the first other character; no number
// reads as 0. However long the digits run, the last one alone decides, so
// no length limit and no overflow.
bool LeadingNumberIsOdd(std::string_view text)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos)
        return false;
    if (text[at] == '+' || text[at] == '-')
        ++at;
    char last = '0';
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        last = text[at];
    return (last - '0') % 2 != 0;
}

} // namespace

void OutputMemory::ClearAll()
{
    numeric.fill(' ');
    discrete.fill('0');
    std::copy_n("{7SG", 4, numeric.begin());
    std::copy_n("{LED", 4, discrete.begin());
}

void OutputMemory::ClearOutputs()
{
    std::fill_n(numeric.begin() + 4, 128, ' ');
    std::fill_n(discrete.begin() + 4, 64, '0');
}

void OutputMemory::CopyTestData(int type, int unit, int position, int length, std::string_view data,
                                int numericSize, int discreteSize)
{
    if (type == 1) {
        if (unit < 0 || unit >= numericSize / 8 || position < 0 || position > 7)
            return;
        const int count = std::min<long long>(length, static_cast<long long>(data.size()));
        if (count < 1 || count > 8)
            return;
        const int first = 8 * unit + position;
        for (int i = 0; i < count && first + i < kNumericCapacity; ++i)
            numeric[static_cast<std::size_t>(4 + first + i)] = data[static_cast<std::size_t>(i)];
    } else if (type == 2) {
        if (position < 0 || position >= discreteSize)
            return;
        discrete[static_cast<std::size_t>(4 + position)] = LeadingNumberIsOdd(data) ? '1' : '0';
    }
}
