// Process entry: the application object builds the one dialog, runs it
// modally and ends the program when the dialog closes.

#include "app/dialog.h"
#include "console/log.h"
#include "link/port_closer.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include <glib.h>

#include <getopt.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {
bool dialogWasShown = false;
// The plugin's file named on the command line; empty for the one opened last.
std::string pluginFileArgument;

constexpr const char* kProgram = "config-helper";

void PrintHelp()
{
    std::printf("Usage: %s [OPTION]... [FILE]\n"
                "Stands in for the flight simulator while you wire and test the I/O board: shows what\n"
                "the board reports, drives its displays and lamps, and composes the plugin's INI sections.\n"
                "\n"
                "FILE is the plugin's INI file: the pages show what it binds, and \"Write to INI file\"\n"
                "writes the result pane into it. Without FILE, the file opened last is opened again.\n"
                "\n"
                "  -h, --help     show this help and exit\n"
                "  -V, --version  show the version and exit\n",
                kProgram);
}

// What the command line asks for: the program's exit status when it asks
// for no window (help, version, a mistake), else nothing.
std::optional<int> ReadCommandLine(int argc, char** argv)
{
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
    opterr = 0; // the mistakes are told below, in one way
    for (int option; (option = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1;) {
        switch (option) {
        case 'h':
            PrintHelp();
            return 0;
        case 'V':
            std::printf("%s %s\n", kProgram, HELPER_VERSION);
            return 0;
        default:
            std::fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help' for more information.\n", kProgram,
                         argv[optind - 1], kProgram);
            return 2;
        }
    }
    if (argc - optind > 1) {
        std::fprintf(stderr, "%s: one file at most, not %d\nTry '%s --help' for more information.\n", kProgram,
                     argc - optind, kProgram);
        return 2;
    }
    // Remembered for the next start, which may run in another folder.
    std::error_code failed;
    if (optind < argc)
        pluginFileArgument = std::filesystem::absolute(argv[optind], failed).string();
    return std::nullopt;
}

// The application's icon at each size it is rendered at, for window lists
// and task bars: run from the build tree, the image the build renders there;
// installed, the icon theme's image of the application's id.
wxIconBundle ApplicationIcons()
{
    const wxString programFolder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    wxIconBundle icons;
    for (const int size : {HELPER_ICON_SIZES}) {
        const wxString built = programFolder + wxString::Format("/" HELPER_BUILT_ICON, size);
        if (wxFileName::FileExists(built)) {
            icons.AddIcon(built, wxBITMAP_TYPE_PNG);
            continue;
        }
        const wxIcon themed = wxArtProvider::GetIcon(HELPER_APP_ID, wxART_FRAME_ICON, wxSize(size, size));
        if (themed.IsOk())
            icons.AddIcon(themed);
    }
    return icons;
}
} // namespace

class loggerApp : public wxApp {
public:
    bool OnInit() override
    {
        // Field texts go through the C library's character set, so take the
        // user's; numbers keep the point as decimal separator.
        std::setlocale(LC_CTYPE, "");
        std::setlocale(LC_NUMERIC, "C");
        // The icons built with the program are its only images; the theme's
        // come decoded by GTK. The other formats' libraries stay untouched.
        wxImage::AddHandler(new wxPNGHandler);
        // wxGTK gives every top-level window this name as its class, which
        // the desktop entry's StartupWMClass matches, so docks group it.
        SetAppDisplayName(HELPER_APP_ID);
        {
            loggerDialog dialog(nullptr, wxID_ANY, pluginFileArgument);
            // Looked up and decoded once the window shows, which it does the
            // sooner: window lists take the icon when it comes.
            dialog.CallAfter([&dialog] { dialog.SetIcons(ApplicationIcons()); });
            SetTopWindow(&dialog);
            dialogWasShown = true;
            dialog.ShowModal();
        }
        // The main loop is never entered: the program ends with its dialog.
        return false;
    }
};

wxIMPLEMENT_APP_NO_MAIN(loggerApp);

// wxWidgets reports an initialisation that returned false as a failure; here
// that is the normal end, so the shell sees success once the dialog has run.
// A toolkit that cannot start (no display) keeps its failure status.
int main(int argc, char** argv)
{
    // Before GTK starts, which would take the name of the binary: the
    // application id of the window on Wayland, matched to the desktop entry.
    g_set_prgname(HELPER_APP_ID);
    if (const std::optional<int> status = ReadCommandLine(argc, argv))
        return *status;
    // The toolkit sees the program's name only: the file is the dialog's.
    argc = 1;
    // A reader that went away (a closed pipe, a console window that was
    // closed) must not end the program: the write fails and the line is lost.
    std::signal(SIGPIPE, SIG_IGN);
    SendUnshownLinesAsAsked(std::getenv(kLogSetting));
    const int status = wxEntry(argc, argv);
    FinishEndingPorts();
    return dialogWasShown ? 0 : status;
}
