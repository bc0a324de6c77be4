// The link timer's output through models of the serial drivers boards come
// with, at the rates a board may use: every kind of frame keeps reaching the
// board, whole and fresh, the detect request is echoed only when the port
// has it, a board that stops reading is reported, and closing never waits.
// Only the models' close() waits in real time, as the kernel's does.

#include "dialog_fixture.h"
#include "output_capture.h"
#include "pseudo_board.h"
#include "driver_model.h"
#include "frame_reader.h"
#include "link/port_closer.h"

#include <wx/notebook.h>

#include <algorithm>
#include <array>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr std::array<DriverKind, 3> kDrivers = {DriverKind::PseudoTerminal, DriverKind::UsbSerial, DriverKind::CdcAcm};
constexpr std::array<int, 5> kRates = {9600, 19200, 38400, 57600, 115200};
constexpr int kTicksPerSecond = 50;
constexpr int kSeconds = 5;

struct Sizes {
    int numeric, discrete;
};
constexpr Sizes kDefaultSizes{128, 64}, kLargestSizes{384, 1024}, kLargestDiscrete{128, 1024};

// What reached the board over the measured ticks, and what waited.
struct Flow {
    int numeric = 0, discrete = 0, detect = 0, garbled = 0;
    int echoes = 0;
    double worstWaitingSeconds = 0;
    std::vector<OutputFrame::Kind> order;
};

// The least of each kind per second the line must carry: as fast as the
// schedule while the line keeps up, and never starved when it does not.
struct Floor {
    double frames, detects;
};

Floor FloorFor(int baud, Sizes sizes)
{
    if (sizes.discrete > kDefaultSizes.discrete) {
        // Large frames: 4 a second, or half the line's share where it
        // cannot carry that many.
        const double pairs = baud / 11.0 /
                             (OutputMemory::FrameLength(sizes.numeric) + OutputMemory::FrameLength(sizes.discrete));
        return {std::min(4.0, pairs / 2), 4.0};
    }
    if (baud >= 115200)
        return {40.0, 4.5};
    return {baud >= 38400 ? 8.0 : 2.0, 4.0};
}

class DriverTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        DialogInspector::LinkTimer(*dialog).Stop(); // the test ticks by hand
    }

    void StartDialog()
    {
        dialog = std::make_unique<loggerDialog>(nullptr);
        DialogInspector::LinkTimer(*dialog).Stop();
    }

    void OpenOn(DriverModel& model, int baud, Sizes sizes)
    {
        DialogInspector::Port(*dialog).UsePortIo(model);
        SetText(kBaudBox, std::to_string(baud));
        SetText(kNumericSizeBox, std::to_string(sizes.numeric));
        SetText(kDiscreteSizeBox, std::to_string(sizes.discrete));
        SetText(kPortBox, board.SlavePath());
        Click(kOpenButton);
        ASSERT_FALSE(Find(kOpenButton)->IsEnabled());
        Find<wxNotebook>(kNotebook)->SetSelection(IndexOf(Page::Indication));
    }

    // One link-timer tick, then a tick's time on the line.
    void TickOn(DriverModel& model, Flow& run) const
    {
        Tick();
        run.worstWaitingSeconds = std::max(run.worstWaitingSeconds, model.WaitingSeconds());
        model.Advance(20ms);
    }

    // Opens at `baud`, waits out the start, ticks `seconds` and lets the line
    // carry what is left; counts what the board read.
    Flow Measure(DriverModel& model, int baud, Sizes sizes, int seconds = kSeconds)
    {
        OpenOn(model, baud, sizes);
        Flow run;
        for (int i = 0; i < 49; ++i)
            Tick();
        const OutputCapture console;
        for (int i = 0; i < seconds * kTicksPerSecond; ++i)
            TickOn(model, run);
        for (int i = 0; i < 10 * kTicksPerSecond && model.Waiting() > 0; ++i)
            model.Advance(20ms);
        const std::string printed = console.Text();
        for (std::size_t at = printed.find("{DET}\n"); at != std::string::npos; at = printed.find("{DET}\n", at + 1))
            ++run.echoes;
        FrameReader reader(sizes.numeric, sizes.discrete);
        for (const OutputFrame& frame : reader.Feed(model.Delivered())) {
            run.numeric += frame.kind == OutputFrame::Kind::Numeric;
            run.discrete += frame.kind == OutputFrame::Kind::Discrete;
            run.detect += frame.kind == OutputFrame::Kind::Detect;
            run.garbled += frame.kind == OutputFrame::Kind::Garbled;
            run.order.push_back(frame.kind);
        }
        Click(kCloseButton);
        FinishEndingPorts(); // the model's port is released before the model goes
        return run;
    }

    PseudoBoard board;
};

} // namespace

TEST_F(DriverTest, EveryKindKeepsFlowingWholeAndFreshOnEveryDriverAndRate)
{
    for (DriverKind driver : kDrivers) {
        for (int baud : kRates) {
            for (Sizes sizes : {kDefaultSizes, kLargestDiscrete, kLargestSizes}) {
                SCOPED_TRACE(std::string(FactsOf(driver).name) + " at " + std::to_string(baud) + ", sizes " +
                             std::to_string(sizes.numeric) + "/" + std::to_string(sizes.discrete));
                DriverModel model(driver, baud);
                const Flow run = Measure(model, baud, sizes);
                const Floor floor = FloorFor(baud, sizes);
                EXPECT_EQ(run.garbled, 0) << "every frame whole";
                EXPECT_GE(run.numeric, floor.frames * kSeconds);
                EXPECT_GE(run.discrete, floor.frames * kSeconds);
                EXPECT_GE(run.detect, floor.detects * kSeconds);
                EXPECT_EQ(run.echoes, run.detect) << "an echo for each request the port took, and only those";
                // Fresh: what waits never needs more than 0.3 s of line time
                // and one tick's frames.
                const double tickFrames = OutputMemory::FrameLength(sizes.numeric) +
                                          OutputMemory::FrameLength(sizes.discrete) + 5;
                EXPECT_LE(run.worstWaitingSeconds, LineShare::kFreshSeconds + tickFrames * 11 / baud);
                EXPECT_EQ(model.Waiting(), 0u) << "nothing left queued at close";
            }
        }
    }
}

