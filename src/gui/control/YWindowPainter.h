#pragma once

#include "core/values/YRect.h"
#include "gui/control/Forward.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class YBitmap;
class YDrawer;
class YDrawerStyle;

// A copy of what a control's window painted beneath the control, held by the control
// (YControl::GetKeptBackground) and kept by the software painter: pixels holds the control's whole
// rectangle, of which area (window coordinates) is up to date while valid is set.
struct YKeptBackground {
    YKeptBackground();
    ~YKeptBackground();
    YKeptBackground(const YKeptBackground&) = delete;
    YKeptBackground& operator=(const YKeptBackground&) = delete;

    std::unique_ptr<YBitmap> pixels;
    YPoint origin;
    YSize size;
    YRect area;
    bool valid = false;
};

// The rows of a software window's paint that its pass may still paint, counted in bands of 16 rows:
// a band that no control still to be painted reaches is final, and the window system puts it on the
// window while the pass paints on (YWin32WindowSystem::PresentRows).
class YPendingRows {
public:
    // The pass paints rows [top, end) and presents them; any rows before Start or after Stop do
    // nothing.
    void Start(int32_t top, int32_t end);
    void Stop();
    bool Active() const { return !m_count.empty(); }
    // A control to be painted reaches rows [top, bottom] (window coordinates), or no longer does.
    void Add(int32_t top, int32_t bottom);
    void Remove(int32_t top, int32_t bottom);
    // Puts the final bands once enough of them are new.
    void PresentIfDue();

private:
    static constexpr int32_t kShift = 4;
    // Bands that went final since the last put before another put is worth its cost.
    static constexpr int32_t kDueBands = 4;
    bool Span(int32_t top, int32_t bottom, std::size_t& first, std::size_t& last) const;

    int32_t m_top = 0;
    int32_t m_end = 0;
    int32_t m_newlyFinal = 0;
    std::vector<int32_t> m_count;
};

// The paint back end of one top-level window: how a control's invalidation is recorded and how one
// control is painted. The direct painter paints every control that is not "empty" straight into the
// window's drawer (the software back buffer or the GPU's frame) through an offset drawer, clipped to
// its part; an invalidation is carried to the window, which paints the area first, its controls
// after it, parents before children.
class YWindowPainter {
public:
    virtual ~YWindowPainter() = default;

    virtual void SetData(uint64_t data) { m_data = data; }
    virtual void OnStyleChanged(YControl& /*control*/) {}
    // Unites the rectangle (control coordinates, not empty) into the control's dirty rectangle and
    // carries it on; false when it lay inside the dirty rectangle already.
    virtual bool InvalidateControlRect(YControl& control, const YRect& rect) = 0;
    // Paints the control's rectangle (control coordinates).
    virtual void PaintControl(YControl& control, const YRect& rect) = 0;
    // A drawer for measuring outside painting, owned by the caller.
    virtual std::unique_ptr<YDrawer> CreateDrawer(YControl& control) = 0;
    virtual void DropControlBuffer(YControl& /*control*/) {}
    virtual void ReleaseControl(YControl& /*control*/) {}
    // The window's paint pass over `area` (window coordinates) begins and ends; both under the
    // global paint lock.
    virtual void BeginDispatch(const YRect& /*area*/) {}
    virtual void EndDispatch() {}

    uint64_t GetData() const { return m_data; }
    bool CarriesToWindow() const { return m_carryToWindow != 0; }
    bool PaintsBlackBackground() const { return m_blackBackground != 0; }

protected:
    YWindowPainter(uint8_t carryToWindow, uint8_t blackBackground)
        : m_carryToWindow(carryToWindow), m_blackBackground(blackBackground) {}

    // Step 2 of an invalidation: the union into the control's dirty rectangle, the dirty flag set;
    // false when the rectangle lay inside it already.
    static bool Unite(YControl& control, const YRect& rect);
    // The style's drawer queries for the control (null before the window has a drawing style).
    static YDrawerStyle* DrawerStyleOf(YControl& control);

