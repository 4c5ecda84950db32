/*
 * Checks how key calls find their shortcuts, wait in a queue and run later. QueuePending accepts a
 * call only when some connected shortcut matches it, and the handlers run when the owner executes
 * its pending events. Shortcuts records what its handler received, and Tracked counts living data
 * objects, so the tests can follow who owns the data at each step. Shortcuts may disappear between
 * queueing and running, which the later tests cover.
 */
#include "system/events/YKeyEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The modifier flags lie above the low bits that matching ignores, such as the 0x07 used in the
// cases below.
constexpr uint8_t kControl = 0x10;
constexpr uint8_t kShift = 0x20;
constexpr uint8_t kPressed = 1;

// Data whose life the tests follow.
class Tracked final : public YEventData {
public:
    // The object keeps a reference to the counter, so a test declares its counter before anything
    // that may own the data.
    explicit Tracked(int& alive) : m_alive(alive) { ++m_alive; }
    ~Tracked() override { --m_alive; }

private:
    int& m_alive;
};

class Shortcuts : public YEventTarget {
public:
    // An entry reads code/modifiers/data, for example "83/16/data" for 'S' with control. The
    // "/owned" ending would show that the handler had been handed ownership of the data.
    void OnKey(YKeyCall& call) {
        calls.push_back(std::to_string(call.keyCode) + "/" + std::to_string(call.modifiers) + "/" +
                        (call.data.object ? "data" : "none") + (call.data.owned ? "/owned" : ""));
        // Runs after the entry is stored, so a handler that disconnects its own target still
        // leaves a trace of the call.
        if (action) action();
    }
    std::vector<std::string> calls;
    std::function<void()> action;
};

YKeyCall Key(int32_t keyCode, uint8_t modifiers) {
    YKeyCall call;
    call.keyCode = keyCode;
    call.modifiers = modifiers;
    call.kind = kPressed;
    return call;
}

TEST(YKeyEvent, ModifiersMatchExactlyOrAsASubsetAndTheLowBitsNeverCount) {
    const struct {
        uint8_t handler;
        bool subset;
        uint8_t call;
        bool matches;
    } cases[] = {
        {kControl, false, kControl, true},         {kControl, false, kControl | kShift, false},
        {kControl, true, kControl | kShift, true}, {kControl | kShift, true, kControl, false},
        {kControl, false, kControl | 0x07, true},  {0, false, 0x05, true},
    };
    // An exact handler needs equal flags, so control alone refuses control with shift. A subset
    // handler needs its own flags present: 0x10 is contained in 0x30, but 0x30 is not in 0x10. A
    // call with 0x17 still matches 0x10 because the low bits are left out.
    for (const auto& c : cases) {
        YKeyHandler handler;
        handler.keyCode = 'S';
        handler.modifiers = c.handler;
        handler.subset = c.subset;
        handler.kind = kPressed;
        EXPECT_EQ(YKeyEvent::Matches(handler, Key('S', c.call)), c.matches)
            << int(c.handler) << " " << int(c.call);
    }
    YKeyHandler other;
    other.keyCode = 'S';
    // The same key with another kind of event must not match.
    other.kind = 2;
    EXPECT_FALSE(YKeyEvent::Matches(other, Key('S', 0)));
}

