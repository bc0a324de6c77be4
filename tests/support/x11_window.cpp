/*
 * Finds and drives other programs' top-level windows for tests, through one Xlib connection that
 * the session opens on construction and closes on destruction. FindMapped walks the window tree
 * depth first, matching titles by prefix and owners by the _NET_WM_PID that Cardinals reads, and
 * WaitForWindow and WaitUntilNoWindow repeat that walk every 10 ms until a deadline. Requests that
 * may touch a window gone meanwhile run under VanishedWindowsAllowed, which swaps in an error
 * handler that ignores failures and puts the previous one back on leaving scope. Close requests
 * and pings go out as client messages and clicks as XTEST events, each flushed at once, while the
 * two free functions read process parents from /proc.
 */
#include "x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <iterator>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

// Other programs' windows come and go while the tree is walked: a window
// gone between being listed and being asked about makes that request fail
// (BadWindow), which Xlib's own handler would turn into an exit of the test.
// While one is in scope, such failures only make the call return nothing.
class VanishedWindowsAllowed {
public:
    // XSetErrorHandler returns the handler it replaces, so nested guards work: the recursion in
    // FindMapped and the call into Cardinals each put back exactly what they found.
    VanishedWindowsAllowed() : previous(XSetErrorHandler(Ignore)) {}
    ~VanishedWindowsAllowed() { XSetErrorHandler(previous); }
    VanishedWindowsAllowed(const VanishedWindowsAllowed&) = delete;
    VanishedWindowsAllowed& operator=(const VanishedWindowsAllowed&) = delete;

private:
    // Does nothing with the error, so Xlib's default handler never sees it and the process goes
    // on.
    static int Ignore(Display*, XErrorEvent*) { return 0; }
    XErrorHandler previous;
};

} // namespace

// XOpenDisplay(nullptr) takes the display from the DISPLAY environment variable; when it fails,
// display stays null, which Connected reports.
X11Session::X11Session() : display(XOpenDisplay(nullptr)) {}

X11Session::~X11Session()
{
    if (display)
        XCloseDisplay(display);
}

// Asks for items from offset 0, up to `most` 32-bit units, without deleting the property; whatever
// lies beyond `most` is not read, and a missing property, a property of another type or a failed
// request gives an empty vector.
std::vector<unsigned long> X11Session::Cardinals(unsigned long window, const char* property, long most)
{
    const VanishedWindowsAllowed allowed;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, most, False, XA_CARDINAL,
                           &type, &format, &count, &remaining, &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as longs.
        if (format == 32)
            items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        // Freed whatever its format, as long as Xlib handed data over.
        XFree(data);
    }
    return items;
}

// The process that made the window, as it announces itself in _NET_WM_PID.
int X11Session::OwnerOf(unsigned long window)
{
    // Asks for one item; any other count, including none when the property is absent, gives 0.
    const std::vector<unsigned long> pid = Cardinals(window, "_NET_WM_PID", 1);
    return pid.size() == 1 ? static_cast<int>(pid[0]) : 0;
}

// _NET_WM_ICON holds its images one after another, each as its width, its
// height and then its pixels.
std::vector<int> X11Session::IconSizes(unsigned long window)
{
    // 1 << 20 is 1,048,576 items, which bounds how many icon pixels are read.
    const std::vector<unsigned long> icon = Cardinals(window, "_NET_WM_ICON", 1 << 20);
    std::vector<int> sizes;
    // Each step skips the two header items plus width times height pixels: a 16x16 and a 32x32
    // icon start at 0 and 258, and the walk ends at 258 + 2 + 1024 = 1284. Only the two header
    // items must be present for an image to count.
    for (std::size_t at = 0; at + 2 <= icon.size(); at += 2 + icon[at] * icon[at + 1]) {
        // A single non-square image empties the whole answer instead of being skipped.
        if (icon[at] != icon[at + 1])
            return {};
        sizes.push_back(static_cast<int>(icon[at]));
    }
    return sizes;
}

