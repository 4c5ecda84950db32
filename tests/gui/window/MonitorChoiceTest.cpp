// The monitor a point belongs to: the one holding it, edges included on the left and top and
// excluded on the right and bottom; between or beyond monitors, the nearest one.

#include "WindowTestFixture.h"

namespace {

class MonitorChoice : public WindowTest {};

TEST_F(MonitorChoice, PointsTakeTheMonitorHoldingThemOrTheNearest) {
    // A at 0..999 x 0..799 (primary), B at 1100..2099 x 0..799, a gap of 100 columns between.
    pw::SetMonitors({pw::Monitor{{0, 0, 1000, 800}, {0, 0, 1000, 760}, 96, true},
                     pw::Monitor{{1100, 0, 2100, 800}, {1100, 30, 2100, 800}, 96, false}});
    const YWindowRect a{0, 0, 999, 759}, b{1100, 30, 2099, 799};
    struct Case {
        YWindowPoint point;
        YWindowRect area;
    } const cases[] = {
        {{0, 0}, a},         {{999, 799}, a},   {{1100, 0}, b},     {{2099, 799}, b},   // the corners
        {{1000, 400}, a},    {{1040, 400}, a},  {{1060, 400}, b},   {{1099, 400}, b},   // the gap
        {{500, -50}, a},     {{1600, -50}, b},  {{999, 800}, a},    {{1100, 5000}, b},  // above and below
        {{-3000, 400}, a},   {{9000, 9000}, b},
    };
    for (const Case& c : cases) {
        YWindowRect area;
        backEnd->GetWorkArea(area, &c.point);
        EXPECT_EQ(area, c.area) << c.point.x << "," << c.point.y;
    }
    YWindowRect primary;
    backEnd->GetWorkArea(primary, nullptr);
    EXPECT_EQ(primary, a);
}

TEST_F(MonitorChoice, AWindowTakesTheMonitorItMostlyCovers) {
    pw::SetMonitors({pw::Monitor{{0, 0, 1000, 800}, {0, 0, 1000, 760}, 96, true},
                     pw::Monitor{{1000, 0, 2000, 800}, {1000, 30, 2000, 800}, 96, false}});
    struct Case {
        YWindowPoint position;
        YWindowPoint size;
        YWindowRect area;
    } const cases[] = {
        {{850, 100}, {200, 100}, {0, 0, 999, 759}},     // 150 columns on A, 50 on B
        {{950, 100}, {200, 100}, {1000, 30, 1999, 799}}, // 50 on A, 150 on B
        {{3000, 100}, {200, 100}, {1000, 30, 1999, 799}}, // on none: the nearest
    };
    for (const Case& c : cases) {
        YControl* window = MakeWindow(c.position, c.size);
        YWindowRect area;
        backEnd->GetWindowWorkArea(area, window);
        EXPECT_EQ(area, c.area) << c.position.x;
    }
}

} // namespace
