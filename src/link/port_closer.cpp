#include "link/port_closer.h"

#include "base/thread_start.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <list>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

// glibc names the target thread of SIGEV_THREAD_ID only from version 2.41.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace {

// How soon, and then how often, a close() still waiting is interrupted: a
// driver that is emptying anyway gets this long to finish.
constexpr long kInterruptEveryNs = 100'000'000;

int InterruptSignal() { return SIGRTMIN + 1; }

// The signal only interrupts the wait; without SA_RESTART, close() returns.
void InstallInterruptHandler()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        return sigaction(InterruptSignal(), &action, nullptr) == 0;
    }();
    (void)installed;
}

// A timer that signals the calling thread, and no other, until it is deleted.
class InterruptTimer {
public:
    InterruptTimer()
    {
        sigset_t only{};
        sigemptyset(&only);
        sigaddset(&only, InterruptSignal());
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = InterruptSignal();
        event.sigev_notify_thread_id = gettid();
        armed = timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
        const itimerspec every{{0, kInterruptEveryNs}, {0, kInterruptEveryNs}};
        if (armed)
            timer_settime(timer, 0, &every, nullptr);
    }
    ~InterruptTimer()
    {
        if (armed)
            timer_delete(timer);
    }
    InterruptTimer(const InterruptTimer&) = delete;
    InterruptTimer& operator=(const InterruptTimer&) = delete;

private:
    timer_t timer{};
    bool armed = false;
};

// The descriptor is released even when close() was interrupted.
void CloseCutShort(PortIo& io, int device)
{
    const InterruptTimer interrupt;
    io.Close(device);
}

struct Ending {
    std::thread thread;
    std::atomic<bool> done{false};
};

std::mutex endingsMutex;
std::list<Ending> endings; // a list: an ending stays where its thread finds it

// Joins the threads whose port is released; the caller holds the mutex.
void ForgetFinished()
{
    for (auto it = endings.begin(); it != endings.end();) {
        if (!it->done)
            ++it;
        else {
            it->thread.join();
            it = endings.erase(it);
        }
    }
}

} // namespace

void EndPort(PortIo& io, int device)
{
    // Enough on drivers that can empty themselves (UARTs); a driver that
    // holds nothing has nothing to wait for, and the port is free at once.
    io.DiscardOutput(device);
    if (io.QueuedBytes(device) <= 0) {
        io.Close(device);
        return;
    }
    InstallInterruptHandler();
    const std::lock_guard<std::mutex> lock(endingsMutex);
    ForgetFinished();
    Ending& ending = endings.emplace_back();
    const bool started = StartThread(ending.thread, [&io, device, &ending] {
        CloseCutShort(io, device);
        ending.done = true;
    });
    if (!started) {
        endings.pop_back();
        CloseCutShort(io, device);
    }
}

void FinishEndingPorts()
{
    const std::lock_guard<std::mutex> lock(endingsMutex);
    for (Ending& ending : endings)
        ending.thread.join();
    endings.clear();
}
