#pragma once
// The port-holder program, started by a test and ended when it goes.

#include <string>
#include <sys/types.h>

class HoldingProgram {
public:
    enum class Hold {
        Locked,   // flock and TIOCEXCL
        OpenOnly, // a descriptor, no lock
        ReadOnly  // a descriptor opened only to read, no lock
    };
    // Returns once the program holds the port (or has failed to).
    explicit HoldingProgram(const std::string& port, Hold hold = Hold::Locked);
    ~HoldingProgram();
    HoldingProgram(const HoldingProgram&) = delete;
    HoldingProgram& operator=(const HoldingProgram&) = delete;

    bool Holds() const { return holds; }
    pid_t Pid() const { return pid; }
    void Release();

private:
    pid_t pid = -1;
    int input = -1;
    bool holds = false;
};
