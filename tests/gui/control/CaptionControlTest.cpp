// Caption controls: measuring, icons made from glyph strings, shared captions, clipping, and a window
// of caption controls painted on an X server and headless, both equal to the kept picture.

#include "ControlTestSupport.h"
#include "HeadlessWindows.h"
#include "PaintStyle.h"

#include "gui/control/YCaptionControl.h"
#include "gui/drawing/support/YRecordingDrawer.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace pw = platform::window;

namespace {
class CaptionControls : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
        window->SetStyle(&style);
        window->SetSize({200, 100});
    }
    PaintStyle style;
    std::unique_ptr<YControl> window;
};
} // namespace

TEST_F(CaptionControls, MeasuringWritesOnlyTheAutomaticSides) {
    auto* label = new YCaptionControl(window.get(), YString("label"), YSharedText("Kestrawin", 8));
    int32_t width = -7;
    int32_t height = -7;
    label->GetContentSize(width, height);
    EXPECT_GT(width, 20);
    EXPECT_GT(height, 8);
    const int32_t fullHeight = height;
    label->sizeFlags = YCaptionControl::kAutoHeight;
    width = -7;
    height = -7;
    label->GetContentSize(width, height);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, fullHeight);
    label->sizeFlags = 0;
    label->GetContentSize(width, height);
    EXPECT_EQ(height, fullHeight);
}

TEST_F(CaptionControls, AnIconNameReplacesTheCaptionOnceMeasuredAndANewNameRendersAgain) {
    auto* button = new YCaptionControl(window.get(), YString("icon"), YSharedText("text", 8));
    button->SetIconName(YString("+"), 1);
    EXPECT_EQ(button->GetIconMask().GetWidth(), 0);
    int32_t width = 0;
    int32_t height = 0;
    button->GetContentSize(width, height);
    const YAlphaMask& mask = button->GetIconMask();
    ASSERT_GT(mask.GetWidth(), 0);
    EXPECT_EQ(mask.GetFlags() & YRaster::kDrawScaled, 0);
    YSharedText caption;
    button->GetCaption(caption, nullptr, {0, 0});
    ASSERT_NE(caption.Get(), nullptr);
    EXPECT_TRUE(caption.Get()->hasIcon);
    EXPECT_EQ(caption.Get()->iconColorIndex, 1);
    YString text;
    caption.GetText(text);
    EXPECT_TRUE(text.IsEmpty());
    const int32_t plusWidth = mask.GetWidth();
    button->SetIconName(YString("+++"), 1);
    EXPECT_EQ(button->GetIconMask().GetWidth(), 0);
    button->GetContentSize(width, height);
    EXPECT_GT(button->GetIconMask().GetWidth(), plusWidth);
}

TEST_F(CaptionControls, SettingTheHeldCaptionKeepsItAndPaintingOutsideTheContentLeavesTheClip) {
    YSharedText shared("shared", 8);
    auto* label = new YCaptionControl(window.get(), YString("label"), shared);
    label->SetRect({0, 0, 49, 19});
    EXPECT_EQ(shared.GetReferenceCount(), 2);
    label->SetCaption(*label->GetCaptionHandle());
    EXPECT_EQ(shared.GetReferenceCount(), 2);
    YString text;
    label->GetCaptionHandle()->GetText(text);
    EXPECT_EQ(Narrow(text), "shared");

    YRecordingDrawer drawer;
    drawer.SetClipRectangle({60, 0, 80, 10});
    drawer.calls.clear();
    label->PaintContent(drawer);
    for (const std::string& call : drawer.calls) EXPECT_EQ(call, "SetClipRectangle (60,0,80,10)");
    YRect clip;
    drawer.GetClipRectangle(clip);
    EXPECT_EQ(clip, (YRect{60, 0, 80, 10}));
}

