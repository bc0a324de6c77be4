/*
 * Keeps the two panes' texts in a numbered file under a state folder, one file per running
 * program, each guarded by an flock on a lock file beside it. Start makes the folder, takes the
 * first free place, starts the writer thread and reads back what that place held. Keep hands texts
 * to the thread through `due` under `mutex`, and Run writes the newest one. Finish drains `due`,
 * joins the thread, then lets go of the lock. Each distinct write failure is logged and told once,
 * and the older copy on disk is moved aside.
 */
#include "sections/pane_keeper.h"

#include "base/replace_file.h"
#include "base/thread_start.h"
#include "console/log.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More programs at once than anyone runs; the one after keeps nothing.
constexpr int kMostPlaces = 16;

std::string LockOf(const std::string& file) { return file + ".lock"; }

// The lock on `path`, held while the descriptor is open; -1 with errno
// EWOULDBLOCK when another program holds it.
int HoldLock(const std::string& path)
{
    // Loops again only when the locked file is no longer the one under the name; an open or flock
    // failure ends the loop, leaving errno for the caller.
    for (;;) {
        const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0)
            return -1;
        if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
            // errno is saved across close so the caller still sees EWOULDBLOCK.
            const int error = errno;
            close(lock);
            errno = error;
            return -1;
        }
        // A program letting go removes its lock file: one opened before that
        // is a lock nobody else will look at. Take the one the name gives now.
        struct stat held {}, named {};
        if (fstat(lock, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return lock;
        close(lock);
    }
}

// "panes-1.unreadable-20250314-211503-4242": why, when it was found, and by
// which program, so no earlier one is replaced.
std::string AsideName(const std::string& file, const char* why)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return file + "." + why + "-" + stamp + "-" + std::to_string(getpid());
}

} // namespace

std::string PaneFolder() { return std::string(g_get_user_state_dir()) + "/config-helper"; }

bool PaneKeeper::TakePlace(const std::string& folder, std::string& failure)
{
    // Example: panes-1 is locked by another program, so its flock gives EWOULDBLOCK; panes-2 is
    // free, so `file` becomes folder/panes-2.
    for (int place = 1; place <= kMostPlaces; ++place) {
        const std::string candidate = folder + "/panes-" + std::to_string(place);
        lock = HoldLock(LockOf(candidate));
        if (lock >= 0) {
            file = candidate;
            return true;
        }
        // Any error other than the lock being held stops the search at once, and no later place is
        // tried.
        if (errno != EWOULDBLOCK) {
            failure = "cannot lock " + LockOf(candidate) + ": " + std::strerror(errno);
            return false;
        }
    }
    failure = std::to_string(kMostPlaces) + " programs keep theirs already";
    return false;
}

PaneTexts PaneKeeper::Start(const std::string& folder, Teller teller)
{
    told = std::move(teller);
    std::string failure;
    // After this failure `lock` stays -1, so Keep drops texts and Finish has nothing to release.
    if (!MakeFolder(folder, failure) || !TakePlace(folder, failure)) {
        LogLine("The panes are not kept: %s\n", failure.c_str());
        Tell(failure);
        return PanesAtStart();
    }
    // Without a thread of its own, the keeper writes when it is handed texts.
    StartThread(writer, [this] { Run(); });
    PaneTexts texts;
    switch (ReadPaneFile(file, texts, failure)) {
    case PaneFileRead::kRead:
        LogLine("The panes are restored from %s\n", file.c_str());
        return texts;
    case PaneFileRead::kNone:
        LogLine("The panes are kept in %s\n", file.c_str());
        break;
    case PaneFileRead::kUnreadable:
        MoveAside(failure);
        break;
    }
    return PanesAtStart();
}

void PaneKeeper::MoveAside(const std::string& why)
{
    const std::string aside = AsideName(file, "unreadable");
    if (rename(file.c_str(), aside.c_str()) == 0)
        LogLine("The panes start empty: %s %s, and is moved aside to %s\n", file.c_str(), why.c_str(), aside.c_str());
    else
        LogLine("The panes start empty: %s %s, and cannot be moved aside: %s\n", file.c_str(), why.c_str(),
                std::strerror(errno));
}

void PaneKeeper::Keep(PaneTexts texts)
{
    // No place is held, so the texts are not written.
    if (lock < 0)
        return;
    // With no writer thread, the write happens here on the caller's thread, before Keep returns.
    if (!writer.joinable()) {
        Write(texts);
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(mutex);
        // A newer text replaces one the writer has not yet taken.
        due = std::move(texts);
    }
    wake.notify_one();
}

void PaneKeeper::Finish()
{
    if (writer.joinable()) {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            // Set under the mutex so Run cannot miss it between checking its condition and
            // waiting.
            finishing = true;
        }
        wake.notify_one();
        writer.join();
    }
    if (lock >= 0) {
        // The lock file is removed while it is still locked. A program that opened it just before
        // then finds in HoldLock that the name points elsewhere, and tries again.
        unlink(LockOf(file).c_str());
        close(lock);
        lock = -1;
    }
}

void PaneKeeper::Run()
{
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
        // Pending texts are taken before `finishing` is honoured, so Finish still gets them
        // written.
        wake.wait(hold, [this] { return due || finishing; });
        if (!due)
            return;
        const PaneTexts texts = std::move(*due);
        due.reset();
        // The mutex is released during the write, so Keep never waits on the disk.
        hold.unlock();
        Write(texts);
        hold.lock();
    }
}

void PaneKeeper::Write(const PaneTexts& texts)
{
    std::string failure;
    // Panes as at a first start give no bytes, which removes the file; a file that is already gone
    // is no failure.
    const std::string bytes = IsAtStart(texts) ? std::string() : EncodePanes(texts);
    if (bytes.empty()) {
        if (unlink(file.c_str()) != 0 && errno != ENOENT)
            failure = "cannot remove " + file + ": " + std::strerror(errno);
    } else if (bytes.size() > kMostPaneFileBytes) {
        failure = "they hold more than " + std::to_string(kMostPaneFileBytes >> 20) + " MiB";
    } else {
        ReplaceFile(file, bytes, failure);
    }
    // A repeat of the same failure, or success after success, says nothing. Success after a
    // failure tells the empty text once.
    if (failure == lastFailure)
        return;
    if (!failure.empty()) {
        LogLine("The panes could not be kept: %s\n", failure.c_str());
        MoveOlderAside();
    }
    lastFailure = failure;
    Tell(failure);
}

void PaneKeeper::MoveOlderAside()
{
    const std::string aside = AsideName(file, "older");
    if (rename(file.c_str(), aside.c_str()) == 0)
        LogLine("The older panes in %s are moved aside to %s\n", file.c_str(), aside.c_str());
    else if (errno != ENOENT)
        LogLine("The older panes in %s cannot be moved aside: %s\n", file.c_str(), std::strerror(errno));
}

void PaneKeeper::Tell(const std::string& failure)
{
    if (told)
        told(failure);
}
