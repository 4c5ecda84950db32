// Grid builders and the layout that decides which grid lines are labelled, drawn bare or left out.

#include "graph/editors/YGraphGrid.h"

#include "core/format/YValueText.h"
#include "gui/drawing/drawer/YDrawer.h"

#include <cmath>

namespace {

// Order is preference, since the first exact divisor wins: 40 yields 5, although 8 and 4 divide it
// too.
constexpr int32_t kDivisors[] = {5, 6, 8, 4, 9, 3, 2};

// Needs a positive x. The fallback of 1 lets callers divide by the result whatever x is, so a
// prime such as 11 is left undivided.
int32_t FirstDivisor(int32_t x) {
    for (int32_t d : kDivisors)
        if (x % d == 0) return d;
    return 1;
}

// Multiples are counted from zero, not from the first line of the grid. With major 100 and its
// {20, 5, 1}, 200 is level 0, 40 level 1, 45 level 2 and 47 level 3. A major of 0 gives no level 0
// lines, and the check keeps it out of the modulo.
int8_t LevelOf(int64_t v, int32_t major, const YGridSubdivisions& sub) {
    if (major != 0 && v % major == 0) return 0;
    if (v % sub.sub1 == 0) return 1;
    if (v % sub.sub2 == 0) return 2;
    return 3;
}

// The tolerance absorbs floating-point noise from scaling seconds to milliseconds. Infinity and
// NaN compare false.
bool IsWholeNumber(double x) { return std::abs(x - std::round(x)) < 1e-10; }

// A zero-width range puts its one line at the start instead of dividing by zero.
double Fraction(double value, double first, double end) { return end == first ? 0.0 : (value - first) / (end - first); }

} // namespace

// The results must stay at least 1: LevelOf takes remainders by sub1 and sub2, and the fill loops
// advance by step, so a zero would divide by zero or loop forever.
YGridSubdivisions GetGridSubdivisions(int32_t major) {
    if (major < 10) return {1, 1, 1};
    switch (major) {
    case 10:
    case 12: return {2, 1, 1};
    case 20:
    case 25: return {5, 1, 1};
    case 50: return {10, 2, 1};
    case 60:
    case 100: return {20, 5, 1};
    case 180: return {60, 10, 2};
    default: break;
    }
    // Each tier divides the one above exactly, so coarse lines also fall on the finer steps. 500
    // gives 100, 20 and 4.
    YGridSubdivisions result;
    result.sub1 = major / FirstDivisor(major);
    result.sub2 = result.sub1 / FirstDivisor(result.sub1);
    result.step = result.sub2 / FirstDivisor(result.sub2);
    return result;
}

// Builds four bars of four beats: "3.4" lands at 0.5 + 3/16 = 0.6875, level 1. The unlabelled line
// at 1.0 closes the last bar.
YGraphGrid::YGraphGrid(BarsAndBeatsTag) {
    YLockGuard guard = YLockGuard::LockOrThrow(m_lock, true, 1);
    for (int32_t bar = 1; bar <= 4; ++bar) {
        const YString number = YString::FromInteger(bar);
        const double start = (bar - 1) / 4.0;
        AddLine(number, start, 0);
        for (int32_t beat = 2; beat <= 4; ++beat) {
            YString text = number;
            text.Append(u'.');
            text.Append(YString::FromInteger(beat));
            AddLine(text, start + (beat - 1) / 16.0, 1);
        }
    }
    AddLine(YString(), 1.0, 0);
}

// Takes no lock, so callers must hold m_lock. Lines have to arrive in ascending position, because
// Layout treats the front and back entries as the two ends of the axis.
void YGraphGrid::AddLine(const YString& text, double position, int8_t level) {
    auto line = std::make_unique<YGraphGridLine>();
    line->label = YSharedText(text, 24);
    line->position = position;
    line->level = level;
    m_lines.push_back(std::move(line));
}

