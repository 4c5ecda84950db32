// Invalidations of a native window combine into one update rectangle, the smallest that holds
// them all, painted by one paint message; an empty rectangle adds nothing, and a painted window
// starts its next update rectangle afresh.

#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <vector>

namespace pw = platform::window;

namespace {

int64_t Procedure(pw::Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    return pw::DefaultWindowProcedure(window, message, wParam, lParam);
}

class Invalidation : public ::testing::Test {
protected:
    void SetUp() override {
        pw::ResetForTesting();
        pw::UseManualClock(true, 5000);
        ASSERT_TRUE(pw::RegisterWindowClass("Plain", 0, &Procedure));
        window = pw::CreateNativeWindow(0, "Plain", "w", pw::kStylePopup, 10, 20, 100, 50, 0);
        ASSERT_NE(window, 0u);
        pw::ShowNativeWindow(window, pw::kShowNormal); // only a shown window is painted
    }
    void TearDown() override { pw::ResetForTesting(); }
    int Paints() {
        int paints = 0;
        pw::Message message;
        while (pw::PeekMessage(message, 0, 0, true)) {
            paints += message.message == pw::msg::kPaint;
            pw::DispatchMessage(message);
        }
        return paints;
    }
    pw::Rect Update() {
        pw::Rect rect{-1, -1, -1, -1};
        EXPECT_TRUE(pw::GetUpdateRect(window, &rect));
        return rect;
    }
    pw::Handle window = 0;
};

TEST_F(Invalidation, RectanglesCombineIntoTheSmallestHoldingThemAll) {
    Paints();
    EXPECT_FALSE(pw::GetUpdateRect(window, nullptr));
    const pw::Rect empty{30, 30, 30, 40}, first{10, 10, 20, 20}, second{30, 5, 40, 15}, inside{12, 12, 14, 14};
    pw::InvalidateRect(window, &empty);
    EXPECT_FALSE(pw::GetUpdateRect(window, nullptr)) << "an empty rectangle invalidates nothing";
    pw::InvalidateRect(window, &first);
    EXPECT_EQ(Update(), first);
    pw::InvalidateRect(window, &second);
    EXPECT_EQ(Update(), (pw::Rect{10, 5, 40, 20}));
    pw::InvalidateRect(window, &inside);
    pw::InvalidateRect(window, &empty);
    EXPECT_EQ(Update(), (pw::Rect{10, 5, 40, 20})) << "a rectangle already held, or an empty one, changes nothing";
    EXPECT_EQ(Paints(), 1) << "one paint for all of them";
    EXPECT_FALSE(pw::GetUpdateRect(window, nullptr));

    // After the paint the next rectangle stands alone.
    pw::InvalidateRect(window, &second);
    EXPECT_EQ(Update(), second);
    // The whole window takes everything in.
    pw::InvalidateRect(window, nullptr);
    const pw::Rect whole = Update();
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_GE(whole.right, 40);
    EXPECT_GE(whole.bottom, 15);
    pw::InvalidateRect(window, &first);
    EXPECT_EQ(Update(), whole);
    EXPECT_EQ(Paints(), 1);
}

} // namespace
