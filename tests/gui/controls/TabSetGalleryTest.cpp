// The tab set, tree, item selector, piano and vector editor painted by the software drawer through
// the window system in the shipped Charcoal style, its texts in DejaVu Sans loaded by path. The
// picture is kept as a golden (written when missing, to be looked at); on an X server the
// screenshot and the server's pixels must equal it as well.

#include "KeptPictures.h"
#include "StandardControlMakers.h"

#include "gui/control/YControl.h"
#include "gui/controls/piano/YPiano.h"
#include "gui/controls/selector/YItemSelector.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/controls/tree/YTreeControl.h"
#include "gui/controls/vector/YVectorEditor.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/YTexturedStyle.h"
#include "support/GalleryWindows.h"
#include "support/ShippedStyles.h"
#include "system/streams/YFileStream.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The shipped style with every text font replaced by DejaVu Sans, whatever the machine has installed.
class SingleFontStyle : public YTexturedStyle {
public:
    SingleFontStyle() {
        YFileStream file(YString::FromCString(kDejaVu), YFileStream::kRead);
        m_font.LoadFromStream(file, false, false, 12, 12);
    }
    YFont& GetFont(int32_t, YControl*, uint8_t) override { return m_font; }
    YFont* GetFont(YControl*, uint8_t, int32_t) override { return &m_font; }

private:
    YFont m_font;
};

YTabSet* AddTabSet(YControl* window, YRect rect, uint8_t flags, int32_t tabs, int32_t selected) {
    auto* tabSet = new YTabSet(window, YString("tabs"), flags);
    for (int32_t i = 0; i < tabs; ++i) {
        YString text("Tab ");
        text.Append(YString::FromInteger(i + 1));
        YSharedText caption(text, 0);
        caption.Edit().alignment = 0;
        tabSet->AddTab(caption, nullptr);
    }
    int32_t width = 0;
    int32_t height = rect.GetHeight();
    tabSet->GetContentSize(width, height);
    tabSet->SetRect(rect);
    tabSet->UpdateScrollButtons();
    tabSet->LayoutChildren();
    tabSet->SetSelected(YBinding<int32_t>(selected), false);
    tabSet->ScrollToTab(selected);
    return tabSet;
}

std::unique_ptr<YControl> BuildGallery(SingleFontStyle& style) {
    auto gallery = std::make_unique<YControl>(&YControl::GetRoot(), YString("tabtree"));
    YControl* window = gallery.get();
    window->SetStyle(&style);
    window->SetControlType(YControl::kWindow);

    AddTabSet(window, {10, 10, 309, 35}, YTabSet::kFitAllButtons, 3, 1);
    AddTabSet(window, {10, 45, 309, 70}, 0, 8, 5);

    auto* tree = new YTreeControl(window, YString("tree"));
    tree->listFlags |= YTreeControl::kItemChecks;
    tree->SetRect({10, 80, 309, 289});
    tree->LayoutChildren();
    YTreeItem* root = tree->CreateRoot();
    root->caption.Edit().SetText(YString("Instruments"));
    const char* const groups[] = {"Synthesizers", "Effects", "Drums"};
    for (int32_t g = 0; g < 3; ++g) {
        YTreeItem* group = root->AddChild(YSharedText(YString::FromCString(groups[g]), 1));
        for (int32_t i = 0; i < 3; ++i) {
            YString text = YString::FromCString(groups[g]);
            text.Append(YString(" "));
            text.Append(YString::FromInteger(i + 1));
            YTreeItem* leaf = group->AddChild(YSharedText(text, 1));
            leaf->SetCheck(i == 1 ? 1 : 0);
        }
        group->SetOpen(g != 1);
    }
    tree->Actualise();
    tree->SelectRow(3, false);

    auto* selector = new YItemSelector(window, YString("selector"), nullptr, false, false);
    for (const char* text : {"VST", "VST3", "AAX"}) selector->AddItem(YSharedText(YString::FromCString(text), 0));
    selector->SetRect({330, 10, 629, 35});
    selector->SetSelected(YBinding<int32_t>(1), false);

    // Stretched over 300 pixels; the window still makes room for the keyboard's natural width.
    auto* piano = new YPiano(window, YString("piano"), YPiano::kFit);
    piano->SetRect({330, 50, 629, 129});
    piano->BindKeyValue(YBinding<int32_t>(60), false);

    auto* editor = new YVectorEditor(window, YString("vector"), YBinding<YVector2>());
    editor->SetRect({330, 150, 429, 249});
    editor->SetVector(0.6, 0.8);

    window->CreateWindow(YString("Controls"), {640, 300});
    window->ShowWindow();
    return gallery;
}

class TabSetGallery : public kwtest::GalleryTest<SingleFontStyle, WithoutStandardControls<>> {
protected:
    void Show() {
        style = std::make_unique<SingleFontStyle>();
        kwtest::LoadShippedStyle(*style, "Charcoal");
        window = BuildGallery(*style);
    }
};

TEST_F(TabSetGallery, HeadlessTheControlsPaintAsKept) {
    gallery.StartHeadless();
    Show();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("TabTreeGallery1x"));
}

TEST_F(TabSetGallery, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    ASSERT_TRUE(gallery.StartOnXvfb(1600, 400));
    Show();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("TabTreeGallery1x"));
}

} // namespace
