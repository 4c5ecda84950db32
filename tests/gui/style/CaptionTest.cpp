// Window captions and the caption bar: caption records read at the style's scale, the bar's text
// area and buttons in their order, hiding and showing with the caption type, double clicks on the
// caption, the buttons' hover and pressed looks under scripted mouse input through the headless
// window layer, text cut at its area, and a real X server showing the headless paint.

#include "StyleTestSupport.h"

#include "gui/control/YCaptionButton.h"
#include "gui/control/YCaptionControl.h"
#include "gui/control/YControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YCaptionBar.h"
#include "gui/window/YControlMessage.h"
#include "support/GalleryWindows.h"
#include "support/ShippedStyles.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace styletest;
namespace pw = platform::window;

namespace {

constexpr uint32_t kNormal = 0xFFC00000u;
constexpr uint32_t kHighlighted = 0xFF00C000u;
constexpr uint32_t kClicked = 0xFF0000C0u;

std::string Flat(const char* state, uint32_t argb) {
    char color[8];
    std::snprintf(color, sizeof color, "%06X", argb & 0xFFFFFFu);
    return std::string("<") + state + " color=\"" + color + "\" gradient=\"0\" cornertype=\"Normal\"/>";
}

// A window with a flat body and caption band and caption buttons of one flat colour per state.
std::string CaptionDefinition(const std::string& captionAttributes = "captionheight=\"20\"",
                              const std::string& rootAttributes = "") {
    return Definition(rootAttributes, "<window><image borderx=\"2\" bordery=\"2\">" + Flat("normal", 0xFF303030u) +
                              "</image><normalcaption " + captionAttributes + ">" + Flat("normal", 0xFF505050u) +
                              "</normalcaption></window><captionbutton><image borderx=\"2\" bordery=\"2\">" +
                              Flat("normal", kNormal) + Flat("hl", kHighlighted) + Flat("clicked", kClicked) +
                              "</image></captionbutton>");
}

// The button class's stand-in: it shows its caption and repaints when the pointer or a button
// changes its look, as the button class does.
class TestButton final : public YCaptionControl {
public:
    using YCaptionControl::YCaptionControl;
    int32_t OnMessage(YControlMessage& message) override {
        Invalidate();
        return YCaptionControl::OnMessage(message);
    }
};

void InstallTestButtons() {
    SetButtonMaker([](YControl* parent, const YString& name, const YSharedText& caption) -> YControl* {
        return new TestButton(parent, name, caption);
    });
}

std::unique_ptr<YControl> MakeCaptionWindow(YTexturedStyle& style, YSize size, uint8_t buttons) {
    auto window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("window"));
    window->SetStyle(&style);
    window->captionButtons = buttons;
    window->resizableY = true;
    window->SetSize(size);
    window->SetCaption(YString("Caption"), 2);
    return window;
}

// The names of the panel's shown controls from left to right.
std::vector<std::string> ShownPanelNames(YControl& window) {
    YCaptionBar* bar = YCaptionBar::Find(window);
    if (!bar || !bar->GetPanel()) return {};
    std::vector<YControl*> shown;
    for (YControl* child : bar->GetPanel()->GetChildren())
        if (child->IsVisible()) shown.push_back(child);
    std::stable_sort(shown.begin(), shown.end(),
                     [](YControl* a, YControl* b) { return a->GetPosition().x < b->GetPosition().x; });
    std::vector<std::string> names;
    for (YControl* c : shown) names.push_back(c->GetName().IsEmpty() ? "(spacer)" : Utf8(c->GetName()));
    return names;
}

class CaptionBarTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTestButtons(); }
    void TearDown() override { SetButtonMaker(nullptr); }
};

} // namespace

TEST(CaptionRecords, SizesFollowTheScaleAndStayInFilePixelsWhereTheImageInsetCoversThem) {
    struct Case {
        const char* resize;
        std::string attributes;
        int32_t imageHeight, height, leftBorder;
    } cases[] = {
        {"1.5", "captionheight=\"24\"", 36, 36, 0},
        {"2", "captionheight=\"30\" captionimageheight=\"20\"", 40, 60, 0},
        {"2", "captionheight=\"10\" contentleftborder=\"10\" rectangleborderx=\"4\"", 20, 20, 16},
        {"2", "captionheight=\"10\" contentleftborder=\"10\" rectangleborderx=\"4\" resizeleftborder=\"0\"", 20, 20,
         10},
        {"2", "captionheight=\"10\" contentleftborder=\"3\" rectangleborderx=\"4\"", 20, 20, 3},
    };
    for (const Case& c : cases) {
        // The caption item's own attributes are the defaults of its states (the rectangle inset).
        auto style = ReadStyle(MakeLibrary(Definition(std::string("Resize=\"") + c.resize + "\"",
                                                      "<panel><normalcaption " + c.attributes + "/></panel>")));
        const YStyleCaption& caption = style->panel.captions[1];
        EXPECT_EQ(caption.captionImageHeight, c.imageHeight) << c.attributes;
        EXPECT_EQ(caption.captionHeight, c.height) << c.attributes;
        EXPECT_EQ(caption.contentLeftBorder, c.leftBorder) << c.attributes;
    }
}

