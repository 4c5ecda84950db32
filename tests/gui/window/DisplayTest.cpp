// The window system on a real X server: a private Xvfb, input sent by xdotool.

#include "WindowTestFixture.h"

#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWindowCursors.h"
#include "platform/x11/X11Driver.h"
#include "support/ScreenPictures.h"
#include "support/X11DesktopPeer.h"
#include "support/XvfbServer.h"
#include "system/module/YModule.h"

#include <algorithm>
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
    void ExpectKeysGoToTheMainWindowOnceTheDialogIsHidden(bool activateMain);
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
    // The windows' first exposures reach the GUI thread through the X reader thread, which may take
    // a while under load: pumps until no window has painted for 300 ms (at most five seconds), so
    // that a late exposure cannot repaint a window with a later frame than the one looked for.
    void Settle(const std::vector<YControl*>& windows) {
        using Clock = std::chrono::steady_clock;
        const auto painted = [&] {
            int total = 0;
            for (const YControl* window : windows) total += window->dispatches;
            return total;
        };
        const auto end = Clock::now() + std::chrono::seconds(5);
        auto quietSince = Clock::now();
        int last = painted();
        while (Clock::now() < end && Clock::now() - quietSince < std::chrono::milliseconds(300)) {
            driver->Sync();
            backEnd->ProcessMessages();
            if (painted() != last) {
                last = painted();
                quietSince = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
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

TEST_F(DisplayTest, WorkAreasLeaveOutWhatTheDesktopsPanelsTake) {
    YControl* window = MakeWindow({10, 40}, {100, 100});
    const auto primaryArea = [&] {
        YWindowRect area;
        backEnd->GetWorkArea(area, nullptr);
        return area;
    };
    // The window manager publishes the free area of the current desktop (the second one), with a
    // panel of 30 pixels at the top and one of 24 at the bottom, while the program runs.
    ASSERT_EQ(server->Run("xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 1"), 0);
    ASSERT_EQ(server->Run("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "
                          "'0, 0, 1280, 1024, 0, 30, 1280, 970'"),
              0);
    const YWindowRect free{0, 30, 1279, 999};
    EXPECT_TRUE(PumpUntil([&] { return primaryArea() == free; }));
    YWindowRect near;
    const YWindowPoint point{600, 5};
    backEnd->GetWorkArea(near, &point);
    YWindowRect ofWindow;
    backEnd->GetWindowWorkArea(ofWindow, window);
    server->Run("xprop -root -remove _NET_WORKAREA");
    server->Run("xprop -root -remove _NET_CURRENT_DESKTOP");

    for (const YWindowRect& area : {near, ofWindow}) EXPECT_EQ(area, free);
    // Without a published free area the work area is the whole monitor again.
    EXPECT_TRUE(PumpUntil([&] { return primaryArea() == YWindowRect{0, 0, 1279, 1023}; }));
}

TEST_F(DisplayTest, AMinimisedWindowGoesToTheDesktopAndComesBackFromIt) {
    kwtest::DesktopPeer desktop(server->GetDisplayName());
    ASSERT_TRUE(desktop.IsConnected());
    YControl* window = MakeWindow({50, 60}, {200, 100});
    // A tool window beside it, which the desktop does not manage.
    controls.push_back(std::make_unique<YControl>());
    YControl* tool = controls.back().get();
    tool->hit = tool;
    tool->clientSize = {80, 40};
    backEnd->CreateNativeWindow(tool, YString("Tool"), false, {300, 300}, {80, 40}, false);
    windows->AddWindow(tool);
    backEnd->ShowNativeWindow(tool);
    Pump();
    driver->Sync();
    const uint64_t id = pw::GetNativeId(Native(window));
    const std::string toolInfo = "xwininfo -id " + std::to_string(pw::GetNativeId(Native(tool)));
    const auto toolShown = [&] { return server->Capture(toolInfo).find("IsViewable") != std::string::npos; };
    ASSERT_TRUE(toolShown());

    backEnd->MinimizeWindow(window);
    backEnd->MinimizeWindow(tool);
    driver->Sync();
    // Asked of the desktop, which keeps the window where the user can restore it; the tool window
    // is hidden.
    EXPECT_TRUE(desktop.WaitForIconifyRequest(id, 5000));
    EXPECT_TRUE(backEnd->IsWindowMinimized(window));
    EXPECT_FALSE(toolShown());
    // The user restores the window from the desktop: the tool window comes back with it.
    desktop.Unmap(id);
    desktop.Map(id);
    EXPECT_TRUE(
        PumpUntil([&] { return !backEnd->IsWindowMinimized(window) && !backEnd->IsWindowMinimized(tool); }));
    EXPECT_TRUE(toolShown());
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

// A picture whose every pixel differs from its neighbours and from the other frames' pixels.
uint32_t PatternPixel(int32_t x, int32_t y, uint32_t frame) {
    return 0xFF000000u |
           ((static_cast<uint32_t>(x) * 2654435761u + static_cast<uint32_t>(y) * 40503u + frame * 97u) >> 8);
}

// The window's picture on the server against the pixels expected there; the count of pixels that differ.
size_t CountDifferences(const std::vector<uint32_t>& read, int32_t width, int32_t height,
                        const std::function<uint32_t(int32_t, int32_t)>& expected) {
    size_t differ = read.size() == size_t(width) * size_t(height) ? 0 : read.size() + 1;
    for (int32_t y = 0; differ == 0 && y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            differ += read[size_t(y) * width + x] != (expected(x, y) & 0xFFFFFFu);
    return differ;
}

TEST_F(DisplayTest, WindowsShowTheirBuffersWholeAndInPartsAfterAResize) {
    struct Shown {
        YControl* window;
        uint32_t frame = 0;
    };
    // Two windows of different sizes, so that each finds its own buffer.
    std::vector<Shown> shown{{MakeWindow({20, 20}, {120, 80})}, {MakeWindow({300, 40}, {64, 200})}};
    for (Shown& s : shown)
        s.window->painter = [&s](YDrawer& drawer) {
            YBitmap picture(drawer.GetWidth(), drawer.GetHeight());
            for (int32_t y = 0; y < picture.GetHeight(); ++y)
                for (int32_t x = 0; x < picture.GetWidth(); ++x)
                    picture.PixelAt(x, y) = YColor::FromArgb(PatternPixel(x, y, s.frame));
            drawer.BitBlt({0, 0, picture.GetWidth() - 1, picture.GetHeight() - 1}, picture, {0, 0}, 255,
                          kModeCopy);
        };
    Settle({shown[0].window, shown[1].window});
    const auto read = [&](const Shown& s, int32_t width, int32_t height) {
        driver->Sync();
        return driver->ReadPixels(pw::GetNativeId(Native(s.window)), width, height);
    };
    for (Shown& s : shown) {
        s.frame = 1;
        pw::InvalidateRect(Native(s.window), nullptr);
        backEnd->UpdateNativeWindow(s.window);
    }
    for (const Shown& s : shown) {
        const YWindowPoint size = s.window->clientSize;
        EXPECT_EQ(CountDifferences(read(s, size.x, size.y), size.x, size.y,
                                   [&](int32_t x, int32_t y) { return PatternPixel(x, y, 1); }),
                  0u);
    }

    // Only the invalid part reaches the screen, from its place in the buffer (the copy reaches two
    // columns and rows past the part's end, as the painting code counts it).
    Shown& first = shown[0];
    first.frame = 2;
    const pw::Rect part{30, 20, 70, 50};
    pw::InvalidateRect(Native(first.window), &part);
    backEnd->UpdateNativeWindow(first.window);
    EXPECT_EQ(CountDifferences(read(first, 120, 80), 120, 80,
                               [&](int32_t x, int32_t y) {
                                   const bool inside = x >= part.left && x <= part.right + 1 &&
                                                       y >= part.top && y <= part.bottom + 1;
                                   return PatternPixel(x, y, inside ? 2 : 1);
                               }),
              0u);

    // A larger window gets a larger buffer, shown whole.
    first.window->clientSize = {150, 90};
    ASSERT_TRUE(pw::MoveNativeWindow(Native(first.window), 20, 20, 150, 90, false));
    Pump();
    first.frame = 3;
    pw::InvalidateRect(Native(first.window), nullptr);
    backEnd->UpdateNativeWindow(first.window);
    EXPECT_EQ(CountDifferences(read(first, 150, 90), 150, 90,
                               [&](int32_t x, int32_t y) { return PatternPixel(x, y, 3); }),
              0u);
}

TEST_F(DisplayTest, PixelsInSharedMemoryArePutInPlaceAndOutliveTheirDriver) {
    YControl* window = MakeWindow({20, 20}, {100, 60});
    const uint64_t id = pw::GetNativeId(Native(window));
    // A connection of its own, closed while its block is still held.
    auto second = platform::x11::X11Driver::Open(server->GetDisplayName().c_str());
    ASSERT_NE(second, nullptr);
    std::unique_ptr<pw::DisplayPixels> block = second->AllocateDisplayPixels(80, 50);
    ASSERT_NE(block, nullptr);
    uint32_t* pixels = block->GetPixels();
    EXPECT_EQ(std::count(pixels, pixels + 80 * 50, 0u), 80 * 50) << "a fresh block is zeroed";
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 80; ++x) pixels[y * 80 + x] = PatternPixel(x, y, 5);
    // Block (4, 8)-(24, 18) of the pixels, at (5, 5) of the window.
    ASSERT_TRUE(second->PutPixelsAt(id, pixels + 8 * 80 + 4, 20, 10, 80 * 4, 5, 5));
    second->Sync();
    const std::vector<uint32_t> read = second->ReadPixels(id, 100, 60);
    ASSERT_EQ(read.size(), 6000u);
    size_t differ = 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            differ += read[(y + 5) * 100 + x + 5] != (PatternPixel(x + 4, y + 8, 5) & 0xFFFFFFu);
    EXPECT_EQ(differ, 0u);
    second.reset();
    // Plain memory now, still the holder's to write and free.
    pixels[80 * 50 - 1] = 1;
    block.reset();
}

TEST_F(DisplayTest, TheReaderWaitsAsideWhileAnotherThreadsReplyLiesOnTheConnection) {
    YControl* window = MakeWindow({20, 20}, {64, 64});
    const uint64_t id = pw::GetNativeId(Native(window));
    std::vector<uint32_t> pixels(64 * 64, 0xFF405060u);
    driver->Sync();
    const int64_t before = driver->CountReaderPasses();
    constexpr int kRoundTrips = 500;
    for (int i = 0; i < kRoundTrips; ++i) {
        pixels[0] ^= 1;
        ASSERT_TRUE(driver->PutPixelsAt(id, pixels.data(), 64, 64, 256, 0, 0));
        driver->Sync();
    }
    // Each reply may wake the reader, and the end of each round trip sends it back to the
    // connection; spinning on a reply that another thread reads takes dozens of passes each.
    EXPECT_LT(driver->CountReaderPasses() - before, 4 * kRoundTrips);
    // It still hears of events.
    window->received.clear();
    ASSERT_EQ(server->Run("xdotool mousemove 40 40 click 1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Has(window, YControlMessage::kLeftUp); }));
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

TEST_F(DisplayTest, KeysArriveWithTheirOwnKeyCodesWhateverTheModifiersMake) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->ActivateNativeWindow(window);
    driver->Sync();
    window->received.clear();
    // {xdotool key, key code of its key down, character (0: none)}
    struct Case {
        const char* key;
        uint32_t code;
        char16_t character;
    };
    const Case cases[] = {
        {"period", 0xBE, u'.'},  {"apostrophe", 0xDE, u'\''}, {"minus", 0xBD, u'-'},
        {"slash", 0xBF, u'/'},   {"shift+1", '1', u'!'},      {"shift+Tab", 0x09, 0},
        {"KP_Add", 0x6B, u'+'},  {"Print", 0x2C, 0},          {"Menu", 0x5D, 0},
        {"Delete", 0x2E, 0},     {"KP_Delete", 0x2E, 0},      {"EuroSign", 0, u'\u20AC'},
        {"U0107", 0, u'\u0107'}, {"ctrl+1", '1', 0},          {"ctrl+a", 'A', 1},
    };
    std::string command = "xdotool";
    for (const Case& c : cases) command += std::string(" key ") + c.key;
    command += " key Escape";
    ASSERT_EQ(server->Run(command), 0);
    const auto escaped = [&] {
        for (const YControlMessage& m : window->received)
            if (m.type == YControlMessage::kKeyUp && m.key == 0x1B) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(escaped));
    // The key downs other than Shift and Ctrl, in order, each with the character it typed.
    std::vector<std::pair<uint32_t, char16_t>> seen;
    for (const YControlMessage& m : window->received) {
        if (m.type == YControlMessage::kKeyDown && m.key != pw::kKeyShift && m.key != pw::kKeyControl &&
            m.key != 0x1B)
            seen.push_back({m.key, 0});
        if (m.type == YControlMessage::kCharacter && !seen.empty() && m.character != 0x1B)
            seen.back().second = m.character;
    }
    std::vector<std::pair<uint32_t, char16_t>> expected;
    for (const Case& c : cases) expected.push_back({c.code, c.character});
    EXPECT_EQ(seen, expected);
}

TEST_F(DisplayTest, AHeldKeyRepeatsItsPressAndIsReleasedOnce) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->ActivateNativeWindow(window);
    driver->Sync();
    window->received.clear();
    ASSERT_EQ(server->Run("xdotool keydown a sleep 1.2 keyup a"), 0);
    int downs = 0;
    int ups = 0;
    ASSERT_TRUE(PumpUntil([&] {
        downs = ups = 0;
        for (const YControlMessage& m : window->received) {
            downs += m.type == YControlMessage::kKeyDown && m.key == 'A';
            ups += m.type == YControlMessage::kKeyUp && m.key == 'A';
        }
        return ups > 0 && window->received.back().type == YControlMessage::kKeyUp;
    }));
    EXPECT_GT(downs, 1) << "the server repeats a held key";
    EXPECT_EQ(ups, 1);
}

TEST_F(DisplayTest, AModifierReleasedWhileAnotherWindowHadTheKeysIsUpAtTheNextKey) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->ActivateNativeWindow(window);
    driver->Sync();
    ASSERT_EQ(server->Run("xdotool keydown alt"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(window, YControlMessage::kKeyDown); }));
    // Alt goes up while the screen's root has the keys, as after a switch to another program.
    ASSERT_EQ(server->Run("sh -c 'xdotool mousemove 5 5 && eval $(xdotool getmouselocation --shell) && "
                          "xdotool windowfocus $WINDOW keyup alt'"),
              0);
    backEnd->ActivateNativeWindow(window);
    driver->Sync();
    window->received.clear();
    ASSERT_EQ(server->Run("xdotool mousemove 130 140 key b"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(window, YControlMessage::kKeyUp); }));
    const YControlMessage* key = nullptr;
    for (const YControlMessage& m : window->received)
        if (m.type == YControlMessage::kKeyDown && m.key == 'B') key = &m;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->inputState & YControlMessage::kAlt, 0);
    EXPECT_TRUE(Has(window, YControlMessage::kCharacter));
}

TEST_F(DisplayTest, NoWindowIsInFrontOnceAnotherProgramHasTheKeys) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->ActivateNativeWindow(window);
    driver->Sync();
    ASSERT_TRUE(PumpUntil([&] { return backEnd->GetForegroundWindowObject() == window; }));
    window->received.clear();
    ASSERT_EQ(server->Run("sh -c 'xdotool mousemove 5 5 && eval $(xdotool getmouselocation --shell) && "
                          "xdotool windowfocus $WINDOW'"),
              0);
    // The server's report of the activation may still come in first: the loss is waited for.
    ASSERT_TRUE(PumpUntil([&] {
        for (const YControlMessage& m : window->received)
            if (m.type == YControlMessage::kFocus && m.focus == 0) return true;
        return false;
    }));
    EXPECT_EQ(backEnd->GetForegroundWindowObject(), nullptr);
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

namespace {
TEST_F(DisplayTest, APointerMoveOfTheProgramsOwnCausesNoMouseMessage) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->ActivateNativeWindow(window);
    Settle({window});
    ASSERT_EQ(server->Run("xdotool mousemove 120 120"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(window, YControlMessage::kMove); }));
    window->received.clear();
    EXPECT_TRUE(backEnd->SetMousePosition(window, {50, 60}));
    EXPECT_EQ(server->Capture("xdotool getmouselocation --shell").substr(0, 12), "X=150\nY=160\n");
    // The key comes after the server's report of the program's own move.
    ASSERT_EQ(server->Run("xdotool key a"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(window, YControlMessage::kKeyUp); }));
    EXPECT_FALSE(Has(window, YControlMessage::kMove));
    // The user's moves still arrive.
    ASSERT_EQ(server->Run("xdotool mousemove 160 170"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(window, YControlMessage::kMove); }));
    std::vector<YWindowPoint> moves;
    for (const YControlMessage& m : window->received)
        if (m.type == YControlMessage::kMove) moves.push_back(m.position);
    EXPECT_EQ(moves, (std::vector<YWindowPoint>{{60, 70}}));
}
} // namespace

