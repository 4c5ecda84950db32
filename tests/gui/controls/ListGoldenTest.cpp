// Goldens of the lists and menus under the shipped "Charcoal" style: a list box with check boxes,
// a checked, a disabled and the current row, a menu bar with its second title highlighted, and a
// pop-up menu with icons, a separator and a submenu arrow. Painted by the software drawer through
// the window system headless, and on an X server, where the server's pixels must equal the kept
// picture as well. A missing picture is written to be looked at, and the test fails.

#include "KeptPictures.h"
#include "ListSupport.h"
#include "StandardControlMakers.h"

#include "gui/controls/YMenuBar.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/style/YTexturedStyle.h"
#include "support/GalleryWindows.h"
#include "support/ScopedEnvironment.h"
#include "support/ShippedStyles.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

namespace {

class ListGoldens : public kwtest::GalleryTest<YTexturedStyle, WithoutStandardControls<>> {
protected:
    void SetUp() override {
        // The style reads nothing from the user's folders, but the window system may: keep them here.
        environment.Set("KW_USER_DATA_DIR", home.Path());
        environment.Set("KW_COMMON_DATA_DIR", home.Path());
        GalleryTest::SetUp();
    }
    void TearDown() override {
        menu.reset();
        GalleryTest::TearDown();
    }
    void Build() {
        style = kwtest::MakeShippedStyle("Charcoal");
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
    YTempFolder home{"kw-list-goldens"};
    kwtest::ScopedEnvironment environment;
    std::unique_ptr<YPopupMenu> menu;
};

} // namespace

// A list with a caption keeps its rows below the caption band: the first row neither starts under
// the caption bar nor answers a click on it.
TEST_F(ListGoldens, ACaptionedListsRowsStartBelowItsCaptionBand) {
    gallery.StartHeadless();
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
    gallery.StartHeadless();
    Build();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("ListBoxAndMenuBar"));
    gallery.ExpectKeptPicture(menu.get(), KeptPicturePath("PopupMenu"));
}

TEST_F(ListGoldens, OnAnXServerTheServersPixelsAreTheKeptPictures) {
    ASSERT_TRUE(gallery.StartOnXvfb(800, 600));
    Build();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("ListBoxAndMenuBar"));
    gallery.ExpectKeptPicture(menu.get(), KeptPicturePath("PopupMenu"));
}
