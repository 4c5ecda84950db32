/*
 * Exercises events, the handlers connected to them and the queues of pending calls, together with
 * the containers underneath. A handler is a member function of a YEventTarget, and a call reaches
 * it either at once through ExecuteImmediately or later, when the YPendingEventOwner it was queued
 * with is drained. Receivers write their calls to one global log, so an expected log states which
 * handlers ran, in what order and, for OnEvent, by which route. The fixture empties the log before
 * each of its tests and collects reports of unexpected exceptions. Lifetime tests destroy targets,
 * events and owners in differing orders, also while a handler runs on another thread.
 */
#include "system/events/YEvent.h"

#include "SystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Written without a lock, so handlers that log may run on only one thread at a time.
std::vector<std::string> g_log;

// A handler object that logs its calls and then does whatever the test gives it to do.
class Receiver : public YEventTarget {
public:
    explicit Receiver(std::string name) : m_name(std::move(name)) {}

    // A set owner marks a call that came from a queue, hence the suffix. The entry is written
    // before the action, so it is there even if the action throws. Nothing of the receiver is used
    // after the action, because one test deletes it in there.
    int32_t OnEvent(YEventArgs& args) {
        g_log.push_back(m_name + ":" + std::to_string(args.data[0]) + (args.owner ? " queued" : ""));
        if (action) action(args);
        return 1;
    }
    void OnOther(const YEventArgs&) { g_log.push_back(m_name + ":other"); }
    // Adds no suffix, so a queued notification looks the same in the log as an immediate one.
    bool OnNotify(YNotifyEventArgs& args) {
        g_log.push_back(m_name + ":" + std::to_string(args.value));
        return true;
    }

    std::function<void(YEventArgs&)> action;

private:
    std::string m_name;
};

// A target whose event-target part is not at its start, so handlers need an adjustment.
class Padding {
public:
    virtual ~Padding() = default;
    int64_t padding = 0;
};
// Padding comes first and takes the start of the object. A handler called with the address of the
// whole object would therefore look for the receiver's name in the wrong place.
class OffsetReceiver : public Padding, public Receiver {
public:
    OffsetReceiver() : Receiver("offset") {}
};

YEventArgs Args(intptr_t value) {
    YEventArgs args;
    args.data[0] = value;
    return args;
}

std::vector<std::u16string> g_reports;

class EventTest : public ::testing::Test {
protected:
    EventTest() {
        g_log.clear();
        g_reports.clear();
        SetSystemExceptionObserverForTesting(
            [](const YString& report) { g_reports.push_back(TextOf(report)); });
    }
    // The observer is global, so it is taken away again and does not outlast the test that set it.
    ~EventTest() override { SetSystemExceptionObserverForTesting(nullptr); }

    using Log = std::vector<std::string>;
};

TEST_F(EventTest, HandlersRunInConnectionOrderAndConnectIfAbsentKeepsOne) {
    YControlEvent event;
    Receiver a("a");
    OffsetReceiver b;
    EXPECT_FALSE(event.ExecuteImmediately(Args(0))); // nobody listens
    event.Connect<&Receiver::OnEvent>(&a);
    event.Connect<&Receiver::OnEvent>(&b);
    event.Connect<&Receiver::OnEvent>(&a);
    event.ConnectIfAbsent<&Receiver::OnOther>(&b);
    event.ConnectIfAbsent<&Receiver::OnOther>(&b);
    // Three connections of OnEvent, with a counted twice, and one of OnOther, whose second
    // ConnectIfAbsent found the first.
    EXPECT_EQ(event.GetHandlerCount(), 4);
    EXPECT_EQ(a.GetEventReferences().GetCount(), 1); // listed once however often it is connected
    EXPECT_EQ(b.GetEventReferences().GetCount(), 1);
    EXPECT_TRUE(event.ExecuteImmediately(Args(7)));
    EXPECT_EQ(g_log, (Log{"a:7", "offset:7", "a:7", "offset:other"}));
}

