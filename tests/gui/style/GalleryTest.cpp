// The gallery: a window of every element in every state, painted by the software drawer through
// the window system, at 1x and 2x. Its pictures are kept as goldens (written when missing, to be
// looked at); on an X server the screenshot and the server's pixels must equal them as well.

#include "StyleTestSupport.h"

#include "gui/control/YCaptionControl.h"
#include "gui/control/YControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YStyledControls.h"
#include "support/GalleryWindows.h"
#include "support/ShippedStyles.h"
#include "system/streams/YFileStream.h"

#include <gtest/gtest.h>

#include <map>

using namespace styletest;
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The rows: an element code, a caption type (the caption band and text of background elements) and
// the name written over the cells.
struct Row {
    int32_t code;
    int32_t captionType;
    const char* name;
};
constexpr Row kRows[] = {{2, 0, "window"},         {2, 1, "small"}, {3, 2, "normal"},
                         {4, 3, "large"},  {3, 0, "panel"},         {4, 0, "control"},
                         {5, 0, "display"},        {6, 0, "editor"},        {8, 0, "button"},
                         {9, 0, "captionbutton"},  {10, 0, "checkbox"},     {11, 0, "tracker"},
                         {12, 0, "vtracker"},      {13, 0, "rotator"},      {14, 0, "knob"},
                         {15, 0, "hscrollbar"},    {16, 0, "vscrollbar"},   {17, 0, "edit"},
                         {18, 0, "switcher"},      {19, 0, "value"},        {20, 0, "selector"},
                         {21, 0, "progressbar"},   {22, 0, "tabset"},       {23, 0, "menu"},
                         {24, 0, "menubar"}};
// normal, focused, highlighted, clicked, disabled.
constexpr uint8_t kStates[] = {1, 1 | 2, 1 | 4, 1 | 4 | 8, 0};
constexpr int32_t kCount = static_cast<int32_t>(std::size(kRows));

// The element name in a font the tests ship, whatever the machine has installed.
YFont& LabelFont(int32_t height) {
    static std::map<int32_t, std::unique_ptr<YFont>> fonts;
    auto& font = fonts[height];
    if (!font) {
        font = std::make_unique<YFont>();
        YFileStream file(YString::FromCString(kDejaVu), YFileStream::kRead);
        font->LoadFromStream(file, false, false, height, height);
    }
    return *font;
}

// One element in one state, its name written over it.
// Check boxes show their "on" mark, scroll bars a thumb over the middle third, trackers and
// progress bars the value 0.6.
class GalleryCell final : public YControl, public YStyledCheck, public YStyledScrollBar, public YStyledValues {
public:
    GalleryCell(YControl* parent, const Row& row, uint8_t state, int32_t scale)
        : YControl(parent, YString("cell")), m_state(state), m_label(YString::FromCString(row.name)), m_scale(scale) {
        SetControlType(row.code);
        // A caption row shows its name as the caption, beside the caption bar's Help button.
        if (row.captionType != 0) {
            SetCaption(m_label, row.captionType);
            m_label = YString();
        }
    }
    uint8_t GetPaintState() const override { return m_state; }
    int32_t GetCheckState() const override { return 1; }
    bool IsRadioButton() const override { return false; }
    int32_t GetValueCount() const override { return 1; }
    double GetNormalizedValue(int32_t) const override { return 0.6; }
    // Knobs and rotators write their name and value themselves.
    void GetNameText(YString& out) const override { out = m_label; }
    void GetValueText(YString& out) const override { out = YString("0.60"); }
    void UpdateThumbExtent(int32_t, int32_t, int32_t& start, int32_t& end) override {
        const int32_t length = GetControlType() == 15 ? GetSize().width : GetSize().height;
        start = length / 3;
        end = 2 * length / 3 - 1;
    }
    void PaintContent(YDrawer& drawer) override {
        if (IsKnob()) return;
        YColor color;
        drawer.GetColor(color, 0);
        YRect rect = GetClientRect();
        drawer.AlignedTextOut(LabelFont(9 * m_scale), rect, m_label, 1 | 8 | 0x10, color, 1);
    }

private:
    bool IsKnob() const { return GetControlType() == 13 || GetControlType() == 14; }

    uint8_t m_state;
    YString m_label;
    int32_t m_scale;
};

std::unique_ptr<YControl> BuildGallery(YTexturedStyle& style, int32_t scale) {
    const int32_t cellW = 92 * scale, cellH = 30 * scale, gap = 6 * scale;
    const YSize size{5 * (cellW + gap) + gap, kCount * (cellH + gap) + gap};
    auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("gallery"));
    window->SetStyle(&style);
    window->SetControlType(YControl::kWindow);
    // The cells stand outside any layout, where a window keeps room for their minimal sizes only:
    // the window keeps their whole rows below its caption.
    window->minClientSize = {0, size.height};
    for (int32_t row = 0; row < kCount; ++row)
        for (int32_t column = 0; column < 5; ++column) {
            auto* cell = new GalleryCell(window.get(), kRows[row], kStates[column], scale);
            const int32_t x = gap + column * (cellW + gap), y = gap + row * (cellH + gap);
            cell->SetRect({x, y, x + cellW - 1, y + cellH - 1});
        }
    window->CreateWindow(YString("Gallery"), size);
    window->ShowWindow();
    return window;
}

std::string GoldenPath(const char* styleName, int32_t scale) {
    return std::string(KW_SOURCE_DIR) + "/tests/gui/style/data/Gallery" + styleName + std::to_string(scale) + "x.png";
}

class GalleryWindow
    : public kwtest::GalleryTest<YTexturedStyle, ::testing::TestWithParam<std::pair<const char*, int32_t>>> {
protected:
    void SetUp() override {
        // The caption bar's buttons show their icons, as the button class's will.
        SetButtonMaker([](YControl* parent, const YString& name, const YSharedText& caption) -> YControl* {
            return new YCaptionControl(parent, name, caption);
        });
    }
    void TearDown() override {
        GalleryTest::TearDown();
        SetButtonMaker(nullptr);
    }
    void Show() {
        const auto [styleName, scale] = GetParam();
        style = kwtest::MakeShippedStyle(styleName, scale);
        window = BuildGallery(*style, scale);
    }
};

} // namespace

TEST_P(GalleryWindow, HeadlessEveryElementAndStatePaintsAsKept) {
    gallery.StartHeadless();
    Show();
    gallery.ExpectKeptPicture(window.get(), GoldenPath(GetParam().first, GetParam().second));
}

TEST_P(GalleryWindow, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    ASSERT_TRUE(gallery.StartOnXvfb(2200, 1900));
    Show();
    gallery.ExpectKeptPicture(window.get(), GoldenPath(GetParam().first, GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(Styles, GalleryWindow,
                         ::testing::Values(std::pair{"Charcoal", 1}, std::pair{"Charcoal", 2},
                                           std::pair{"Porcelain", 1}));
