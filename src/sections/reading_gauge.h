#pragma once
// The NumCtrls page's gauge: the reading of the moment on its scale, the
// device range's markers, the last ten seconds as a trace, and in words the
// reading, the simulator value the page's calibration makes of it and the
// input's noise. Owns nothing but its own drawing; the page tells it what
// to show. It is only ever refreshed, and the display paints it at most once
// a frame however often that happens.

#include "sections/live_reading.h"

#include <wx/window.h>

#include <optional>
#include <string>

class ReadingGauge : public wxWindow {
public:
    struct View {
        std::optional<int> reading;    // none before the first
        std::string simulatorValue;    // empty where the calibration gives none
        int noise = 0;                 // N of "±N", ReadingHistory::Noise
        std::string speech;            // for screen readers: reading, simulator value, noise
        std::optional<int> deviceMin, deviceCenter, deviceMax;
        bool zoomed = false;           // the scale is the range seen, not 0 to 65535
    };

    ReadingGauge(wxWindow* parent, const ReadingHistory& history);

    void Show(const View& view);

private:
    void OnPaint(wxPaintEvent& event);

    const ReadingHistory& history;
    View shown;
};
