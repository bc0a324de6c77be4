/*
 * Starts threads through a replaceable maker and turns a std::system_error from it into a false
 * result; passing null to UseThreadMaker restores plain std::thread.
 */
#include "base/thread_start.h"

#include <system_error>

namespace {

std::thread MakeThread(std::function<void()> body) { return std::thread(std::move(body)); }

ThreadMaker threadMaker = MakeThread;

} // namespace

bool StartThread(std::thread& thread, std::function<void()> body)
{
    try {
        thread = threadMaker(std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void UseThreadMaker(ThreadMaker make) { threadMaker = make ? make : MakeThread; }