TEST_F(EventTest, HandlersRunWithoutTheEventLock) {
    YControlEvent event;
    Receiver receiver("r");
    bool otherThreadTookTheLock = false;
    // The lock is tried from a second thread because a lock that lets its own thread in again
    // would prove nothing here. The join makes sure the result is written before the handler
    // returns.
    receiver.action = [&](YEventArgs&) {
        std::thread([&] {
            otherThreadTookTheLock = GetGlobalEventLock().Lock(false, 0, 0);
            if (otherThreadTookTheLock) GetGlobalEventLock().Unlock(0);
        }).join();
    };
    event.Connect<&Receiver::OnEvent>(&receiver);
    ASSERT_TRUE(AreThreadsActive());
    event.ExecuteImmediately(Args(1));
    EXPECT_TRUE(otherThreadTookTheLock);
    // Reset so that the queued route has to prove the same by itself.
    otherThreadTookTheLock = false;
    YPendingEventOwner owner;
    event.AddPendingEvent(&owner, Args(2));
    owner.ExecutePendingEvents();
    EXPECT_TRUE(otherThreadTookTheLock);
}

TEST_F(EventTest, HandlerFailuresAreContainedAndOnlyUnexpectedOnesReported) {
    YControlEvent event;
    Receiver thrower("thrower");
    Receiver failing("failing");
    Receiver last("last");
    thrower.action = [](YEventArgs&) { throw YException("expected", 0); };
    failing.action = [](YEventArgs&) { throw std::runtime_error("unexpected"); };
    event.Connect<&Receiver::OnEvent>(&thrower);
    event.Connect<&Receiver::OnEvent>(&failing);
    // The result tells whether some handler returned, not whether one was called: both ran and
    // threw. In the next call the third handler returns, which makes it true.
    EXPECT_FALSE(event.ExecuteImmediately(Args(1))); // no handler returned
    event.Connect<&Receiver::OnEvent>(&last);
    EXPECT_TRUE(event.ExecuteImmediately(Args(2)));
    EXPECT_EQ(g_log, (Log{"thrower:1", "failing:1", "thrower:2", "failing:2", "last:2"}));

    YPendingEventOwner owner;
    event.AddPendingEvent(&owner, Args(3));
    owner.ExecutePendingEvents();
    // Only the runtime_error is reported, once for each of the three calls, and the drained call
    // carries a different name. The YException leaves no trace here.
    EXPECT_EQ(g_reports, (std::vector<std::u16string>{u"SYSTEM EXCEPTION! YEvent::ExecuteImmediately",
                                                      u"SYSTEM EXCEPTION! YEvent::ExecuteImmediately",
                                                      u"SYSTEM EXCEPTION! YEvent::ExecutePendingEvent"}));
}

TEST_F(EventTest, AHandlerThatDisconnectsItselfPassesOverTheOneThatMovesIntoItsPlace) {
    // The call goes on with the next place in the list: the handler that moved into the freed
    // place waits for the next call, and the call ends at the list's current end.
    YControlEvent event;
    Receiver once("once");
    Receiver b("b");
    Receiver c("c");
    once.action = [&](YEventArgs&) { event.DisconnectTarget(&once); };
    event.Connect<&Receiver::OnEvent>(&once);
    event.Connect<&Receiver::OnEvent>(&b);
    event.Connect<&Receiver::OnEvent>(&c);
    event.ExecuteImmediately(Args(1));
    event.ExecuteImmediately(Args(2));
    // In the first call, once leaves place 0, b moves there and the call goes on with place 1,
    // which is now c. The second call finds b and c in their places and runs both.
    EXPECT_EQ(g_log, (Log{"once:1", "c:1", "b:2", "c:2"}));
    EXPECT_EQ(once.GetEventReferences().GetCount(), 0);

    // The same for a queued call.
    g_log.clear();
    YPendingEventOwner owner;
    event.Connect<&Receiver::OnEvent>(&once); // b, c, once
    b.action = [&](YEventArgs&) { event.DisconnectTarget(&b); };
    ASSERT_TRUE(event.AddPendingEvent(&owner, Args(3)));
    owner.ExecutePendingEvents();
    // The list starts as b, c, once. When b leaves place 0, c moves into it and place 1 holds
    // once, so this time c is the one passed over.
    EXPECT_EQ(g_log, (Log{"b:3 queued", "once:3 queued"}));
}

