/*
 * Paints the settings and addons pages at 100 % and 200 % and compares each with a kept picture. A
 * test sets the scale first, because the style, window size and file name all derive from it. The
 * Shoot methods then make the window, start the application, attach the page, fix its content and
 * hand over to Shoot for the screenshot.
 */
#include "WindowTestSupport.h"

#include "app/window/YAddonsTab.h"
#include "app/window/YSettingsTab.h"
#include "gui/controls/YEdit.h"
#include "support/GoldenPictures.h"

using namespace wintest;

namespace {

// The escaped cgreen tags become literal tags in the description once the XML is parsed.
constexpr char kPaintedAddons[] =
    "<products server=\"http://127.0.0.1:9\">\n"
    "  <item name=\"Strings\" type=\"Fennmoor\" url=\"/download/addons/Strings.yproduct\" www=\"/s\" price=\"20 EUR\" "
    "size=\"1 GB\">Lush strings[p]for &lt;cgreen&gt;everything&lt;/cgreen&gt;</item>\n"
    "  <item name=\"Kit\" type=\"Gullwick\" essential=\"1\" url=\"/download/addons/Kit.ygullwickpack\" www=\"/k\" "
    "size=\"300 MB\">The drum kit</item>\n"
    "</products>\n";

// The pages painted at a style's scale (1: 100 %, 2: 200 %), each in a window of its own.
class PagesGolden : public AppWindow {
protected:
    // Reads a plain member, not a test framework parameter, so a test that leaves scale alone
    // paints at 1.
    int32_t GetParam() const { return scale; }
    int32_t scale = 1;
    std::string GoldenPath(const char* page) const {
        // Scale 2 with page "settings" gives settings_200.png.
        return std::string(KW_SOURCE_DIR) + "/tests/app/window/data/" + page + "_" + std::to_string(GetParam() * 100) +
               ".png";
    }
    YControl* Window(YSize size) {
        // The fixture owns the style and the window gets a bare pointer; a second call would
        // destroy the style an earlier window still uses.
        scaled = ctlb::MakeStyle(GetParam());
        YControl* window = MakeWindow("Main", {size.width * GetParam(), size.height * GetParam()}, false);
        window->SetStyle(scaled.get());
        return window;
    }
    void Shoot(YControl* window, const char* page) {
        Open(window);
        window->InvalidateWholeWindow();
        // Lets the pending repaint run before the screenshot is taken.
        Pump();
        YBitmap shot;
        ASSERT_TRUE(BackEnd()->TakeScreenshot(window, &shot));
        kwtest::ExpectGoldenPicture(shot, GoldenPath(page));
    }
    void TearDown() override {
        // Windows go before the style they point to.
        owned.clear();
        scaled.reset();
        AppWindow::TearDown();
    }
    std::unique_ptr<ctlb::DejaVuStyle> scaled;

public:
    void ShootSettings();
    void ShootAddons();
};

} // namespace

TEST_F(PagesGolden, SettingsPageAt100) { ShootSettings(); }
TEST_F(PagesGolden, SettingsPageAt200) {
    scale = 2;
    ShootSettings();
}
TEST_F(PagesGolden, AddonsPageAt100) { ShootAddons(); }
TEST_F(PagesGolden, AddonsPageAt200) {
    scale = 2;
    ShootAddons();
}

void PagesGolden::ShootSettings() {
    YControl* window = Window({760, 520});
    Start(window);
    auto* page = new YSettingsTab(window, *app);
    window->SetClientControl(page);
    // Folders of the machine's own shown as fixed texts, so the picture is the same everywhere.
    const char* shown[] = {"/opt/VstPlugins/Tovarine", "/home/user/Downloads/Tovarine", "/opt/Gullwick", "/opt/Samples",
                           "/home/user/Offline"};
    // The texts are indexed by field, so the array needs at least kFieldCount entries, in the
    // enum's order.
    for (int32_t field = 0; field < YSettingsTab::kFieldCount; ++field)
        page->GetField(static_cast<YSettingsTab::Field>(field)).edit->SetText(Y(shown[field]));
    Shoot(window, "settings");
}

void PagesGolden::ShootAddons() {
    // Written before Start, so the list is already in place when the application comes up.
    WriteText(Download() + "/PRODUCTSX.xml", kPaintedAddons);
    YControl* window = Window({900, 420});
    Start(window);
    auto* page = new YAddonsTab(window, *app);
    window->SetClientControl(page);
    page->ApplyFilter();
    Shoot(window, "addons");
}