// A caption that shows the same as the held one changes nothing (no repaint), whether it is the
// held block or an equal copy; anything that shows differently repaints.
TEST_F(CaptionControls, OnlyACaptionThatShowsDifferentlyMakesTheControlDirty) {
    auto* label = new YCaptionControl(window.get(), YString("label"), YSharedText("7.5 dB", 8));
    label->SetRect({10, 10, 59, 29});
    YRecordingDrawer drawer;
    const auto dirtyAfter = [&](const std::function<void(YSharedText&)>& change) {
        YControl::PerformPaintDispatch(window.get(), drawer);
        YSharedText caption("7.5 dB", 8);
        change(caption);
        label->SetCaption(caption);
        return !window->GetDirtyRect().IsEmpty();
    };
    EXPECT_FALSE(dirtyAfter([](YSharedText&) {}));
    label->SetCaption(*label->GetCaptionHandle());
    EXPECT_TRUE(window->GetDirtyRect().IsEmpty());
    const std::pair<const char*, std::function<void(YSharedText&)>> changes[] = {
        {"text", [](YSharedText& c) { c.Edit().SetText(YString("7.6 dB")); }},
        {"colour", [](YSharedText& c) { c.Edit().color = YColor::FromArgb(0xFF102030); }},
        {"alpha", [](YSharedText& c) { c.Edit().textAlpha = 128; }},
        {"alignment", [](YSharedText& c) { c.Edit().alignmentFlags = 25; }},
        {"font", [](YSharedText& c) { c.Edit().fontIndex = 3; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(dirtyAfter(change));
        EXPECT_FALSE(dirtyAfter(change)) << "set a second time";
        label->SetCaption(YSharedText("7.5 dB", 8));
    }
}

TEST_F(CaptionControls, TheContrastFillStandsOutFromStyleColourOne) {
    struct Case {
        YColor shape, fill;
    };
    for (const Case& c : {Case{{10, 20, 40, 255}, {63, 127, 255, 255}}, Case{{10, 10, 200, 9}, {0, 0, 0, 9}},
                          Case{{0, 0, 0, 255}, {255, 255, 255, 255}}}) {
        const YColor fill = YCaptionControl::ContrastColor(c.shape);
        EXPECT_EQ(fill, c.fill) << int(c.shape.red) << "," << int(c.shape.green) << "," << int(c.shape.blue);
    }
}


// A plastic control that does not stretch in height takes the height of all its text's lines at the
// width it was given, not one line; a plain control has no text to measure and says so.
TEST_F(CaptionControls, APlasticControlTakesTheHeightOfAllItsLines) {
    YSharedText markup;
    markup.Edit().SetMarkup(YString("<center>Strings<p>Lush strings<p>for every stage"));
    auto* info = new YCaptionControl(window.get(), YString("info"), markup);
    info->layoutRatioX = 100;
    info->layoutRatioY = 0;
    info->plastic = true;
    window->SetClientControl(info);
    window->SetSize({120, 300});
    window->LayoutWindow();

    const int32_t wrapped = info->ComputePlasticSize(false, info->GetSize().width);
    EXPECT_EQ(info->GetSize().height, wrapped);
    EXPECT_GE(wrapped, 3 * info->GetMinimalSize().height);

    info->plastic = false;
    window->LayoutWindow();
    EXPECT_EQ(info->GetSize().height, info->GetMinimalSize().height);

    YControl plain(window.get(), YString("plain"));
    try {
        plain.ComputePlasticSize(false, 100);
        ADD_FAILURE() << "a plain control measured a text";
    } catch (const YException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "Service \"compute plastic control size\" is not implemented.");
    }
}
// The description flags: without "autodetectminimalsize" only the minimal client size counts, and a
// plastic text with "plasticadaptsize" makes the window as tall as the text needs at the width it
// gets, even where the text stretches and so takes no height of its own.
TEST_F(CaptionControls, DescriptionFlagsDecideWhatTheMinimalSizeMeasures) {
    auto* label = new YCaptionControl(window.get(), YString("label"), YSharedText("A caption much wider", 8));
    YXMLItem item;
    ReadDescription(item, R"(<c minclientsizex="12" minclientsizey="7" autodetectminimalsize="0"/>)");
    label->LoadDescription(item);
    EXPECT_FALSE(label->autoDetectMinimalSize);
    EXPECT_EQ(label->GetMinimalSize(), (YSize{12, 7}));
    label->autoDetectMinimalSize = true;
    label->InvalidateMinimalSizes();
    EXPECT_GT(label->GetMinimalSize().width, 60);
    delete label;

    YSharedText markup;
    markup.Edit().SetMarkup(YString("<center>Strings<p>Lush strings<p>for every stage<p>and every hall"));
    auto* info = new YCaptionControl(window.get(), YString("info"), markup);
    window->SetClientControl(info);
    ReadDescription(item, R"(<c plastic="1" plasticadaptsize="1" minclientsizex="8" layoutratioy="100"/>)");
    info->LoadDescription(item);
    ASSERT_TRUE(info->plastic && info->plasticAdaptSize);
    window->SetSize({120, 10});
    window->LayoutWindow();
    const int32_t needed = info->ComputePlasticSize(false, info->GetSize().width);
    EXPECT_EQ(window->GetSize().width, 120);
    EXPECT_EQ(info->GetSize().height, needed);
    // Measured at the width it got, not at its minimal width, where every word takes a line.
    EXPECT_LT(window->GetSize().height, info->ComputePlasticSize(false, 8));

    info->plasticAdaptSize = false;
    window->SetSize({120, 10});
    window->LayoutWindow();
    EXPECT_LT(info->GetSize().height, needed);
}

namespace {
// A window of caption controls on the window system, with or without an X server behind it.
class CaptionWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new kwtest::XvfbServer;
        started = server->Start(640, 480, 96);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void TearDown() override {
        window.reset();
        windows.reset();
        if (driver) pw::RemoveDriver();
        driver.reset();
        pw::ResetForTesting();
    }

    void Build(bool onScreen) {
        pw::ResetForTesting();
        if (onScreen) {
            driver = platform::x11::X11Driver::Open(server->GetDisplayName().c_str());
            ASSERT_NE(driver, nullptr);
            pw::InstallDriver(driver);
        } else {
            pw::UseManualClock(true, 100000);
        }
        windows = StartWindowSystem();
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
        window->SetStyle(&style);
        window->SetControlType(YControl::kWindow);
        auto add = [&](const char* name, const char* caption, YRect rect, int32_t type, int flags) {
            auto* control =
                new YCaptionControl(window.get(), YString::FromCString(name), YSharedText(caption, flags));
            control->SetRect(rect);
            control->SetControlType(type);
            return control;
        };
        add("title", "Kestrawin installs", {8, 6, 151, 25}, YControl::kStatic, 8);
        add("ok", "Ok", {8, 32, 67, 55}, YControl::kButton, 9);
        auto* icon = add("icon", "", {76, 32, 99, 55}, YControl::kButton, 9);
        icon->SetIconName(YString("+"), 1);
        auto* panel = new YControl(window.get(), YString("panel"));
        panel->SetRect({108, 32, 151, 55});
        panel->SetControlType(YControl::kPanel);
        window->CreateWindow(YString("Captions"), {160, 64});
        window->ShowWindow();
    }
    std::unique_ptr<YBitmap> Shot() {
        auto shot = std::make_unique<YBitmap>();
        EXPECT_TRUE(windows->GetBackEnd()->TakeScreenshot(window.get(), shot.get()));
        return shot;
    }
    // Appended in place: g++ 12 at -O1 reports a false overread of the moved temporary when the
    // literal is added to a temporary string here.
    static std::string GoldenPath() {
        std::string path(KW_TEST_DATA_DIR);
        path += "/CaptionWindow.png";
        return path;
    }
    static void ExpectSamePixels(const YBitmap& shot, const YBitmap& golden) {
        ASSERT_EQ(shot.GetSize(), golden.GetSize());
        int32_t different = 0;
        for (int32_t y = 0; y < shot.GetHeight(); ++y)
            for (int32_t x = 0; x < shot.GetWidth(); ++x)
                different += !(shot.PixelAt(x, y) == golden.PixelAt(x, y));
        EXPECT_EQ(different, 0);
    }

    static kwtest::XvfbServer* server;
    static bool started;
    std::shared_ptr<platform::x11::X11Driver> driver;
    PaintStyle style;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YControl> window;
};
kwtest::XvfbServer* CaptionWindow::server = nullptr;
bool CaptionWindow::started = false;
} // namespace

