// Boards that come and go while the dialog runs, with the link timer at its
// own pace: an unplugged port is let go at once. Other programs that open
// the port (an uploader, a terminal, a probe): the program steps aside
// within a tick and takes the board back when they are done.

#include "dialog_fixture.h"
#include "holding_program.h"
#include "output_capture.h"
#include "pluggable_board.h"
#include "recording_terminal.h"

#include <wx/app.h>
#include <wx/stattext.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Conditions that hold within a second or a few on any machine, given room.
constexpr int kDeadline = 20000;

class HotplugTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        DeviceFolders folders;
        folders.byId = plug.Folder();
        DialogInspector::UseDeviceFolders(*dialog, folders);
    }

    bool Held() const { return HoldsDevice(DeviceNumber(plug.LinkPath())); }

    // Unplugs the board and runs the dialog until it has let the port go.
    bool UnplugAndLetGo()
    {
        const dev_t device = DeviceNumber(plug.LinkPath());
        plug.Unplug();
        return RunEventLoopUntil([&] { return !HoldsDevice(device); }, kDeadline);
    }

    void OpenPort(const std::string& path) const
    {
        SetText(kPortBox, path);
        Click(kOpenButton);
    }

    std::string Tip() const { return Find(kStatusLabel)->GetToolTipText().utf8_string(); }
    // The reason line under the link's buttons.
    std::string Reason() const { return Find<wxStaticText>(kLinkReasonLine)->GetLabelText().utf8_string(); }
    std::string SteppedAside(const std::string& inUse) const
    {
        return "Stepped aside from " + plug.LinkPath() + ", " + inUse + "; waiting until it is free";
    }
    static std::string InUseBy(const HoldingProgram& other)
    {
        return "in use by port-holder (pid " + std::to_string(other.Pid()) + ")";
    }

    // Runs the dialog, the board answering its detect requests, until the
    // status label shows "Connected".
    bool RunUntilDetected()
    {
        return RunEventLoopUntil(
            [this] {
                if (plug.Plugged())
                    plug.AnswerDetectRequests();
                return Text(kStatusLabel) == "Connected";
            },
            kDeadline);
    }

    // A hundred rounds of `cycle`, the board detected first and the port
    // held after each, leave no descriptor, thread or memory behind.
    void ExpectAHundredLeaveNothingBehind(const std::function<void()>& cycle);

    PluggableBoard plug;
};

