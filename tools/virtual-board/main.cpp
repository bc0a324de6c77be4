// A stand-in for the I/O board on a pseudo-terminal: answers detect requests,
// sends control events typed on its standard input, plays an analog input,
// and shows what the program sends it. See `virtual-board --help`.

#include "analog_input.h"
#include "board_messages.h"
#include "frame_reader.h"
#include "console/pseudo_terminal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Printed by main to standard output with exit 0 for --help, and to standard error with exit 2 for
// any unknown argument or for an option given as the last argument without its value.
const char* const kUsage =
    "usage: config-helper-virtual-board [--id N] [--link PATH] [--script FILE] [--plain]\n"
    "                                   [--numeric N] [--discrete N] [--baud N]\n"
    "\n"
    "Makes a pseudo-terminal, prints the path of its port and plays the board:\n"
    "it answers every {DET} with a detect response of identifier N (default 1)\n"
    "and shows the numeric and discrete output memories it is sent, read by\n"
    "their frame heads and its own memory sizes, so any byte of a memory shows.\n"
    "\n"
    "Commands, typed on standard input or given in a script:\n"
    "  1A3        send the control event {1A3} (any body)\n"
    "  !          send the acknowledgement byte\n"
    "  raw TEXT   send TEXT as it stands\n"
    "  id N       answer detect requests with identifier N\n"
    "  analog ID LOW HIGH PERIOD NOISE [RATE]\n"
    "             play an analog input: readings of event identifier ID (0 to\n"
    "             4095) as {1IIVVVV}, or {1IIIVVVV} above 255, sweeping from LOW\n"
    "             to HIGH and back every PERIOD ms (0: resting at LOW), each off\n"
    "             by up to NOISE at random, RATE a second (default 50, at most\n"
    "             1000); readings 0 to 65535, all numbers in decimal\n"
    "  analog off stop playing it\n"
    "  silent     stop answering (the program shows \"Disconnected\")\n"
    "  talk       answer again\n"
    "  deaf       stop reading the port (the program shows \"Comm.Error\" once it is full)\n"
    "  hear       read again\n"
    "  quit       end (the board is unplugged)\n"
    "\n"
    "  --link PATH    also make PATH a link to the port, e.g. /tmp/board\n"
    "  --script FILE  lines \"MILLISECONDS COMMAND\", run at those times after start\n"
    "  --plain        print a line for each change instead of a refreshed screen\n"
    "  --numeric N    numeric memory size, as set in the program (default 128)\n"
    "  --discrete N   discrete memory size, as set in the program (default 64)\n"
    "  --baud N       read no faster than a line of N baud carries (start bit,\n"
    "                 8 data bits, 2 stop bits), to try a slow line by hand\n";

// Filled in by main and copied into the Board. The id here is only the starting identifier,
// because the "id" command changes the Board's own copy.
struct Options {
    int id = 1;
    std::string link;
    std::string script;
    bool plain = false;
    int numericSize = 128;
    int discreteSize = 64;
    int baud = 0; // 0: read as fast as the bytes come
};

// Every run plays the same noise, so a run can be repeated reading by reading.
constexpr unsigned kNoiseSeed = 1;

// at is milliseconds after Run begins. Lines run in file order, so a line with an earlier time
// placed after a later one waits until that later one has come due.
struct ScriptLine {
    long at;
    std::string command;
};

// Start must succeed before Run. Run then polls the master side of the pseudo-terminal and
// standard input: port bytes go through reader to Frame, and typed or scripted lines go to
// Execute.
class Board {
public:
    // The reader is built with the memory sizes, so it cuts memory frames by those sizes.
    Board(const Options& options)
        : options(options), id(options.id), reader(options.numericSize, options.discreteSize)
    {
    }

    bool Start();
    int Run();

    // A frame the program sent.
    void Frame(const OutputFrame& frame);

private:
    void Execute(const std::string& command);
    void PlayAnalog(const std::string& arguments);
    double UntilNextReading() const;
    int PollTimeout() const;
    void SendDueReadings();
    void Send(const std::string& bytes);
    void ReadPort();
    bool LineHasCarried();
    void Show();
    void Plain(const char* what, const std::string& text) const;

