/*
 * Splits the byte stream into frames as bytes arrive. Feed appends each byte to held and asks
 * FrameLength how long the frame starting there must be, emitting it once that many bytes are held
 * and the last is "}". Bytes that start no frame move into skipped up to the next "{", and leave
 * as one Garbled frame just before the next good one. Both held and skipped carry over between
 * Feed calls.
 */
#include "frame_reader.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view kNumericHead = "{7SG", kDiscreteHead = "{LED", kDetect = "{DET}";

bool Starts(const std::string& text, std::string_view head)
{
    // Compares only as many characters as both have, so a partial text matches the start of a
    // head: "{7" matches "{7SG".
    return text.compare(0, std::min(text.size(), head.size()), head.substr(0, std::min(text.size(), head.size()))) == 0;
}

} // namespace

long FrameReader::FrameLength() const
{
    if (Starts(held, kDetect) && held.size() < kDetect.size())
        return 0; // "{", "{D", ... could still become any of the three
    if (held.size() < kNumericHead.size())
        return Starts(held, kNumericHead) || Starts(held, kDiscreteHead) ? 0 : -1;
    if (Starts(held, kNumericHead))
        return static_cast<long>(kNumericHead.size()) + numericSize + 1;
    if (Starts(held, kDiscreteHead))
        return static_cast<long>(kDiscreteHead.size()) + discreteSize + 1;
    if (held.size() < kDetect.size())
        return Starts(held, kDetect) ? 0 : -1;
    return Starts(held, kDetect) ? static_cast<long>(kDetect.size()) : -1;
}

std::vector<OutputFrame> FrameReader::Feed(std::string_view bytes)
{
    std::vector<OutputFrame> frames;
    for (char byte : bytes) {
        held += byte;
        for (;;) {
            const long length = FrameLength();
            if (length == 0 || (length > 0 && held.size() < static_cast<std::size_t>(length)))
                break;
            // A frame of full length that does not end in "}" falls through and is skipped from
            // its "{". The memory is held minus its four-byte head and closing brace: with
            // numericSize 3, "{7SGabc}" gives "abc".
            if (length > 0 && held.back() == '}') {
                if (!skipped.empty())
                    frames.push_back({OutputFrame::Kind::Garbled, std::move(skipped)});
                skipped.clear();
                const OutputFrame::Kind kind = held[1] == '7'   ? OutputFrame::Kind::Numeric
                                               : held[1] == 'L' ? OutputFrame::Kind::Discrete
                                                                : OutputFrame::Kind::Detect;
                frames.push_back({kind, kind == OutputFrame::Kind::Detect ? std::string() : held.substr(4, held.size() - 5)});
                held.clear();
                break;
            }
            // No frame here: pass over up to the next "{" and look again.
            const std::size_t next = held.find('{', 1);
            const std::size_t cut = next == std::string::npos ? held.size() : next;
            skipped += held.substr(0, cut);
            held.erase(0, cut);
            if (held.empty())
                break;
        }
    }
    return frames;
}