TEST(CaptionRecords, OversampledElementsDivideAndFontNamesAreLookedUp) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<window><image><normal><image id=\"bg\" Oversampling=\"2\"/></normal></image>"
                       "<normalcaption captionheight=\"48\" captionfont=\"Bold\"/>"
                       "<largecaption captionfont=\"huge\"/></window>"),
        {{"bg", MakeTGA(8, 8, 0xFF404040u)}}));
    EXPECT_EQ(style->window.captions[1].captionHeight, 24);
    EXPECT_EQ(style->window.captions[1].captionFont, 1);
    EXPECT_EQ(style->window.captions[2].captionFont, 0);
    EXPECT_EQ(style->window.captions[0].centerText, 1);
    EXPECT_EQ(style->window.captions[0].paintHighCaption, 1);
    EXPECT_EQ(style->window.captions[0].captionTextColorBW, 1);
}

// Every font name of a caption and a knob reads as its index, the last as well as the first, in
// any letter case; an empty name is the first font and an unknown one falls back to it.
TEST(CaptionRecords, EveryFontNameReadsAsItsIndex) {
    const char* const names[] = {"normal", "Bold", "ITALIC", "small", "Large1", "large2", "large3", "Large4"};
    for (int32_t index = 0; index < 8; ++index) {
        const std::string name = names[index];
        auto style = ReadStyle(MakeLibrary(Definition(
            "", "<window><normalcaption captionfont=\"" + name + "\"/></window><knob fontunits=\"" + name +
                    "\" fontlabel=\"" + name + "\"/>")));
        EXPECT_EQ(style->window.captions[1].captionFont, index) << name;
        EXPECT_EQ(style->knob.fontUnits, index) << name;
        EXPECT_EQ(style->knob.fontLabel, index) << name;
    }
}

