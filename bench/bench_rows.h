#pragma once
// The table scripts/bench prints: one line a figure, with its metric, value,
// goal and result separated by tabs.

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// printf into a string, for the value and goal columns.
template <class... Args>
std::string Format(const char* format, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

inline double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline void PrintRow(const std::string& metric, const std::string& value, const std::string& goal, bool pass)
{
    std::printf("%s\t%s\t%s\t%s\n", metric.c_str(), value.c_str(), goal.c_str(), pass ? "pass" : "FAIL");
}

// Rows kept until the measuring is over: meanwhile standard output may be
// the program's own.
class BenchTable {
public:
    void Add(std::string metric, std::string value, std::string goal, bool pass)
    {
        rows.push_back({std::move(metric), std::move(value), std::move(goal), pass});
    }
    // A time against its ceiling.
    void AddTime(std::string metric, double milliseconds, double ceiling)
    {
        Add(std::move(metric), Format("%.2f ms", milliseconds), Format("<= %.0f ms", ceiling),
            milliseconds <= ceiling);
    }
    void Print() const
    {
        for (const Row& row : rows)
            PrintRow(row.metric, row.value, row.goal, row.pass);
    }

private:
    struct Row {
        std::string metric, value, goal;
        bool pass;
    };
    std::vector<Row> rows;
};
