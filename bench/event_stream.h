#pragma once
// The control events the benchmarks send as the board, and the check that
// the console echoed every one of them, in order.

#include <string>

// The body of the i-th event of a stream: kind 1, identifier i mod 256.
std::string EventBody(int i);

// Whether `console` echoes exactly events 0 to total-1 of the stream, in
// order (other lines, such as the detect requests, pass over).
bool EchoesEveryEventInOrder(const std::string& console, int total);