TEST_F(CaptionBarTest, TheRowHoldsTheTextThenTheRecordsByOrderThenTheStandardButtons) {
    auto style = ReadStyle(MakeLibrary(CaptionDefinition()));
    auto window = MakeCaptionWindow(*style, {400, 100}, 0x0F);
    const char* names[] = {"A", "B", "C"};
    const uint8_t orders[] = {5, 1, 5};
    YCaptionButton* records[3];
    for (int i = 0; i < 3; ++i) {
        records[i] = new YCaptionButton(YString::FromCString(names[i]), YSharedText("x", 24), false);
        records[i]->order = orders[i];
        if (i == 0) records[i]->flags2 |= YCaptionButton::kSpacerAfter;
        if (i == 1) records[i]->flags2 |= YCaptionButton::kSpacerAfter;
        window->AddCaptionButton(records[i]);
    }
    // A record that is not visible keeps a hidden button out of the row.
    auto* hidden = new YCaptionButton(YString("D"), YSharedText("x", 24), false);
    hidden->flags1 &= static_cast<uint8_t>(~YCaptionButton::kVisible);
    hidden->order = 9;
    window->AddCaptionButton(hidden);
    EXPECT_EQ(style->GetCaptionButtonControl(*window, *records[0]), nullptr) << "never shown";
    window->LayoutWindow();
    ASSERT_NE(style->GetCaptionButtonControl(*window, *hidden), nullptr);
    EXPECT_FALSE(style->GetCaptionButtonControl(*window, *hidden)->IsVisible());
    // B comes first and gets no spacer as the first button; A, second, gets one after it.
    const std::vector<std::string> expected = {"Dummy", "B", "A", "(spacer)", "C", "Help", "Minimize", "Maximize",
                                               "Close"};
    EXPECT_EQ(ShownPanelNames(*window), expected);
    YControl* a = style->GetCaptionButtonControl(*window, *records[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FindCaptionButtonRecord(*a), records[0]);
    EXPECT_EQ(a->GetControlType(), YControl::kCaptionButton);

    // Caption type 0 hides the bar; its buttons stay for the next caption.
    window->SetCaptionType(0);
    window->LayoutWindow();
    EXPECT_FALSE(YCaptionBar::Find(*window)->GetPanel()->IsVisible());
    EXPECT_EQ(style->GetCaptionButtonControl(*window, *records[0]), a);
    window->SetCaptionType(2);
    window->LayoutWindow();
    EXPECT_TRUE(YCaptionBar::Find(*window)->GetPanel()->IsVisible());
    EXPECT_EQ(ShownPanelNames(*window), expected);

    style->ReleaseControl(*window);
    EXPECT_EQ(YCaptionBar::Find(*window), nullptr);
    EXPECT_EQ(records[0]->button, nullptr);
    EXPECT_EQ(style->GetCaptionButtonControl(*window, *records[0]), nullptr);
}

// A record whose button does not size itself gives the button its widths; its caption does not
// widen it.
TEST_F(CaptionBarTest, ARecordThatDoesNotSizeItsButtonKeepsItAtTheRecordsWidth) {
    auto style = ReadStyle(MakeLibrary(CaptionDefinition()));
    auto window = MakeCaptionWindow(*style, {400, 100}, 0);
    auto* sized = new YCaptionButton(YString("Sized"), YSharedText("A rather long caption", 24), false);
    auto* fixed = new YCaptionButton(YString("Fixed"), YSharedText("A rather long caption", 24), false);
    sized->minClientWidth = fixed->minClientWidth = 30;
    fixed->flags2 &= static_cast<uint8_t>(~YCaptionButton::kAutoSize);
    window->AddCaptionButton(sized);
    window->AddCaptionButton(fixed);
    window->LayoutWindow();
    YControl* sizedButton = style->GetCaptionButtonControl(*window, *sized);
    YControl* fixedButton = style->GetCaptionButtonControl(*window, *fixed);
    ASSERT_TRUE(sizedButton && fixedButton);
    EXPECT_TRUE(sizedButton->autoDetectMinimalSize);
    EXPECT_FALSE(fixedButton->autoDetectMinimalSize);
    EXPECT_GT(sizedButton->GetMinimalSize().width, 60);
    EXPECT_EQ(fixedButton->GetMinimalSize().width, 30);
}

TEST_F(CaptionBarTest, ADoubleClickOnTheCaptionCollapsesACollapsableWindowAndExpandsItAgain) {
    auto style = ReadStyle(MakeLibrary(CaptionDefinition()));
    auto window = MakeCaptionWindow(*style, {300, 120}, 0);
    window->collapsable = true;
    window->LayoutWindow();
    YCaptionTextArea* area = YCaptionBar::Find(*window)->GetTextArea();
    ASSERT_NE(area, nullptr);
    YControlMessage doubleClick;
    doubleClick.type = YControlMessage::kLeftDoubleClick;
    area->OnMessage(doubleClick);
    EXPECT_TRUE(window->IsCollapsed());
    area->OnMessage(doubleClick);
    EXPECT_FALSE(window->IsCollapsed());
}

TEST_F(CaptionBarTest, TheFrameAddsTheCaptionAndTheContentStartsBelowIt) {
    auto style = ReadStyle(MakeLibrary(CaptionDefinition()));
    auto window = MakeCaptionWindow(*style, {300, 120}, 0);
    int32_t w = -1, h = -1;
    style->GetFrameExtra(*window, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 20 + 2);
    EXPECT_EQ(style->GetContentOrigin(*window, w, h), (YPoint{0, 20}));
    // A laid-out child starts below the band, not half the frame down into it.
    auto* child = new YControl(window.get(), YString("child"));
    (new YStackLayout(window.get(), YStackLayout::kVertical))->AddChild(child);
    window->LayoutWindow();
    EXPECT_GE(child->GetRectInWindow().top, 20);
    window->SetCaptionType(0);
    style->GetFrameExtra(*window, w, h);
    EXPECT_EQ(h, 2 * 2) << "without a caption record the element's borders";
}

// A window is its content plus its caption and borders, each counted once: a fixed dialog is no
// taller than its controls need. What the window keeps beyond its frame (a caption's top border,
// the border of a body drawn under the caption) is all the layouts get to spread.
TEST_F(CaptionBarTest, AWindowsMinimalSizeCountsItsCaptionAndBordersOnce) {
    struct Case {
        const char* what;
        std::string caption;
        uint8_t captionType;
        int32_t height;
        int32_t childHeight;
    };
    const Case cases[] = {
        {"caption band above a border", "captionheight=\"20\"", 2, 50 + 20 + 2, 50},
        {"caption with a top border", "captionheight=\"16\" topborder=\"4\"", 2, 50 + 20 + 2, 50 + 4},
        {"body drawn under the caption", "captionheight=\"20\" backgroundundercaption=\"1\"", 2, 50 + 20 + 2,
         50 + 2},
        {"no caption", "captionheight=\"20\"", 0, 50 + 2 * 2, 50},
    };
    for (const Case& c : cases) {
        auto style = ReadStyle(MakeLibrary(CaptionDefinition(c.caption)));
        auto window = MakeCaptionWindow(*style, {0, 0}, 0);
        window->SetCaptionType(c.captionType);
        auto* child = new YControl(window.get(), YString("child"));
        child->minClientSize = {200, 50};
        (new YStackLayout(window.get(), YStackLayout::kVertical))->AddChild(child);
        window->LayoutWindow();
        EXPECT_EQ(window->GetMinimalSize(), (YSize{200 + 2 * 2, c.height})) << c.what;
        EXPECT_EQ(window->GetSize(), window->GetMinimalSize())
            << c.what << ": a window starts at its minimal size";
        EXPECT_EQ(child->GetSize().height, c.childHeight) << c.what;
    }
}

TEST_F(CaptionBarTest, CaptionTextWiderThanItsAreaIsCutAtTheAreasEdge) {
    auto style = ReadStyle(MakeLibrary(CaptionDefinition()));
    auto window = MakeCaptionWindow(*style, {60, 60}, 0);
    window->SetCaption(YString("A caption far wider than the window it stands in"), 2);
    window->LayoutWindow();
    // The text area is as wide as the caption; the window's caption band shows only what fits.
    window->SetSize({60, 60});
    int32_t w, h;
    style->GetFrameExtra(*window, w, h);
    YBitmap target(80, 60);
    target.Fill(YColor::FromArgb(0xFF000000u));
    YDrawerToYBitmap drawer(&target, false);
    drawer.SetClipRectangle(YRect{0, 0, 59, 59});
    style->PaintElement(*window, drawer, 1);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 60; x < 80; ++x) ASSERT_EQ(target.PixelAt(x, y).ToArgb(), 0xFF000000u) << x << "," << y;
    // Some text was drawn inside the band (white on the band's grey).
    int32_t light = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x) light += target.PixelAt(x, y).red > 0xC0;
    EXPECT_GT(light, 0);
}