    Options options;
    // Stays at -1 until Start opens the pseudo-terminal.
    int master = -1;
    std::string slavePath;
    int id;
    // silent holds back only detect responses. deaf leaves the port out of the poll so bytes pile
    // up unread. done ends Run's loop.
    bool silent = false, deaf = false, done = false;
    FrameReader reader;
    double lineCredit = 0; // bytes the paced line has carried and we have not read
    Clock::time_point lineCreditAt = Clock::now();
    // The last memory of each kind, shown on the screen; a plain line is printed only when one
    // changes.
    std::string numeric, discrete;
    // Counts since rateStart, copied into the *Rate fields by Show about once a second and then
    // reset.
    int numericFrames = 0, discreteFrames = 0, detects = 0;
    int numericRate = 0, discreteRate = 0, detectRate = 0;
    Clock::time_point rateStart = Clock::now();
    std::vector<ScriptLine> script;
    // Typed bytes of a line that no newline has ended yet.
    std::string input;
    std::optional<AnalogReadings> analog;
    // Due times of analog readings are measured from here.
    Clock::time_point analogStart;
    std::string analogState = "off";
    std::string refused; // the last analog command refused, until one is taken
};

// Gives the text used both on the screen and in the plain "analog" line.
std::string Describe(const AnalogInput& input)
{
    return "id " + std::to_string(input.id) + ", low " + std::to_string(input.low) + ", high " +
           std::to_string(input.high) + ", period " + std::to_string(input.periodMs) + " ms, noise " +
           std::to_string(input.noise) + ", " + std::to_string(input.rate) + " readings/s";
}

