/*
 * Drives a small YParaObject subclass that writes what happens to it into a text log, so one
 * comparison checks both the content and the order of the steps. Handlers are connected first,
 * then a change or a click is sent in, and the log shows which path it took. Queued notifications
 * are checked by their pending count.
 */
#include "system/events/YParaObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Parameter final : public YParaObject {
public:
    std::vector<std::string> log;

    void OnNotify(YNotifyEventArgs& args) {
        // A set owner is logged as a queued notification, an empty one as an immediate one. A
        // foreign sender adds a suffix, so a plain "now" also proves that the sender is this
        // object.
        log.push_back(std::string(args.owner ? "queued" : "now") + (args.sender == this ? "" : " other"));
    }
    void OnDirect(YNotifyEventArgs&) { log.push_back("direct"); }
    void OnRequest(YEventArgs& args) { log.push_back("request " + std::to_string(args.data[1])); }

protected:
    double ComputeValue() override { return 0.5; }
    void ApplyValue(double value) override { log.push_back("apply " + std::to_string(value).substr(0, 3)); }
};

// The direct state alone hands the change to the direct event. Force or the computed flag
// overrides that, and ComputeValue's 0.5 goes to ApplyValue.
TEST(YParaObject, ComputesOrPassesTheChangeOnDirectlyAsTheStateSays) {
    const struct {
        uint8_t state;
        bool force;
        const char* expected;
    } cases[] = {
        {0, false, "apply 0.5"},
        {YParaObject::kStateDirect, false, "direct"},
        {YParaObject::kStateDirect, true, "apply 0.5"},
        {YParaObject::kStateDirect | YParaObject::kStateComputed, false, "apply 0.5"},
        {YParaObject::kStateComputed, false, "apply 0.5"},
    };
    for (const auto& c : cases) {
        Parameter parameter;
        parameter.GetDirectChangeEvent().Connect<&Parameter::OnDirect>(&parameter);
        parameter.SetState(c.state);
        parameter.NotifyChange(c.force ? YChangeNotice::Force : YChangeNotice::None);
        EXPECT_EQ(parameter.log, std::vector<std::string>{c.expected}) << int(c.state) << " " << c.force;
    }
}

TEST(YParaObject, AControlChangeNotifiesAtOnceAndQueuesOneNotificationAtATime) {
    Parameter parameter;
    parameter.GetChangeEvent().Connect<&Parameter::OnNotify>(&parameter);
    parameter.GetQueuedChangeEvent().Connect<&Parameter::OnNotify>(&parameter);
    YNotifyEventArgs change;
    parameter.OnControlChange(change);
    parameter.OnControlChange(change);
    EXPECT_EQ(parameter.log, (std::vector<std::string>{"apply 0.5", "now", "apply 0.5", "now"}));
    // The queued one reaches its handler at the window system's tick (the GUI suites show it).
    EXPECT_EQ(parameter.GetQueuedChangeEvent().GetPendingCount(), 1);
}

TEST(YParaObject, AClickFiresTheRequestWithItsFourthWord) {
    Parameter parameter;
    parameter.GetRequestEvent().Connect<&Parameter::OnRequest>(&parameter);
    YEventArgs click;
    click.data[1] = 42;
    parameter.OnControlRequest(click);
    EXPECT_EQ(parameter.log, (std::vector<std::string>{"request 42"}));
}

} // namespace
