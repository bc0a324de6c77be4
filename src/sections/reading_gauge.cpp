/*
 * Paints the gauge from the View the page last passed to Show and from the shared ReadingHistory,
 * which it reads at paint time. The caption fills the top line. Below it, the left bar shows the
 * current reading, and the area to its right shows the device markers and one column per pixel of
 * the history's trace. Both use one Scale: either 0 to 65535 or, when zoomed, the range seen,
 * widened by ZoomedScale.
 */
#include "sections/reading_gauge.h"

#include "base/accessible_names.h"
#include "base/control_ids.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

// The highest raw reading; the unzoomed scale runs from 0 up to this value.
constexpr int kFullScale = 65535;
constexpr int kLevelWidth = 14; // the bar that shows the reading of the moment
constexpr int kGap = 6;

// The values the vertical axis runs over.
struct Scale {
    int lowest = 0;
    int highest = kFullScale;

    // The y of `value` within `area`, higher values further up.
    int YOf(int value, const wxRect& area) const
    {
        // max(1, …) keeps a one-value scale from dividing by zero, and the clamp pins out-of-scale
        // values to the area's edge. With height 60 and share 0.5, 0.5 × 59 rounds to 30, so the
        // value lies 30 pixels above the bottom row.
        const double share = static_cast<double>(value - lowest) / std::max(1, highest - lowest);
        return area.GetBottom() - static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * (area.height - 1)));
    }
};

// The range seen, with the markers inside it and a little room around it.
Scale ZoomedScale(const ReadingRange& seen, const ReadingGauge::View& view)
{
    int lowest = seen.lowest, highest = seen.highest;
    // The markers widen the range, so their lines stay inside the trace.
    for (const std::optional<int>& marker : {view.deviceMin, view.deviceCenter, view.deviceMax})
        if (marker) {
            lowest = std::min(lowest, *marker);
            highest = std::max(highest, *marker);
        }
    // The room is a twentieth of the span, at least 8. A seen range of 1000..3000 gives 900..3100,
    // and a steady 500 gives 492..508. The result is clipped to 0..65535.
    const int room = std::max(8, (highest - lowest) / 20);
    return {std::max(0, lowest - room), std::min(kFullScale, highest + room)};
}

std::string Caption(const ReadingGauge::View& view)
{
    if (!view.reading)
        return "No reading yet";
    std::string caption = "Raw " + std::to_string(*view.reading);
    caption += view.simulatorValue.empty() ? "   Sim -" : "   Sim " + view.simulatorValue;
    return caption + "   \u00b1" + std::to_string(view.noise);
}

} // namespace

ReadingGauge::ReadingGauge(wxWindow* parent, const ReadingHistory& history)
    : wxWindow(parent, IdOf(ID_PANEL7), wxDefaultPosition, wxSize(420, 96), wxBORDER_NONE, NameOf(ID_PANEL7)),
      history(history)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT); // every pixel is painted
    SetMinSize(wxSize(420, 96));
    NameForScreenReaders(this, "Reading gauge");
    Bind(wxEVT_PAINT, &ReadingGauge::OnPaint, this);
}

void ReadingGauge::Show(const View& view)
{
    // Screen readers are told only when the spoken text changes, not on every reading.
    if (view.speech != shown.speech)
        DescribeForScreenReaders(this, wxString::FromUTF8(view.speech));
    shown = view;
    // false: with the paint background style, clearing is left to OnPaint.
    Refresh(false);
}

void ReadingGauge::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour level = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour frame = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(background));
    dc.Clear();

    // One moment is used for both Range and Trace, so the scale and the columns cover the same
    // window.
    const auto now = LiveClock::now();
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    dc.DrawText(wxString::FromUTF8(Caption(shown)), 2, 0);

    const int top = dc.GetCharHeight() + 4;
    const wxRect levelArea(1, top, kLevelWidth, size.y - top - 1);
    const wxRect traceArea(levelArea.GetRight() + kGap, top, size.x - levelArea.GetRight() - kGap - 2, levelArea.height);
    dc.SetPen(wxPen(frame));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The frames sit one pixel outside each area, so the drawing inside never covers them.
    dc.DrawRectangle(wxRect(levelArea).Inflate(1));
    dc.DrawRectangle(wxRect(traceArea).Inflate(1));
    // Before the first reading, only the caption and the empty frames show.
    if (!shown.reading)
        return;

    const std::optional<ReadingRange> seen = history.Range(now);
    // Without a range seen, a zoomed view falls back to the full scale.
    const Scale scale = shown.zoomed && seen ? ZoomedScale(*seen, shown) : Scale{};

    // The markers of the device range, across the trace.
    dc.SetPen(wxPen(text, 1, wxPENSTYLE_SHORT_DASH));
    for (const std::optional<int>& marker : {shown.deviceMin, shown.deviceCenter, shown.deviceMax})
        if (marker) {
            const int y = scale.YOf(*marker, traceArea);
            // The +1 is there because DrawLine leaves out its end point; the same holds for the
            // lowest y + 1 below.
            dc.DrawLine(traceArea.GetLeft(), y, traceArea.GetRight() + 1, y);
        }

    // Each column the range of its moment's readings, oldest on the left.
    dc.SetPen(wxPen(level));
    // One entry per pixel column; an empty entry leaves its column blank.
    const auto columns = history.Trace(now, traceArea.width);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (const auto& range = columns[i]) {
            const int x = traceArea.GetLeft() + static_cast<int>(i);
            dc.DrawLine(x, scale.YOf(range->highest, traceArea), x, scale.YOf(range->lowest, traceArea) + 1);
        }

    const int y = scale.YOf(*shown.reading, levelArea);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(level));
    // Filled from the reading's y down to and including the bottom row.
    dc.DrawRectangle(levelArea.GetLeft(), y, levelArea.width, levelArea.GetBottom() - y + 1);
}
