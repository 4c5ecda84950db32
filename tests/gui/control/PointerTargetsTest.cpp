// Which control the pointer reaches: among overlapping children the one drawn last (on top),
// unless it is hidden or disabled, and a press whose capture was lost is no press any more: its
// release clicks nothing.

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A 100 x 100 window: a at (10, 10) to (49, 49) holding a1 at window (25, 25) to (44, 44); b,
// added after a, at (30, 30) to (69, 69), over both.
class PointerTargets : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<ProbeControl>(&YControl::GetRoot(), "w", log);
        window->SetSize({100, 100});
        a = new ProbeControl(window.get(), "a", log);
        a->SetRect({10, 10, 49, 49});
        a1 = new ProbeControl(a, "a1", log);
        a1->SetRect({15, 15, 34, 34});
        b = new ProbeControl(window.get(), "b", log);
        b->SetRect({30, 30, 69, 69});
        for (YControl* control : {static_cast<YControl*>(a), static_cast<YControl*>(a1), static_cast<YControl*>(b)})
            control->GetClickEvent(YControl::kClick).Add([this](YControl& clicked) { clicks.push_back(Narrow(clicked.GetName())); });
    }
    int32_t Send(int32_t type, int32_t x, int32_t y) {
        YControlMessage message;
        message.type = type;
        message.position = {x, y};
        return YControl::DispatchMessage(window.get(), message);
    }
    void Click(int32_t x, int32_t y) {
        Send(YControlMessage::kLeftDown, x, y);
        Send(YControlMessage::kLeftUp, x, y);
    }

    std::vector<std::string> log, clicks;
    std::unique_ptr<ProbeControl> window;
    ProbeControl *a = nullptr, *a1 = nullptr, *b = nullptr;
};

} // namespace

TEST_F(PointerTargets, OverlappingChildrenGiveThePointerToTheOneOnTop) {
    struct Case {
        const char* what;
        std::function<void()> change;
        YWindowPoint at;
        const char* clicked;
    };
    const Case cases[] = {
        {"b over a1", [] {}, {35, 35}, "b"},
        {"a1 where b is not", [] {}, {27, 27}, "a1"},
        {"a beside a1", [] {}, {12, 12}, "a"},
        {"b hidden", [this] { b->Show(false); }, {35, 35}, "a1"},
        {"b disabled", [this] { b->Enable(false); }, {35, 35}, "a1"},
        {"b and a1 hidden", [this] { b->Show(false); a1->Show(false); }, {35, 35}, "a"},
        {"the window's own area", [] {}, {80, 20}, nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change();
        clicks.clear();
        Click(c.at.x, c.at.y);
        EXPECT_EQ(clicks, c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(YControl::FindDeepestChildAt(window.get(), {c.at.x, c.at.y}, true) ? 1 : 0, c.clicked ? 1 : 0) << c.what;
    }
}

TEST_F(PointerTargets, APressWhoseCaptureWasLostClicksNothing) {
    Send(YControlMessage::kLeftDown, 12, 12);
    EXPECT_EQ(a->GetCaptureControl(), a);
    YControl::OnCaptureLost(window.get());
    EXPECT_EQ(a->GetCaptureControl(), nullptr);
    log.clear();
    Send(YControlMessage::kLeftUp, 12, 12);
    EXPECT_TRUE(clicks.empty());
    EXPECT_NE(std::find(log.begin(), log.end(), "a 3"), log.end()) << "the release still reaches the control under the pointer";

    // Released over another control after the loss: that control gets the release, no click.
    Send(YControlMessage::kLeftDown, 12, 12);
    YControl::OnCaptureLost(window.get());
    log.clear();
    Send(YControlMessage::kLeftUp, 60, 60);
    EXPECT_TRUE(clicks.empty());
    EXPECT_NE(std::find(log.begin(), log.end(), "b 3"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "a 3"), log.end());

    // The next press and release click as ever.
    Click(12, 12);
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
}