bool Board::Start()
{
    // Fills slavePath; a negative result means no pseudo-terminal was made.
    master = OpenPseudoTerminal(slavePath);
    if (master < 0) {
        std::perror("virtual-board: pseudo-terminal");
        return false;
    }
    // No echo of what the board sends before the program opens the port. The
    // settings stay with the pseudo-terminal while the board holds its
    // master; the port itself is left closed, as a real board's is, or the
    // program would find it held by another program when it comes back.
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // If the open failed, tcgetattr on -1 fails, the raw settings are skipped and the board still
    // runs.
    termios raw{};
    if (tcgetattr(slave, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    if (slave >= 0)
        close(slave);
    // Non-blocking, so a read in ReadPort returns at once on an empty port instead of stalling the
    // loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    if (!options.link.empty()) {
        // Any existing file or link at PATH is removed first, since symlink fails when the name
        // exists.
        unlink(options.link.c_str());
        if (symlink(slavePath.c_str(), options.link.c_str()) != 0)
            std::perror("virtual-board: --link");
    }
    if (!options.script.empty()) {
        std::ifstream file(options.script);
        if (!file) {
            std::fprintf(stderr, "virtual-board: cannot read %s\n", options.script.c_str());
            return false;
        }
        // Each line is a number, then the rest of the line after leading spaces; "500 silent"
        // gives at 500, command "silent". Reading stops at the first line that does not start with
        // a number.
        for (ScriptLine line; file >> line.at && std::getline(file >> std::ws, line.command);)
            script.push_back(line);
    }
    // The port path is the first line on standard output, so a caller can read it before anything
    // else.
    std::printf("port %s\n", slavePath.c_str());
    std::fflush(stdout);
    return true;
}

// One write per call, with no retry of a short write. In --plain each send is printed with whether
// it failed.
void Board::Send(const std::string& bytes)
{
    if (write(master, bytes.data(), bytes.size()) < 0)
        Plain("send-failed", bytes);
    else
        Plain("sent", bytes);
}

// "!" and the prefixes are checked before the whole words, and anything left over goes out as a
// body. So "1A3" sends "{1A3}", and an unknown word such as "quiet" sends "{quiet}". With atoi,
// "id x" sets the identifier to 0.
void Board::Execute(const std::string& command)
{
    if (command.empty())
        return;
    if (command == "!")
        Send("!");
    else if (command.rfind("raw ", 0) == 0)
        Send(command.substr(4));
    else if (command.rfind("analog ", 0) == 0)
        PlayAnalog(command.substr(7));
    else if (command.rfind("id ", 0) == 0)
        id = std::atoi(command.c_str() + 3);
    else if (command == "silent" || command == "talk")
        silent = command == "silent";
    else if (command == "deaf" || command == "hear")
        deaf = command == "deaf";
    else if (command == "quit")
        done = true;
    else
        Send("{" + command + "}");
}

// A taken command restarts the readings from now with the same noise seed. "off" stops them.
// Anything else is recorded for the screen and changes nothing.
void Board::PlayAnalog(const std::string& arguments)
{
    const std::optional<AnalogInput> played = ParseAnalogInput(arguments);
    if (played) {
        analog.emplace(*played, kNoiseSeed);
        analogStart = Clock::now();
        analogState = Describe(*played);
    } else if (arguments == "off") {
        analog.reset();
        analogState = "off";
    } else {
        // What was playing plays on.
        refused = "analog " + arguments;
        Plain("refused", refused);
        return;
    }
    // A taken command removes the refusal from the screen.
    refused.clear();
    Plain("analog", analogState);
}

// Milliseconds from now until the analog input's next reading is due.
double Board::UntilNextReading() const
{
    // The time played so far is taken in fractional milliseconds from analogStart.
    const std::chrono::duration<double, std::milli> played = Clock::now() - analogStart;
    return analog->NextDueMs() - played.count();
}

// Long enough to spare the processor, short enough for the script's times, the
// screen and the analog input's next reading.
int Board::PollTimeout() const
{
    // The 20 ms cap keeps script times and screen refreshes within 20 ms when no analog input
    // plays. With one playing, 3.2 ms to the next reading gives a 4 ms wait, and an overdue
    // reading gives 0.
    const double most = 20;
    return static_cast<int>(analog ? std::clamp(std::ceil(UntilNextReading()), 0.0, most) : most);
}

// Readings late after a busy moment go out at once, so the rate holds.
void Board::SendDueReadings()
{
    // Sends readings for as long as UntilNextReading stays at or below zero, checking again after
    // each one.
    while (analog && UntilNextReading() <= 0)
        Send(ValueEvent(analog->Input().id, analog->Take()));
}

void Board::Frame(const OutputFrame& frame)
{
    // A detect request is counted and, unless silent, answered with the current id. Memory frames
    // are counted every time but printed only when they differ from the last one.
    switch (frame.kind) {
    case OutputFrame::Kind::Detect:
        ++detects;
        Plain("detect", "");
        if (!silent)
            Send(DetectResponse(id));
        break;
    case OutputFrame::Kind::Numeric:
        ++numericFrames;
        // The assignment stores the new memory and hands it to Plain in one step.
        if (frame.memory != numeric)
            Plain("numeric", numeric = frame.memory);
        break;
    case OutputFrame::Kind::Discrete:
        ++discreteFrames;
        if (frame.memory != discrete)
            Plain("discrete", discrete = frame.memory);
        break;
    case OutputFrame::Kind::Garbled:
        Plain("unknown", frame.memory);
        break;
    }
}

void Board::Plain(const char* what, const std::string& text) const
{
    // Writes output only with --plain. The bars show leading and trailing spaces, and the flush
    // lets a reading pipe see each line at once.
    if (!options.plain)
        return;
    std::printf("%s |%s|\n", what, text.c_str());
    std::fflush(stdout);
}

// With --baud, whether the line has carried a byte we have not read yet. An
// idle line saves nothing up beyond a moment's bytes.
bool Board::LineHasCarried()
{
    if (options.baud <= 0)
        return true;
    const auto now = Clock::now();
    // 11 bits per byte: a start bit, 8 data bits and 2 stop bits. At 9600 baud that is about 872.7
    // bytes a second.
    const double perSecond = options.baud / 11.0;
    lineCredit += std::chrono::duration<double>(now - lineCreditAt).count() * perSecond;
    // Credit is capped at a twentieth of a second's bytes and never below one byte. At 9600 baud
    // the cap is about 43.6, so at most 43 bytes are read after an idle spell; at 110 baud the cap
    // is 1.
    lineCredit = std::min(lineCredit, std::max(1.0, perSecond / 20));
    lineCreditAt = now;
    // Below one whole byte, Run leaves the port out of this turn's poll for reading.
    return lineCredit >= 1;
}

void Board::ReadPort()
{
    char buffer[4096];
    std::size_t wanted = sizeof buffer;
    if (options.baud > 0)
        wanted = std::min(wanted, static_cast<std::size_t>(lineCredit));
    const ssize_t count = read(master, buffer, wanted);
    // Nothing to read, or an error such as an empty non-blocking port, leaves the credit
    // untouched.
    if (count <= 0)
        return;
    if (options.baud > 0)
        lineCredit -= static_cast<double>(count);
    // Frames come back from Feed in order, and each goes to Frame, which may answer on the port at
    // once.
    for (const OutputFrame& frame : reader.Feed(std::string_view(buffer, static_cast<std::size_t>(count))))
        Frame(frame);
}

void Board::Show()
{
    const auto now = Clock::now();
    // Rates are rolled here even in --plain or when output is redirected, though only the screen
    // shows them.
    if (now - rateStart >= std::chrono::seconds(1)) {
        numericRate = numericFrames;
        discreteRate = discreteFrames;
        detectRate = detects;
        numericFrames = discreteFrames = detects = 0;
        rateStart = now;
    }
    // The screen is drawn only when standard output is a terminal, so redirected output gets only
    // the port line.
    if (options.plain || !isatty(STDOUT_FILENO))
        return;
    // Moves the cursor home and clears the screen.
    std::string screen = "\x1b[H\x1b[2J";
    screen += "Virtual board on " + slavePath + "  id " + std::to_string(id) +
              (silent ? "  SILENT" : "") + (deaf ? "  DEAF" : "") + "\n";
    screen += "frames/s: numeric " + std::to_string(numericRate) + ", discrete " +
              std::to_string(discreteRate) + ", detect requests " + std::to_string(detectRate) + "\n";
    screen += "analog input: " + analogState + "\n";
    if (!refused.empty())
        screen += "refused \"" + refused + "\": see --help\n";
    screen += "\n";
    screen += "Numeric memory (" + std::to_string(numeric.size()) + "), units of 8:\n";
    // 64 characters to a row, shown as 8 units of 8, each row labelled by its first unit: 128
    // characters give rows labelled 0 and 8.
    for (std::size_t at = 0; at < numeric.size(); at += 64) {
        char label[32];
        std::snprintf(label, sizeof label, "%3zu ", at / 8);
        screen += label;
        for (std::size_t unit = at; unit < std::min(numeric.size(), at + 64); unit += 8)
            screen += "[" + numeric.substr(unit, 8) + "]";
        screen += "\n";
    }
    screen += "\nDiscrete outputs (" + std::to_string(discrete.size()) + "):\n";
    // 10 outputs to a row, each row labelled by its first position.
    for (std::size_t at = 0; at < discrete.size(); at += 10) {
        char label[32];
        std::snprintf(label, sizeof label, "%4zu ", at);
        screen += label + discrete.substr(at, 10) + "\n";
    }
    screen += "\nType a body (1A3), ! or a command (silent, talk, deaf, hear, id N, analog ...,\n"
              "analog off, quit):\n";
    // If the screen cannot be written, the run ends.
    if (write(STDOUT_FILENO, screen.data(), screen.size()) < 0)
        done = true;
}

int Board::Run()
{
    const auto start = Clock::now();
    std::size_t nextScript = 0;
    auto nextShow = Clock::now();
    bool stdinOpen = true;
    while (!done) {
        // Decided before the poll: when deaf or out of credit, the port is not watched for input.
        const bool reading = !deaf && LineHasCarried();
        // poll ignores a descriptor of -1, so once standard input has ended only the port and the
        // timeout wake the loop.
        pollfd watch[2] = {{master, static_cast<short>(reading ? POLLIN : 0), 0},
                           {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        poll(watch, 2, PollTimeout());
        if (watch[0].revents & POLLIN)
            ReadPort();
        else if (watch[0].revents & POLLHUP)
            usleep(10000); // the program has the port closed
        // When a read gives end of input or an error, standard input is dropped from the poll. A
        // last line with no newline is never run.
        if (watch[1].revents & (POLLIN | POLLHUP)) {
            char chunk[256];
            const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
            if (count <= 0)
                stdinOpen = false;
            for (ssize_t i = 0; i < count; ++i) {
                if (chunk[i] == '\n') {
                    Execute(input);
                    input.clear();
                } else if (chunk[i] != '\r') {
                    input += chunk[i];
                }
            }
        }
        const long elapsed = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        // Script times count from the start of Run.
        while (nextScript < script.size() && script[nextScript].at <= elapsed)
            Execute(script[nextScript++].command);
        SendDueReadings();
        // The screen refreshes at most four times a second, and Show also rolls the rates.
        if (Clock::now() >= nextShow) {
            Show();
            nextShow = Clock::now() + std::chrono::milliseconds(250);
        }
    }
    // The link is removed and the master closed, which the program sees as the board being
    // unplugged.
    if (!options.link.empty())
        unlink(options.link.c_str());
    close(master);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--id" && hasValue)
            options.id = std::atoi(argv[++i]);
        else if (arg == "--link" && hasValue)
            options.link = argv[++i];
        else if (arg == "--script" && hasValue)
            options.script = argv[++i];
        else if (arg == "--plain")
            options.plain = true;
        else if (arg == "--numeric" && hasValue)
            options.numericSize = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--discrete" && hasValue)
            options.discreteSize = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--baud" && hasValue)
            options.baud = std::atoi(argv[++i]);
        else {
            std::fputs(kUsage, arg == "--help" ? stdout : stderr);
            return arg == "--help" ? 0 : 2;
        }
    }
    Board board(options);
    // Returns 1 when Start fails, and otherwise what Run returns.
    return board.Start() ? board.Run() : 1;
}
