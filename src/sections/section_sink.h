#pragma once
// Where the editor pages put what they compose.

#include <string>

class SectionSink {
public:
    // Appends the remarks block, then `section` (field texts in the C
    // library's character set; may be empty, leaving the block alone).
    virtual void Append(const std::string& section) = 0;

protected:
    ~SectionSink() = default;
};
