#pragma once
// What the device bar tells the part that talks to the board over the port.

class BoardTalk {
public:
    // A port was opened, or the board taken back: after the start countdown
    // the frames and detect requests go out.
    virtual void StartTalking() = 0;
    // "Reset (Arduino)": as StartTalking, and the board's silence so far is
    // forgotten.
    virtual void RestartTalking() = 0;
    virtual void StopTalking() = 0;
    // Started by Open or Reset and not stopped since.
    virtual bool Talking() const = 0;

protected:
    ~BoardTalk() = default;
};
