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
    // Counts the idle events `name` receives from now on.
    void AskForIdleTime(const char* name)
    {
        wxWindow* window = Find(name);
        window->SetExtraStyle(window->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
        window->Bind(wxEVT_IDLE, [this, name](wxIdleEvent& e) {
            ++idleEvents[name];
            e.Skip();
        });
    }

    // Runs the event loop until `name` has had idle time, for up to 5 s.
    bool GetsIdleTime(const char* name)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (idleEvents[name] == 0 && std::chrono::steady_clock::now() < deadline)
            RunEventLoop(20);
        return idleEvents[name] > 0;
    }

    std::map<std::string, int> idleEvents;
};

} // namespace

TEST_F(IdleTest, WindowsThatAskGetIdleTimeOnceInView)
{
    dialog->Show();
    for (const char* name : {"ID_TEXTCTRL22", "ID_TEXTCTRL10", "ID_TEXTCTRL12"})
        AskForIdleTime(name);
    EXPECT_TRUE(GetsIdleTime("ID_TEXTCTRL22")) << "device bar";
    EXPECT_TRUE(GetsIdleTime("ID_TEXTCTRL10")) << "DiscrCtrls, the page in front";
    Find<wxNotebook>("ID_NOTEBOOK1")->SetSelection(IndexOf(Page::Indication));
    EXPECT_TRUE(GetsIdleTime("ID_TEXTCTRL12")) << "Indication, once in view";
}
