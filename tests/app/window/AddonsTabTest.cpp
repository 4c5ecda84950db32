#include "WindowTestSupport.h"

#include "app/window/YAddonsTab.h"
#include "delivery/YContentPacks.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "gui/controls/YStatic.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/settings/YGlobalSettings.h"
#include "installer/YInstallItem.h"

using namespace wintest;
namespace pw = platform::window;
namespace fs = std::filesystem;

namespace {

constexpr char kAddons[] =
    "<products server=\"http://127.0.0.1:9\">\n"
    "  <item name=\"Strings\" type=\"Fennmoor\" url=\"/download/addons/Strings.yproduct\" image=\"/download/pics/strings.png\" "
    "www=\"/strings\" price=\"20 EUR\" size=\"1 GB\">Lush[p]strings</item>\n"
    "  <item name=\"Kit\" type=\"Gullwick\" essential=\"1\" url=\"/download/addons/Kit.ygullwickpack\" image=\"kit.png\" "
    "www=\"/kit\"/>\n"
    "  <item name=\"Brass\" url=\"/download/addons/Brass.yproduct\" image=\"/download/pics/brass.png\" www=\"/brass\" "
    "minversion=\"99.00\"/>\n"
    "  <item name=\"Future\" type=\"Fennmoor\" beta=\"1\" url=\"/download/addons/Future.yproduct\" image=\"f.png\" www=\"/f\"/>\n"
    "</products>\n";

class AddonsTab : public AppWindow {
protected:
    YAddonsTab& Build(const char* list = kAddons) {
        WriteText(Download() + "/PRODUCTSX.xml", list);
        window = MakeStyledWindow("Main", {1000, 700});
        Start(window);
        tab = new YAddonsTab(window, *app);
        window->SetClientControl(tab);
        tab->ApplyFilter();
        Open(window);
        return *tab;
    }
    void SetContentFolders(const std::string& gullwick, const std::string& samples) {
        app->GetGullwickFolder() = Y(gullwick);
        GetGlobalSettings().sampleRoot = Y(samples);
    }
    YInstallItem& Addon(int32_t index) { return *app->GetAddonItems()[static_cast<size_t>(index)]; }
    static std::string StatusOf(YAddonsTab& page, int32_t index) {
        YString text;
        page.GetRowStatus(index)->GetCaptionHandle()->GetText(text);
        return N(text);
    }
    static std::string ButtonOf(YAddonsTab& page, int32_t index) {
        YString text;
        page.GetRowButton(index)->GetCaptionHandle()->GetText(text);
        return N(text);
    }

    YControl* window = nullptr;
    YAddonsTab* tab = nullptr;
};

} // namespace

// The information markup escapes the name and the price; the description is markup of its own,
// in which only "[p]" (not "[P]") becomes a paragraph.
TEST(AddonInformation, EscapesNameAndPriceAndKeepsTheDescriptionsMarkup) {
    const struct {
        const char *name, *price, *description;
        bool essential;
        const char* markup;
    } cases[] = {
        {"Kit", "Essential!", "A[p]B[P]C", true,
         "<center><l1>Kit</l1><spacer><spacer><i><cgreen>Essential!</cgreen></i><p>A<p>B[P]C"},
        {"<b>Bold</b>", "5 & 6", "x<cred>y", false,
         "<center><l1>&lt;b&gt;Bold&lt;/b&gt;</l1><spacer><spacer><i><cred>5 &amp; 6</cred></i><p>x<cred>y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(MakeAddonInformation(Y(c.name), Y(c.price), c.essential, Y(c.description))), c.markup) << c.name;
}

// One box per type (an addon without one is a "Fennmoor" addon), one row per addon in list order,
// beta rows hidden, rows of unchecked types disabled; a picture that is no image is not kept.
TEST_F(AddonsTab, RowsTypesAndPictures) {
    WriteText(dataFolder + "/kit.png", "not an image");
    YAddonsTab& page = Build();
    std::vector<std::string> types;
    for (YCheckBox* box : page.GetTypeBoxes()) types.push_back(N(box->GetName()));
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"Fennmoor", "Gullwick"}));
    ASSERT_EQ(page.GetRowCount(), 4);
    EXPECT_EQ(N(page.GetRowPanel(0)->GetName()), "Strings");
    EXPECT_TRUE(page.GetRowPanel(0)->IsVisible());
    EXPECT_FALSE(page.GetRowPanel(3)->IsVisible());
    // An addon that is neither installed nor queued shows no status, only its button.
    EXPECT_EQ(StatusOf(page, 0), "");
    EXPECT_FALSE(page.GetRowStatus(0)->IsVisible());
    EXPECT_FALSE(fs::exists(dataFolder + "/kit.png"));
    EXPECT_FALSE(fs::exists(dataFolder + "/strings.png"));
    EXPECT_EQ(page.GetScroller()->minClientSize.height, 200);

    YCheckBox* gullwick = nullptr;
    for (YCheckBox* box : page.GetTypeBoxes())
        if (N(box->GetName()) == "Gullwick") gullwick = box;
    gullwick->Toggle();
    EXPECT_FALSE(page.GetRowPanel(1)->IsEnabled());
    EXPECT_TRUE(page.GetRowPanel(0)->IsEnabled());
    EXPECT_EQ(*app->GetAddonFilter().Lookup("Gullwick"), 0);
}

