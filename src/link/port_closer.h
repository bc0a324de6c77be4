#pragma once
// Ending a port without waiting for its driver. close() on a serial port
// waits until the driver has sent what it holds, up to the port's closing
// wait of 30 s; on CDC-ACM boards and USB adapters tcflush() does not empty
// the driver, and an ordinary user may not shorten the closing wait. The
// wait is interruptible, though: each port ends on a thread of its own,
// whose close() a timer signal cuts short. The kernel then lets go of the
// port at once and drops what was left, which is stale by then anyway.

#include "link/port_io.h"

// Releases `device` at once when its driver holds no output; otherwise
// hands it to a closing thread and returns. Where no thread can be had,
// closes here, cut short the same way.
void EndPort(PortIo& io, int device);

// Waits until every port handed to EndPort is released; each takes a moment
// at most. Called before the process ends, whose own closing of a port still
// open would wait the whole closing wait.
void FinishEndingPorts();
