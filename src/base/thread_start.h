#pragma once
// Starting a thread may fail: the system refuses one when the process or
// user limit is reached, and std::thread then throws. The program's threads
// start here, so such a refusal is a result, never the end of the program.

#include <functional>
#include <thread>

// Starts `body` into `thread`; false when the system refused a thread.
bool StartThread(std::thread& thread, std::function<void()> body);

// Makes the threads of StartThread from now on; std::thread unless set.
using ThreadMaker = std::thread (*)(std::function<void()> body);
void UseThreadMaker(ThreadMaker make);
