// The window system on a real X server: a private Xvfb, input sent by xdotool.

#include "WindowTestFixture.h"

#include "gui/window/YWindowCursors.h"
#include "platform/x11/X11Driver.h"
#include "support/XvfbServer.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace {

class DisplayTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        server = new kwtest::XvfbServer;
        started = server->Start(1280, 1024, 144);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    DisplayTest() { settings.hdpi = true; }
    void BeforeBackEnd() override {
        pw::UseManualClock(false);
        ASSERT_TRUE(started) << server->GetError();
        driver = platform::x11::X11Driver::Open(server->GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
    }
    void TearDown() override {
        WindowTest::TearDown();
        driver.reset();
    }

    // Pumps the GUI thread's messages until the condition holds; false after five seconds.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            backEnd->ProcessMessages();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static bool Has(const YControl* window, int32_t type) {
        for (const YControlMessage& m : window->received)
            if (m.type == type) return true;
        return false;
    }
    std::string Geometry(YControl* window) {
        return server->Capture("xdotool getwindowgeometry " +
                               std::to_string(pw::GetNativeId(Native(window))));
    }

    static kwtest::XvfbServer* server;
    static bool started;
    std::shared_ptr<platform::x11::X11Driver> driver;
};

kwtest::XvfbServer* DisplayTest::server = nullptr;
bool DisplayTest::started = false;

TEST_F(DisplayTest, MonitorsAndTheirDpiComeFromTheServer) {
    const std::vector<pw::Monitor> monitors = pw::GetMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].bounds, (pw::Rect{0, 0, 1280, 1024}));
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_NEAR(monitors[0].dpi, 144u, 2u);
    YControl* window = MakeWindow({10, 10}, {100, 100});
    backEnd->RefreshWindowScale(window);
    EXPECT_NEAR(backEnd->GetWindowScale(window), 1.5, 0.02);
    YWindowRect area;
    backEnd->GetWorkArea(area, nullptr);
    EXPECT_EQ(area, (YWindowRect{0, 0, 1279, 1023}));
}

TEST_F(DisplayTest, FramelessWindowOpensAtTheAskedRectangleAndShowsItsPicture) {
    YControl* window = MakeWindow({50, 60}, {200, 100});
    driver->Sync();
    const std::string geometry = Geometry(window);
    EXPECT_NE(geometry.find("Position: 50,60"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 200x100"), std::string::npos) << geometry;

    std::vector<uint32_t> pixels(200 * 100);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const uint64_t id = pw::GetNativeId(Native(window));
    for (bool shared : {true, false}) {
        std::vector<uint32_t> shown = pixels;
        for (uint32_t& p : shown) p ^= shared ? 0x00FFFFFFu : 0;
        const bool put = shared ? driver->PutPixelsShared(id, shown.data(), 200, 100, 800)
                                : driver->PutPixelsPlain(id, shown.data(), 200, 100, 800);
        ASSERT_TRUE(put) << shared;
        driver->Sync();
        const std::vector<uint32_t> read = driver->ReadPixels(id, 200, 100);
        ASSERT_EQ(read.size(), shown.size());
        size_t same = 0;
        for (size_t i = 0; i < read.size(); ++i) same += read[i] == (shown[i] & 0xFFFFFF);
        EXPECT_EQ(same, read.size()) << shared;
    }
}

TEST_F(DisplayTest, ClickAndKeyArriveAsControlMessages) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->ActivateNativeWindow(window);
    driver->Sync();
    window->received.clear();
    ASSERT_EQ(server->Run("xdotool mousemove 130 140 click 1 key a"), 0);
    ASSERT_TRUE(PumpUntil(
        [&] { return Has(window, YControlMessage::kCharacter) && Has(window, YControlMessage::kLeftUp); }));
    const YControlMessage* down = nullptr;
    const YControlMessage* key = nullptr;
    const YControlMessage* character = nullptr;
    for (const YControlMessage& m : window->received) {
        if (m.type == YControlMessage::kLeftDown && !down) down = &m;
        if (m.type == YControlMessage::kKeyDown && !key) key = &m;
        if (m.type == YControlMessage::kCharacter && !character) character = &m;
    }
    ASSERT_TRUE(down && key && character);
    EXPECT_EQ(down->position, (YWindowPoint{30, 40}));
    EXPECT_EQ(down->inputState & YControlMessage::kLeftButton, YControlMessage::kLeftButton);
    EXPECT_EQ(key->key, static_cast<uint32_t>('A'));
    EXPECT_EQ(character->character, u'a');
}

TEST_F(DisplayTest, AShortcutAndAShiftClickSentInOneGoKeepTheirModifiers) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->ActivateNativeWindow(window);
    driver->Sync();
    window->received.clear();
    // xdotool has sent and released everything before the loop handles the first message.
    ASSERT_EQ(server->Run("xdotool key ctrl+a mousemove 130 140 keydown shift click 1 keyup shift"), 0);
    const auto shiftReleased = [&] {
        for (const YControlMessage& m : window->received)
            if (m.type == YControlMessage::kKeyUp && m.key == pw::kKeyShift) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(shiftReleased));
    const YControlMessage* a = nullptr;
    const YControlMessage* click = nullptr;
    for (const YControlMessage& m : window->received) {
        if (m.type == YControlMessage::kKeyDown && m.key == 'A' && !a) a = &m;
        if (m.type == YControlMessage::kLeftDown && !click) click = &m;
    }
    ASSERT_TRUE(a && click);
    EXPECT_EQ(a->inputState, YControlMessage::kControl);
    EXPECT_EQ(click->inputState, YControlMessage::kShift | YControlMessage::kLeftButton);
}

