// Goldens of the lists and menus under the shipped "Charcoal" style: a list box with check boxes,
// a checked, a disabled and the current row, a menu bar with its second title highlighted, and a
// pop-up menu with icons, a separator and a submenu arrow. Painted by the software drawer through
// the window system headless, and on an X server, where the server's pixels must equal the kept
// picture as well. A missing picture is written to be looked at, and the test fails.

#include "ListSupport.h"

#include "gui/controls/YMenuBar.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/GoldenPictures.h"
#include "support/TempFiles.h"
#include "support/XvfbServer.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace pw = platform::window;

namespace {

std::unique_ptr<YTexturedStyle> ShippedStyle(const char* name) {
    auto style = std::make_unique<YTexturedStyle>();
    style->styleFolder = YString::FromCString((std::string(KW_SOURCE_DIR) + "/data/styles").c_str());
    YXMLItem settings;
    YVariant v;
    v.SetText(YString::FromCString(name));
    settings.SetAttribute(YHashedString("Style"), v);
    style->ApplySettings(settings);
    style->ReadDefinition(nullptr);
    return style;
}

std::string GoldenPath(const char* name) { return std::string(KW_TEST_DATA_DIR) + "/" + name + ".png"; }

class ListGoldens : public ::testing::Test {
protected:
    void SetUp() override {
        // The style reads nothing from the user's folders, but the window system may: keep them here.
        ::setenv("KW_USER_DATA_DIR", home.Path().c_str(), 1);
        ::setenv("KW_COMMON_DATA_DIR", home.Path().c_str(), 1);
    }
    void TearDown() override {
        menu.reset();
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
        InstallControlServices();
        windows = std::make_unique<YWindows>();
        windows->SetBackEnd();
        GetMessagePumpCounter() = 1;
        style = ShippedStyle("Charcoal");
    }
    void Build() {
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("lists"));
        window->SetStyle(style.get());
        window->SetControlType(YControl::kWindow);
        auto* bar = new YMenuBar(window.get(), YString("bar"));
        bar->SetRect({4, 4, 235, 25});
        for (const char* title : {"File", "Edit", "View"})
            bar->AddTitle(new YMenuBarItem(YSharedText(YString::FromCString(title), 0),
                                           new YPopupMenu(window.get(), YString()), true, true));
        bar->MeasureTitles(22);
        bar->SetHighlighted(1);
        auto* list = new YListBox(window.get(), YString("list"));
        list->SetRect({4, 32, 235, 195});
        list->itemHeight = 20;
        list->baseFlags |= YListBase::kItemChecks;
        auto* model = new YPointerListModel(true);
        for (const char* text : {"Aurora Synth", "Cirrus Reverb", "Drift Delay", "Ember Drive", "Fjord Chorus",
                                 "Glacier Pad", "Harbor Bass", "Iris Filter", "Juniper Keys"})
            model->Add(new YTextListItem(YString::FromCString(text)));
        model->GetItem(1)->SetCheck(1);
        model->GetItem(3)->SetEnabled(false);
        model->GetItem(4)->SetCheck(2);
        list->SetModel(model, true);
        list->Select(2, false);
        window->CreateWindow(YString("Lists"), {240, 200});
        window->MoveWindowOnScreen({0, 0});
        window->ShowWindow();
        list->RefreshFromModel();

        menu = std::make_unique<YPopupMenu>(window.get(), YString("menu"));
        menu->AddItem(new YMenuItem(YString("Open"), 44, 1, false));
        menu->AddItem(new YMenuItem(YString("Save"), -1, 2, true));
        menu->AddSeparator();
        auto* recent = new YMenuItem(YString("Recent"), -1, 3, false);
        auto* sub = new YPopupMenu(window.get(), YString());
        sub->AddItem(new YMenuItem(YString("One"), -1, 4, false));
        recent->SetSubmenu(sub, true);
        menu->AddItem(recent);
        menu->AddItem(new YMenuItem(YString("Help"), 30, 5, false));
        menu->GetItem(4)->SetEnabled(false);
        menu->SetStyle(style.get());
        menu->PlaceAt({300, 300});
        menu->Select(1, false);
        menu->ShowWindow();
    }
    std::unique_ptr<YBitmap> Shot(YControl* target) {
        auto shot = std::make_unique<YBitmap>();
        EXPECT_TRUE(windows->GetBackEnd()->TakeScreenshot(target, shot.get()));
        return shot;
    }
    void ExpectServerShows(YControl* target, const YBitmap& shot) {
        driver->Sync();
        const YSize size = shot.GetSize();
        const uint64_t id = pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(target));
        std::vector<uint32_t> shown;
        // The server gets the pixels through the message loop: pump until they arrived (bounded).
        for (int attempt = 0; attempt < 500; ++attempt) {
            shown = driver->ReadPixels(id, size.width, size.height);
            if (!shown.empty() && shown[0] == (shot.PixelAt(0, 0).ToArgb() & 0xFFFFFF) &&
                shown.back() == (shot.PixelAt(size.width - 1, size.height - 1).ToArgb() & 0xFFFFFF))
                break;
            windows->GetBackEnd()->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(shown.size(), static_cast<size_t>(size.width) * size.height);
        const int32_t different = kwtest::CountDifferentPixels(shown, shot);
        EXPECT_EQ(different, 0);
    }

    YTempFolder home{"kw-list-goldens"};
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YTexturedStyle> style;
    std::unique_ptr<YControl> window;
    std::unique_ptr<YPopupMenu> menu;
};

} // namespace

// A list with a caption keeps its rows below the caption band: the first row neither starts under
// the caption bar nor answers a click on it.
TEST_F(ListGoldens, ACaptionedListsRowsStartBelowItsCaptionBand) {
    Start("");
    Build();
    auto* list = dynamic_cast<YListBox*>(window->FindChild(YString("list")));
    ASSERT_NE(list, nullptr);
    list->SetCaption(YString("Plugins"), 2);
    window->LayoutWindow();
    list->RefreshFromModel();
    const int32_t band = style->GetCaptionHeight(list->GetControlType(), 2, true);
    ASSERT_GT(band, 0);
    YRect first;
    list->GetItemRect(first, 0);
    EXPECT_GE(first.top, band);
    EXPECT_EQ(list->HitTestItem({first.left + 4, band / 2}), -1);
    EXPECT_EQ(list->HitTestItem({first.left + 4, first.top + 1}), 0);
}

TEST_F(ListGoldens, HeadlessTheListTheBarAndTheMenuPaintAsKept) {
    Start("");
    Build();
    kwtest::ExpectGoldenPicture(*Shot(window.get()), GoldenPath("ListBoxAndMenuBar"));
    kwtest::ExpectGoldenPicture(*Shot(menu.get()), GoldenPath("PopupMenu"));
}

TEST_F(ListGoldens, OnAnXServerTheServersPixelsAreTheKeptPictures) {
    kwtest::XvfbServer server;
    ASSERT_TRUE(server.Start(800, 600, 96)) << server.GetError();
    Start(server.GetDisplayName());
    Build();
    const std::unique_ptr<YBitmap> lists = Shot(window.get());
    kwtest::ExpectGoldenPicture(*lists, GoldenPath("ListBoxAndMenuBar"));
    ExpectServerShows(window.get(), *lists);
    const std::unique_ptr<YBitmap> shownMenu = Shot(menu.get());
    kwtest::ExpectGoldenPicture(*shownMenu, GoldenPath("PopupMenu"));
    ExpectServerShows(menu.get(), *shownMenu);
}