// Takes the lock for the setters that forward here. With cells, the end value gets no label and a
// blank line closes the range: 0 to 4 with major 1 gives 0, 1, 2, 3 at quarter positions, then a
// blank one at 1.0.
void YGraphGrid::FillNumbered(int32_t first, int32_t last, int32_t major, LabelKind kind, bool cells) {
    YLockGuard guard = YLockGuard::LockOrThrow(m_lock, true, 1);
    m_lines.clear();
    const YGridSubdivisions sub = GetGridSubdivisions(major);
    // The 64-bit counter can step past a last value near the int32 limit without overflowing.
    // Stepping starts at first, so major values are hit when first is a multiple of the step.
    for (int64_t v = first; cells ? v < last : v <= last; v += sub.step) {
        YString text = YString::FromInteger(v);
        if (kind == LabelKind::Percent) text.Append(u'%');
        AddLine(text, Fraction(static_cast<double>(v), first, last), LevelOf(v, major, sub));
    }
    if (cells) AddLine(YString(), 1.0, 0);
}

// Labels carry a percent sign: 0 to 100 with major 50 puts "50%" at 0.5 on level 0.
void YGraphGrid::SetNumberedLines(int32_t first, int32_t last, int32_t major) {
    FillNumbered(first, last, major, LabelKind::Percent, false);
}

void YGraphGrid::SetIntegerLines(int32_t first, int32_t last, int32_t major) {
    FillNumbered(first, last, major, LabelKind::Plain, false);
}

void YGraphGrid::SetNumberedCells(int32_t first, int32_t end, int32_t major) {
    FillNumbered(first, end, major, LabelKind::Plain, true);
}

void YGraphGrid::SetMusicalBar() {
    YLockGuard guard = YLockGuard::LockOrThrow(m_lock, true, 1);
    m_lines.clear();
    for (int32_t sixteenth = 0; sixteenth <= 16; ++sixteenth) {
        // Quarter positions are level 0, the eighths between them level 1, the remaining
        // sixteenths level 2. Sixteenth 6 is value 2.5 at 0.375, level 1.
        const int8_t level = sixteenth % 4 == 0 ? 0 : sixteenth % 2 == 0 ? 1 : 2;
        AddLine(YString::FromDouble(1 + sixteenth / 4.0, 2), sixteenth / 16.0, level);
    }
}

