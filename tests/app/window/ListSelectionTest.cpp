#include "WindowTestSupport.h"

#include "app/window/YAddonsTab.h"
#include "app/window/YFolderChooser.h"
#include "app/window/YListSelectionWindow.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YListItem.h"

using namespace wintest;
namespace pw = platform::window;

namespace {

class ListSelection : public dlgtest::Dialogs {};

YStringArray NameArray(std::initializer_list<const char*> names) {
    YStringArray array;
    for (const char* name : names) array.Add(YString::FromCString(name));
    return array;
}

std::vector<std::string> Narrowed(const YStringArray& names) {
    std::vector<std::string> out;
    for (const YString& name : names) out.push_back(N(name));
    return out;
}

} // namespace

// A double click on a row confirms the window exactly as "Ok" does, keeping the rows' states.
TEST_F(ListSelection, DoubleClickConfirmsLikeOk) {
    YStringArray chosen;
    Script({Inspect([](YControl& window) {
                auto* list = static_cast<YListBox*>(FindDialogControl(window, "List"));
                ASSERT_NE(list, nullptr);
                list->SetItemCheck(2, 1, false);
                YRect row;
                list->GetItemRect(row, 1);
                const YRect at = list->GetRectInWindow();
                const pw::Point screen = pw::ClientToScreen(
                    GetWindows()->GetBackEnd()->GetNativeHandle(&window),
                    {at.left + (row.left + row.right) / 2, at.top + (row.top + row.bottom) / 2});
                pw::AdvanceManualClock(1000);
                pw::InjectMouseMove(screen);
                for (int i = 0; i < 2; ++i) {
                    pw::InjectMouseButton(0, true);
                    pw::InjectMouseButton(0, false);
                    pw::AdvanceManualClock(10);
                }
            })});
    EXPECT_TRUE(RunListSelection(nullptr, "Uninstall", "Uninstall addons",
                                 NameArray({"Strings", "Drums", "Bass"}), false, chosen));
    // The double click's first press selected its row; the check given before stays.
    EXPECT_EQ(Narrowed(chosen), (std::vector<std::string>{"Drums", "Bass"}));
    EXPECT_EQ(windowTitle, "Uninstall addons");
}

// "Ok" gives the selected and the checked rows in list order; "Cancel" gives nothing.
TEST_F(ListSelection, OkReturnsSelectedAndCheckedRowsCancelNothing) {
    YStringArray chosen;
    const auto pick = Inspect([](YControl& window) {
        auto* list = static_cast<YListBox*>(FindDialogControl(window, "List"));
        list->SetItemSelected(0, true, false);
        list->SetItemCheck(2, 1, false);
    });
    Script({pick, ClickOn("Ok")});
    EXPECT_TRUE(
        RunListSelection(nullptr, "AddonsSelection", "Select", NameArray({"A", "B", "C"}), true, chosen));
    EXPECT_EQ(Narrowed(chosen), (std::vector<std::string>{"A", "C"}));
    YStringArray untouched = NameArray({"kept"});
    Script({pick, ClickOn("Cancel")});
    EXPECT_FALSE(
        RunListSelection(nullptr, "AddonsSelection", "Select", NameArray({"A", "B", "C"}), true, untouched));
    EXPECT_EQ(Narrowed(untouched), std::vector<std::string>{"kept"});
}

// Without the buttons flag the window offers "Ok" alone; rows compare without regard to case.
TEST_F(ListSelection, OkOnlyWindowAndCaseBlindRows) {
    YListSelectionWindow window(nullptr, "Only", "Only", false);
    window.AddRow("Strings");
    window.AddRow("strings");
    EXPECT_NE(FindDialogControl(window, "Ok"), nullptr);
    EXPECT_EQ(FindDialogControl(window, "Cancel"), nullptr);
    YListBox* list = window.GetList();
    EXPECT_EQ(list->GetItem(0)->Compare(*list->GetItem(1)), 0);
}

