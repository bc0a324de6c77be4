#pragma once
// Just enough X11 to find a program's top-level window by its title, to
// click into it and to ask it to close the way a window manager's close box
// does.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

// Whether process `pid` was started by this one (a terminal it opened, say).
bool StartedByThisProcess(int pid);
// Whether process `pid` has started another (a terminal its command, say).
bool HasChildProcess(int pid);

class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool Connected() const { return display != nullptr; }
    // The first mapped window whose title starts with `prefix` and whose
    // process passes `owner`, waiting up to `timeout`; 0 when none appears.
    using OwnerTest = std::function<bool(int pid)>;
    unsigned long WaitForWindow(const OwnerTest& owner, const std::string& prefix,
                                std::chrono::milliseconds timeout);
    // The same for the windows of process `pid`.
    unsigned long WaitForWindow(int pid, const std::string& prefix, std::chrono::milliseconds timeout);
    // A terminal window's size in character cells, from the size hints
    // through which it tells the window manager its cell size.
    struct Cells {
        int columns = 0, rows = 0, cellHeight = 0;
    };
    Cells CellsOf(unsigned long window);
    // Sends WM_DELETE_WINDOW, as a close box does.
    void RequestClose(unsigned long window);
    // The window's width in pixels; 0 when it cannot be read.
    int Width(unsigned long window);
    // Moves the pointer to (x, y) inside the window and clicks the first
    // button there, as a user's mouse does (through the XTEST extension).
    void Click(unsigned long window, int x, int y);
    // Whether the window's program answers a _NET_WM_PING within `timeout`,
    // as a window manager asks to find frozen windows: the answer comes from
    // the program's event loop, not from the X server.
    bool Answers(unsigned long window, std::chrono::milliseconds timeout);
    // Whether some pixel in the rectangle (x, y, width, height) of the window
    // has exactly this colour now.
    bool ShowsColour(unsigned long window, int x, int y, int width, int height, unsigned red, unsigned green,
                     unsigned blue);
    // Whether no mapped window of that kind is left, waiting up to `timeout`
    // for the last one to go.
    bool WaitUntilNoWindow(const OwnerTest& owner, const std::string& prefix, std::chrono::milliseconds timeout);
    // The process that owns `window` (_NET_WM_PID); 0 when it does not say.
    int OwnerOf(unsigned long window);
    // The widths of the images in the window's icon (_NET_WM_ICON), all of
    // them square; empty when it has none.
    std::vector<int> IconSizes(unsigned long window);

private:
    // The 32-bit items of a CARDINAL property, up to `most` of them.
    std::vector<unsigned long> Cardinals(unsigned long window, const char* property, long most);
    unsigned long FindMapped(unsigned long parent, const OwnerTest& owner, const std::string& prefix);
    _XDisplay* display = nullptr;
};