namespace {

// The window system on the headless window layer (or on an X server's display).
class CaptionWindows : public kwtest::GalleryTest<YTexturedStyle, CaptionBarTest> {
protected:
    void Open(YTexturedStyle& style, uint8_t buttons) {
        window = MakeCaptionWindow(style, {320, 120}, buttons);
        window->CreateWindow(YString("Caption"), {320, 120});
        window->ShowWindow();
        Pump();
    }
    // Closes the window and its window system; the style stays for the next.
    void Stop() {
        window.reset();
        gallery.Stop();
    }
    YWin32WindowSystem* BackEnd() const { return gallery.BackEnd(); }
    void Pump() { gallery.Pump(); }
    void MoveTo(YPoint client) {
        pw::InjectMouseMove(pw::ClientToScreen(BackEnd()->GetNativeHandle(window.get()), {client.x, client.y}));
        Pump();
    }
    void Button(bool down) {
        pw::InjectMouseButton(0, down);
        Pump();
    }
    std::unique_ptr<YBitmap> Shot() { return gallery.Shot(window.get()); }
};

YPoint CentreInWindow(YControl& control) {
    const YRect r = control.GetRectInWindow();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

TEST_F(CaptionWindows, ButtonsHitTestAndShowHoverAndPressedUnderTheMouse) {
    gallery.StartHeadless();
    style = ReadStyle(MakeLibrary(CaptionDefinition()));
    int32_t clicks = 0;
    auto* record = new YCaptionButton(YString("Pin"), YSharedText("P", 25), false);
    record->events[0].Add([&clicks](YControl&) { ++clicks; });
    window = MakeCaptionWindow(*style, {320, 120}, 0x01);
    window->AddCaptionButton(record);
    window->CreateWindow(YString("Caption"), {320, 120});
    window->ShowWindow();
    window->ActivateWindow(); // moves over an inactive window are not delivered
    Pump();
    YControl* pin = style->GetCaptionButtonControl(*window, *record);
    ASSERT_NE(pin, nullptr);
    YControl* close = YCaptionBar::Find(*window)->GetStandardButton(YCaptionBar::kClose);
    ASSERT_NE(close, nullptr);
    const YPoint at = CentreInWindow(*pin);
    const YRect pinRect = pin->GetRectInWindow();
    // A corner pixel of the button shows its state image, not its caption.
    const YPoint corner{pinRect.left + 1, pinRect.top + 1};
    EXPECT_EQ(YControl::FindDeepestChildAt(window.get(), at, true), pin);
    EXPECT_EQ(YControl::FindDeepestChildAt(window.get(), CentreInWindow(*close), true), close);
    EXPECT_NE(YControl::FindDeepestChildAt(window.get(), {pinRect.left - 3, at.y}, true), pin);
    EXPECT_TRUE(style->IsInCaption(*window, {5, 5}));

    EXPECT_EQ(Shot()->PixelAt(corner.x, corner.y).ToArgb() | 0xFF000000u, kNormal);
    MoveTo(at);
    EXPECT_EQ(window->GetHoveredControl(), pin) << at.x << "," << at.y;
    EXPECT_EQ(Shot()->PixelAt(corner.x, corner.y).ToArgb() | 0xFF000000u, kHighlighted);
    Button(true);
    EXPECT_EQ(Shot()->PixelAt(corner.x, corner.y).ToArgb() | 0xFF000000u, kClicked);
    Button(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Shot()->PixelAt(corner.x, corner.y).ToArgb() | 0xFF000000u, kHighlighted);
    MoveTo({5, 60});
    EXPECT_EQ(Shot()->PixelAt(corner.x, corner.y).ToArgb() | 0xFF000000u, kNormal);
    // The close button asks the window to close.
    MoveTo(CentreInWindow(*close));
    Button(true);
    Button(false);
    EXPECT_FALSE(window->IsOpen());
}

TEST_F(CaptionWindows, OnAnXServerTheCaptionShowsWhatTheHeadlessPaintGives) {
    style = kwtest::MakeShippedStyle("Charcoal");

    gallery.StartHeadless();
    Open(*style, 0x0F);
    const std::unique_ptr<YBitmap> headless = Shot();
    Stop();

    ASSERT_TRUE(gallery.StartOnXvfb(640, 480));
    Open(*style, 0x0F);
    ASSERT_EQ(Shot()->GetSize(), headless->GetSize());
    gallery.ExpectServerShows(window.get(), *headless);
    // The caption band holds the caption's text: light pixels on the dark band.
    int32_t light = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < headless->GetWidth(); ++x) light += (headless->PixelAt(x, y).ToArgb() & 0xFF) > 0xC0;
    EXPECT_GT(light, 0);
}

TEST_F(CaptionBarTest, CaptionTextIsBlackOnAnInvertedBandAndWhiteOnAPlainOne) {
    for (const bool inverted : {false, true}) {
        const std::string definition = Definition(
            "", std::string("<window><image borderx=\"2\" bordery=\"2\">") + Flat("normal", 0xFF808080u) +
                    "</image><normalcaption captionheight=\"20\"><normal color=\"808080\" gradient=\"0\" "
                    "cornertype=\"Normal\" inversion=\"" +
                    (inverted ? "Inverted" : "Not inverted") + "\"/></normalcaption></window>");
        auto style = ReadStyle(MakeLibrary(definition));
        auto window = MakeCaptionWindow(*style, {200, 40}, 0);
        window->LayoutWindow();
        YBitmap target(200, 40);
        YDrawerToYBitmap drawer(&target, false);
        drawer.SetClipRectangle(YRect{0, 0, 199, 39});
        style->PaintElement(*window, drawer, 1);
        int32_t darkest = 255, brightest = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                const YColor p = target.PixelAt(x, y);
                darkest = std::min<int32_t>(darkest, p.green);
                brightest = std::max<int32_t>(brightest, p.green);
            }
        // The band is 0x80: black text only darkens it, white text only lightens it (a glyph's
        // edges and its faint shadow stay near the band).
        if (inverted) {
            EXPECT_LT(darkest, 0x40);
            EXPECT_LE(brightest, 0x80);
        } else {
            EXPECT_GE(darkest, 0x70);
            EXPECT_GT(brightest, 0xC0);
        }
    }
}

