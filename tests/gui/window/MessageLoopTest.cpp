#include "WindowTestFixture.h"

#include "gui/window/YTimer.h"

#include <thread>

namespace {

class MessageLoopTest : public WindowTest {};

TEST_F(MessageLoopTest, PumpDispatchesAtMost1024Messages) {
    YControl* window = MakeWindow();
    for (int i = 0; i < 2000; ++i)
        pw::PostMessage(Native(window), pw::msg::kMouseMove, 0, pw::PackPoint(1, 1));
    EXPECT_EQ(backEnd->ProcessMessages(), 1024);
    EXPECT_EQ(pw::CountQueuedMessages(), 976u);
    EXPECT_EQ(window->received.size(), 1024u);
    EXPECT_EQ(backEnd->GetOperationCounter(), 0);
}

TEST_F(MessageLoopTest, PumpStopsAfterTheEleventhPaintOrTimerMessage) {
    YControl* window = MakeWindow();
    for (int i = 0; i < 30; ++i) pw::PostMessage(Native(window), pw::msg::kTimer, 0, 0);
    EXPECT_EQ(backEnd->ProcessMessages(), 11);
    EXPECT_EQ(pw::CountQueuedMessages(), 19u);
}

TEST_F(MessageLoopTest, PumpIsIdleWhileThePumpCounterIsZero) {
    YControl* window = MakeWindow();
    pw::PostMessage(Native(window), pw::msg::kMouseMove, 0, 0);
    GetMessagePumpCounter() = 0;
    EXPECT_EQ(backEnd->ProcessMessages(), 0);
    EXPECT_EQ(pw::CountQueuedMessages(), 1u);
    GetMessagePumpCounter() = 1;
}

TEST_F(MessageLoopTest, FirstWakeResultWins) {
    YControl* window = MakeWindow();
    backEnd->WakeMessageLoop(window, 2);
    backEnd->WakeMessageLoop(window, 1);
    EXPECT_EQ(window->state.modalResult, 2);
    EXPECT_EQ(pw::CountQueuedMessages(), 1u);
    EXPECT_EQ(backEnd->RunMessageLoop(window), 2);
    // A window without native window only takes the result.
    YControl bare;
    backEnd->WakeMessageLoop(&bare, 3);
    EXPECT_EQ(bare.state.modalResult, 3);
    EXPECT_EQ(pw::CountQueuedMessages(), 0u);
}

TEST_F(MessageLoopTest, ModalLoopEndsOnItsOwnEndRequestOnly) {
    YControl* window = MakeWindow();
    YControl* other = MakeWindow({500, 500});
    window->state.open = true;
    DefaultCalls calls;
    // Another window's end request is dispatched (and handled by default); the close of the open
    // window posts its end request behind the keys, and that request ends the loop with result 0.
    pw::PostMessage(Native(window), pw::msg::kUser, 0,
                    static_cast<int64_t>(reinterpret_cast<uintptr_t>(other)));
    pw::PostMessage(Native(window), pw::msg::kKeyDown, 'K', 0);
    pw::PostMessage(Native(window), pw::msg::kClose, 0, 0);
    pw::PostMessage(Native(window), pw::msg::kKeyDown, 'L', 0);
    EXPECT_EQ(backEnd->RunMessageLoop(window), 0);
    EXPECT_TRUE(calls.Saw(pw::msg::kUser));
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{13, 13}));
    EXPECT_EQ(pw::CountQueuedMessages(), 0u);
}

TEST_F(MessageLoopTest, AnEndRequestLeftByAnEarlierRunDoesNotEndTheNext) {
    YControl* window = MakeWindow();
    // A run that saw its result before its end request leaves the request queued.
    backEnd->WakeMessageLoop(window, 2);
    EXPECT_EQ(pw::CountQueuedMessages(), 1u);
    // The next run of the same window: the key is dispatched, and the close ends the run.
    window->state.modalResult = 0;
    window->state.open = true;
    pw::PostMessage(Native(window), pw::msg::kKeyDown, 'K', 0);
    pw::PostMessage(Native(window), pw::msg::kClose, 0, 0);
    EXPECT_EQ(backEnd->RunMessageLoop(window), 0);
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{13}));
    EXPECT_EQ(pw::CountQueuedMessages(), 0u);
}

TEST_F(MessageLoopTest, QuitEndsTheInnerLoopWithoutBeingDispatched) {
    YControl* window = MakeWindow();
    backEnd->PostQuit();
    pw::PostMessage(Native(window), pw::msg::kKeyDown, 'K', 0);
    // Posted messages come before the quit message.
    EXPECT_EQ(backEnd->RunMessageLoop(window), 0);
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{13}));
    // The outer loop still runs until its own quit.
    pw::PostMessage(Native(window), pw::msg::kKeyDown, 'M', 0);
    backEnd->PostQuit();
    backEnd->RunModalLoop();
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{13, 13}));
    EXPECT_EQ(backEnd->GetOperationCounter(), 0);
}

TEST_F(MessageLoopTest, ControlResultEndsTheLoopAfterTheMessageThatSetIt) {
    YControl* window = MakeWindow();
    window->onMessage = [window](const YControlMessage& m) {
        if (m.type == YControlMessage::kKeyDown) window->state.modalResult = 1;
    };
    pw::PostMessage(Native(window), pw::msg::kKeyDown, 'K', 0);
    pw::PostMessage(Native(window), pw::msg::kKeyDown, 'L', 0);
    EXPECT_EQ(backEnd->RunMessageLoop(window), 1);
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{13}));
}

TEST_F(MessageLoopTest, WindowOfASecondThreadHasItsOwnQueue) {
    YControl* window = MakeWindow();
    std::atomic<int> handled{0};
    std::atomic<pw::Handle> secondNative{0};
    YControl second;
    second.hit = &second;
    second.state.active = true;
    second.onMessage = [&](const YControlMessage& m) {
        if (m.type == YControlMessage::kKeyDown) {
            handled = pw::CurrentThreadId() != pw::GetWindowThread(Native(window)) ? 1 : -1;
            second.state.modalResult = 5;
        }
    };
    std::thread worker([&] {
        // The progress windows and questions of the engine are made on its worker.
        backEnd->CreateNativeWindow(&second, YString("worker"), false, {0, 0}, {50, 50}, false);
        secondNative = backEnd->GetNativeHandle(&second);
        backEnd->RunMessageLoop(&second);
        backEnd->DestroyNativeWindow(&second);
    });
    while (!secondNative) std::this_thread::yield();
    EXPECT_EQ(pw::CountQueuedMessages(), 0u);
    pw::PostMessage(secondNative, pw::msg::kKeyDown, 'W', 0);
    worker.join();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(second.state.modalResult, 5);
}

} // namespace