// The filter row's boxes and "Install all" use the style's "large1", font number 4.
TEST_F(AddonsTab, TheFilterRowUsesTheLarge1Font) {
    YAddonsTab& page = Build();
    ASSERT_FALSE(page.GetTypeBoxes().empty());
    std::vector<YControl*> controls(page.GetTypeBoxes().begin(), page.GetTypeBoxes().end());
    controls.push_back(page.GetInstallAllButton());
    for (YControl* control : controls) EXPECT_EQ(control->GetFontIndex(), 4) << N(control->GetName());
}

// The type boxes stand in the order of the type map's buckets (the case-insensitive text hash of
// the type, modulo 32), not in the order of the list: Fennmoor 6, Orchestral 9, Drums and
// Gullwick 13 (sorted within the bucket), Pads 25.
TEST_F(AddonsTab, TypeBoxesFollowTheTypeMapsBuckets) {
    std::string list = "<products server=\"http://127.0.0.1:9\">";
    for (const char* type : {"Pads", "Gullwick", "Orchestral", "Drums", "Fennmoor"})
        list += std::string("<item name=\"") + type + "Pack\" type=\"" + type + "\" url=\"/a/" + type +
                ".yproduct\" image=\"x.png\"/>";
    list += "</products>";
    YAddonsTab& page = Build(list.c_str());
    std::vector<std::string> types;
    for (YCheckBox* box : page.GetTypeBoxes()) types.push_back(N(box->GetName()));
    EXPECT_EQ(types, (std::vector<std::string>{"Fennmoor", "Orchestral", "Drums", "Gullwick", "Pads"}));
}

// F1 on any row's "Download & Install" button explains that button, not the whole window.
TEST_F(AddonsTab, EveryRowButtonAnswersHelpWithItsOwnText) {
    YAddonsTab& page = Build();
    ASSERT_GE(page.GetRowCount(), 2);
    for (int32_t row = 0; row < page.GetRowCount(); ++row) {
        const std::string help = N(page.GetRowButton(row)->GetContextHelpText());
        EXPECT_EQ(help.rfind("<name>Download & Install</name> button puts the addon", 0), 0u) << "row " << row;
        EXPECT_NE(help.find("stop/pause"), std::string::npos) << "row " << row;
    }
    // What the rows' container gathers holds that text once and every row's web button.
    const std::string gathered = N(page.GetScroller()->GetInnerContainer()->GatherHelpText());
    const auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = gathered.find(part); at != std::string::npos; at = gathered.find(part, at + 1)) ++n;
        return n;
    };
    size_t shownRows = 0;
    for (int32_t row = 0; row < page.GetRowCount(); ++row) shownRows += page.GetRowButton(row)->GetParent()->IsVisible();
    ASSERT_GE(shownRows, 2u);
    EXPECT_EQ(count("stop/pause"), 1u);
    EXPECT_EQ(count("<name>Download & Install</name>"), shownRows + 1);
}

