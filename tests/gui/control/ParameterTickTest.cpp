// A parameter object's queued change notification reaches its handler at the window system's tick,
// one at a time however many changes came before it.

#include "HeadlessWindows.h"

#include "support/WindowSystemTick.h"
#include "system/events/YParaObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Parameter final : public YParaObject {
public:
    std::vector<std::string> log;
    void OnNotify(YNotifyEventArgs& args) { log.push_back(args.owner ? "queued" : "now"); }

protected:
    double ComputeValue() override { return 0.5; }
    void ApplyValue(double) override {}
};

class ParameterTick : public HeadlessWindows {
protected:
    void SetUp() override {
        HeadlessWindows::SetUp();
        windows->StartTick();
    }
};

TEST_F(ParameterTick, QueuedChangesReachTheirHandlerAtTheTickOneAtATime) {
    Parameter parameter;
    parameter.GetChangeEvent().Connect<&Parameter::OnNotify>(&parameter);
    parameter.GetQueuedChangeEvent().Connect<&Parameter::OnNotify>(&parameter);
    YNotifyEventArgs change;
    parameter.OnControlChange(change);
    parameter.OnControlChange(change);
    EXPECT_EQ(parameter.log, (std::vector<std::string>{"now", "now"}));
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(parameter.log, (std::vector<std::string>{"now", "now", "queued"}));
    EXPECT_EQ(parameter.GetQueuedChangeEvent().GetPendingCount(), 0);
    // A change after the tick queues a new one.
    parameter.OnControlChange(change);
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(parameter.log.back(), "queued");
    EXPECT_EQ(parameter.log.size(), 5u);
}

} // namespace
