#pragma once
// The Indication page's test data, which the link timer copies into the
// output memory on every active tick.

#include <string>

struct IndicationTest {
    int type = 0; // the selection of "Indication type": 1 numeric, 2 discrete
    int unit = 0;
    int position = 0;
    int length = 0;
    std::string data; // "Data for indication test"
};

// Told the test data whenever the user changes it.
class TestDataSink {
public:
    virtual void UseTestData(const IndicationTest& test) = 0;

protected:
    ~TestDataSink() = default;
};
