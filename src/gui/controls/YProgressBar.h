#pragma once

#include "gui/control/YControl.h"
#include "gui/drawing/text/YLaidText.h"
#include "gui/style/YStyledControls.h"

#include <atomic>
#include <cstdint>

class YGUITypeRegistry;

// A bar that shows how far a long operation has got, with its percentage on top. It is made to be
// driven from a long loop on the GUI thread: a change of position repaints the bar at once and lets
// the window process its messages, but at most every 100 ms (unless forced) and never re-entrantly.
class YProgressBar : public YControl, public YStyledValues {
public:
    YProgressBar(YControl* parent, const YString& name, double minimum, double maximum);

    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    double GetPosition() const { return m_position; }
    // Changes below 1e-10 are ignored, forced or not.
    void SetPosition(double position, bool force);
    double AddPosition(double delta, bool force);
    // A new range is shown even when the position stays.
    void SetRange(double minimum, double maximum, double position, bool force);
    // (position - minimum) / (maximum - minimum); 1 for a range narrower than 1e-10.
    double ToRelative(double position) const;
    // The text painted on the bar: the rounded percentage and "%".
    YString GetPercentText() const;
    // How many repaints the throttle let through.
    int32_t GetRepaintCount() const { return m_repaints; }

    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    bool PaintElement(YDrawer& drawer, uint8_t state) override;
    void PaintContent(YDrawer& drawer) override;
    bool HasBuiltInHelp() const override { return true; }
    void SaveHelpText(YXMLItem& item) const;

    // The filled fraction for the style's progress-bar element.
    int32_t GetValueCount() const override { return 1; }
    double GetNormalizedValue(int32_t) const override { return ToRelative(m_position); }

private:
    void ThrottledRepaint(bool force);

    double m_minimum;
    double m_maximum;
    double m_position;
    uint64_t m_lastRepaint = 0;
    std::atomic<int32_t> m_repaintGuard{0};
    int32_t m_repaints = 0;
    // The percentage as the last paint laid it out: a bar repainted at the same percentage (the
    // window's full repaints, its neighbours' paints) blends the kept coverage again.
    YLaidText m_laidPercent;
};

// "progressbar": a bar over 0..1.
void RegisterProgressBar(YGUITypeRegistry& registry);