TEST_F(DriverTest, SlowNativeUsbBoardGetsFreshFramesAtItsOwnPaceWhateverTheRate)
{
    // A sketch that reads 873 bytes a second, behind cdc_acm: the rate set
    // says nothing about it, the transfers the driver still holds do.
    constexpr double kBoardPace = 873;
    for (int baud : {115200, 9600}) {
        SCOPED_TRACE(baud);
        DriverModel model = DriverModel::NativeUsbBoard(kBoardPace);
        const Flow run = Measure(model, baud, kDefaultSizes);
        EXPECT_EQ(run.garbled, 0);
        EXPECT_GE(run.numeric, 2 * kSeconds);
        EXPECT_GE(run.discrete, 2 * kSeconds);
        EXPECT_GE(run.detect, 4 * kSeconds);
        const double tickFrames =
            OutputMemory::FrameLength(kDefaultSizes.numeric) + OutputMemory::FrameLength(kDefaultSizes.discrete) + 5;
        EXPECT_LE(run.worstWaitingSeconds, LineShare::kFreshSeconds + tickFrames / kBoardPace);
    }
}

TEST_F(DriverTest, LineThatKeepsUpCarriesTheWholeScheduleInOrder)
{
    for (DriverKind driver : kDrivers) {
        SCOPED_TRACE(FactsOf(driver).name);
        DriverModel model(driver, 115200);
        const Flow run = Measure(model, 115200, kDefaultSizes, 1);
        // Ten ticks a round: nine times numeric then discrete, one detect
        // request, wherever the detection counter stood.
        ASSERT_EQ(run.order.size(), 95u);
        const auto first = std::find(run.order.begin(), run.order.end(), OutputFrame::Kind::Detect);
        ASSERT_NE(first, run.order.end());
        for (std::size_t i = static_cast<std::size_t>(first - run.order.begin()); i < run.order.size(); ++i) {
            const std::size_t inRound = (i - static_cast<std::size_t>(first - run.order.begin())) % 19;
            const OutputFrame::Kind expected = inRound == 0       ? OutputFrame::Kind::Detect
                                               : inRound % 2 == 1 ? OutputFrame::Kind::Numeric
                                                                  : OutputFrame::Kind::Discrete;
            EXPECT_EQ(run.order[i], expected) << "frame " << i;
        }
    }
}

TEST_F(DriverTest, BoardThatStopsTakingBytesIsReportedAndClosingNeverWaitsForIt)
{
    struct Ending {
        const char* what;
        std::optional<ControlId> button; // none: the dialog is torn down
    };
    for (const DriverFacts& driver : kDriverFacts) {
        for (const Ending& ending : {Ending{"Close", kCloseButton}, Ending{"Quit", kQuitButton},
                                     Ending{"tear-down", std::nullopt}}) {
            SCOPED_TRACE(std::string(driver.name) + ", " + ending.what);
            if (!dialog)
                StartDialog();
            const OutputCapture quiet;
            DriverModel model(driver.kind, 9600);
            OpenOn(model, 9600, kLargestSizes);
            Flow run;
            for (int i = 0; i < 49 + 25; ++i)
                TickOn(model, run);
            model.StopTaking(true);
            // The write time-out of the longest frame is 100 ms a byte and
            // 200 ms: well within this many ticks of the model's clock.
            const int limit = (100 * 1029 + 200) / 20 * 3;
            int ticks = 0;
            while (Text(kStatusLabel) != "Comm.Error" && ticks++ < limit)
                TickOn(model, run);
            ExpectStatus(LinkState::CommError);
            // Reading again: what waited goes on, and every frame is whole.
            model.StopTaking(false);
            for (int i = 0; i < 3 * kTicksPerSecond; ++i)
                TickOn(model, run);
            FrameReader reader(kLargestSizes.numeric, kLargestSizes.discrete);
            for (const OutputFrame& frame : reader.Feed(model.Delivered()))
                EXPECT_NE(frame.kind, OutputFrame::Kind::Garbled);
            // Stalled again with frames queued: the driver would hold close()
            // for its whole closing wait, unless it can empty itself.
            model.StopTaking(true);
            for (int i = 0; i < 10; ++i)
                TickOn(model, run);
            const bool driverHoldsOutput = model.Waiting() > 0 && !driver.flushEmpties && driver.closingWaitCs > 0;
            if (ending.button)
                Click(*ending.button);
            else
                dialog.reset();
            // Released well before the driver's closing wait would end; a
            // driver still holding output is waited for, and cut short, by
            // another thread than the window's.
            EXPECT_TRUE(RunEventLoopUntil([&] { return model.Closes() == 1; }));
            FinishEndingPorts();
            EXPECT_EQ(model.LastCloser() != std::this_thread::get_id(), driverHoldsOutput);
            EXPECT_EQ(model.LastCloseInterrupted(), driverHoldsOutput);
            EXPECT_EQ(model.Waiting(), 0u);
            dialog.reset(); // the next case starts on a fresh dialog
        }
    }
}