TEST_F(HotplugTest, UnpluggedPortIsLetGoAtOnceAndCloseStaysEnabled)
{
    const OutputCapture capture;
    plug.Plug();
    OpenPort(plug.LinkPath());
    ASSERT_TRUE(RunUntilDetected());
    const dev_t device = DeviceNumber(plug.LinkPath());
    ASSERT_TRUE(HoldsDevice(device));

    plug.Unplug();
    EXPECT_TRUE(RunEventLoopUntil([&] { return !HoldsDevice(device); }, kDeadline));
    EXPECT_TRUE(RunEventLoopUntil([&] { return Text(kStatusLabel) == "Disconnected"; }, kDeadline));
    ExpectStatus(LinkState::Disconnected);
    const std::string unplugged = "The board was unplugged from " + plug.LinkPath();
    EXPECT_EQ(Tip(), unplugged);
    EXPECT_TRUE(Find(kCloseButton)->IsEnabled());
    EXPECT_FALSE(Find(kOpenButton)->IsEnabled());
    EXPECT_FALSE(Find(kResetButton)->IsEnabled()); // no port to reset
    RunEventLoop(200);                             // nothing more is said of it
    const std::string log = capture.Text();
    EXPECT_EQ(log.find(unplugged + "\n"), log.rfind(unplugged + "\n")) << log;
    EXPECT_NE(log.find(unplugged + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Comm.Error"), std::string::npos);

    Click(kCloseButton);
    EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
    EXPECT_NE(capture.Text().find("Port " + plug.LinkPath() + " closed\n"), std::string::npos);
}

TEST_F(HotplugTest, SameBoardIsOpenedAgainByItselfWhetherOpenedByItsLinkOrItsDevice)
{
    for (const bool byLink : {true, false}) {
        SCOPED_TRACE(byLink ? "opened by its by-id link" : "opened by its device path");
        const OutputCapture capture;
        plug.Plug();
        const std::string opened = byLink ? plug.LinkPath() : plug.Board().SlavePath();
        OpenPort(opened);
        ASSERT_TRUE(RunUntilDetected());
        ASSERT_TRUE(UnplugAndLetGo());
        EXPECT_TRUE(DialogInspector::WaitsForTheBoard(*dialog));

        plug.Plug(); // another pseudo-terminal, another number: found by its link
        EXPECT_TRUE(RunUntilDetected());
        EXPECT_TRUE(Held());
        ExpectStatus(LinkState::Connected);
        EXPECT_EQ(Tip(), ""); // the board answers again
        EXPECT_TRUE(Find(kResetButton)->IsEnabled());
        EXPECT_TRUE(Find(kCloseButton)->IsEnabled());
        EXPECT_FALSE(Find(kOpenButton)->IsEnabled());
        EXPECT_EQ(Text(kPortBox), opened); // as the user typed it
        const std::string log = capture.Text();
        EXPECT_NE(log.find("The board is back on " + plug.LinkPath() + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Port " + opened + " opened at 115200\n", log.find("The board is back")), std::string::npos)
            << log;
        Click(kCloseButton);
        plug.Unplug();
    }
}

TEST_F(HotplugTest, CloseEndsTheWaitForTheBoard)
{
    const OutputCapture quiet;
    plug.Plug();
    OpenPort(plug.LinkPath());
    ASSERT_TRUE(RunUntilDetected());
    ASSERT_TRUE(UnplugAndLetGo());
    Click(kCloseButton);
    EXPECT_FALSE(DialogInspector::WaitsForTheBoard(*dialog));
    EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
    plug.Plug();
    for (int i = 0; i < 100; ++i)
        Tick();
    EXPECT_FALSE(Held());
    EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
}

TEST_F(HotplugTest, BoardThatComesBackHeldByAnotherProgramIsNotTakenFromIt)
{
    const OutputCapture capture;
    plug.Plug();
    OpenPort(plug.LinkPath());
    ASSERT_TRUE(RunUntilDetected());
    ASSERT_TRUE(UnplugAndLetGo());

    plug.Plug();
    auto uploader = std::make_unique<HoldingProgram>(plug.LinkPath());
    ASSERT_TRUE(uploader->Holds());
    const std::string busy = "The board is back on " + plug.LinkPath() + " but in use by port-holder (pid " +
                             std::to_string(uploader->Pid()) + "); waiting until it is free";
    EXPECT_TRUE(RunEventLoopUntil([&] { return Tip() == busy; }, kDeadline)) << Tip();
    EXPECT_EQ(Reason(), busy);
    EXPECT_FALSE(Held());
    EXPECT_TRUE(DialogInspector::WaitsForTheBoard(*dialog));
    EXPECT_NE(capture.Text().find(busy + "\n"), std::string::npos);

    uploader.reset(); // the upload is done
    EXPECT_TRUE(RunUntilDetected());
    EXPECT_TRUE(Held());
    Click(kCloseButton);
}

TEST_F(HotplugTest, BoardWithAnotherIdentityIsNotTakenForTheSameBoard)
{
    const OutputCapture quiet;
    plug.Plug();
    OpenPort(plug.LinkPath());
    ASSERT_TRUE(RunUntilDetected());
    ASSERT_TRUE(UnplugAndLetGo());

    // The board's bootloader shows up first, under another name, and stays
    // while the board itself comes back.
    PluggableBoard bootloader;
    bootloader.Plug();
    std::error_code error;
    std::filesystem::create_symlink(bootloader.Board().SlavePath(), plug.LinkPath("usb-Boot_Loader_0002-if00"),
                                    error);
    ASSERT_FALSE(error);
    const dev_t bootloaderDevice = DeviceNumber(bootloader.Board().SlavePath());
    plug.Plug();
    EXPECT_TRUE(RunUntilDetected());
    EXPECT_FALSE(HoldsDevice(bootloaderDevice));
    EXPECT_EQ(bootloader.Board().Drain(), ""); // never opened: no detect request reached it
    Click(kCloseButton);
}

// A machine of the test's own: a sysfs tty class, a device folder and a
// by-id folder (missing at first, as on a machine where no USB serial device
// was ever plugged in).
class DeviceList {
public:
    DeviceList()
    {
        char name[] = "/tmp/helper-machine-XXXXXX";
        root = mkdtemp(name);
        std::filesystem::create_directories(root / "sys/class/tty");
        std::filesystem::create_directories(root / "dev");
        folders.dev = (root / "dev").string();
        folders.byId = (root / "dev/serial/by-id").string();
        folders.sysfsTty = (root / "sys/class/tty").string();
    }
    ~DeviceList() { std::filesystem::remove_all(root); }
    // The kernel registers the device, then its node appears.
    void Add(const std::string& name) const
    {
        std::filesystem::create_directories(root / "sys/class/tty" / name / "device/driver");
        std::ofstream(root / "dev" / name);
    }
    void Remove(const std::string& name) const
    {
        std::filesystem::remove(root / "dev" / name);
        std::filesystem::remove_all(root / "sys/class/tty" / name);
    }
    // Registered without a node of its own: only its by-id link tells.
    void AddLinkedOnly(const std::string& name, const std::string& link) const
    {
        std::filesystem::create_directories(root / "sys/class/tty" / name / "device/driver");
        std::filesystem::create_directories(folders.byId);
        std::filesystem::create_symlink("../../" + name, std::filesystem::path(folders.byId) / link);
    }

    DeviceFolders folders;

private:
    std::filesystem::path root;
};

TEST_F(DialogTest, PortListFollowsDevicesAndLinksAndLeavesTheTextAndTheOpenPortAlone)
{
    const DeviceList machine;
    DialogInspector::UseDeviceFolders(*dialog, machine.folders);
    Click(kRefreshListButton);
    auto* box = Find<wxComboBox>(kPortBox);
    EXPECT_EQ(box->GetCount(), 0u);
    const auto items = [box] {
        std::vector<std::string> names;
        for (const wxString& item : box->GetStrings())
            names.push_back(item.utf8_string());
        return names;
    };
    using Names = std::vector<std::string>;

    PluggableBoard plug;
    plug.Plug();
    {
        const OutputCapture quiet;
        SetText(kPortBox, plug.Board().SlavePath());
        Click(kOpenButton);
    }
    ASSERT_FALSE(Find(kOpenButton)->IsEnabled());
    const dev_t device = DeviceNumber(plug.Board().SlavePath());

    machine.Add("ttyACM0");
    EXPECT_TRUE(RunEventLoopUntil([&] { return items() == Names{"ttyACM0"}; }, kDeadline));
    machine.Add("ttyUSB10");
    machine.Add("ttyUSB2");
    EXPECT_TRUE(RunEventLoopUntil([&] { return items() == Names{"ttyACM0", "ttyUSB2", "ttyUSB10"}; }, kDeadline));
    machine.AddLinkedOnly("ttyACM1", "usb-Other_Board_0003-if00"); // the by-id folder is new
    EXPECT_TRUE(RunEventLoopUntil([&] { return items().size() == 4; }, kDeadline));
    machine.Remove("ttyACM0");
    EXPECT_TRUE(RunEventLoopUntil([&] { return items() == Names{"ttyACM1", "ttyUSB2", "ttyUSB10"}; }, kDeadline));

    EXPECT_EQ(Text(kPortBox), plug.Board().SlavePath());
    EXPECT_TRUE(HoldsDevice(device));
    EXPECT_FALSE(Find(kOpenButton)->IsEnabled());
    const OutputCapture quiet;
    Click(kCloseButton);
    // Refresh list still empties the text.
    Click(kRefreshListButton);
    EXPECT_EQ(Text(kPortBox), "");
    EXPECT_EQ(items(), (Names{"ttyACM1", "ttyUSB2", "ttyUSB10"}));
}

TEST_F(HotplugTest, OpenOfABusyPortNamesTheProgramThatHoldsIt)
{
    plug.Plug();
    const HoldingProgram uploader(plug.LinkPath());
    ASSERT_TRUE(uploader.Holds());
    const std::string log = CaptureOutput([&] { OpenPort(plug.LinkPath()); });
    EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
    const std::string inUse = "in use by port-holder (pid " + std::to_string(uploader.Pid()) + ")";
    EXPECT_EQ(Tip(), "Could not open " + plug.LinkPath() + ": " + inUse);
    EXPECT_NE(log.find("Serial::Open(): " + plug.LinkPath() + " is " + inUse + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Could not open port " + plug.LinkPath() + "\n"), std::string::npos) << log;
}

TEST_F(DialogTest, PortBoxTooltipSaysWhatTheChosenPortIs)
{
    // The board's pseudo-terminal stands for a USB port: the test's sysfs
    // has its number under the tty class, leading to a USB device.
    PluggableBoard plug;
    plug.Plug();
    const DeviceList machine;
    DeviceFolders folders = machine.folders;
    folders.byId = plug.Folder();
    DialogInspector::UseDeviceFolders(*dialog, folders);
    const std::filesystem::path sysfs = machine.folders.sysfsTty;
    const std::string number = std::filesystem::path(plug.Board().SlavePath()).filename().string();
    const std::filesystem::path usb = sysfs / "../../devices/usb1/1-2";
    std::filesystem::create_directories(usb / "1-2:1.0");
    for (const auto& [file, text] : {std::pair<const char*, const char*>{"idVendor", "2341"}, {"idProduct", "0043"},
                                     {"serial", "7583335"}, {"product", "Uno"}, {"manufacturer", "Board Maker"}})
        std::ofstream(usb / file) << text << "\n";
    std::filesystem::create_directories(sysfs / number);
    std::filesystem::create_symlink(usb / "1-2:1.0", sysfs / number / "device");

    const auto tip = [this] { return Find(kPortBox)->GetToolTipText().utf8_string(); };
    SetText(kPortBox, plug.Board().SlavePath());
    EXPECT_EQ(tip(), "Uno (Board Maker)\nUSB 2341:0043, serial 7583335\n" + plug.LinkPath());
    SetText(kPortBox, plug.LinkPath()); // the same port by its link
    EXPECT_EQ(tip(), "Uno (Board Maker)\nUSB 2341:0043, serial 7583335\n" + plug.LinkPath());
    PseudoBoard other;
    SetText(kPortBox, other.SlavePath()); // nothing known of it
    EXPECT_EQ(tip(), "");
}

TEST_F(HotplugTest, BoardUnpluggedAtAnyMomentIsLetGoAndTakenBack)
{
    enum class Moment { RightAfterOpen, DuringTheResetPulse, DuringAFlood, WhileTheConsoleIsOpen };
    const std::pair<Moment, const char*> moments[] = {
        {Moment::RightAfterOpen, "right after Open"},
        {Moment::DuringTheResetPulse, "during the reset pulse"},
        {Moment::DuringAFlood, "during a flood of messages"},
        {Moment::WhileTheConsoleIsOpen, "while the console is open"},
    };
    for (const auto& [moment, what] : moments) {
        SCOPED_TRACE(what);
        char consoleLog[] = "/tmp/helper-console-XXXXXX";
        close(mkstemp(consoleLog));
        if (moment == Moment::WhileTheConsoleIsOpen) {
            UseTerminal(RecordingTerminal(consoleLog));
            Click(kConsoleButton);
        }
        // The console shows the log lines itself; otherwise they are caught here.
        std::unique_ptr<OutputCapture> capture;
        if (moment != Moment::WhileTheConsoleIsOpen)
            capture = std::make_unique<OutputCapture>();
        plug.Plug();
        OpenPort(plug.LinkPath());
        ASSERT_FALSE(Find(kOpenButton)->IsEnabled());
        const dev_t device = DeviceNumber(plug.LinkPath());
        if (moment == Moment::DuringTheResetPulse) {
            ASSERT_TRUE(RunEventLoopUntil([&] { return capture->Text().find("DTR off result") != std::string::npos; }));
        }
        if (moment == Moment::DuringAFlood || moment == Moment::WhileTheConsoleIsOpen) {
            ASSERT_TRUE(RunUntilDetected());
        }
        if (moment == Moment::DuringAFlood) {
            // The board floods and is unplugged in the middle of it.
            std::thread flood([this] {
                for (int i = 0; i < 20000; ++i)
                    plug.Board().Send("{1A3}{F01}");
                plug.Unplug();
            });
            EXPECT_TRUE(RunEventLoopUntil([&] { return !HoldsDevice(device); }, kDeadline));
            flood.join();
        } else {
            plug.Unplug();
        }
        EXPECT_TRUE(RunEventLoopUntil([&] { return !HoldsDevice(device); }, kDeadline));
        EXPECT_TRUE(RunEventLoopUntil([&] { return !Tip().empty(); }, kDeadline));
        EXPECT_EQ(Tip(), "The board was unplugged from " + plug.LinkPath());
        EXPECT_TRUE(Find(kCloseButton)->IsEnabled());
        // Messages read before the unplug and applied after it do not make
        // the board "Connected" again.
        RunEventLoopUntil([] { return wxTheApp->HasPendingEvents() == false; });
        ExpectStatus(LinkState::Disconnected);
        EXPECT_EQ(Tip(), "The board was unplugged from " + plug.LinkPath());

        plug.Plug();
        EXPECT_TRUE(RunUntilDetected());
        EXPECT_TRUE(Held());
        Click(kCloseButton);
        if (moment == Moment::WhileTheConsoleIsOpen) {
            Click(kConsoleButton);
            UseTerminal(LaunchXterm);
            EXPECT_NE(ReadFile(consoleLog).find("The board was unplugged from " + plug.LinkPath()), std::string::npos);
        }
        std::remove(consoleLog);
        plug.Unplug();
    }
}

// Other programs open the port, for as long as an upload or a terminal
// session lasts or only a moment, as a probe or a `cat` does.
TEST_F(HotplugTest, StepsAsideWithinATickForAnotherProgramAndTakesTheBoardBackWhenItIsDone)
{
    using Hold = HoldingProgram::Hold;
    struct Case {
        const char* what;
        Hold hold;
        bool brief; // gone again before the next tick
    };
    const Case cases[] = {
        {"an uploader", Hold::OpenOnly, false},
        {"a reader", Hold::ReadOnly, false},
        {"a probe", Hold::OpenOnly, true},
        {"a brief reader", Hold::ReadOnly, true},
    };
    plug.Plug();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OutputCapture capture;
        OpenPort(plug.LinkPath());
        ASSERT_TRUE(RunUntilDetected());
        DialogInspector::LinkTimer(*dialog).Stop(); // the test ticks by hand
        plug.Board().Drain();

        HoldingProgram other(plug.LinkPath(), c.hold);
        ASSERT_TRUE(other.Holds());
        const std::string inUse = c.brief ? "in use by another program" : InUseBy(other);
        if (c.brief)
            other.Release();
        Tick();
        EXPECT_FALSE(Held());
        const std::string aside = SteppedAside(inUse);
        EXPECT_EQ(Tip(), aside);
        EXPECT_EQ(Reason(), aside);
        ExpectStatus(LinkState::Disconnected);
        EXPECT_TRUE(Find(kCloseButton)->IsEnabled());
        EXPECT_FALSE(Find(kResetButton)->IsEnabled());
        EXPECT_FALSE(Find(kOpenButton)->IsEnabled());
        EXPECT_TRUE(DialogInspector::WaitsForTheBoard(*dialog));

        // While the other program has the port, nothing of the program's
        // reaches the board, for many times the settling time.
        DialogInspector::LinkTimer(*dialog).Start();
        if (!c.brief) {
            RunEventLoop(4 * Reconnect::kSettlingTime / std::chrono::milliseconds(1));
            EXPECT_FALSE(Held());
            EXPECT_EQ(plug.Board().Drain(), "");
            EXPECT_EQ(Tip(), aside);
            other.Release();
        }
        EXPECT_TRUE(RunUntilDetected());
        EXPECT_TRUE(Held());
        EXPECT_EQ(Tip(), "");
        EXPECT_EQ(Reason(), "");
        EXPECT_TRUE(Find(kResetButton)->IsEnabled());
        const std::string log = capture.Text();
        const auto told = log.find(aside + "\n");
        EXPECT_NE(told, std::string::npos) << log;
        EXPECT_EQ(told, log.rfind(aside + "\n")) << log; // once
        EXPECT_NE(log.find("The board is back on " + plug.LinkPath() + "\n", told), std::string::npos) << log;
        Click(kCloseButton);
    }
}

// A prober that opens the port again and again, each time for a moment
// (ModemManager on a board just plugged in): the program stays aside until
// the port has been left alone for the settling time, then comes back once.
TEST_F(HotplugTest, RepeatedBriefOpensKeepItAsideUntilTheyStopAndItComesBackOnce)
{
    const OutputCapture capture;
    plug.Plug();
    OpenPort(plug.LinkPath());
    ASSERT_TRUE(RunUntilDetected());
    const auto probe = [this] {
        HoldingProgram prober(plug.LinkPath(), HoldingProgram::Hold::OpenOnly);
        ASSERT_TRUE(prober.Holds());
    };
    probe();
    ASSERT_TRUE(RunEventLoopUntil([this] { return !Held(); }, kDeadline));
    const auto start = Reconnect::Clock::now();
    while (Reconnect::Clock::now() - start < 3 * Reconnect::kSettlingTime && !HasFailure()) {
        probe();
        RunEventLoop(20);
        EXPECT_FALSE(Held());
    }
    EXPECT_TRUE(RunUntilDetected());
    const std::string log = capture.Text();
    const auto count = [&log](const std::string& line) {
        std::size_t found = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("Stepped aside from "), 1u) << log;
    EXPECT_EQ(count("The board is back on " + plug.LinkPath() + "\n"), 1u) << log;
    Click(kCloseButton);
}

TEST_F(HotplugTest, CloseEndsTheWaitForAnotherProgram)
{
    const OutputCapture quiet;
    plug.Plug();
    OpenPort(plug.LinkPath());
    ASSERT_TRUE(RunUntilDetected());
    HoldingProgram other(plug.LinkPath(), HoldingProgram::Hold::OpenOnly);
    ASSERT_TRUE(other.Holds());
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Held(); }, kDeadline));
    Click(kCloseButton);
    EXPECT_FALSE(DialogInspector::WaitsForTheBoard(*dialog));
    EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
    EXPECT_FALSE(Find(kCloseButton)->IsEnabled());
    other.Release();
    RunEventLoop(4 * Reconnect::kSettlingTime / std::chrono::milliseconds(1));
    EXPECT_FALSE(Held());
    EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
}

// Open, Reset, Close and Open again, and the board taken back after an
// unplug: the program's own opens and closes of the port, and its reset
// pulses, are never taken for another program's.
TEST_F(HotplugTest, TheProgramsOwnOpenResetAndCloseNeverMakeItStepAside)
{
    const OutputCapture capture;
    plug.Plug();
    for (int round = 0; round < 2; ++round) {
        OpenPort(plug.LinkPath());
        ASSERT_TRUE(RunUntilDetected());
        Click(kResetButton);
        ASSERT_TRUE(RunEventLoopUntil([&] { return Text(kStatusLabel) == "Disconnected"; }, kDeadline));
        ASSERT_TRUE(RunUntilDetected());
        Click(kCloseButton);
    }
    OpenPort(plug.LinkPath());
    ASSERT_TRUE(RunUntilDetected());
    ASSERT_TRUE(UnplugAndLetGo());
    plug.Plug();
    ASSERT_TRUE(RunUntilDetected());
    Click(kResetButton);
    ASSERT_TRUE(RunUntilDetected());
    EXPECT_TRUE(Held());
    EXPECT_EQ(capture.Text().find("Stepped aside"), std::string::npos) << capture.Text();
    Click(kCloseButton);
}

// AddressSanitizer holds freed memory back on purpose: the resident size
// tells nothing about leaks there.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kHoldsFreedMemory = true;
#else
constexpr bool kHoldsFreedMemory = false;
#endif

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

void HotplugTest::ExpectAHundredLeaveNothingBehind(const std::function<void()>& cycle)
{
    struct Counts {
        std::vector<std::string> descriptors;
        int threads = 0;
        long memory = 0;
    } before, after;
    const auto count = [] { return Counts{OpenDescriptors(), ThreadCount(), ResidentKilobytes()}; };
    {
        const OutputCapture quiet; // the log lines; failures are told after it
        plug.Plug();
        OpenPort(plug.LinkPath());
        ASSERT_TRUE(RunUntilDetected());
        cycle(); // whatever the first cycle sets up for good
        before = count();
        for (int i = 0; i < 100 && !HasFatalFailure(); ++i)
            cycle();
        // Ports end on closing threads of their own, each gone in a moment.
        RunEventLoopUntil([&] { return ThreadCount() <= before.threads; }, kDeadline);
        after = count();
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LE(after.threads, before.threads);
    // The pseudo-terminals differ from cycle to cycle; how many are open may not.
    EXPECT_EQ(after.descriptors.size(), before.descriptors.size())
        << "before:\n" << Lines(before.descriptors) << "after:\n" << Lines(after.descriptors);
    if (!kHoldsFreedMemory) {
        EXPECT_LT(after.memory - before.memory, 4096); // a leak of 40 KB a cycle would show
    }
}

TEST_F(HotplugTest, AHundredUnplugsAndReturnsLeaveNothingBehind)
{
    ExpectAHundredLeaveNothingBehind([this] {
        ASSERT_TRUE(UnplugAndLetGo());
        plug.Plug();
        ASSERT_TRUE(RunEventLoopUntil([this] { return Held(); }, kDeadline));
    });
    Click(kCloseButton);
}

TEST_F(HotplugTest, AHundredOpensByAnotherProgramLeaveNothingBehind)
{
    ExpectAHundredLeaveNothingBehind([this] {
        HoldingProgram other(plug.LinkPath(), HoldingProgram::Hold::OpenOnly);
        ASSERT_TRUE(other.Holds());
        ASSERT_TRUE(RunEventLoopUntil([this] { return !Held(); }, kDeadline));
        other.Release();
        ASSERT_TRUE(RunEventLoopUntil([this] { return Held(); }, kDeadline));
    });
    Click(kCloseButton);
}

} // namespace
