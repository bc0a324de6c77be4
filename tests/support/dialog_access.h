#pragma once
// Reaches what a user cannot see of the dialog's parts: the link timer, the
// reset timer, the port, where the device bar looks for devices, and the
// file the panes are kept in.

#include "app/dialog.h"

struct DialogInspector {
    static wxTimer& LinkTimer(loggerDialog& d) { return d.exchange.linkTimer; }
    // One tick of the link timer, handled at once.
    static void Tick(loggerDialog& d)
    {
        wxTimerEvent tick(d.exchange.linkTimer);
        d.exchange.ProcessEvent(tick);
    }
    static wxTimer& ResetTimer(loggerDialog& d) { return d.deviceBar.resetTimer; }
    static Serial& Port(loggerDialog& d) { return d.deviceBar.serial; }
    static void UseDeviceFolders(loggerDialog& d, const DeviceFolders& folders)
    {
        d.deviceBar.deviceFolders = folders;
        d.deviceBar.WatchDevices();
    }
    static bool WaitsForTheBoard(const loggerDialog& d) { return d.deviceBar.WaitsForTheBoard(); }
    static std::string PaneFile(const loggerDialog& d) { return d.results.keeper.File(); }
};