TEST_F(DisplayTest, PictureCursorShows) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->SetMousePosition(window, {20, 20});
    YCursorImage picture;
    picture.width = 4;
    picture.height = 3;
    picture.pixels.assign(12, 0xFF2040A0u);
    picture.pixels[0] = 0x10FFFFFFu; // below the threshold: transparent
    backEnd->SetMouseCursor(window, &picture, 16);
    driver->Sync();
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(driver->ReadCursor(width, height, argb));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    ASSERT_EQ(argb.size(), 12u);
    EXPECT_EQ(argb[0] >> 24, 0u);
    EXPECT_EQ(argb[5], 0xFF2040A0u);
}

TEST_F(DisplayTest, WindowOfASecondThreadGetsItsOwnQueueAndWorks) {
    YControl second;
    second.hit = &second;
    second.state.active = true;
    std::atomic<uint64_t> thread{0};
    second.onMessage = [&](const YControlMessage& m) {
        if (m.type == YControlMessage::kLeftUp) {
            thread = pw::CurrentThreadId();
            second.state.modalResult = 1;
        }
    };
    std::atomic<bool> shown{false};
    std::atomic<uint64_t> workerThread{0};
    std::thread worker([&] {
        workerThread = pw::CurrentThreadId();
        backEnd->CreateNativeWindow(&second, YString("worker"), true, {400, 300}, {100, 100}, false);
        pw::ShowNativeWindow(backEnd->GetNativeHandle(&second), pw::kShowNormal);
        driver->Sync();
        shown = true;
        backEnd->RunMessageLoop(&second);
        backEnd->DestroyNativeWindow(&second);
    });
    while (!shown) std::this_thread::yield();
    ASSERT_EQ(server->Run("xdotool mousemove 420 320 click 1"), 0);
    worker.join();
    EXPECT_EQ(thread.load(), workerThread.load());
    EXPECT_NE(thread.load(), pw::CurrentThreadId());
}

TEST_F(DisplayTest, ProtocolErrorsAreSurvived) {
    const int32_t before = driver->CountErrors();
    driver->PlaceNativeWindow(0x1FFFFFF, {0, 0, 10, 10});
    driver->RaiseAndFocus(0x1FFFFFF);
    driver->Sync();
    EXPECT_GT(driver->CountErrors(), before);
    YControl* window = MakeWindow({10, 10}, {20, 20});
    EXPECT_TRUE(backEnd->IsNativeWindowVisible(window));
}

TEST(LostDisplay, EndsTheLoopsCleanly) {
    kwtest::XvfbServer server;
    ASSERT_TRUE(server.Start(640, 480)) << server.GetError();
    pw::ResetForTesting();
    const int32_t readersBefore = platform::x11::X11Driver::CountRunningReaders();
    auto driver = platform::x11::X11Driver::Open(server.GetDisplayName().c_str());
    ASSERT_NE(driver, nullptr);
    pw::InstallDriver(driver);
    const pw::Handle window = pw::CreateNativeWindow(0, "STATIC", "w", 0, 0, 0, 50, 50, 0);
    pw::ShowNativeWindow(window, pw::kShowNormal);
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.Stop();
    });
    pw::Message message;
    while (pw::GetMessage(message)) pw::DispatchMessage(message);
    killer.join();
    EXPECT_TRUE(driver->IsLost());
    EXPECT_FALSE(pw::HasDriver());
    // The layer goes on without a screen.
    EXPECT_TRUE(pw::ShowNativeWindow(window, pw::kShowHide));
    driver.reset();
    pw::ResetForTesting();
    // The event reader of the lost connection has ended and was joined, not left running.
    EXPECT_EQ(platform::x11::X11Driver::CountRunningReaders(), readersBefore);
}

} // namespace