TEST_F(EventTest, HandlersConnectedDuringACallWaitAndDisconnectedOnesAreNotCalled) {
    YControlEvent event;
    Receiver first("first");
    Receiver added("added");
    first.action = [&](YEventArgs& args) {
        // The check on the argument limits this to the first call; otherwise the second would
        // connect the added receiver again.
        if (args.data[0] == 1) event.Connect<&Receiver::OnEvent>(&added);
    };
    event.Connect<&Receiver::OnEvent>(&first);
    event.ExecuteImmediately(Args(1));
    event.ExecuteImmediately(Args(2));
    EXPECT_EQ(g_log, (Log{"first:1", "first:2", "added:2"}));

    g_log.clear();
    YControlEvent other;
    Receiver remover("remover");
    Receiver removed("removed");
    // The removed receiver stands behind the remover, so it is gone before its turn comes.
    remover.action = [&](YEventArgs&) { other.DisconnectTarget(&removed); };
    other.Connect<&Receiver::OnEvent>(&remover);
    other.Connect<&Receiver::OnEvent>(&removed);
    other.ExecuteImmediately(Args(3));
    EXPECT_EQ(g_log, (Log{"remover:3"}));
}

TEST_F(EventTest, AQueuedCallWhoseHandlerShrinksTheListReadsOnlyLiveEntries) {
    // Nine handlers put the list on the heap; the first disconnects all the others, so the list
    // shrinks back inside the event while the call still has eight to go.
    YControlEvent event;
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (int i = 0; i < 9; ++i) {
        receivers.push_back(std::make_unique<Receiver>("r" + std::to_string(i)));
        event.Connect<&Receiver::OnEvent>(receivers.back().get());
    }
    receivers[0]->action = [&](YEventArgs&) {
        for (int i = 1; i < 9; ++i) event.DisconnectTarget(receivers[i].get());
    };
    YPendingEventOwner owner;
    ASSERT_TRUE(event.AddPendingEvent(&owner, Args(5)));
    owner.ExecutePendingEvents();
    EXPECT_EQ(g_log, (Log{"r0:5 queued"}));
    EXPECT_EQ(event.GetHandlerCount(), 1);
    {
        // The handler list is shared between threads, so its capacity is read with the event lock
        // held.
        YEventLockScope lock;
        EXPECT_EQ(event.GetHandlers().GetCapacity(), 1);
    }
}

TEST_F(EventTest, QueuedCallsRunInOrderOnTheDrainAndOnlyThere) {
    YControlEvent first;
    YNotifyEvent second;
    Receiver receiver("r");
    YPendingEventOwner owner;
    EXPECT_FALSE(first.AddPendingEvent(&owner, Args(0))); // no handler: nothing queued
    EXPECT_EQ(owner.GetCount(), 0);
    first.Connect<&Receiver::OnEvent>(&receiver);
    second.Connect<&Receiver::OnNotify>(&receiver);
    ASSERT_TRUE(first.AddPendingEvent(&owner, Args(1)));
    // The number is the value that OnNotify logs. This call belongs to another event with another
    // argument type, yet it takes its place between the two of the first event.
    ASSERT_TRUE(second.AddPendingEvent(&owner, {nullptr, nullptr, 2}));
    ASSERT_TRUE(first.AddPendingEvent(&owner, Args(3)));
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(owner.GetCount(), 3);
    owner.ExecutePendingEvents();
    // The owner keeps one order across all its events, so the calls are not grouped by event. Only
    // r:2 lacks the suffix, because OnNotify does not write it.
    EXPECT_EQ(g_log, (Log{"r:1 queued", "r:2", "r:3 queued"}));
    EXPECT_EQ(owner.GetCount(), 0);
    EXPECT_EQ(first.GetPendingCount(), 0);
}