// An essential addon's row is tinted red; the others take the style's panel colour.
TEST_F(AddonsTab, AnEssentialRowIsTintedRed) {
    YAddonsTab& page = Build();
    window->InvalidateWholeWindow();
    Pump();
    YBitmap shot;
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window, &shot));
    // A point of the row's own ground, clear of its texts and buttons.
    const auto ground = [&](int32_t row) {
        const YRect r = page.GetRowPanel(row)->GetRectInWindow();
        return shot.PixelAt(r.left + 6, (r.top + r.bottom) / 2);
    };
    const YColor plain = ground(0), essential = ground(1);
    // The tint leans the ground towards red: red stands above green and blue, by more than on a
    // plain row.
    const auto redLead = [](YColor c) { return int(c.red) - std::max(int(c.green), int(c.blue)); };
    EXPECT_GT(redLead(essential), redLead(plain)) << int(essential.red) << "," << int(essential.green) << ","
                                                  << int(essential.blue);
    EXPECT_GT(redLead(essential), 0);
}

// The web button of an addon without a web page does nothing, and says nothing either.
TEST_F(AddonsTab, WebButtonWithoutWebPageDoesNothing) {
    YAddonsTab& page = Build("<products server=\"http://127.0.0.1:9\">"
                             "<item name=\"Plain\" url=\"/download/addons/Plain.yproduct\" image=\"p.png\"/></products>");
    app->StopWorker();
    ASSERT_EQ(page.GetRowCount(), 1);
    page.OnWebPage(0);
    EXPECT_TRUE(side->errors.empty());
    EXPECT_TRUE(side->infos.empty());
}

TEST_F(AddonsTab, EmptyListGivesNoRowsAndNoBoxes) {
    YAddonsTab& page = Build("<products server=\"http://127.0.0.1:9\"/>");
    EXPECT_EQ(page.GetRowCount(), 0);
    EXPECT_TRUE(page.GetTypeBoxes().empty());
    EXPECT_NE(page.GetScroller()->minClientSize.height, 200);
    EXPECT_NE(page.GetInstallAllButton(), nullptr);
}

// A button shows its caption centred both ways, also a caption given after the button was made:
// the manual install button's and a row button's while its download is queued and afterwards.
TEST_F(AddonsTab, ButtonCaptionsStayCentredWhenTheyChange) {
    YAddonsTab& page = Build();
    app->StopWorker();
    SetContentFolders(temp / "Gullwick", temp / "Samples");
    const auto alignment = [](YButton* button) { return button->GetCaptionHandle()->Get()->alignment; };
    EXPECT_EQ(alignment(page.GetManualButton()), 0);
    page.OnDownloadInstall(0);
    ASSERT_EQ(ButtonOf(page, 0), "Stop download");
    EXPECT_EQ(alignment(page.GetRowButton(0)), 0);
    page.OnDownloadInstall(0);
    ASSERT_EQ(ButtonOf(page, 0), "Download & Install");
    EXPECT_EQ(alignment(page.GetRowButton(0)), 0);
}

