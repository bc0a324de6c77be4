#pragma once
// Reaches what a user cannot see of the dialog: its timers and its port.

#include "app/dialog.h"

struct DialogInspector {
    static wxTimer& LinkTimer(loggerDialog& d) { return d.linkTimer; }
    static wxTimer& ResetTimer(loggerDialog& d) { return d.resetTimer; }
    static Serial& Port(loggerDialog& d) { return d.serial; }
    static void UseDeviceFolders(loggerDialog& d, const DeviceFolders& folders)
    {
        d.deviceFolders = folders;
        d.WatchDevices();
    }
    static bool WaitsForTheBoard(const loggerDialog& d) { return d.reconnect.Waiting(); }
};