// The list asks for sixteen of its own rows, whatever height the style gives a row.
TEST_F(ListSelection, ListAsksForSixteenRows) {
    YListSelectionWindow window(nullptr, "Uninstall", "Uninstall addons", true);
    for (const char* name : {"Strings", "Drums", "Bass"}) window.AddRow(YString::FromCString(name));
    YListBox* list = window.GetList();
    const int32_t height = list->GetMinimalSize().height;
    const int32_t row = list->GetRowHeight();
    ASSERT_GT(row, 0);
    EXPECT_GE(height, 16 * row);
    EXPECT_LT(height, 17 * row) << "row height " << row;
}

// Folders for plug-ins and content never lie in the program's own data folder or its package cache.
TEST(FolderChoice, RefusesTheDataFolderAndWhatLiesInIt) {
    const struct {
        const char* folder;
        bool allowed;
    } cases[] = {
        {"/home/u/.local/share/Tovarine/Downloader", false},
        {"/home/u/.local/share/Tovarine/Downloader/", false},
        {"/home/u/.local/share/Tovarine/Downloader/PKG", false},
        {"/HOME/u/.local/share/Tovarine/downloader/PKG/x", false},
        {"/home/u/.local/share/Tovarine/DownloaderX", true},
        {"/home/u/.vst", true},
        {"/home/u/.local/share/Tovarine", true},
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedContentFolder(Y(c.folder), "/home/u/.local/share/Tovarine/Downloader"), c.allowed)
            << c.folder;
}

namespace {

class WindowSide : public AppWindow {};

} // namespace

// The offline panel's "Addons" opens the list window over the addons; its choice, in list order,
// becomes the offline data's selection. The text viewer shows its text in a window of the title.
TEST_F(WindowSide, AddonChoiceAndTextViewerOpenTheirWindows) {
    WriteText(Download() + "/PRODUCTSX.xml",
              "<products server=\"http://127.0.0.1:9\"><item name=\"Strings\" url=\"/download/s.yproduct\"/>"
              "<item name=\"Kit\" url=\"/download/k.ygullwickpack\"/><item name=\"Brass\" url=\"/download/b.yproduct\"/>"
              "</products>");
    YControl* window = MakeStyledWindow("Main", {900, 600});
    Start(window);
    app->StopWorker();
    auto* page = new YAddonsTab(window, *app);
    window->SetClientControl(page);
    Open(window);

    std::string listTitle;
    Script({Inspect([&](YControl& listWindow) {
                listTitle = N(listWindow.GetCaption());
                auto* list = static_cast<YListBox*>(FindDialogControl(listWindow, "List"));
                ASSERT_NE(list, nullptr);
                list->SetItemCheck(2, 1, false);
                list->SetItemCheck(0, 1, false);
            }),
            ClickOn("Ok")});
    app->OnAddonsSelection();
    EXPECT_EQ(listTitle, "Select which addons to download");
    EXPECT_EQ(Narrowed(app->GetSelectedAddonNames()), (std::vector<std::string>{"Strings", "Brass"}));
    // The window keeps its ticks: opened again it shows the last choice, and however it is closed,
    // "Cancel" too, what it shows chosen then is the selection.
    Script({Inspect([](YControl& listWindow) {
                auto* list = static_cast<YListBox*>(FindDialogControl(listWindow, "List"));
                EXPECT_EQ(list->GetItem(0)->GetCheck(), 1);
                EXPECT_EQ(list->GetItem(1)->GetCheck(), 0);
                list->SetItemCheck(0, 0, false);
                list->SetItemCheck(1, 1, false);
            }),
            ClickOn("Cancel")});
    app->OnAddonsSelection();
    EXPECT_EQ(Narrowed(app->GetSelectedAddonNames()), (std::vector<std::string>{"Kit", "Brass"}));
    Script({ClickOn("Cancel")});
    app->OnAddonsSelection();
    EXPECT_EQ(Narrowed(app->GetSelectedAddonNames()), (std::vector<std::string>{"Kit", "Brass"}));

    Script({CloseCommand()});
    side->ShowTextViewer("Removed files", "a\nb");
    EXPECT_EQ(windowTitle, "Removed files");
}