// "Download & Install": an empty Gullwick folder refuses even a Fennmoor addon; otherwise it
// toggles the queue and saves the state; an addon for newer plug-ins is refused with the version.
TEST_F(AddonsTab, DownloadAndInstallQueuesAndChecks) {
    YAddonsTab& page = Build();
    app->StopWorker();
    SetContentFolders("", (temp / "Samples"));
    page.OnDownloadInstall(0);
    ASSERT_EQ(side->errors.size(), 1u);
    EXPECT_NE(side->errors[0].find("Please specify the Gullwick factory path first."), std::string::npos);
    EXPECT_FALSE(Addon(0).IsQueued());

    SetContentFolders(temp / "Same", temp / "same");
    page.OnDownloadInstall(0);
    EXPECT_NE(side->errors.back().find("are different"), std::string::npos);

    SetContentFolders(temp / "Gullwick", temp / "Samples");
    page.OnDownloadInstall(0);
    EXPECT_TRUE(Addon(0).IsQueued());
    EXPECT_EQ(StatusOf(page, 0), "Queued");
    EXPECT_NE(ReadText(dataFolder + "/Settings.xml").find("Download=\"1\""), std::string::npos);
    // A queued addon's row shows its status beside a button that stops the download; once laid
    // out, the two share the row 50 to 30.
    EXPECT_TRUE(page.GetRowStatus(0)->IsVisible());
    EXPECT_EQ(ButtonOf(page, 0), "Stop download");
    Pump();
    page.RefreshRows();
    EXPECT_EQ(page.GetRowButton(0)->layoutRatioX, 50);
    EXPECT_EQ(page.GetRowStatus(0)->layoutRatioX, 30);
    page.OnDownloadInstall(0);
    EXPECT_FALSE(Addon(0).IsQueued());
    EXPECT_FALSE(page.GetRowStatus(0)->IsVisible());
    EXPECT_EQ(ButtonOf(page, 0), "Download & Install");
    EXPECT_EQ(page.GetRowButton(0)->layoutRatioX, 80);
    // An installed addon shows its version in the style's colour 4 and no button.
    Addon(0).SetInstalled(true);
    Addon(0).UpdateStateTexts();
    page.RefreshRows();
    EXPECT_FALSE(page.GetRowButton(0)->IsVisible());
    EXPECT_EQ(StatusOf(page, 0).rfind("Installed version ", 0), 0u);
    EXPECT_EQ(page.GetRowStatus(0)->GetCaptionHandle()->Get()->colorIndex, 4);

    page.OnDownloadInstall(2);
    EXPECT_EQ(side->infos.back(),
              "To download and install this addon, you need to install at least version 99.00 of Tovarine plugins.");
    EXPECT_FALSE(Addon(2).IsQueued());
}

// A double click on an installed addon's status offers to mark it not installed; on one that is
// not installed it asks nothing.
TEST_F(AddonsTab, StatusDoubleClickMarksNotInstalled) {
    YAddonsTab& page = Build();
    app->StopWorker();
    SetContentFolders(temp / "Gullwick", temp / "Samples");
    const auto doubleClick = [&](int32_t row) {
        YControl* status = page.GetRowStatus(row);
        const YRect at = status->GetRectInWindow();
        const pw::Point screen = pw::ClientToScreen(BackEnd()->GetNativeHandle(window),
                                                    {(at.left + at.right) / 2, (at.top + at.bottom) / 2});
        pw::AdvanceManualClock(1000);
        pw::InjectMouseMove(screen);
        for (int i = 0; i < 2; ++i) {
            pw::InjectMouseButton(0, true);
            pw::InjectMouseButton(0, false);
            pw::AdvanceManualClock(10);
        }
        Pump();
        GetWindows()->OnTimer();
    };
    doubleClick(0);
    EXPECT_TRUE(side->questions.empty());
    Addon(0).SetInstalled(true);
    Addon(0).UpdateStateTexts();
    page.RefreshRows();
    Pump();
    side->answers = {true};
    doubleClick(0);
    ASSERT_EQ(side->questions.size(), 1u);
    EXPECT_EQ(side->questions[0],
              "Do you want to mark this addon \"not installed\", so the engine can redownload and reinstall it?");
    EXPECT_FALSE(Addon(0).IsInstalled());
    EXPECT_NE(ReadText(dataFolder + "/Settings.xml").find("Installed=\"0\""), std::string::npos);
}

// "Install all" queues the offered addons, beta ones too, and skips those for newer plug-ins;
// dropped files keep only the addon kinds.
TEST_F(AddonsTab, InstallAllAndDroppedFiles) {
    YAddonsTab& page = Build();
    app->StopWorker();
    side->answers = {false};
    page.OnInstallAll();
    EXPECT_FALSE(Addon(0).IsQueued());
    side->answers = {true};
    page.OnInstallAll();
    const bool queued[] = {true, true, false, true};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Addon(i).IsQueued(), queued[i]) << i;

    YStringArray dropped;
    dropped.Add("/x/Pack.txt");
    dropped.Add("/x/Drums.YGULLWICKPACK");
    dropped.Add("/x/Keys.yproduct");
    page.OnFilesDropped(dropped);
    std::vector<std::string> kept;
    for (const YString& path : app->GetManualAddonFiles()) kept.push_back(N(path));
    EXPECT_EQ(kept, (std::vector<std::string>{"/x/Drums.YGULLWICKPACK", "/x/Keys.yproduct"}));
}

