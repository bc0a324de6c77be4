#pragma once
// The hand-over of what the board sends, from the receive thread to the GUI
// thread: one message assembler for the process, the count of results not yet
// applied, and the exchange that applies them.

class BoardExchange;

// The exchange that incoming messages are handed to while it takes them;
// none before it starts and after it stops.
void PublishExchange(BoardExchange* exchange);

// The serial receive callback, on the receive thread: splits and parses the
// bytes and hands the results, in order, to the GUI thread. Never touches a
// control and never waits for the GUI thread.
int SerialReceiveCallback(const char* data, int count);
