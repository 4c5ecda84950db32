#include "gui/control/ControlTestSupport.h"

#include "gui/control/layouts/YCornerLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
YControl* Fixed(YControl* parent, const char* name, YSize minimal, int32_t ratioX = 0, int32_t ratioY = 0) {
    auto* control = new YControl(parent, YString::FromCString(name));
    control->minClientSize = minimal;
    control->layoutRatioX = ratioX;
    control->layoutRatioY = ratioY;
    return control;
}
} // namespace

// A scroller's arrangement: bars on the right and bottom, a corner between them, the content in
// what is left; spacing 2.
TEST(CornerLayout, SidesAndCornersFrameTheRemainingArea) {
    auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
    window->minClientSize = {0, 0};
    auto* layout = new YCornerLayout(window.get(), 2);
    YControl* vbar = Fixed(window.get(), "vbar", {10, 20}, 0, 100);
    YControl* hbar = Fixed(window.get(), "hbar", {20, 8}, 100, 0);
    YControl* corner = Fixed(window.get(), "corner", {6, 6});
    YControl* top1 = Fixed(window.get(), "top1", {30, 5}, 100, 0);
    YControl* top2 = Fixed(window.get(), "top2", {30, 7}, 0, 0);
    YControl* content = Fixed(window.get(), "content", {50, 50}, 100, 100);
    layout->AddChild(vbar, YCornerLayout::kRight);
    layout->AddChild(hbar, YCornerLayout::kBottom);
    layout->AddChild(corner, YCornerLayout::kCorner2);
    layout->AddChild(top1, YCornerLayout::kTop);
    layout->AddChild(top2, YCornerLayout::kTop);
    window->SetClientControl(content);

    // Minimal: content 50 + right 10 + gap 2; height content 50 + top 7 + gap + bottom 8 + gap.
    // The top row needs 30 + 2 + 30 = 62 across, more than the content.
    window->LayoutWindow();
    EXPECT_EQ(window->GetSize().width, 62 + 12);
    EXPECT_EQ(window->GetSize().height, 50 + 9 + 10);

    window->SetSize({120, 100});
    window->LayoutChildren();
    struct Row {
        YControl* control;
        YRect rect;
    };
    const Row rows[] = {
        {vbar, {110, 9, 119, 89}},    // between the top and bottom strips
        {hbar, {0, 92, 107, 99}},     // left of the right strip's gap
        {corner, {112, 93, 117, 98}}, // centred in the bottom-right corner cell
        {top1, {0, 1, 75, 5}},        // takes the free length of the top row, centred across
        {top2, {78, 0, 107, 6}},      {content, {0, 9, 107, 89}},
    };
    for (const Row& row : rows) {
        const YRect r = row.control->GetRectInWindow();
        EXPECT_EQ(r.left, row.rect.left) << Narrow(row.control->GetName());
        EXPECT_EQ(r.top, row.rect.top) << Narrow(row.control->GetName());
        EXPECT_EQ(r.right, row.rect.right) << Narrow(row.control->GetName());
        EXPECT_EQ(r.bottom, row.rect.bottom) << Narrow(row.control->GetName());
    }
    EXPECT_EQ(layout->GetPlace(corner), YCornerLayout::kCorner2);
    EXPECT_EQ(YCornerLayout::FindPlace(YString("Corner3")), YCornerLayout::kCorner3);
    EXPECT_EQ(YCornerLayout::FindPlace(YString("middle")), -1);

    // A side that loses its last control takes no room and no gap.
    delete vbar;
    delete corner;
    window->LayoutChildren();
    EXPECT_EQ(content->GetRectInWindow().right, 119);
    EXPECT_EQ(layout->GetPlace(hbar), YCornerLayout::kBottom);
}