TEST_F(EventTest, CallsQueuedDuringADrainWaitForTheNextOne) {
    YControlEvent event;
    Receiver receiver("r");
    YPendingEventOwner owner;
    receiver.action = [&](YEventArgs& args) {
        // Call 4 is queued while 2 and 3 are still waiting. The first drain ends after the three
        // calls it found at its start, so a handler that queues its own event again cannot keep a
        // drain going for ever.
        if (args.data[0] == 1) event.AddPendingEvent(&owner, Args(4));
    };
    event.Connect<&Receiver::OnEvent>(&receiver);
    for (int i = 1; i <= 3; ++i) event.AddPendingEvent(&owner, Args(i));
    owner.ExecutePendingEvents();
    EXPECT_EQ(g_log, (Log{"r:1 queued", "r:2 queued", "r:3 queued"}));
    owner.ExecutePendingEvents();
    EXPECT_EQ(g_log.back(), "r:4 queued");
}

TEST_F(EventTest, EachPendingExecutionRunsTheOldestCallAndRemovalDropsThemAll) {
    YControlEvent event;
    Receiver receiver("r");
    YPendingEventOwner owner;
    event.ExecutePendingEvent(); // empty queue: nothing
    event.Connect<&Receiver::OnEvent>(&receiver);
    event.ExecutePendingEvent(); // still nothing queued: the handler is not called
    EXPECT_TRUE(g_log.empty());
    event.AddPendingEvent(&owner, Args(1));
    event.AddPendingEvent(&owner, Args(2));
    // This runs a call straight from the event, without a drain of the owner, and takes only the
    // first of the two.
    event.ExecutePendingEvent();
    EXPECT_EQ(g_log, (Log{"r:1 queued"}));
    EXPECT_EQ(event.GetPendingCount(), 1);
    // The owner's entry must go together with the event's, or the drain below would still find a
    // call to run.
    event.RemovePendingCall();
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_EQ(owner.GetCount(), 0);
    owner.ExecutePendingEvents();
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(EventTest, DestroyingEitherSideDisconnectsBoth) {
    auto first = std::make_unique<YControlEvent>();
    YControlEvent second;
    YPendingEventOwner owner;
    {
        Receiver target("t");
        first->Connect<&Receiver::OnEvent>(&target);
        second.Connect<&Receiver::OnEvent>(&target);
        second.Connect<&Receiver::OnOther>(&target);
        // Three connections but only two events: a target lists an event once, however many of its
        // handlers are connected to it.
        EXPECT_EQ(target.GetEventReferences().GetCount(), 2);
    }
    // The target went out of scope, which must have removed all its handlers, including both that
    // it had in the second event.
    EXPECT_EQ(first->GetHandlerCount(), 0);
    EXPECT_EQ(second.GetHandlerCount(), 0);

    Receiver target("t");
    first->Connect<&Receiver::OnEvent>(&target);
    first->AddPendingEvent(&owner, Args(1));
    first->AddPendingEvent(&owner, Args(2));
    // Destroying the event has to clear up on two sides: the target forgets the event, and the
    // owner loses both calls that were still waiting.
    first.reset();
    EXPECT_EQ(target.GetEventReferences().GetCount(), 0);
    EXPECT_EQ(owner.GetCount(), 0);
    owner.ExecutePendingEvents();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(EventTest, AnOwnerThatGoesFirstLeavesNoEventPointingToIt) {
    YControlEvent drained;
    YControlEvent waiting;
    Receiver receiver("r");
    drained.Connect<&Receiver::OnEvent>(&receiver);
    waiting.Connect<&Receiver::OnEvent>(&receiver);
    {
        YPendingEventOwner owner;
        drained.AddPendingEvent(&owner, Args(1));
        owner.ExecutePendingEvents();
        // When the owner goes, one event has an empty queue after a drain and the other still has
        // a call waiting, so both states are covered.
        waiting.AddPendingEvent(&owner, Args(2));
    }
    EXPECT_EQ(waiting.GetPendingCount(), 0);
    // Both events are destroyed after the owner; neither may touch it.
}

TEST_F(EventTest, ForwardingKeepsTheMannerOfTheCall) {
    YControlEvent source;
    YControlEvent forwarded;
    Receiver receiver("r");
    YPendingEventOwner owner;
    // An event can itself be a target, so one event can be connected to another like any handler
    // object.
    source.Connect<&YControlEvent::ForwardToEvent>(&forwarded);
    forwarded.Connect<&Receiver::OnEvent>(&receiver);
    source.ExecuteImmediately(Args(1));
    EXPECT_EQ(g_log, (Log{"r:1"}));
    // Draining the source's call only queues a new one for the second event. As calls queued
    // during a drain wait for the next, the receiver runs on the second drain.
    source.AddPendingEvent(&owner, Args(2));
    owner.ExecutePendingEvents();
    EXPECT_EQ(g_log.size(), 1u); // the forwarded call went to the same owner
    EXPECT_EQ(owner.GetCount(), 1);
    owner.ExecutePendingEvents();
    EXPECT_EQ(g_log, (Log{"r:1", "r:2 queued"}));
}

TEST_F(EventTest, EditorDialogHandlersEachGetTheirOwnCopy) {
    YEvent152 event;
    struct Editor : YEventTarget {
        void OnEvent(YEventArgs152& args) {
            seen.push_back(args.data[0]);
            // If the handlers shared one argument, the second would see 99 in place of 5, and so
            // would the caller after the call.
            args.data[0] = 99;
        }
        std::vector<int> seen;
    } editor;
    event.Connect<&Editor::OnEvent>(&editor);
    event.Connect<&Editor::OnEvent>(&editor);
    YEventArgs152 args;
    args.data[0] = 5;
    event.ExecuteImmediately(args);
    EXPECT_EQ(editor.seen, (std::vector<int>{5, 5}));
    EXPECT_EQ(args.data[0], 5);
}

TEST_F(EventTest, TargetListGrowsInsideUpToFiveAndToEightOnTheSixth) {
    Receiver target("t");
    std::vector<std::unique_ptr<YControlEvent>> events(6);
    // The target's list of events is read after each connection, so the lock is held for the whole
    // loop.
    YEventLockScope lock;
    for (int i = 0; i < 6; ++i) {
        events[i] = std::make_unique<YControlEvent>();
        events[i]->Connect<&Receiver::OnEvent>(&target);
        // The capacity follows the count exactly from 1 to 5. The sixth entry no longer fits
        // inside and moves the list to storage for 8.
        EXPECT_EQ(target.GetEventReferences().GetCapacity(), i < 5 ? i + 1 : 8);
        EXPECT_EQ(target.GetEventReferences().IsInline(), i < 5);
    }
    events[0]->DisconnectTarget(&target);
    EXPECT_EQ(target.GetEventReferences().GetCapacity(), 5); // back inside
}

// A call of HeldReceiver::OnEvent, which waits inside the handler until the test releases it.
// The argument carries its address, so the handler finds it without touching its target.
struct HeldCall {
    TestSignal entered;
    TestSignal release;
    // Set once the delete has returned. The handler copies it to the next flag after its wait, so
    // a true value there means that the target was destroyed while its handler was still running.
    std::atomic<bool> destroyed{false};
    std::atomic<bool> destroyedDuringCall{false};
};

// A target whose handlers run on other threads: it disconnects first thing in its destructor.
class HeldReceiver : public YEventTarget {
public:
    // The wait for running handlers has to happen here, while m_name still exists. The base class
    // destructor runs only after the members of this class are gone, too late for a handler that
    // still uses them.
    ~HeldReceiver() override { DisconnectAllEvents(); }

    int32_t OnEvent(YEventArgs& args) {
        auto* held = reinterpret_cast<HeldCall*>(args.data[0]);
        held->entered.Raise();
        (void)held->release.Wait();
        held->destroyedDuringCall = held->destroyed.load();
        if (!held->destroyedDuringCall) m_name += "!"; // the object is used after the wait
        return 1;
    }

private:
    std::string m_name = "held";
};

TEST_F(EventTest, DestroyingATargetWaitsForItsHandlerUnderWayOnAnotherThread) {
    // Both routes are tested, since a drained call and an immediate one must each hold up the
    // destruction.
    for (const bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued call" : "immediate call");
        YControlEvent event;
        YPendingEventOwner owner;
        HeldCall held;
        auto* target = new HeldReceiver;
        event.Connect<&HeldReceiver::OnEvent>(target);
        const YEventArgs args = Args(reinterpret_cast<intptr_t>(&held));
        if (queued) {
            ASSERT_TRUE(event.AddPendingEvent(&owner, args));
        }
        std::thread caller([&] {
            if (queued) {
                owner.ExecutePendingEvents();
            } else {
                YEventArgs copy = args;
                event.ExecuteImmediately(copy);
            }
        });
        // The deletion may start only when the handler is known to be inside. Otherwise it could
        // disconnect the target before the call, and there would be nothing to wait for.
        ASSERT_TRUE(held.entered.Wait());
        std::thread destroyer([&] {
            delete target;
            held.destroyed = true;
        });
        // A destruction that does not wait is over long before this look ends.
        const bool destroyedMeanwhile =
            EventuallyTrue([&] { return held.destroyed.load(); }, std::chrono::milliseconds(100));
        // The release has to come before the joins: the caller thread sits in the handler until
        // then, and the destroyer waits for that handler.
        held.release.Raise();
        caller.join();
        destroyer.join();
        EXPECT_FALSE(destroyedMeanwhile);
        EXPECT_FALSE(held.destroyedDuringCall);
        EXPECT_EQ(event.GetHandlerCount(), 0);
    }
}

TEST_F(EventTest, AHandlerMayDestroyItsOwnTarget) {
    YControlEvent event;
    YPendingEventOwner owner;
    auto* doomed = new Receiver("doomed");
    Receiver after("after");
    // The deletion comes from the thread that is running the handler, so disconnecting must not
    // wait for this call to end, or it would wait for itself for ever.
    doomed->action = [&](YEventArgs&) { delete doomed; }; // nothing of it is used after this
    event.Connect<&Receiver::OnEvent>(doomed);
    event.Connect<&Receiver::OnEvent>(&after);
    ASSERT_TRUE(event.AddPendingEvent(&owner, Args(1)));
    std::thread drainer([&] { owner.ExecutePendingEvents(); });
    drainer.join();
    // The handler that moved into the freed place waits for the next call.
    EXPECT_EQ(g_log, (Log{"doomed:1 queued"}));
    EXPECT_EQ(event.GetHandlerCount(), 1);
    // The receiver behind it is still connected and now stands in place 0, so an ordinary call
    // reaches it.
    event.ExecuteImmediately(Args(2));
    EXPECT_EQ(g_log, (Log{"doomed:1 queued", "after:2"}));
}

TEST(YEventQueue, KeepsFirstInFirstOutOrderAcrossWrapsGrowthAndRemoval) {
    YEventQueue<int32_t, 4> queue;
    std::deque<int32_t> model;
    int32_t next = 0;
    // Compares the count and then each element by its index from the front, so a wrapped ring must
    // present its contents in queue order.
    const auto same = [&] {
        if (queue.GetCount() != static_cast<int32_t>(model.size())) return false;
        for (int32_t i = 0; i < queue.GetCount(); ++i)
            if (queue[i] != model[static_cast<size_t>(i)]) return false;
        return true;
    };
    // Rounds of {added, taken}: the ring wraps inside the inline room, grows while wrapped,
    // empties and starts again.
    const std::pair<int, int> rounds[] = {{3, 2},   {3, 3},  {5, 1}, {9, 4}, {2, 9},
                                          {40, 20}, {0, 21}, {6, 0}, {30, 3}};
    for (const auto& [added, taken] : rounds) {
        for (int i = 0; i < added; ++i) {
            queue.Add(next);
            model.push_back(next++);
        }
        for (int i = 0; i < taken; ++i) {
            ASSERT_EQ(queue.TakeFirst(), model.front());
            model.pop_front();
        }
        ASSERT_TRUE(same()) << added << " added, " << taken << " taken";
    }
    // The queue is fullest with 43 elements, when 40 join the 3 left over. 64 is the first
    // doubling of the inline 4 that holds them, and the later removals give no room back.
    EXPECT_EQ(queue.GetCapacity(), 64);
    const auto odd = [](int32_t value) { return value % 2 != 0; };
    // The rounds add 98 numbers and take 63, which leaves 63 to 97. Of these 35, the 18 odd ones
    // go and 17 remain.
    EXPECT_EQ(queue.RemoveIf(odd), static_cast<int32_t>(std::erase_if(model, odd)));
    EXPECT_TRUE(same());
    EXPECT_EQ(queue.GetCapacity(), 64); // the storage stays
    // One more element shows that the ring's end was set correctly by the removal: it must come
    // right behind the last even number.
    queue.Add(-1);
    model.push_back(-1);
    EXPECT_TRUE(same());
    // Clear, unlike RemoveIf, gives the storage up as well.
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.GetCapacity(), 0);
}

TEST(YEventArray, RemovalChecksTheIndexAndShrinksWhenAsked) {
    YEventArgArray<YEventArgs40> one;
    one.Add({});
    // Removing the last element with Shrink leaves no storage at all, so the item pointer becomes
    // null.
    one.RemoveAt(0, YRemovedElement::Destroy, YCapacityAfterRemoval::Shrink);
    EXPECT_EQ(one.GetCapacity(), 0);
    EXPECT_EQ(one.GetItems(), nullptr);

    YEventArgArray<YEventArgs40> three;
    for (intptr_t i = 0; i < 3; ++i) three.Add({nullptr, nullptr, {i, 0, 0}});
    // Of 0, 1 and 2 the middle one goes and 2 moves up to index 1. The capacity drops to exactly
    // 2, and the elements stay outside the object even at that size.
    three.RemoveAt(1, YRemovedElement::Destroy, YCapacityAfterRemoval::Shrink);
    EXPECT_EQ(three.GetCapacity(), 2);
    EXPECT_FALSE(three.IsInline());
    EXPECT_EQ(three[0].data[0], 0);
    EXPECT_EQ(three[1].data[0], 2);
    // These are the nearest indexes on either side of the valid range 0 to 1; the upper one equals
    // the count.
    for (int32_t bad : {-1, 2}) {
        try {
            three.RemoveAt(bad, YRemovedElement::Destroy, YCapacityAfterRemoval::Keep);
            FAIL() << bad;
        } catch (const YException& e) {
            EXPECT_EQ(TextOf(e.GetMessage()), u"Index out of range.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
    // A refused removal leaves the list unchanged.
    EXPECT_EQ(three.GetCount(), 2);
}

TEST_F(EventTest, ThreadsQueueWhileTheDrainRuns) {
    YControlEvent event;
    Receiver receiver("r");
    YPendingEventOwner owner;
    // A plain int is enough, because handlers run only inside ExecutePendingEvents and this thread
    // alone calls it; the other threads do nothing but queue.
    int calls = 0;
    receiver.action = [&](YEventArgs&) { ++calls; };
    event.Connect<&Receiver::OnEvent>(&receiver);
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) event.AddPendingEvent(&owner, Args(i));
        });
    // The condition does the work itself: each poll drains what the threads have queued so far,
    // until all 3 * 500 = 1500 calls have run.
    EXPECT_TRUE(EventuallyTrue([&] {
        owner.ExecutePendingEvents();
        return calls == 3 * kPerThread;
    }));
    for (auto& thread : threads) thread.join();
    // After the joins nothing new can be queued, so one more drain would show a call that was
    // queued twice as a count above 1500.
    owner.ExecutePendingEvents();
    EXPECT_EQ(calls, 3 * kPerThread);
    EXPECT_EQ(event.GetPendingCount(), 0);
    g_log.clear();
}

} // namespace