TEST(YKeyEvent, OneQueuedCallRunsEveryMatchingShortcutWithItsOwnData) {
    int alive = 0;
    Shortcuts target;
    YPendingEventOwner owner;
    {
        // The inner scope ends the event before the last check of alive, which shows that the
        // event frees the data its shortcuts own.
        YKeyEvent event;
        YKeyCall unanswered = Key('S', kControl);
        EXPECT_FALSE(event.QueuePending(&owner, unanswered)); // no shortcut at all

        event.Connect<&Shortcuts::OnKey>(&target, 'S', kControl, false, kPressed,
                                         {YEventDataSlot::kObject, new Tracked(alive), true});
        event.Connect<&Shortcuts::OnKey>(&target, 'S', kControl, true, kPressed);
        event.Connect<&Shortcuts::OnKey>(&target, 'X', kControl, false, kPressed);

        YKeyCall call = Key('S', kControl | 0x01);
        call.data = {YEventDataSlot::kObject, new Tracked(alive), true};
        ASSERT_TRUE(event.QueuePending(&owner, call));
        EXPECT_EQ(call.owner, &owner);
        EXPECT_EQ(call.data.object, nullptr); // moved into the queued copy
        EXPECT_EQ(event.GetPendingCount(), 1);
        // One object belongs to the first shortcut and one to the queued call.
        EXPECT_EQ(alive, 2);
        owner.ExecutePendingEvents();
        // 83 is 'S' and 16 is control, so the queued 0x01 bit does not show up in the handlers.
        // The second shortcut has no data and gets none, although the call carried some: a handler
        // sees its shortcut's data, never the call's.
        EXPECT_EQ(target.calls, (std::vector<std::string>{"83/16/data", "83/16/none"}));
        EXPECT_EQ(alive, 1); // the call's data is gone, the shortcut keeps its own

        YKeyCall miss = Key('Q', kControl);
        miss.data = {YEventDataSlot::kObject, new Tracked(alive), true};
        // Even a refused call gives up its data, so the count falls back to the shortcut's one
        // object and the caller has nothing to free.
        EXPECT_FALSE(event.QueuePending(&owner, miss));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(YKeyEvent, AShortcutRemovedBeforeTheDrainIsNotCalledAndDropsItsData) {
    int alive = 0;
    Shortcuts kept;
    YPendingEventOwner owner;
    YKeyEvent event;
    {
        Shortcuts removed;
        event.Connect<&Shortcuts::OnKey>(&removed, 'S', 0, false, kPressed,
                                         {YEventDataSlot::kObject, new Tracked(alive), true});
        YKeyCall call = Key('S', 0);
        ASSERT_TRUE(event.QueuePending(&owner, call));
        // Connected after the 'S' call was queued. Once the other target is gone this is the only
        // shortcut left, and the waiting call must not run it by mistake.
        event.Connect<&Shortcuts::OnKey>(&kept, 'T', 0, false, kPressed);
    }
    // The end of the target's life is enough to drop its shortcut and the data with it, without an
    // explicit disconnect.
    EXPECT_EQ(alive, 0);
    owner.ExecutePendingEvents(); // nothing answers 'S' any more
    EXPECT_TRUE(kept.calls.empty());

    YKeyCall call = Key('T', 0);
    call.data = {YEventDataSlot::kObject, new Tracked(alive), true};
    ASSERT_TRUE(event.QueuePending(&owner, call));
    event.RemovePendingCall();
    EXPECT_EQ(alive, 0); // dropped calls give their data back
    EXPECT_EQ(owner.GetCount(), 0);
}

TEST(YKeyEvent, AShortcutThatRemovesItselfPassesOverTheOneThatMovesIntoItsPlace) {
    Shortcuts once;
    Shortcuts next;
    YPendingEventOwner owner;
    YKeyEvent event;
    // Changes the event's list of shortcuts while the event is still going through it.
    once.action = [&] { event.DisconnectTarget(&once); };
    event.Connect<&Shortcuts::OnKey>(&once, 'S', 0, false, kPressed);
    event.Connect<&Shortcuts::OnKey>(&next, 'S', 0, false, kPressed);
    // On the first press "once" runs at place 0 and removes itself, "next" moves into place 0, and
    // the walk continues behind it. On the second press "next" is found at place 0 and runs.
    for (int press = 0; press < 2; ++press) {
        YKeyCall call = Key('S', 0);
        ASSERT_TRUE(event.QueuePending(&owner, call));
        owner.ExecutePendingEvents();
    }
    EXPECT_EQ(once.calls.size(), 1u);
    EXPECT_EQ(next.calls.size(), 1u); // only the second press reached it
}

} // namespace
