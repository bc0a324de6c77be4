// The virtual board's reading of the program's frames.

#include "frame_reader.h"

#include <gtest/gtest.h>

namespace {

using Kind = OutputFrame::Kind;

// Feeds the bytes in slices of `piece` (substr shortens the last one) and writes each frame as its
// kind's letter with its memory in brackets.
std::string Read(FrameReader& reader, const std::string& bytes, std::size_t piece)
{
    std::string seen;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        for (const OutputFrame& frame : reader.Feed(std::string_view(bytes).substr(at, piece))) {
            // Indexed by the kind's integer value, so the order here must follow
            // OutputFrame::Kind.
            const char* names[] = {"N", "D", "DET", "?"};
            seen += std::string(names[static_cast<int>(frame.kind)]) + "[" + frame.memory + "]";
        }
    }
    return seen;
}

} // namespace

// Each case runs whole, byte by byte and in 7-byte slices, and must give the same frames, so a
// frame split across feeds still comes out once. Memories are cut by the board's sizes, not by
// braces. With a numeric size of 8, "{7SG{!}}" holds "{!}}{!{!". A "{7SG" frame of the wrong
// length, or bytes that start no frame, come out as "?" holding the raw bytes.
TEST(FrameReader, ReadsFramesByTheirHeadsAndTheBoardsSizes)
{
    struct Case {
        const char* what;
        int numeric, discrete;
        std::string bytes, seen;
    } const cases[] = {
        {"the three frames", 8, 4, "{7SG12345678}{LED0101}{DET}", "N[12345678]D[0101]DET[]"},
        {"protocol characters in a memory", 8, 2, "{7SG{!}}{!{!}{LED}}}{DET}", "N[{!}}{!{!]D[}}]DET[]"},
        {"empty memories", 0, 0, "{7SG}{LED}", "N[]D[]"},
        {"largest sizes", 384, 1024, "{7SG" + std::string(384, 'x') + "}{LED" + std::string(1024, '1') + "}",
         "N[" + std::string(384, 'x') + "]D[" + std::string(1024, '1') + "]"},
        {"a frame of another size", 8, 4, "{7SG123}{LED0101}", "?[{7SG123}]D[0101]"},
        {"bytes that start no frame", 8, 4, "xy{ABC}{DET}", "?[xy{ABC}]DET[]"},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            FrameReader reader(c.numeric, c.discrete);
            EXPECT_EQ(Read(reader, c.bytes, piece), c.seen);
        }
    }
}