TEST_F(CaptionWindow, OnTheServerTheScreenshotAndTheWindowsPixelsEqualTheKeptPicture) {
    ASSERT_TRUE(started) << server->GetError();
    Build(true);
    const std::unique_ptr<YBitmap> picture = Shot();
    const YBitmap& shot = *picture;
    if (!std::filesystem::exists(GoldenPath())) {
        YBitmap::SaveToPNGFile(shot, YString::FromCString(GoldenPath().c_str()));
        FAIL() << "wrote the picture " << GoldenPath() << "; look at it and keep it";
    }
    YBitmap golden;
    golden.LoadFromFile(YString::FromCString(GoldenPath().c_str()));
    ExpectSamePixels(shot, golden);
    // What the X server shows is the back buffer, put there through shared memory.
    driver->Sync();
    const uint64_t id = pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(window.get()));
    std::vector<uint32_t> shown;
    // The server gives no signal when it has shown the pixels: they are read until they match,
    // within a limit that a loaded machine does not reach.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < limit) {
        shown = driver->ReadPixels(id, 160, 64);
        if (!shown.empty() && shown[0] == (shot.PixelAt(0, 0).ToArgb() & 0xFFFFFF)) break;
        windows->GetBackEnd()->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(shown.size(), 160u * 64u);
    int32_t different = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 160; ++x)
            different += shown[size_t(y) * 160 + size_t(x)] != (shot.PixelAt(x, y).ToArgb() & 0xFFFFFF);
    EXPECT_EQ(different, 0);
}