namespace {
// With `activateMain` the main window takes the keys as the dialog goes, as when the display's
// report of the focus comes before the release.
void DisplayTest::ExpectKeysGoToTheMainWindowOnceTheDialogIsHidden(bool activateMain) {
    YControl* main = MakeWindow({100, 100}, {200, 150});
    YControl* dialog = MakeWindow({150, 150}, {100, 80});
    backEnd->ActivateNativeWindow(main);
    backEnd->ActivateNativeWindow(dialog);
    Settle({main, dialog});
    dialog->received.clear();
    ASSERT_EQ(server->Run("xdotool keydown b"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Has(dialog, YControlMessage::kKeyDown); }));
    backEnd->HideNativeWindow(dialog);
    if (activateMain) backEnd->ActivateNativeWindow(main);
    main->received.clear();
    dialog->received.clear();
    // The release of the key pressed in the dialog is not the main window's.
    ASSERT_EQ(server->Run("xdotool mousemove 120 120 keyup b key a"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Has(main, YControlMessage::kKeyUp); }));
    std::vector<uint32_t> keys;
    for (const YControlMessage& m : main->received)
        if (m.type == YControlMessage::kKeyDown || m.type == YControlMessage::kKeyUp) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{'A', 'A'}));
    EXPECT_FALSE(Has(dialog, YControlMessage::kKeyDown) || Has(dialog, YControlMessage::kKeyUp));
}

