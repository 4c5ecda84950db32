// A window of edits painted through the window system: a selection, a placeholder, a masked edit
// with its Show button, a read-only edit and a wrapped multi-line edit with a selection over two
// lines. The picture is kept as a golden (written when missing, to be looked at); on an X server
// the screenshot and the server's pixels must equal it as well.

#include "EditSupport.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YEditWithShowButton.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/GoldenPictures.h"
#include "support/XvfbServer.h"

#include <chrono>
#include <filesystem>
#include <thread>

using namespace edittest;
namespace pw = platform::window;

namespace {

std::string GoldenPath() { return std::string(KW_SOURCE_DIR) + "/tests/gui/controls/data/EditWindow.png"; }

class EditGolden : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        style.reset();
        windows.reset();
        if (driver) pw::RemoveDriver();
        driver.reset();
        pw::ResetForTesting();
    }
    void Start(const std::string& display) {
        pw::ResetForTesting();
        if (!display.empty()) {
            driver = platform::x11::X11Driver::Open(display.c_str());
            ASSERT_NE(driver, nullptr);
            pw::InstallDriver(driver);
        } else {
            pw::UseManualClock(true, 100000);
        }
        windows = StartWindowSystem();
        style = std::make_unique<EditStyle>();
        style->layoutBorder = 4;
    }
    template <class Edit = YEdit> Edit* Add(YLayout& layout, const char* text, bool multiLine = false) {
        auto* edit = new Edit(window.get(), YString("Edit"), Text(text), false);
        if (multiLine) {
            edit->SetMultiLine(true);
            edit->SetRows(4);
        }
        layout.AddChild(edit);
        return edit;
    }
    void Build() {
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("EditGolden"));
        window->SetStyle(style.get());
        window->SetControlType(YControl::kWindow);
        auto* column = new YStackLayout(window.get(), YStackLayout::kVertical, 2);
        YEdit* selected = Add(*column, "Selected words here");
        selected->SetSelection(9, 14);
        YEdit* placeholder = Add(*column, "");
        placeholder->SetPlaceholder(Text("Type a name"));
        Add<YEditWithShowButton>(*column, "hunter2");
        YEdit* readOnly = Add(*column, "Read-only text, centred");
        readOnly->SetReadOnly(true);
        readOnly->SetCenterText(true);
        YEdit* lines = Add(*column, "A wrapped edit breaks its long lines between words.\nSecond paragraph.", true);
        lines->SetSelection(20, 60);
        window->CreateWindow(YString("Edits"), {260, 220});
        window->ShowWindow();
        // No edit has the focus, so no caret blinks in the picture.
        window->SetFocus();
    }
    std::unique_ptr<YBitmap> Shot() {
        auto shot = std::make_unique<YBitmap>();
        EXPECT_TRUE(windows->GetBackEnd()->TakeScreenshot(window.get(), shot.get()));
        return shot;
    }

    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<EditStyle> style;
    std::unique_ptr<YControl> window;
};

} // namespace

TEST_F(EditGolden, HeadlessTheEditsPaintAsKept) {
    Start("");
    Build();
    kwtest::ExpectGoldenPicture(*Shot(), GoldenPath());
}

TEST_F(EditGolden, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    kwtest::XvfbServer server;
    ASSERT_TRUE(server.Start(640, 480, 96)) << server.GetError();
    Start(server.GetDisplayName());
    Build();
    const std::unique_ptr<YBitmap> shot = Shot();
    kwtest::ExpectGoldenPicture(*shot, GoldenPath());
    driver->Sync();
    const YSize size = shot->GetSize();
    const uint64_t id = pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(window.get()));
    std::vector<uint32_t> shown;
    for (int attempt = 0; attempt < 200; ++attempt) {
        shown = driver->ReadPixels(id, size.width, size.height);
        if (!shown.empty() && shown[0] == (shot->PixelAt(0, 0).ToArgb() & 0xFFFFFF) &&
            shown.back() == (shot->PixelAt(size.width - 1, size.height - 1).ToArgb() & 0xFFFFFF))
            break;
        windows->GetBackEnd()->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(shown.size(), static_cast<size_t>(size.width) * size.height);
    const int32_t different = kwtest::CountDifferentPixels(shown, *shot);
    EXPECT_EQ(different, 0);
}