// "Install manually/3rd party addons": the files chosen in the file window join the manual queue;
// without the content folders no window opens.
TEST_F(AddonsTab, ChosenAddonFilesJoinTheQueue) {
    YAddonsTab& page = Build();
    app->StopWorker();
    SetContentFolders("", "");
    page.OnInstallAddonFiles();
    EXPECT_EQ(side->errors.size(), 1u);

    SetContentFolders(temp / "Gullwick", temp / "Samples");
    const std::string folder = temp / "mine";
    WriteText(folder + "/A.ygullwickpack", "a");
    WriteText(folder + "/B.yproduct", "b");
    // Other files are not offered.
    WriteText(folder + "/C.txt", "c");
    WriteText(folder + "/D.yproduct.zip", "d");
    app->GetManualAddonFiles().Add("/earlier.yproduct");
    Script({Inspect([&](YControl& fileWindow) {
                auto& files = static_cast<YFileSelectionWindow&>(fileWindow);
                files.GetSelector()->ShowPath(Y(folder + "/A.ygullwickpack"));
                YListBox* list = files.GetSelector()->GetList();
                ASSERT_EQ(list->GetCount(), 2);
                list->SetItemSelected(0, true, false);
                list->SetItemSelected(1, true, false);
            }),
            ClickOn("ok")});
    page.OnInstallAddonFiles();
    std::vector<std::string> queue;
    for (const YString& path : app->GetManualAddonFiles()) queue.push_back(N(path));
    EXPECT_EQ(queue, (std::vector<std::string>{"/earlier.yproduct", folder + "/A.ygullwickpack", folder + "/B.yproduct"}));
}

// "Uninstall addons": no descriptions gives the note and no window; descriptions named alike
// (letter case aside) give one row, and checking it marks both and raises the removal request.
TEST_F(AddonsTab, UninstallListMarksDescriptions) {
    YAddonsTab& page = Build();
    app->StopWorker();
    const std::string logFolder = N(GetInstallLogPath());
    fs::remove_all(logFolder);
    fs::create_directories(logFolder);
    page.OnUninstallAddons();
    ASSERT_EQ(side->infos.size(), 1u);
    EXPECT_NE(side->infos[0].find("There are no addons, that could be uninstalled."), std::string::npos);

    WriteText(logFolder + "/a.xml", "<install name=\"Strings\"/>");
    WriteText(logFolder + "/b.xml", "<install name=\"strings\"/>");
    WriteText(logFolder + "/Nameless.xml", "<install/>");
    WriteText(logFolder + "/broken.xml", "");
    std::vector<std::string> rows;
    Script({Inspect([&](YControl& listWindow) {
                auto* list = static_cast<YListBox*>(FindDialogControl(listWindow, "List"));
                ASSERT_NE(list, nullptr);
                for (int32_t i = 0; i < list->GetCount(); ++i) rows.push_back(N(list->GetItem(i)->GetText()));
                list->SetItemCheck(0, 1, false);
            }),
            ClickOn("Ok")});
    page.OnUninstallAddons();
    EXPECT_EQ(rows, (std::vector<std::string>{"Strings", "Nameless"}));
    auto& descriptions = app->GetInstalledAddonRecords();
    ASSERT_EQ(descriptions.size(), 3u);
    EXPECT_EQ(app->GetInstalledAddonFileNames().GetCount(), 3);
    int marked = 0;
    for (const auto& description : descriptions) marked += description->HasAttribute("uninstallflag") ? 1 : 0;
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(app->removeAddonsRequest.load(), 1);
    page.OnUninstallAddons();
    EXPECT_EQ(side->infos.back(),
              "Addon(s) uninstallation already in progress, please wait until it's finished and try again.");
    fs::remove_all(logFolder);
}
