#pragma once
// Keeps the remarks pane and the result pane in a file of the program's own,
// as an editor keeps an unsaved buffer: the result pane is the user's only
// copy of the sections composed, and a crash, a logout or a power cut must
// not take it. A writing thread of its own replaces the file whole, so the
// window never waits for the disk.
//
// Each running program keeps its panes in a place of its own under the
// folder: panes-1 for the first, panes-2 for one started while the first
// runs, and so on. A lock beside each file (panes-1.lock) tells the place is
// taken; the kernel lets go of it when its program ends, however it ends,
// and a program started later takes the place and what it kept.

#include "sections/pane_file.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// $XDG_STATE_HOME/config-helper, or ~/.local/state/config-helper.
std::string PaneFolder();

class PaneKeeper {
public:
    PaneKeeper() = default;
    ~PaneKeeper() { Finish(); }
    PaneKeeper(const PaneKeeper&) = delete;
    PaneKeeper& operator=(const PaneKeeper&) = delete;

    // Takes the first place under `folder` that no running program holds;
    // what it kept, or the panes at a first start. A file there that cannot
    // be read is moved aside under a name that says so. One log line says
    // which. `told` hears, from the writing thread, why the panes cannot be
    // kept, and an empty text once they are kept again.
    using Teller = std::function<void(const std::string& failure)>;
    PaneTexts Start(const std::string& folder, Teller told = {});
    // Hands the texts on to be written, and returns at once; of texts handed
    // on while others are written, the last is written next. Texts as at a
    // first start leave no file.
    void Keep(PaneTexts texts);
    // Writes what was handed on and not yet written, then lets go of the place.
    void Finish();
    // The place's file; empty while no place is held.
    const std::string& File() const { return file; }

private:
    bool TakePlace(const std::string& folder, std::string& failure);
    void MoveAside(const std::string& why);
    // An older copy must not come back at the next start as if it were the
    // last panes: it goes aside.
    void MoveOlderAside();
    void Tell(const std::string& failure);
    void Run();
    void Write(const PaneTexts& texts);

    std::string file;
    int lock = -1; // holds the place while open

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<PaneTexts> due; // handed on, not yet being written
    bool finishing = false;
    std::thread writer;
    std::string lastFailure; // the writer's; said once, not at every key typed
    Teller told;
};
