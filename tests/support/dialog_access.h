#pragma once
// Reaches what a user cannot see of the dialog's parts: the link timer, the
// reset pulse, the port, where the connection looks for devices, the
// hand-over of what the board sends, the status label as the exchange sets
// it, and the file the panes are kept in.

#include "app/dialog.h"

#include <string>

struct DialogInspector {
    // Stop() it to tick by hand; Start() gives the ticks back to the main loop.
    static LinkPace& LinkTimer(loggerDialog& d) { return d.connection.Pace(); }
    // One tick of the link timer, handled at once.
    static void Tick(loggerDialog& d) { d.connection.Tick(); }
    static const LoopTimer& ResetTimer(loggerDialog& d) { return d.connection.resetPulse; }
    static Serial& Port(loggerDialog& d) { return d.connection.Port(); }
    static void UseDeviceFolders(loggerDialog& d, const DeviceFolders& folders)
    {
        d.connection.folders = folders;
        d.connection.WatchDevices();
    }
    static bool WaitsForTheBoard(const loggerDialog& d) { return d.connection.WaitsForTheBoard(); }
    // The status label turned as the exchange turns it.
    static void ShowLinkState(loggerDialog& d, LinkState state) { d.deviceBar.ShowLinkState(state); }
    // Bytes as the receive thread hands them over, not yet applied.
    static void HandOver(loggerDialog& d, const std::string& bytes)
    {
        d.exchange.handover.Received(bytes.data(), static_cast<int>(bytes.size()));
    }
    static std::string PaneFile(const loggerDialog& d) { return d.results.keeper.File(); }
};