TEST_F(DisplayTest, KeysGoToTheMainWindowOnceTheDialogInFrontOfItIsHidden) {
    ExpectKeysGoToTheMainWindowOnceTheDialogIsHidden(false);
}

TEST_F(DisplayTest, AReleaseForTheHiddenDialogIsNotTheMainWindowsWhenItTakesTheKeysFirst) {
    ExpectKeysGoToTheMainWindowOnceTheDialogIsHidden(true);
}
} // namespace

namespace {
// The server reports each focus change some time after the program made it: a report of a focus
// the program has moved on from since must not take the focus back.
TEST_F(DisplayTest, TheServersLateReportOfAnEarlierFocusLeavesTheFocusWhereTheProgramPutIt) {
    ASSERT_EQ(server->Run("xdotool mousemove 5 5"), 0);
    YControl* first = MakeWindow({100, 100}, {200, 150});
    YControl* second = MakeWindow({150, 150}, {100, 80});
    Settle({first, second});
    first->received.clear();
    second->received.clear();
    constexpr int kRounds = 20;
    for (int i = 0; i < kRounds; ++i) {
        backEnd->ActivateNativeWindow(first);
        backEnd->ActivateNativeWindow(second);
    }
    Settle({first, second});
    driver->Sync();
    Pump();
    const auto focusFlags = [](const YControl* window) {
        std::vector<int> flags;
        for (const YControlMessage& m : window->received)
            if (m.type == YControlMessage::kFocus) flags.push_back(m.focus);
        return flags;
    };
    EXPECT_EQ(pw::GetFocus(), Native(second));
    EXPECT_EQ(first->activations, kRounds);
    EXPECT_EQ(second->activations, kRounds);
    std::vector<int> firstFlags;
    std::vector<int> secondFlags{1};
    for (int i = 0; i < kRounds; ++i) {
        firstFlags.insert(firstFlags.end(), {1, 0});
        if (i > 0) secondFlags.insert(secondFlags.end(), {0, 1});
    }
    EXPECT_EQ(focusFlags(first), firstFlags);
    EXPECT_EQ(focusFlags(second), secondFlags);
    // A focus change of another program's making still counts.
    ASSERT_EQ(server->Run("xdotool windowfocus " + std::to_string(pw::GetNativeId(Native(first)))), 0);
    EXPECT_TRUE(PumpUntil([&] { return pw::GetFocus() == Native(first); }));
}
} // namespace

