#pragma once
// The program's one window: a modal dialog that holds the parts the user
// sees, left to right: the remarks and result panes, the notebook of editor
// and output pages with the memory-size row, and the device bar with its
// link, UDP and console groups and "Quit". The dialog builds the frame,
// composes the parts, connects them, and keeps the order in which they are
// built and torn down.

#include "base/controls.h"
#include "base/page.h"
#include "base/page_sizes.h"
#include "console/console_box.h"
#include "exchange/board_exchange.h"
#include "link/board_connection.h"
#include "link/device_bar.h"
#include "link/settings_file.h"
#include "link/udp_box.h"
#include "sections/plugin_file_box.h"
#include "sections/result_pane.h"

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include <array>

struct DialogInspector; // test access to the parts' timers and port

class loggerDialog : public wxDialog {
public:
    // `pluginFile`, when given, is opened instead of the plugin's file opened last.
    explicit loggerDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const std::string& pluginFile = "");
    ~loggerDialog() override;

    bool SendIdleEvents(wxIdleEvent& event) override;

private:
    friend struct DialogInspector;

    // The frame (src/app/frame.cpp)
    void BuildFrame();
    wxSizer* BuildLeftColumn();
    wxSizer* BuildCentreColumn();
    void BuildPages();
    void FitNotebook();
    wxSizer* BuildDeviceBar();

    // The pages behind the first, built when they first come to the front
    // (src/app/pages.cpp)
    void SizePagesBehindTheFirst();
    void BuildEveryPage();
    void BuildPageInFront(Page page);
    PageSizes MeasuredPageSizes() const;
    void KeepPageSizes();

    void OnPageChanging(wxNotebookEvent& event);
    void OnPageChanged(wxNotebookEvent& event);
    void OnQuit(wxCommandEvent& event);

    // Parts that are not windows of their own. The connection tells the
    // device bar, its view, and the exchange, which it ticks, what happens
    // to the port; the exchange shows the link state in the device bar.
    ResultPane results;
    PluginFileBox pluginFile{[this] { return results.ResultText(); }};
    ConsoleBox console;
    UdpBox udp;
    BoardConnection connection{std::make_unique<SettingsFile>()};
    DeviceBar deviceBar{connection};
    BoardExchange exchange{*this, connection, deviceBar, console};

    wxNotebook* notebook = nullptr;
    std::array<PagePanel*, kPageCount> pages{}; // by Page; the notebook owns them
    // What each page measures built: the size an unbuilt page stands in with.
    PageSizes pageSizes;
};
