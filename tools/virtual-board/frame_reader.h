#pragma once
// The board's reading of what the program sends: frames known by their heads
// ("{7SG", "{LED", "{DET}") and, for the two memories, by the board's memory
// sizes, so every byte of a memory may be anything, braces and "!" included.

#include <string>
#include <string_view>
#include <vector>

struct OutputFrame {
    enum class Kind { Numeric, Discrete, Detect, Garbled };
    Kind kind;
    std::string memory; // numeric or discrete memory; the bytes passed over when garbled
};

class FrameReader {
public:
    FrameReader(int numericSize, int discreteSize) : numericSize(numericSize), discreteSize(discreteSize) {}

    // The frames the bytes complete, in order; a frame may arrive in pieces.
    // Bytes that make no frame come as one garbled piece before the next frame.
    std::vector<OutputFrame> Feed(std::string_view bytes);

private:
    // The whole length of the frame `held` starts, 0 while the head is not
    // complete, -1 when it starts no frame.
    long FrameLength() const;

    int numericSize, discreteSize;
    std::string held;    // the start of a frame
    std::string skipped; // passed over since the last frame
};
