// Boards come and go: a port whose device vanished is let go at once, so the
// kernel can give the board its old name back when it is plugged in again.

#include "app/dialog.h"
#include "console/log.h"
#include "link/link_failure.h"

void loggerDialog::FollowThePort()
{
    if (serial.Vanished())
        LetGoOfVanishedPort();
}

// The receive thread only notes that the device went away; the port is
// released here, on the thread that writes to it, through the one path that
// ends a port. "Close" stays enabled: the user still ends the link.
void loggerDialog::LetGoOfVanishedPort()
{
    serial.Close();
    linkSchedule.Stop();
    resetTimer.Stop();
    resetButton->Disable();
    const std::string unplugged = UnpluggedText(openedPort);
    ShowLinkState(LinkState::Disconnected, unplugged);
    LogLine("%s\n", unplugged.c_str());
}
