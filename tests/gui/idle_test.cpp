// Idle time: after every tick the toolkit gives idle time to the windows that
// ask for it; the dialog leaves out the pages out of sight until they come
// into view.

#include "dialog_fixture.h"

#include <wx/notebook.h>

#include <chrono>
#include <map>

using namespace std::chrono_literals;

namespace {

class IdleTest : public DialogTest {
protected:
    // Counts the idle events `control` receives from now on.
    void AskForIdleTime(ControlId control)
    {
        wxWindow* window = Find(control);
        window->SetExtraStyle(window->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
        window->Bind(wxEVT_IDLE, [this, control](wxIdleEvent& e) {
            ++idleEvents[control];
            e.Skip();
        });
    }

    // Runs the event loop until `control` has had idle time, for up to 5 s.
    bool GetsIdleTime(ControlId control)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (idleEvents[control] == 0 && std::chrono::steady_clock::now() < deadline)
            RunEventLoop(20);
        return idleEvents[control] > 0;
    }

    std::map<ControlId, int> idleEvents;
};

} // namespace

TEST_F(IdleTest, WindowsThatAskGetIdleTimeOnceInView)
{
    ShowPage(Page::Indication); // built, then out of sight again
    ShowPage(Page::DiscrCtrls);
    dialog->Show();
    for (ControlId control : {kDeviceField, kEventIdField, kTestDataField})
        AskForIdleTime(control);
    EXPECT_TRUE(GetsIdleTime(kDeviceField)) << "device bar";
    EXPECT_TRUE(GetsIdleTime(kEventIdField)) << "DiscrCtrls, the page in front";
    Find<wxNotebook>(kNotebook)->SetSelection(IndexOf(Page::Indication));
    EXPECT_TRUE(GetsIdleTime(kTestDataField)) << "Indication, once in view";
}