// A window whose caption bar shows a caption text of its own (the system title being another) sizes
// the text area for what it shows, and paints that text.
TEST_F(CaptionBarTest, TheTextAreaIsAsWideAsTheCaptionTextTheBarShows) {
    auto style = ReadStyle(MakeLibrary(CaptionDefinition()));
    auto window = MakeCaptionWindow(*style, {400, 60}, 0);
    const auto areaWidth = [&] {
        window->LayoutWindow();
        return YCaptionBar::Find(*window)->GetTextArea()->GetSize().width;
    };
    window->SetCaption(YString("Short"), 2);
    const int32_t plain = areaWidth();
    window->SetCaption(YString("A system title far wider than the caption the bar shows"), 2);
    const int32_t wide = areaWidth();
    ASSERT_GT(wide, plain);
    window->SetCaptionText(YSharedText("Short", 0));
    // The text object keeps its own small margins: about the plain width, far from the title's.
    const int32_t shown = areaWidth();
    EXPECT_GE(shown, plain);
    EXPECT_LE(shown, plain + 8);

    // What is painted is the caption text, not the title: the lit columns fit the short area.
    YBitmap target(400, 60);
    target.Fill(YColor::FromArgb(0xFF000000u));
    YControlDrawerToYBitmap drawer(&target, window.get(), 1, style.get(), false, 0);
    drawer.SetClipRectangle(YRect{0, 0, 399, 59});
    style->PaintElement(*window, drawer, 1);
    int32_t first = 400, last = -1;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 400; ++x)
            if (target.PixelAt(x, y).red > 0xC0) first = std::min(first, x), last = std::max(last, x);
    ASSERT_GE(last, first);
    EXPECT_LT(last - first + 1, plain);
}

