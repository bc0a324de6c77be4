#pragma once
// The exchange with the board: the loop towards it on the link timer's
// ticks and the messages that come from it. Owns the output memory with its
// size row (the numeric and discrete size boxes and "ClearAll"), the
// schedule of frames and detect requests, the link watchdog and the
// hand-over of incoming messages. Writes frames to the port the board
// connection ticks it with, and shows the link state and the board's
// identifier in the device bar; shows control events and readings on the
// pages that monitor them.

#include "base/page.h"
#include "exchange/event_monitor.h"
#include "exchange/handover.h"
#include "exchange/incoming.h"
#include "exchange/line_share.h"
#include "exchange/link_schedule.h"
#include "exchange/output_memory.h"
#include "exchange/test_data.h"
#include "link/board_connection.h"
#include "link/board_talk.h"
#include "link/link_view.h"

#include <wx/combobox.h>
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include <chrono>
#include <vector>

class ConsoleBox;
struct DialogInspector;

class BoardExchange : public BoardTalk, public TestDataSink {
public:
    // `window` is the dialog, whose frames pace the event monitor's writes;
    // `view` shows what the board's traffic tells of the link.
    BoardExchange(wxWindow& window, BoardConnection& connection, LinkView& view, const ConsoleBox& console);
    ~BoardExchange();

    // Creates the memory-size row's controls on `parent`; its sizer.
    wxSizer* BuildMemorySizeRow(wxWindow* parent);
    // Where control events are shown while DiscrCtrls is in front, and
    // readings while NumCtrls is.
    void ShowEventsOn(EventMonitor& monitor) { eventMonitor = &monitor; }
    void ShowReadingsOn(ReadingMonitor& monitor) { readingMonitor = &monitor; }
    // Takes messages from the port.
    void Start();
    // Tear-down: the frame callback stops, and no message is taken from the
    // port any more.
    void Stop();
    void PageInFront(Page page) { selectedPage = page; }
    OutputMemory& Memory() { return outputMemory; }

    // Just before the display draws a frame, while field writes are held
    // for it: writes them; whether to come again at the next frame.
    bool OnMonitorFrame();

    // Open, the board back and Reset start the schedule; Close and letting
    // go of the port stop it.
    void Told(const LinkNews& news) override;
    // One tick of the link timer: the test data goes into the output memory
    // and the memory to the board, once the schedule has started.
    void Tick(Serial& serial) override;
    void UseTestData(const IndicationTest& test) override { testData = test; }

private:
    friend struct DialogInspector;

    // Applies a block of results of the board's stream, in order. Every
    // result prints its console lines as it comes; the fields and the status
    // label are written once, at the end of the block.
    void OnDeviceMessages(const std::vector<IncomingItem>& items);
    void ShowMonitorWrites(const MonitorWrites& writes);
    void WriteMonitorFields(const MonitorWrites& writes);
    void StopMonitorFrames();
    void ReadMemorySizes();
    void OnSizeText(wxCommandEvent& event);
    void OnSizeChosen(wxCommandEvent& event);

    wxWindow& window;
    BoardConnection& connection;
    LinkView& view;
    const ConsoleBox& console;
    EventMonitor* eventMonitor = nullptr;
    ReadingMonitor* readingMonitor = nullptr;

    wxComboBox* numericSizeBox = nullptr;
    wxComboBox* discreteSizeBox = nullptr;
    // What the ticks send from, read when the user changes it, not on
    // every tick.
    int numericSize = 0;
    int discreteSize = 0;
    IndicationTest testData;

    int linkWatchdog = 0;      // active link-timer ticks since the board was last heard
    LinkSchedule linkSchedule; // started by Open and Reset, stopped by Close
    LineShare lineShare;       // what of a tick's frames the line can take
    OutputMemory outputMemory;
    Page selectedPage = Page::DiscrCtrls; // the notebook page in front
    // Field writes of incoming messages held for the display's next frame,
    // and the frame callback that writes them (0: none waits).
    MonitorWrites heldMonitorWrites;
    unsigned monitorFrameCallback = 0;
    Handover handover{[this](const std::vector<IncomingItem>& items) { OnDeviceMessages(items); }};
};
