#pragma once

#include "core/YLockGuard.h"
#include "core/values/YRect.h"
#include "gui/drawing/text/YText.h"

#include <cstdint>
#include <memory>
#include <vector>

class YDrawer;

// One grid line: its label, where it lies along the axis (0..1), how important it is (0 major, 1
// and 2 subdivisions, 3 finest), and what the last layout made of it.
struct YGraphGridLine {
    YSharedText label;
    double pixel = 0;
    double position = 0;
    double viewFraction = 0;
    int32_t labelSize = 0;
    YRect labelRect{0, 0, -1, -1};
    int8_t level = 0;
};

// A labelled line of a layout: a copy of the grid line's outputs, sharing its label text.
struct YGraphGridLabel {
    YSharedText label;
    double pixel = 0;
    double position = 0;
    double viewFraction = 0;
    int32_t labelSize = 0;
    YRect labelRect{0, 0, -1, -1};
};

// What one layout decided: the labelled lines in ascending pixel order (along the axis) and the
// bare lines as {pixel, position} pairs. It lives for one paint.
struct YGraphGridLayout {
    struct BareLine {
        double pixel = 0;
        double position = 0;
    };
    std::vector<std::unique_ptr<YGraphGridLabel>> labels;
    std::vector<BareLine> lines;

    void Clear() {
        labels.clear();
        lines.clear();
        lines.shrink_to_fit();
    }
};

struct YGraphGridLabelOptions {
    // The smallest free space in pixels between two labels.
    int32_t gap = 4;
    // Without measuring every label counts as 0 pixels wide.
    bool measureLabels = true;
};

// The two subdivision units of a major grid unit and the step between generated values.
struct YGridSubdivisions {
    int32_t sub1 = 1;
    int32_t sub2 = 1;
    int32_t step = 1;
};
YGridSubdivisions GetGridSubdivisions(int32_t major);

// Keeps records sorted by their pixel member (tolerance 1e-10): a scan for short lists, the ends
// and a bisection for longer ones. Answers the index used.
template <class Record> int32_t InsertSortedByPixel(std::vector<Record*>& items, Record* item);

// The labelled grid lines of one graph axis. Builders fill it from a numeric range; the layout
// decides per repaint which lines get a label, which are drawn bare and which are left out, so that
// labels never overlap and finer levels appear as the view zooms in. The lock guards the line list
// between builders and painting.
class YGraphGrid {
public:
    static constexpr int32_t kHorizontal = 1;
    static constexpr int32_t kVertical = 2;
    // The end of SetTimeLines that stands for none.
    static constexpr double kNoEnd = 1.7e308;

    YGraphGrid() = default;
    // Four bars of four beats.
    struct BarsAndBeatsTag {};
    explicit YGraphGrid(BarsAndBeatsTag);
    YGraphGrid(const YGraphGrid&) = delete;
    YGraphGrid& operator=(const YGraphGrid&) = delete;
    virtual ~YGraphGrid() = default;

    // Percentages first..last ("0%" .. "100%"), levels by the subdivisions of major.
    void SetNumberedLines(int32_t first, int32_t last, int32_t major);
    // The same lines with plain numbers.
    void SetIntegerLines(int32_t first, int32_t last, int32_t major);
    // Cell boundaries first..end (end excluded) and a closing line at 1 with an empty label.
    void SetNumberedCells(int32_t first, int32_t end, int32_t major);
    // Lines in seconds from min to max every step (end = kNoEnd: up to max).
    void SetTimeLines(double minimum, double maximum, double step, double end);
    // One 4/4 bar: the beats at 0, 0.25, 0.5 and 0.75 and their sixteenths, closed by the line at 1.
    // The labels count beats from 1 with two decimals ("1.00" .. "5.00").
    void SetMusicalBar();

    // Places the labels in the band for the visible window viewMin..viewMax (fractions of the
    // axis); false with no lines, or when the view is narrow and fewer than four labels show.
    virtual bool Layout(YDrawer& drawer, const YRect& band, int32_t orientation, YGraphGridLayout& result,
                        const YGraphGridLabelOptions& options, double viewMin, double viewMax, int32_t font);

    YCriticalSection& GetLock() { return m_lock; }
    // Read them under the lock.
    const std::vector<std::unique_ptr<YGraphGridLine>>& GetLines() const { return m_lines; }

private:
    enum class LabelKind { Percent, Plain };
    void FillNumbered(int32_t first, int32_t last, int32_t major, LabelKind kind, bool cells);
    void AddLine(const YString& text, double position, int8_t level);

    YCriticalSection m_lock;
    std::vector<std::unique_ptr<YGraphGridLine>> m_lines;
};

template <class Record> int32_t InsertSortedByPixel(std::vector<Record*>& items, Record* item) {
    const double key = item->pixel;
    const auto below = [](double a, double b) { return a < b - 1e-10; };
    const auto count = static_cast<int32_t>(items.size());
    int32_t at = count;
    if (count < 8) {
        at = 0;
        while (at < count && below(items[static_cast<size_t>(at)]->pixel, key)) ++at;
    } else if (!below(key, items.back()->pixel)) {
        at = count;
    } else if (!below(items.front()->pixel, key)) {
        at = 0;
    } else {
        int32_t lo = 0;
        int32_t hi = count - 1;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (below(items[static_cast<size_t>(mid)]->pixel, key))
                lo = mid + 1;
            else
                hi = mid;
        }
        at = lo;
    }
    items.insert(items.begin() + at, item);
    return at;
}
