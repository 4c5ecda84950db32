#pragma once

#include "core/values/YRect.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/window/YWindowGeometry.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class YControl;

// What a control that paints its rows in bands tells its window of them while it paints, so that
// the window shows the rows done while the rest paints: the rows of its paint from the top that
// the control will not paint again. Of them the window is told the part that nothing painted after
// the control in the same dispatch reaches (its children, later siblings and the controls after
// its ancestors): the widest run of columns of the control's part of the band that those leave
// free, down to the first of them in those columns. Outside a banded dispatch of a window drawn in
// software, or for a control that the band is not painting, nothing is told.
class YFinalRows {
public:
    // On the painting thread, during the control's paint.
    explicit YFinalRows(const YControl& control);
    YFinalRows(const YFinalRows&) = delete;
    YFinalRows& operator=(const YFinalRows&) = delete;

    // Whether the window takes what the control tells.
    bool Wanted() const { return m_final != nullptr; }
    // The control paints again at `row` and below (control coordinates) later in its paint: the
    // rows told end above it. Before the first tell.
    void EndAbove(int32_t row);
    // Its rows down to `bottom` (control coordinates) are final. From any thread of the paint.
    void Tell(int32_t bottom);
    // One band of a paint in bands of rows (YDrawer::PaintInRowBands, the drawer's coordinates being
    // the control's) is done: tells the rows from the top that every band has done so far. From
    // any thread of the paint.
    void BandDone(YRowSpan rows);

private:
    void TellLocked(int64_t bottom);

    const std::function<void(const YWindowRect&)>* m_final = nullptr;
    int32_t m_originY = 0;
    // The columns and rows (window coordinates) that may be told, and the last row told.
    int32_t m_left = 0;
    int32_t m_right = -1;
    int32_t m_top = 0;
    int64_t m_bottom = -1;
    int64_t m_told = -1;
    std::mutex m_mutex;
    // The bands done below the rows from the top that all are done.
    std::vector<YRowSpan> m_bands;
    int64_t m_doneTo = 0;
    bool m_firstDone = false;
};