TEST_F(CaptionWindow, HeadlessTheSameWindowPaintsTheSamePixels) {
    Build(false);
    if (!std::filesystem::exists(GoldenPath())) GTEST_SKIP() << "the picture is written by the server test";
    YBitmap golden;
    golden.LoadFromFile(YString::FromCString(GoldenPath().c_str()));
    ExpectSamePixels(*Shot(), golden);
}

TEST_F(CaptionWindow, ADisplayLostWhilePaintingEndsTheLoopsAndTheWindowGoesOnHeadless) {
    // A server of its own: this one goes away in the middle of the paints.
    kwtest::XvfbServer own;
    ASSERT_TRUE(own.Start(320, 240, 96)) << own.GetError();
    kwtest::XvfbServer* shared = server;
    server = &own;
    Build(true);
    server = shared;
    ASSERT_FALSE(HasFailure());
    // The server goes away once the window has painted on it twice: waiting for the frames, not
    // for time, keeps a loaded machine from losing the display before the first paint.
    std::promise<void> paintedTwice;
    std::future<void> painted = paintedTwice.get_future();
    std::thread killer([&own, &painted] {
        painted.wait_for(std::chrono::minutes(2));
        own.Stop();
    });
    bool quit = false;
    int32_t frames = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!quit && std::chrono::steady_clock::now() < end) {
        window->Invalidate();
        window->PaintNow();
        if (++frames == 2) paintedTwice.set_value();
        pw::Message message;
        while (pw::PeekMessage(message, 0, 0, true)) {
            if (message.message == pw::msg::kQuit)
                quit = true;
            else
                pw::DispatchMessage(message);
        }
    }
    if (frames < 2) paintedTwice.set_value();
    killer.join();
    EXPECT_TRUE(quit);
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(driver->IsLost());
    EXPECT_FALSE(pw::HasDriver());
    EXPECT_EQ(Shot()->GetSize(), (YSize{160, 64}));
}