// The caption bar writes and measures its caption under the window's caption case, whatever the case
// of the window's other texts; a plain caption follows only the style's option. The window's own
// flag is back afterwards.
TEST_F(CaptionBarTest, TheCaptionFollowsTheCaptionCaseFlagAndTheStylesOption) {
    struct Case {
        bool styleOption, textObject, textFlag, captionFlag, upper;
    } cases[] = {
        {true, true, true, true, true},     {true, true, false, true, true},   {true, true, true, false, false},
        {false, true, true, true, false},   {true, false, false, false, true}, {false, false, true, true, false},
    };
    struct Look {
        int32_t areaWidth;
        std::vector<uint32_t> band;
    };
    const auto look = [](YTexturedStyle& style, const char* caption, bool textObject, bool textFlag,
                         bool captionFlag) {
        auto window = MakeCaptionWindow(style, {300, 40}, 0);
        // A caption text object shows in the bar only where it differs from the system title.
        window->SetCaption(YString::FromCString(textObject ? "Title" : caption), 2);
        if (textObject) window->SetCaptionText(YSharedText(caption, 0));
        window->enableUpperCase = textFlag;
        window->upperCaseCaption = captionFlag;
        window->LayoutWindow();
        YBitmap target(300, 40);
        target.Fill(YColor::FromArgb(0xFF000000u));
        YControlDrawerToYBitmap drawer(&target, window.get(), 1, &style, false, 0);
        drawer.SetClipRectangle(YRect{0, 0, 299, 39});
        style.PaintElement(*window, drawer, 1);
        EXPECT_EQ(window->enableUpperCase, textFlag) << caption;
        Look result{YCaptionBar::Find(*window)->GetTextArea()->GetSize().width, {}};
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 300; ++x) result.band.push_back(target.PixelAt(x, y).ToArgb());
        return result;
    };
    for (const Case& c : cases) {
        auto style = ReadStyle(
            MakeLibrary(CaptionDefinition("captionheight=\"20\"", c.styleOption ? "" : "EnableUpperCase=\"0\"")));
        const std::string label = std::string("option ") + (c.styleOption ? "on" : "off") +
                                  (c.textObject ? ", text object" : ", plain") + ", text flag " +
                                  std::to_string(c.textFlag) + ", caption flag " + std::to_string(c.captionFlag);
        const Look shown = look(*style, "caption", c.textObject, c.textFlag, c.captionFlag);
        const Look capitals = look(*style, "CAPTION", c.textObject, c.textFlag, c.captionFlag);
        EXPECT_EQ(shown.areaWidth == capitals.areaWidth, c.upper) << label;
        EXPECT_EQ(shown.band == capitals.band, c.upper) << label;
    }
}
