/*
 * Turns one assembler result into console lines and into notes in `writes` of what the fields
 * should show. Acknowledgements and detect responses print only when Inputs only is unchecked;
 * control events print only while DiscrCtrls is in front.
 */
#include "exchange/incoming.h"

#include "console/log.h"
#include "exchange/message_lines.h"

void ApplyIncoming(const IncomingItem& item, const IncomingContext& context, MonitorWrites& writes)
{
    if (item.acknowledgement) {
        if (!context.inputsOnly)
            LogLine("\nACK\n");
        return;
    }
    const DeviceMessage& m = item.message;
    // Even an unparsed body counts as a sign of life.
    writes.heard = true;
    if (!m.parsed)
        return; // a sign of life only
    if (m.kind == kDetectResponseKind) {
        // A detect response sets the Device field whatever page is in front; a later one in the
        // same block overwrites it.
        writes.device = m.eventId;
        if (!context.inputsOnly) {
            SetConsoleColour(ConsoleColour::DetectResponse);
            LogLine("%s", DetectResponseLine(m).c_str());
            SetConsoleColour(ConsoleColour::Normal);
        }
    } else if (context.selectedPage == Page::DiscrCtrls && m.kind != kUnshownKind) {
        SetConsoleColour(ConsoleColour::ControlEvent);
        LogLine("%s", ControlEventLine(m).c_str());
        SetConsoleColour(ConsoleColour::Normal);
        writes.eventId = m.eventId;
        writes.eventBody = LastEventText(m);
    } else if (context.selectedPage == Page::NumCtrls && context.readings &&
               context.readings->Record(m, context.now)) {
        // Only a reading that Record accepts reaches the fields.
        writes.readingId = m.eventId;
        writes.readingBody = LastEventText(m);
        writes.reading = m.value;
    }
}