// Depth first in the order XQueryTree lists the children: each child is checked, then its own
// subtree, before the next sibling, and the first match ends the search.
unsigned long X11Session::FindMapped(unsigned long parent, const OwnerTest& owner,
                                     const std::string& prefix)
{
    const VanishedWindowsAllowed allowed;
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A parent gone before the query fails it, ending this branch with 0.
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    unsigned long found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        // A window without a name is no candidate itself, but its children are still searched
        // below.
        if (XFetchName(display, children[i], &name) && name) {
            // rfind from position 0 only matches at the first character, so this is a prefix test;
            // an empty prefix matches every title.
            const bool titled = std::string(name).rfind(prefix, 0) == 0;
            XFree(name);
            // Attributes are read only for titled windows of the right owner; an owner without
            // _NET_WM_PID is tested as pid 0, and IsViewable excludes a window that is unmapped or
            // has an unmapped ancestor.
            if (titled && owner(OwnerOf(children[i])) && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
        }
        // Descends only while nothing is found, and the loop condition then stops at the first
        // match.
        if (!found)
            found = FindMapped(children[i], owner, prefix);
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long X11Session::WaitForWindow(int pid, const std::string& prefix,
                                        std::chrono::milliseconds timeout)
{
    // Accepts only windows whose announced pid equals `pid`.
    return WaitForWindow([pid](int owner) { return owner == pid; }, prefix, timeout);
}

unsigned long X11Session::WaitForWindow(const OwnerTest& owner, const std::string& prefix,
                                        std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 10 ms with a fresh tree walk; a timeout of zero or less returns 0 without
    // searching.
    while (std::chrono::steady_clock::now() < deadline) {
        if (unsigned long window = FindMapped(DefaultRootWindow(display), owner, prefix))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

bool X11Session::WaitUntilNoWindow(const OwnerTest& owner, const std::string& prefix,
                                   std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Unlike WaitForWindow, the tree is searched at least once, so a zero timeout still answers
    // whether no such window is there now.
    while (FindMapped(DefaultRootWindow(display), owner, prefix)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void X11Session::RequestClose(unsigned long window)
{
    // Zero-initialised, so the unused data words go out as 0. With an empty event mask, XSendEvent
    // delivers the message to the client that created the window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Nothing here reads from the display afterwards, so the request would otherwise wait in
    // Xlib's buffer.
    XFlush(display);
}

int X11Session::Width(unsigned long window)
{
    XWindowAttributes attributes;
    // Width inside the border, as XWindowAttributes gives it.
    return XGetWindowAttributes(display, window, &attributes) ? attributes.width : 0;
}

void X11Session::Click(unsigned long window, int x, int y)
{
    XRaiseWindow(display, window); // on top, so the click lands in it
    // Waits until the server has done the raise, so the pointer does not move while another window
    // still covers the point.
    XSync(display, False);
    Window child = 0;
    int rootX = 0, rootY = 0;
    // XTest moves the pointer in screen coordinates, so window-relative (x, y) becomes
    // root-relative.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    // Screen -1 is the pointer's current screen.
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

bool X11Session::Answers(unsigned long window, std::chrono::milliseconds timeout)
{
    // The answer goes to the root window, to whoever watches its children.
    const Window root = DefaultRootWindow(display);
    // Selecting SubstructureNotify on the root is what makes the server pass this client the
    // ping's return; the selection is dropped again before returning.
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // Shared by every session in the process, so each ping has its own stamp and a late answer to
    // an earlier ping does not count here.
    static long serial = 0;
    const long stamp = ++serial;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp; // the timestamp comes back unchanged
    // The third data word names the window being pinged.
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool answered = false;
    // Each pass drains every queued event, discarding any that is not this ping's answer, then
    // sleeps 5 ms; the deadline is checked only between passes.
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        while (!answered && XPending(display)) {
            XEvent reply;
            XNextEvent(display, &reply);
            answered = reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                       static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp;
        }
        if (!answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XSelectInput(display, root, NoEventMask);
    return answered;
}

bool X11Session::ShowsColour(unsigned long window, int x, int y, int width, int height, unsigned red,
                             unsigned green, unsigned blue)
{
    const VanishedWindowsAllowed allowed;
    // A rectangle outside the window or a vanished window makes the request fail, which under the
    // guard gives a null image and so false.
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    // With red 255, green 128 and blue 0 the wanted value is 0xFF8000.
    const unsigned long wanted = (red << 16) | (green << 8) | blue; // a 24-bit TrueColor visual
    bool found = false;
    for (int row = 0; row < height && !found; ++row)
        for (int column = 0; column < width && !found; ++column)
            found = (XGetPixel(image, column, row) & 0xFFFFFF) == wanted;
    XDestroyImage(image);
    return found;
}

namespace {

// The parent of process `pid`; 0 when it is gone.
int ParentOf(int pid)
{
    // /proc/PID/stat: "pid (name) state ppid ..."; the name may hold spaces.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The last ')' ends the name even if the name holds ')' itself: for "42 (a b) S 7 ..." the
    // scan gives state S and parent 7.
    const std::size_t close = text.rfind(')');
    char state = 0;
    int parent = 0;
    // A gone process leaves the text empty, so no ')' is found and 0 comes back.
    if (close == std::string::npos || std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2)
        return 0;
    return parent;
}

} // namespace

bool StartedByThisProcess(int pid) { return ParentOf(pid) == getpid(); }

bool HasChildProcess(int pid)
{
    // Only names made wholly of digits are taken as pids; a process that ends between listing and
    // reading has parent 0 and is passed over.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos && ParentOf(std::stoi(name)) == pid)
            return true;
    }
    return false;
}

X11Session::Cells X11Session::CellsOf(unsigned long window)
{
    Cells cells;
    XSizeHints hints{};
    long supplied = 0;
    XWindowAttributes attributes{};
    // All three stay 0 when the hints cannot be read, give no resize increments, or give an
    // increment of 0 or less.
    if (!XGetWMNormalHints(display, window, &hints, &supplied) || !(hints.flags & PResizeInc) ||
        hints.width_inc <= 0 || hints.height_inc <= 0 || !XGetWindowAttributes(display, window, &attributes))
        return cells;
    const bool base = hints.flags & PBaseSize;
    // A width of 810, base width 10 and width increment 8 gives (810 - 10) / 8 = 100 columns; the
    // division drops any part of a cell, and without PBaseSize the whole width counts.
    cells.columns = (attributes.width - (base ? hints.base_width : 0)) / hints.width_inc;
    cells.rows = (attributes.height - (base ? hints.base_height : 0)) / hints.height_inc;
    cells.cellHeight = hints.height_inc;
    return cells;
}