    // At the pass's start: whether the window system presents its rows as they go final.
    void StartPresentingRows();
    void StopPresentingRows() { m_rows.Stop(); }

    uint64_t m_data = 0;
    uint8_t m_carryToWindow;
    uint8_t m_blackBackground;

private:
    friend class YFinishedRows;
    YPendingRows m_rows;
    // The child that the walk visits, counted in m_rows with its rows [top, bottom], until its own
    // list of children takes its place.
    bool m_visitCounted = false;
    int32_t m_visitTop = 0;
    int32_t m_visitBottom = 0;
};

// One list of children in the paint walk, while the painter presents rows. A control's subtree
// paints inside its bounds cut by its ancestors', so the rows the pass may still paint are those of
// the controls it has still to visit: the list counts its children's rows in when it begins, in
// place of its parent's, and each child's out once the walk has done it.
class YFinishedRows {
public:
    // The children of `parent`, whose place in the window is `origin` and whose part in view is
    // `visible`.
    YFinishedRows(YWindowPainter& painter, const YControl& parent, YControl* const* first, YControl* const* last,
                  YPoint origin, const YRect& visible);
    ~YFinishedRows();
    YFinishedRows(const YFinishedRows&) = delete;
    YFinishedRows& operator=(const YFinishedRows&) = delete;

    // Before and after the walk visits child `index`.
    void Enter(std::size_t index);
    void Leave(std::size_t index);

private:
    struct Rows {
        int32_t top = 0;
        int32_t bottom = -1; // none while bottom < top
    };
    // The rows of the window that the child's subtree may paint.
    Rows RowsOf(const YControl& child) const;
    Rows& At(std::size_t index) { return m_more.empty() ? m_held[index] : m_more[index]; }

    static constexpr std::size_t kHeld = 24;
    YWindowPainter& m_painter;
    const YControl& m_parent;
    YControl* const* m_first = nullptr;
    std::size_t m_count = 0;
    YPoint m_origin;
    YRect m_visible;
    Rows m_held[kHeld];
    std::vector<Rows> m_more;
};

class YDirectWindowPainter final : public YWindowPainter {
public:
    // A window drawn in software starts a top-level control other than a framed window on black, as
    // its pixels would otherwise be the last frame's; a frame the GPU renders is cleared already.
    explicit YDirectWindowPainter(bool software = false) : YWindowPainter(1, software ? 1 : 0) {}

    bool InvalidateControlRect(YControl& control, const YRect& rect) override;
    void PaintControl(YControl& control, const YRect& rect) override;
    std::unique_ptr<YDrawer> CreateDrawer(YControl& control) override;
    void BeginDispatch(const YRect& area) override;
    void EndDispatch() override;

private:
    // DrawerStyleOf, remembered for the pass under way.
    YDrawerStyle* PassDrawerStyleOf(YControl& control);
    // The control's kept background, when it has one that holds the rectangle (window coordinates)
    // and the window is drawn in software; null otherwise.
    YKeptBackground* UsableKeptBackground(YControl& control, const YRect& rect);
    // Before a control with a kept background paints `clip` (window coordinates) of the bitmap:
    // what the pass painted beneath it is copied into the background, and the rest of the clip is
    // restored from it.
    void KeepOrRestoreBackground(YControl& control, YKeptBackground& kept, YBitmap& target, const YRect& clip);

    // The pass under way: its area and the controls it has painted. A control that a paint of the
    // pass invalidates inside the area, and that the pass has still to paint, is painted by it over
    // the fresh background: carrying its rectangle to the window would start the next pass, whose
    // paint would invalidate it again, without end.
    YRect m_dispatchArea;
    // The pass under way, as stamped into the controls it paints (YControl::PaintedPass).
    uint32_t m_pass = 0;
    YStyleBase* m_castStyle = nullptr;
    YDrawerStyle* m_drawerStyle = nullptr;
};
