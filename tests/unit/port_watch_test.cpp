// The watch on the port's node against a real pseudo-terminal: the
// program's own reset pulse, writes and close against the opens and closes
// of other processes, which open the port as uploaders, terminals and `cat`
// do.

#include "holding_program.h"
#include "link/port_watch.h"
#include "link/serial.h"
#include "pseudo_board.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each step is followed by a read of the watch, as a link-timer tick reads
// it between what happens on the port.
enum class Step {
    Open,           // the program opens the port and makes the watch
    ResetAndWrite,  // the program's reset pulse and a frame
    Close,          // the program closes the port
    OtherOpens,     // another process opens it to read and write
    OtherReadsOnly, // another process opens it only to read
    OtherCloses     // the last of them closes it again
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    bool openedByOthers, allClosed;
};

TEST(PortWatch, CountsOtherProgramsOpensAndClosesButNotTheProgramsOwn)
{
    using S = Step;
    const Case cases[] = {
        {"the program's open", {S::Open}, false, false},
        {"its reset pulse and writes", {S::Open, S::ResetAndWrite}, false, false},
        {"its close", {S::Open, S::ResetAndWrite, S::Close}, false, true},
        {"another program opens", {S::Open, S::OtherOpens}, true, false},
        {"it still holds the port", {S::Open, S::OtherOpens, S::Close}, true, false},
        {"the program still holds it", {S::Open, S::OtherOpens, S::OtherCloses}, true, false},
        {"both closed", {S::Open, S::OtherOpens, S::Close, S::OtherCloses}, true, true},
        {"closed the other way round", {S::Open, S::OtherOpens, S::OtherCloses, S::Close}, true, true},
        {"a reader that stays", {S::Open, S::OtherReadsOnly, S::Close}, true, false},
        {"a reader that went", {S::Open, S::OtherReadsOnly, S::OtherCloses, S::Close}, true, true},
        {"two programs, one gone", {S::Open, S::OtherOpens, S::OtherReadsOnly, S::Close, S::OtherCloses}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PseudoBoard board;
        Serial serial;
        std::unique_ptr<PortWatch> watch;
        std::vector<std::unique_ptr<HoldingProgram>> others;
        for (const Step step : c.steps) {
            switch (step) {
            case S::Open:
                ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
                watch = std::make_unique<PortWatch>(board.SlavePath());
                break;
            case S::ResetAndWrite:
                serial.DtrOff();
                serial.DtrOn();
                ASSERT_EQ(serial.Write("{DET}", 5), 5);
                break;
            case S::Close:
                serial.Close();
                break;
            case S::OtherOpens:
            case S::OtherReadsOnly:
                others.push_back(std::make_unique<HoldingProgram>(
                    board.SlavePath(),
                    step == S::OtherOpens ? HoldingProgram::Hold::OpenOnly : HoldingProgram::Hold::ReadOnly));
                ASSERT_TRUE(others.back()->Holds());
                break;
            case S::OtherCloses:
                others.back()->Release();
                break;
            }
            const bool told = step != S::Open && step != S::ResetAndWrite;
            EXPECT_EQ(watch->TakeEvents(), told);
        }
        EXPECT_EQ(watch->OpenedByOthers(), c.openedByOthers);
        EXPECT_EQ(watch->AllClosed(), c.allClosed);
    }
}

// Two closes that come before the watch is read are told as one, which
// leaves another program seemingly on the port; the node's going, which the
// kernel tells once nobody holds it, says that nobody does.
TEST(PortWatch, ANodeThatIsGoneIsFreeWhateverTheCount)
{
    PseudoBoard board;
    Serial serial;
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    PortWatch watch(board.SlavePath());
    std::vector<std::unique_ptr<HoldingProgram>> others;
    for (int i = 0; i < 2; ++i) {
        others.push_back(std::make_unique<HoldingProgram>(board.SlavePath(), HoldingProgram::Hold::OpenOnly));
        ASSERT_TRUE(others.back()->Holds());
        watch.TakeEvents();
    }
    serial.Close();
    watch.TakeEvents();
    others.clear(); // both close before the next read
    watch.TakeEvents();
    EXPECT_TRUE(watch.OpenedByOthers());
    EXPECT_FALSE(watch.AllClosed());
    board.Unplug();
    watch.TakeEvents();
    EXPECT_TRUE(watch.AllClosed());
}

TEST(PortWatch, WithoutTheNodeTellsNothing)
{
    PortWatch watch("/dev/no-such-port");
    watch.TakeEvents();
    EXPECT_FALSE(watch.OpenedByOthers());
    EXPECT_TRUE(watch.AllClosed());
}

} // namespace