void YGraphGrid::SetTimeLines(double minimum, double maximum, double step, double end) {
    YLockGuard guard = YLockGuard::LockOrThrow(m_lock, true, 1);
    // Clearing comes before the range check, so a rejected range leaves an empty grid, for which
    // Layout returns false.
    m_lines.clear();
    // A step that does not advance (or a range that is not a number) would never reach the end.
    if (!(maximum > minimum) || !(step > 0) || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
    const bool noEnd = end >= kNoEnd;
    const bool millisecondsForm = std::round(maximum * 1000) < 10001;
    YString text;
    // When all three values are whole milliseconds, integer stepping avoids drift and allows
    // subdivision levels.
    if (IsWholeNumber(minimum * 1000) && IsWholeNumber(maximum * 1000) && IsWholeNumber(step * 1000)) {
        const auto major = static_cast<int32_t>(std::round(step * 1000));
        const YGridSubdivisions sub = GetGridSubdivisions(major);
        const auto first = static_cast<int64_t>(std::round(minimum * 1000));
        const auto last = static_cast<int64_t>(std::round((noEnd ? maximum : end) * 1000));
        // Despite its name this is the end point in milliseconds, not a length; Fraction subtracts
        // first itself. From 0 to 2 s, the line at 500 ms sits at 0.25.
        const double span = (noEnd ? maximum : end) * 1000;
        for (int64_t v = first; v <= last; v += sub.step) {
            MillisecondsToSecondsText(text, static_cast<int32_t>(v), millisecondsForm);
            AddLine(text, Fraction(static_cast<double>(v), static_cast<double>(first), span),
                    LevelOf(v, major, sub));
        }
        return;
    }
    // The small addition keeps the final line when the quotient falls just below a whole number,
    // as 79.9999999999 would for 80 steps.
    const auto count = static_cast<int64_t>(std::floor((maximum - minimum) / step + 1e-9));
    for (int64_t i = 0; i <= count; ++i) {
        // Multiplying by the index, rather than adding step repeatedly, keeps rounding errors from
        // piling up.
        const double w = minimum + static_cast<double>(i) * step;
        if (w > maximum) break;
        MillisecondsToSecondsText(text, static_cast<int32_t>(std::lround(w * 1000)), true);
        AddLine(text, (w - minimum) / (maximum - minimum), 0);
    }
}

namespace {

// The running state of one layout.
struct LayoutPass {
    double offset = 0;
    double scale = 1;
    bool clipping = false;
    double lo = 0;
    double hi = 0;
    int32_t visible = 0;
    // Borrowed pointers into owned, sorted by pixel. The labels are held by unique_ptr, so they
    // stay put when the owning vector grows.
    std::vector<YGraphGridLabel*> placed;
    std::vector<std::unique_ptr<YGraphGridLabel>> owned;

    // Half-open: a line exactly at the far edge of a zoomed view is outside it.
    bool InViewWindow(double fraction) const { return !clipping || (fraction >= 0 && fraction < 1); }
    void CountIfVisible(const YGraphGridLine& line) {
        if (line.labelRect.left <= hi && line.labelRect.right >= lo) ++visible;
    }
};

std::unique_ptr<YGraphGridLabel> CopyLabel(const YGraphGridLine& line) {
    auto label = std::make_unique<YGraphGridLabel>();
    label->label = line.label;
    label->pixel = line.pixel;
    label->position = line.position;
    label->viewFraction = line.viewFraction;
    label->labelSize = line.labelSize;
    label->labelRect = line.labelRect;
    return label;
}

// The line's label goes into the placed list and a copy into the result, both sorted by pixel.
void Place(LayoutPass& pass, YGraphGridLayout& result, const YGraphGridLine& line) {
    // This copy stays in axis coordinates for collision tests, while the one in result is
    // converted to the band's coordinates at the end of Layout.
    pass.owned.push_back(CopyLabel(line));
    InsertSortedByPixel(pass.placed, pass.owned.back().get());
    auto copy = CopyLabel(line);
    // The sorted insert works on raw pointers, so a temporary list supplies the index at which the
    // owning vector takes the copy.
    std::vector<YGraphGridLabel*> order;
    order.reserve(result.labels.size());
    for (auto& label : result.labels) order.push_back(label.get());
    const int32_t at = InsertSortedByPixel(order, copy.get());
    result.labels.insert(result.labels.begin() + at, std::move(copy));
}

} // namespace

// Places the two end labels first, then fits the others between them level by level; lines without
// room are drawn bare. The result should arrive empty, because the closing loops convert every
// entry in it, old ones included.
bool YGraphGrid::Layout(YDrawer& drawer, const YRect& band, int32_t orientation, YGraphGridLayout& result,
                        const YGraphGridLabelOptions& options, double viewMin, double viewMax, int32_t font) {
    // Held throughout, since layout writes sizes, pixels and rectangles back into the shared
    // lines.
    YLockGuard guard = YLockGuard::LockOrThrow(m_lock, true, 1);
    if (m_lines.empty()) return false;
    LayoutPass pass;
    const double span = viewMax - viewMin;
    int32_t limit = 0;
    if (!(std::abs(viewMin) < 1e-10 && std::abs(viewMax - 1) < 1e-10)) {
        pass.offset = -viewMin;
        // A view of no width shows one point of the axis: nothing spreads over the band.
        pass.scale = span != 0 && std::isfinite(span) ? 1 / span : 0;
        pass.clipping = true;
        // Narrower views label finer levels; limit + 1 is drawn bare and anything deeper is left
        // out. A view from 0.25 to 0.5 has span 0.25, so limit 2.
        limit = span > 0.5 ? 0 : span > 0.25 ? 1 : span > 0.1 ? 2 : 3;
    }
    const bool horizontal = orientation == kHorizontal;
    // Vertical axes are laid out upwards from 0 at the band's bottom and flipped at the end,
    // letting both orientations share the same fitting code.
    pass.lo = horizontal ? band.left : 0;
    pass.hi = horizontal ? band.right : band.bottom - band.top;

    for (auto& line : m_lines) {
        if (line->level <= limit) {
            if (!options.measureLabels) {
                line->labelSize = 0;
            } else {
                if (font != -1) line->label.Edit().fontIndex = font;
                int32_t width = 0;
                int32_t height = 0;
                if (const YText* text = line->label.Get())
                    const_cast<YText*>(text)->GetSize(nullptr, drawer, width, height);
                line->labelSize = horizontal ? width : height;
            }
        }
        // For the view 0.25 to 0.5, position 0.3 becomes (0.3 - 0.25) * 4 = 0.2, which is pixel
        // 140 in a band from 100 to 300.
        line->viewFraction = (line->position + pass.offset) * pass.scale;
        line->pixel = line->viewFraction * (pass.hi - pass.lo) + pass.lo;
    }
    const auto ipix = [](const YGraphGridLine& line) { return static_cast<int32_t>(line.pixel); };

    // The end labels are placed without a collision test and extend inwards from their lines.
    // Rectangles include both edges: size 20 at pixel 100 covers 100 to 119.
    YGraphGridLine& first = *m_lines.front();
    first.labelRect.left = ipix(first);
    first.labelRect.right = first.labelRect.left + first.labelSize - 1;
    Place(pass, result, first);
    pass.CountIfVisible(first);
    const size_t count = m_lines.size();
    if (count >= 2) {
        YGraphGridLine& last = *m_lines.back();
        last.labelRect.right = ipix(last);
        last.labelRect.left = last.labelRect.right - last.labelSize + 1;
        Place(pass, result, last);
        pass.CountIfVisible(last);
    }
    if (count >= 3) {
        // Coarser levels go first so that they claim the space before finer ones.
        for (int32_t level = 0; level <= limit; ++level) {
            for (size_t i = 1; i + 1 < count; ++i) {
                YGraphGridLine& line = *m_lines[i];
                if (line.level != level) continue;
                line.labelRect.left = ipix(line) - line.labelSize / 2;
                line.labelRect.right = line.labelRect.left + line.labelSize - 1;
                if (line.labelRect.right < pass.lo || line.labelRect.left > pass.hi) continue;
                // Counts lines that end up bare as well, since the fit is tested afterwards.
                ++pass.visible;
                int32_t k = 0;
                for (size_t j = 0; j < pass.placed.size(); ++j)
                    if (pass.placed[j]->pixel < line.pixel - 1e-10) k = static_cast<int32_t>(j);
                // Keeps k + 1 a valid index. At least two labels are placed by now, so k cannot go
                // negative.
                k = std::min(k, static_cast<int32_t>(pass.placed.size()) - 2);
                // With neighbours ending at 119 and starting at 281 and a gap of 4, a label must
                // lie within 123 to 277.
                const int32_t freeStart = pass.placed[static_cast<size_t>(k)]->labelRect.right + options.gap;
                const int32_t freeEnd = pass.placed[static_cast<size_t>(k) + 1]->labelRect.left - options.gap;
                if (line.labelRect.left >= freeStart && line.labelRect.right <= freeEnd)
                    Place(pass, result, line);
                else if (pass.InViewWindow(line.viewFraction))
                    result.lines.push_back({line.pixel, line.position});
            }
        }
        for (size_t i = 1; i + 1 < count; ++i) {
            const YGraphGridLine& line = *m_lines[i];
            if (line.level == limit + 1 && pass.InViewWindow(line.viewFraction))
                result.lines.push_back({line.pixel, line.position});
        }
    }

    for (auto& label : result.labels) {
        if (horizontal) {
            label->labelRect.top = band.top;
            label->labelRect.bottom = band.bottom;
        } else {
            // Flipping swaps the edges: with the bottom at 250, 40 to 59 becomes 191 to 210.
            const int32_t start = label->labelRect.left;
            const int32_t end = label->labelRect.right;
            label->labelRect = {band.left, band.bottom - end, band.right, band.bottom - start};
            label->pixel = band.bottom - label->pixel;
        }
    }
    for (auto& bare : result.lines) {
        // Must match the transform used for line pixels above, or bare lines would drift from the
        // labels.
        const double along = ((bare.position + pass.offset) * pass.scale) * (pass.hi - pass.lo);
        bare.pixel = horizontal ? along + pass.lo : band.bottom - along;
    }
    return span >= 0.2 || pass.visible >= 4;
}