namespace {
// Hiding the window that has the keys hands them, and the front, to the topmost window left on the
// screen, on the server too; with none left, no window of the program has them.
TEST_F(DisplayTest, HidingTheWindowWithTheKeysHandsThemToTheWindowBelow) {
    ASSERT_EQ(server->Run("xdotool mousemove 5 5"), 0);
    YControl* main = MakeWindow({100, 100}, {200, 150});
    YControl* dialog = MakeWindow({150, 150}, {100, 80});
    backEnd->ActivateNativeWindow(main);
    backEnd->ActivateNativeWindow(dialog);
    Settle({main, dialog});
    driver->Sync();
    ASSERT_TRUE(PumpUntil([&] { return pw::GetFocus() == Native(dialog); }));
    main->received.clear();
    dialog->received.clear();
    const int activations = main->activations;
    backEnd->HideNativeWindow(dialog);
    EXPECT_EQ(pw::GetFocus(), Native(main));
    EXPECT_EQ(backEnd->GetForegroundWindowObject(), main);
    EXPECT_EQ(main->activations, activations + 1);
    ASSERT_FALSE(dialog->received.empty());
    EXPECT_EQ(dialog->received.back().type, YControlMessage::kFocus);
    EXPECT_EQ(dialog->received.back().focus, 0);
    EXPECT_EQ(dialog->received.back().otherWindow, main);
    Settle({main, dialog});
    driver->Sync();
    Pump();
    EXPECT_EQ(pw::GetFocus(), Native(main));
    EXPECT_EQ(main->activations, activations + 1);
    EXPECT_EQ(server->Capture("xdotool getwindowfocus"), std::to_string(pw::GetNativeId(Native(main))) + "\n");
    // A hidden window that had neither hands nothing on; the last window leaves none with the keys.
    backEnd->HideNativeWindow(dialog);
    EXPECT_EQ(pw::GetFocus(), Native(main));
    main->received.clear();
    backEnd->HideNativeWindow(main);
    Pump();
    EXPECT_EQ(pw::GetFocus(), 0u);
    EXPECT_EQ(backEnd->GetForegroundWindowObject(), nullptr);
    ASSERT_FALSE(main->received.empty());
    EXPECT_EQ(main->received.back().type, YControlMessage::kFocus);
    EXPECT_EQ(main->received.back().focus, 0);
}

// The plain message box opens on the display as a window of its own, titled "Error", with its
// warning sign and text, keeps the ticks idle while it is open, and returns once its button is
// clicked; the text then goes nowhere else. Without a display it goes to the error output.
TEST_F(DisplayTest, ThePlainMessageBoxShowsOnTheDisplayUntilItsButtonIsClicked) {
    windows->SetErrorMessageObserverForTesting(nullptr);
    bool openWhileShown = false;
    std::string id;
    kwtest::ScreenPicture picture;
    std::thread user([&] {
        for (int i = 0; i < 500 && id.empty(); ++i) {
            std::istringstream found(
                server->Capture("xdotool search --onlyvisible --name '^Error$' 2>/dev/null"));
            found >> id;
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (id.empty()) return;
        openWhileShown = windows->IsPlainMessageBoxOpen();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // its first paint
        picture = kwtest::ParseXwd(server->Capture("xwd -silent -id " + id));
        int width = 0, height = 0;
        std::istringstream shell(server->Capture("xdotool getwindowgeometry --shell " + id));
        for (std::string line; std::getline(shell, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
        }
        // The button sits in the middle of the bottom row.
        server->Run("xdotool mousemove --window " + id + " " + std::to_string(width / 2) + " " +
                    std::to_string(height - 29) + " click 1");
    });
    testing::internal::CaptureStderr();
    windows->ShowErrorMessageBox(
        YString("Sorry, your system is out of resources.\n\nInformation: Could not create a window."));
    const std::string printed = testing::internal::GetCapturedStderr();
    user.join();
    ASSERT_FALSE(id.empty()) << "no box on the display";
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(windows->IsPlainMessageBoxOpen());
    EXPECT_EQ(printed, "");
    ASSERT_GT(picture.width, 200);
    size_t face = 0, ink = 0, sign = 0;
    for (uint32_t pixel : picture.pixels) {
        face += pixel == 0xF0F0F0;
        ink += pixel == 0x000000;
        sign += pixel == 0xFFC800;
    }
    EXPECT_GT(face, picture.pixels.size() / 2);
    EXPECT_GT(ink, 200u) << "the text and the button are drawn";
    EXPECT_GT(sign, 100u) << "the warning sign is drawn";

    pw::RemoveDriver();
    testing::internal::CaptureStderr();
    windows->ShowErrorMessageBox(YString("No display."));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No display.\n");
}

// A start-up failure shows in the same box on the display the window system connected, with the
// start-up message flag up until its button is clicked; the error output stays empty.
TEST_F(DisplayTest, TheStartUpFailureShowsInTheDisplaysBoxUntilItsButtonIsClicked) {
    bool flagWhileShown = false;
    std::string id;
    std::thread user([&] {
        for (int i = 0; i < 500 && id.empty(); ++i) {
            std::istringstream found(
                server->Capture("xdotool search --onlyvisible --name '^Error$' 2>/dev/null"));
            found >> id;
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (id.empty()) return;
        flagWhileShown = IsStartupMessageShowing();
        int width = 0, height = 0;
        std::istringstream shell(server->Capture("xdotool getwindowgeometry --shell " + id));
        for (std::string line; std::getline(shell, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // its first paint
        server->Run("xdotool mousemove --window " + id + " " + std::to_string(width / 2) + " " +
                    std::to_string(height - 29) + " click 1");
    });
    testing::internal::CaptureStderr();
    ShowStartupError(YString("The program could not start."));
    const std::string printed = testing::internal::GetCapturedStderr();
    user.join();
    ASSERT_FALSE(id.empty()) << "no box on the display";
    EXPECT_TRUE(flagWhileShown);
    EXPECT_FALSE(IsStartupMessageShowing());
    EXPECT_EQ(printed, "");
}
} // namespace
