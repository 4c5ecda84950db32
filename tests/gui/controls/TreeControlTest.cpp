// The tree control: rows built from the open items, selection moved by closing, keys and clicks,
// rows painted only in view, descriptions, and the open/checked/selected state written to the
// window state file and read back.

#include "TabSetSupport.h"

#include "../control/HeadlessWindows.h"
#include "support/WindowSystemTick.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/tree/YTreeControl.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "system/events/YEvent.h"
#include "system/events/YEventLock.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace tabtreetest;

// The user data folder is resolved once per process: one folder for the suite, removed at its end.
std::filesystem::path DataFolder() {
    // The static local runs the lambda on the first call, and later calls return the same path. A
    // test that touches the state file has to call this before its first save or load, because the
    // variable must be set before the program resolves its data folder. The process id in the name
    // keeps test processes that run side by side apart.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("kw_tree_state_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        // The last argument overwrites a value already in the environment, so a developer's own
        // data folder is not used by the suite.
        setenv("KW_USER_DATA_DIR", path.c_str(), 1);
        return path;
    }();
    return folder;
}
// Removes the folder after the last test. The path is put together again instead of calling
// DataFolder(), which would create the folder in runs where no test had asked for it.
class DataFolderCleanUp : public ::testing::Environment {
public:
    void TearDown() override {
        // With an error_code the call reports failure without throwing, and a folder that was
        // never created is no error at all.
        std::error_code ignored;
        std::filesystem::remove_all(
            std::filesystem::temp_directory_path() / ("kw_tree_state_" + std::to_string(::getpid())), ignored);
    }
};
// The initialiser registers the environment while the program's statics are set up, before main
// runs the tests. GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const kCleanUp = ::testing::AddGlobalTestEnvironment(new DataFolderCleanUp);

// Counts the rows painted.
class CountingTree : public YTreeControl {
public:
    using YTreeControl::YTreeControl;
    // Counts from construction or from the last reset; a test sets it back to 0 before painting a
    // second time.
    int32_t painted = 0;
    // Counts first and then forwards to the base class, so the tree still does its real painting.
    void PaintRow(YDrawer& drawer, const YRect& rect, const YRect& visible, int32_t row) override {
        ++painted;
        YTreeControl::PaintRow(drawer, rect, visible, row);
    }
};

// "Fruit" (Apple, Pear (Early, Late)), "Nuts" (Hazel), "Empty"; all closed.
constexpr const char* kTree =
    R"(<t type="treecontrol" name="tree" open="0"><item text="Root">)"
    R"(<item text="Fruit"><item text="Apple"/><item text="Pear"><item text="Early"/><item text="Late"/></item></item>)"
    R"(<item text="Nuts"><item text="Hazel"/></item><item text="Empty"/></item></t>)";

// Flattens the rows to their captions in row order, so one comparison checks both which items have
// a row and where they stand.
std::vector<std::string> RowTexts(const YTreeControl& tree) {
    std::vector<std::string> texts;
    for (const YTreeItem* item : tree.GetRows()) texts.push_back(Narrow(item->GetText()));
    return texts;
}

// Fixes the row height at 10 and the check box at 8 pixels, so the tests can work out click
// positions and scroll offsets by hand: unscrolled, row n covers y = 10 * n to 10 * n + 9.
class TreeControlTest : public StyledWindowTest {
protected:
    // The base class sets up first; the metrics must be in the style before a test makes and
    // measures a tree.
    void SetUp() override {
        StyledWindowTest::SetUp();
        style.SetMetric(YTreeControl::kMetricTreeItemHeight, 10);
        style.SetMetric(YTreeControl::kMetricCheckBoxSize, 8);
        RegisterStandardControls();
    }
    // A tree from the description, 200 x 100, laid out (scroll bar placed).
    YTreeControl* Make(const char* xml, YControl* parent = nullptr) {
        // The description is a local that is gone when Make returns, so the tree must have taken
        // what it needs from it by then.
        YXMLItem item;
        ReadDescription(item, xml);
        // The cast gives null both when nothing was created and when the type name led to another
        // class, so the one check below covers both.
        auto* tree = dynamic_cast<YTreeControl*>(
            YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), parent ? parent : window.get(), item, false));
        // The ASSERT macros return void and cannot be used in a function that returns a value,
        // hence EXPECT.
        EXPECT_NE(tree, nullptr);
        // Rectangle edges are inclusive: right 199 and bottom 99 make 200 x 100. The size has to
        // be set before LayoutChildren, which places the scroll bar within it.
        tree->SetRect({0, 0, 199, 99});
        tree->LayoutChildren();
        tree->Actualise();
        return tree;
    }
    // Takes the point in the control's own coordinates and shifts it by the control's place in the
    // window, since messages carry window positions. For a control at (20, 30) the point (10, 5)
    // is sent as (30, 35).
    static YControlMessage Message(YControl* control, int32_t type, YPoint point = {}, uint32_t key = 0,
                                   uint8_t state = 0) {
        YControlMessage message;
        message.type = type;
        message.control = control;
        const YPoint at = control->GetPositionInWindow();
        message.position = {point.x + at.x, point.y + at.y};
        message.key = key;
        message.inputState = state;
        return message;
    }
    // Hands the message straight to the control's OnMessage, not through the window, and returns
    // its answer; the key tests expect 1.
    static int32_t Send(YControl* control, int32_t type, YPoint point = {}, uint32_t key = 0, uint8_t state = 0) {
        YControlMessage message = Message(control, type, point, key, state);
        return control->OnMessage(message);
    }
};

TEST_F(TreeControlTest, RowsFollowOpenItemsAndTheHiddenRootLeavesItsChildrenOnTop) {
    YTreeControl* tree = Make(kTree);
    // "open" = 0 closed the root's children only.
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"Root", "Fruit", "Nuts", "Empty"}));
    // The complement is computed as an int, so the cast narrows the mask back to eight bits.
    // Changing the flag is followed by Actualise, after which the root's row is gone.
    tree->treeFlags &= static_cast<uint8_t>(~YTreeControl::kShowRoot);
    tree->Actualise();
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"Fruit", "Nuts", "Empty"}));
    // Depth is counted from the root even while the root is hidden, so the topmost visible items
    // have depth 1 and not 0. The x positions in the click test rest on this.
    EXPECT_EQ(tree->GetRows()[0]->GetDepth(), 1);
    tree->ToggleOpen(tree->GetRows()[0]);
    // Pear kept its own open flag under its closed parent.
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"Fruit", "Apple", "Pear", "Early", "Late", "Nuts", "Empty"}));
    // Closing an item whose descendant is current moves the selection to it.
    tree->SelectRow(3, false);
    // Rows are counted from 0: Fruit, Apple, Pear, Early, so row 3 is Early. The test stops here
    // if that fails, since the next step needs a current item below Fruit.
    ASSERT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "Early");
    // Early lies two levels below Fruit. Its parent Pear loses its row as well, so the selection
    // has to go up to the item that was closed.
    tree->ToggleOpen(tree->GetRows()[0]);
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "Fruit");
}

TEST_F(TreeControlTest, MakingAnItemVisibleOpensItsClosedAncestorsAndScrollsToIt) {
    YTreeControl* tree = Make(kTree);
    ASSERT_EQ(RowTexts(*tree), (std::vector<std::string>{"Root", "Fruit", "Nuts", "Empty"}));
    // The item pointers are kept across several rebuilds: the rows are a list of pointers to
    // items, and rebuilding that list leaves the items themselves in place.
    YTreeItem* fruit = tree->GetRows()[1];
    YTreeItem* pear = fruit->GetChild(1);
    // Pear is open by default under its closed parent. Closing it too puts two closed ancestors
    // above Late, so opening just the direct parent would not be enough.
    pear->SetOpen(false);
    tree->RebuildRows();
    YTreeItem* late = pear->GetChild(1);
    tree->MakeItemVisible(late);
    EXPECT_TRUE(fruit->IsOpen());
    EXPECT_TRUE(pear->IsOpen());
    EXPECT_EQ(RowTexts(*tree),
              (std::vector<std::string>{"Root", "Fruit", "Apple", "Pear", "Early", "Late", "Nuts", "Empty"}));
    // Ten rows fit 100 pixels of 10-pixel rows: nothing to scroll yet; a lower tree scrolls.
    EXPECT_EQ(tree->GetScrollPosition(), 0);
    // Bottom edge 29 makes the tree 30 pixels high, room for three rows. Layout and rows are
    // brought up to date before the item is asked for again, because the scroll offset depends on
    // both.
    tree->SetRect({0, 0, 199, 29});
    tree->LayoutChildren();
    tree->RebuildRows();
    tree->MakeItemVisible(late);
    // Late is row 5, so its bottom edge is at 6 * 10 = 60. The tree scrolls just far enough to put
    // that edge at the bottom of the 30-pixel view, which gives 30.
    EXPECT_EQ(tree->GetScrollPosition(), 6 * 10 - 30);
    // Captions and item state go through the tree's own names as well.
    EXPECT_EQ(Narrow(tree->GetItemCaption(late).Get()->text), "Late");
    // Pear is saved while open, closed by hand, and must be open again after loading, so the value
    // can come from the saved state alone.
    YXMLItem state;
    EXPECT_TRUE(tree->SaveItemState(pear, state));
    pear->SetOpen(false);
    tree->LoadItemState(pear, state);
    EXPECT_TRUE(pear->IsOpen());
}

TEST_F(TreeControlTest, KeysMoveTheSelectionOpenAndCheck) {
    YTreeControl* tree =
        Make(R"(<t type="treecontrol" showroot="0" itemchecks="1"><item><item text="A" hascheckbox="0">)"
             R"(<item text="A1"/></item><item text="B"/><item text="C"/></item></t>)");
    // Closes A, so that A1 has no row yet and the first Space has something to open.
    tree->SetOpenAll(tree->GetRoot(), false, true);
    tree->Actualise();
    ChangeCounter changes(*tree);
    ASSERT_EQ(RowTexts(*tree), (std::vector<std::string>{"A", "B", "C"}));
    // Nothing was selected in the description or by the test; the first row is current by itself.
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "A");
    // Space on an item without a check box opens it.
    EXPECT_EQ(Send(tree, YControlMessage::kKeyDown, {}, 0x20), 1);
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"A", "A1", "B", "C"}));
    // Opening A gave A1 a row, so reaching B takes two moves: A to A1, then A1 to B.
    Send(tree, YControlMessage::kKeyDown, {}, 0x28);
    Send(tree, YControlMessage::kKeyDown, {}, 0x28);
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "B");
    Send(tree, YControlMessage::kKeyDown, {}, 0x20);
    // B has no hascheckbox="0" of its own and gets a check box from the tree's itemchecks, so the
    // same key that opened A checks B.
    EXPECT_EQ(tree->GetCurrentItem()->GetCheck(), 1);
    Send(tree, YControlMessage::kKeyDown, {}, 0x23);
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "C");
    Send(tree, YControlMessage::kKeyDown, {}, 0x24);
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "A");
    Send(tree, YControlMessage::kKeyDown, {}, 0x26); // Up at the top: nothing
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "A");
    // Releasing a key is answered with 1 like the press, although it moves nothing.
    EXPECT_EQ(Send(tree, YControlMessage::kKeyUp, {}, 0x26), 1);
    // Checking B with Space and pressing Up on the first row add nothing to the count.
    EXPECT_EQ(changes.Run(), 5); // open, two moves, End, Home
}

// Clicks are told apart by x within the row, and the row by y. Both depend on what is open at that
// moment, so the order of the clicks matters.
TEST_F(TreeControlTest, ClicksToggleTheExpanderAndCheckBoxAndSelectElsewhere) {
    YTreeControl* tree =
        Make(R"(<t type="treecontrol" showroot="0" itemchecks="1" open="0"><item><item text="A"><item text="A1"/></item>)"
             R"(<item text="B"/></item></t>)");
    // Depth 1 at x0 = 0 + 2: the expander column is 4..18, the check box starts at 18.
    EXPECT_EQ(tree->GetHitArea({10, 5}), YControl::kHitLink);
    // The box is 8 pixels wide and covers x = 18 to 25, so 19 lies inside it.
    EXPECT_EQ(tree->GetHitArea({19, 5}), YControl::kHitLink);
    // With A closed, y = 15 falls in row 1, which is B.
    EXPECT_NE(tree->GetHitArea({10, 15}), YControl::kHitLink); // B has no children
    Send(tree, YControlMessage::kLeftDown, {10, 5});
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"A", "A1", "B"}));
    // 18 is the first pixel of the check box, right after the expander column, so this also pins
    // the border between the two.
    Send(tree, YControlMessage::kLeftDown, {18, 5});
    EXPECT_EQ(tree->GetRows()[0]->GetCheck(), 1);
    // The expander of an item without children selects the row.
    Send(tree, YControlMessage::kLeftDown, {10, 25});
    // A is open by now and A1 has row 1, so y = 25 falls in row 2, which is B.
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "B");
    // A double click on a caption opens or closes it.
    Send(tree, YControlMessage::kLeftDoubleClick, {60, 5});
    // The expander click had opened A, so the double click closes it and A1 loses its row.
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"A", "B"}));
}

// Opening and checking by input queue the tree's events with the tree and the item; no handler
// runs inside the input handler.
TEST_F(TreeControlTest, OpenAndCheckEventsAreQueuedWithTheTreeAndTheItem) {
    YTreeControl* tree =
        Make(R"(<t type="treecontrol" showroot="0" itemchecks="1" open="0"><item><item text="A"><item text="A1"/></item>)"
             R"(<item text="B"/></item></t>)");
    // The recorder is a local and goes before the fixture's window and its tree. Its destructor
    // disconnects it, so the events keep no pointer to a dead target.
    struct Recorder final : YEventTarget {
        int32_t calls = 0;
        void On(YEventArgs&) { ++calls; }
        ~Recorder() override { DisconnectAllEvents(); }
    } recorder;
    tree->openEvent.Connect<&Recorder::On>(&recorder);
    tree->checkEvent.Connect<&Recorder::On>(&recorder);
    YTreeItem* a = tree->GetRows()[0];
    // The cases run in this order on one tree: the expander click opens A and Enter closes it
    // again. Each names the event it must queue, held by reference so that the counts are read
    // from the tree's own event.
    const struct {
        const char* input;
        int32_t type;
        YPoint at;
        uint32_t key;
        YControlEvent& event;
    } cases[] = {{"expander click", YControlMessage::kLeftDown, {10, 5}, 0, tree->openEvent},
                 {"check box click", YControlMessage::kLeftDown, {18, 5}, 0, tree->checkEvent},
                 {"Enter", YControlMessage::kKeyDown, {}, 0x0D, tree->openEvent}};
    // The pending owner is global, so the test compares with the count found here instead of
    // expecting to start from 0.
    const int32_t before = GetGlobalPendingEventOwner().GetCount();
    int32_t queued = 0;
    for (const auto& c : cases) {
        // No tick runs in this test, so events pile up. The open event has 0 pending before the
        // expander click and 1 before Enter; the old count is therefore also the index of the new
        // entry.
        const int32_t pending = c.event.GetPendingCount();
        Send(tree, c.type, c.at, c.key);
        ++queued;
        EXPECT_EQ(recorder.calls, 0) << c.input;
        // Stops the test on failure, because the entry at index pending is read below and would
        // not exist.
        ASSERT_EQ(c.event.GetPendingCount(), pending + 1) << c.input;
        EXPECT_EQ(GetGlobalPendingEventOwner().GetCount(), before + queued) << c.input;
        // Held to the end of the iteration, so the reference into the pending arguments is used
        // only while the lock is taken.
        YEventLockScope lock;
        const YEventArgs& args = c.event.GetPendingArguments()[pending];
        // The cast turns the tree into the base pointer that the sender is compared with.
        EXPECT_EQ(args.sender, static_cast<YEventTarget*>(tree)) << c.input;
        EXPECT_EQ(YTreeControl::ItemOf(args), a) << c.input;
    }
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"A", "B"})) << "opened, then closed by Enter";
    EXPECT_EQ(a->GetCheck(), 1);
}

// The window system's tick, running from the start of the GUI, runs the queued events.
class TreeEventsAtTheTick : public HeadlessWindows {
protected:
    void SetUp() override {
        HeadlessWindows::SetUp();
        RegisterStandardControls();
        windows->StartTick();
        style.SetMetric(YTreeControl::kMetricTreeItemHeight, 10);
        style.SetMetric(YTreeControl::kMetricCheckBoxSize, 8);
    }
    // Clears the makers registered in SetUp, after the base class has taken down its own part.
    void TearDown() override {
        HeadlessWindows::TearDown();
        ClearStandardControlMakers();
    }
    // Given to the window by address, so it is a member that lives through TearDown and not a
    // local of the test.
    YMetricStyle style;
};

TEST_F(TreeEventsAtTheTick, TheTickRunsTheQueuedOpenAndCheckEventsInTheirOrder) {
    YControl* window = MakeWindow("w", {400, 300}, false);
    window->SetStyle(&style);
    YXMLItem item;
    ReadDescription(item, R"(<t type="treecontrol" showroot="0" itemchecks="1" open="0"><item><item text="A">)"
                          R"(<item text="A1"/></item><item text="B"/></item></t>)");
    auto* tree =
        dynamic_cast<YTreeControl*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window, item, false));
    ASSERT_NE(tree, nullptr);
    tree->SetRect({0, 0, 199, 99});
    tree->LayoutChildren();
    tree->Actualise();
    // Both handlers write to one list, which makes the order across two different events visible;
    // a counter for each event would not show it.
    struct Recorder final : YEventTarget {
        std::vector<std::string> calls;
        void OnOpen(YEventArgs& args) { calls.push_back("open " + Narrow(YTreeControl::ItemOf(args)->GetText())); }
        void OnCheck(YEventArgs& args) { calls.push_back("check " + Narrow(YTreeControl::ItemOf(args)->GetText())); }
        ~Recorder() override { DisconnectAllEvents(); }
    } recorder;
    tree->openEvent.Connect<&Recorder::OnOpen>(&recorder);
    tree->checkEvent.Connect<&Recorder::OnCheck>(&recorder);
    YTreeItem* a = tree->GetRows()[0];
    // Opens A and then checks its child A1. The two calls go to different events, and the tick
    // must run them in the order of the calls.
    tree->ToggleOpen(a);
    tree->ToggleCheck(a->GetChild(0));
    // Nothing has run yet: the calls above queue the events and the handlers wait for the tick.
    EXPECT_TRUE(recorder.calls.empty());
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"open A", "check A1"}));
    // The tick has also taken the events off both queues, so a later tick would not run them
    // again.
    EXPECT_EQ(tree->openEvent.GetPendingCount() + tree->checkEvent.GetPendingCount(), 0);
}

TEST_F(TreeControlTest, InClickOpensModeAClickClosesTheOtherBranchesAndOpensTheClickedOne) {
    YTreeControl* tree = Make(kTree);
    tree->treeFlags = static_cast<uint8_t>((tree->treeFlags & ~YTreeControl::kShowRoot) | YTreeControl::kClickOpens);
    // Opens every branch, so that the click below has an open one, Fruit, to close.
    tree->SetOpenAll(tree->GetRoot(), true, false);
    tree->Actualise();
    // Fruit, Apple, Pear, Early, Late, Nuts, Hazel and Empty. The click position below counts on
    // these rows.
    ASSERT_EQ(RowTexts(*tree).size(), 8u);
    ChangeCounter changes(*tree);
    // "Nuts" is row 5 of the open tree; its caption lies right of the expander column.
    Send(tree, YControlMessage::kLeftDown, {80, 5 * 10 + 5});
    // Closing Fruit takes away the four rows below it, so Nuts moves up from row 5 to row 1 and
    // Hazel follows it.
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"Fruit", "Nuts", "Hazel", "Empty"}));
    // The selection must follow the item that was clicked, not the row number, which belongs to
    // another item after the rebuild.
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "Nuts");
    // Closing one branch, opening another and selecting still make a single change.
    EXPECT_EQ(changes.Run(), 1);
}

TEST_F(TreeControlTest, LongListsPaintOnlyTheRowsInViewAndTheWheelScrollsWithoutModifiers) {
    std::string xml = R"(<t type="treecontrol" showroot="0"><item>)";
    for (int i = 0; i < 5000; ++i) xml += "<item text=\"n" + std::to_string(i) + "\"/>";
    xml += "</item></t>";
    YXMLItem item;
    ReadDescription(item, xml);
    // Built by hand, because the registry picks the class from the type name and would not make a
    // CountingTree.
    auto* tree = new CountingTree(window.get(), YString("tree"));
    tree->LoadDescription(item);
    tree->SetRect({0, 0, 199, 99});
    tree->LayoutChildren();
    tree->Actualise();
    ASSERT_EQ(tree->GetRows().size(), 5000u);
    YBitmap target({200, 100});
    YControlDrawerToYBitmap drawer(&target, tree, 1, &style, false, 0);
    tree->PaintContent(drawer);
    // 100 pixels hold ten rows of 10. The eleventh is allowed for a row cut by the edge of the
    // view; painting all 5000 would fail here.
    EXPECT_LE(tree->painted, 11);
    EXPECT_GE(tree->painted, 10);
    Send(tree, YControlMessage::kWheel, {}, 0, YControlMessage::kControl);
    EXPECT_EQ(tree->GetScrollPosition(), 0);
    YControlMessage wheel = Message(tree, YControlMessage::kWheel);
    // One wheel notch is 120, so this is two notches, and the negative sign scrolls down. The page
    // of 100 divided by 16 is cut to 6 pixels for each.
    wheel.wheelDelta = -240;
    tree->OnMessage(wheel);
    EXPECT_EQ(tree->GetScrollPosition(), 12); // two notches of page / 16 = 6 pixels
    Send(tree, YControlMessage::kKeyDown, {}, 0x23); // End
    // The last row becomes current and the tree scrolls to its limit, the full height of 50000
    // pixels less one page.
    EXPECT_EQ(tree->GetScrollPosition(), 5000 * 10 - tree->GetScrollBar()->GetPageSize());
    // Counts afresh, to show that painting at the far end of the list costs no more than at the
    // top.
    tree->painted = 0;
    tree->PaintContent(drawer);
    EXPECT_LE(tree->painted, 11);
}

TEST_F(TreeControlTest, DescriptionsMarkTheLastSelectedMaskChecksAndCloseOnlyTheTopLevel) {
    YTreeControl* tree = Make(
        R"(<t type="treecontrol" open="0"><item text="R"><item text="A" check="5"><item text="A1" open="1">)"
        R"(<item text="deep" selected="1"/></item></item><item text="B" selected="1"/></item></t>)");
    // Two items are marked as selected, "deep" and B. B comes later in the description and wins.
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "B");
    YTreeItem* a = tree->GetRoot()->GetChild(0);
    // The description says 5, but the item holds 1.
    EXPECT_EQ(a->GetCheck(), 1);
    // The tree's open="0" closes A, which stands right below the root, but leaves A1 further down
    // as its own attribute says.
    EXPECT_FALSE(a->IsOpen());
    EXPECT_TRUE(a->GetChild(0)->IsOpen());
    tree->ToggleOpen(a);
    // A1 had stayed open, so opening A alone brings back the whole branch down to "deep".
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"R", "A", "A1", "deep", "B"}));
    // The rows follow "open" as soon as the description is read.
    YXMLItem closed;
    // This tree is not made through Make, whose Actualise would hide whether reading the
    // description is enough to build the rows.
    ReadDescription(closed, kTree);
    auto* fresh = dynamic_cast<YTreeControl*>(
        YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window.get(), closed, false));
    EXPECT_EQ(RowTexts(*fresh), (std::vector<std::string>{"Root", "Fruit", "Nuts", "Empty"}));
    // Without items the tree has an empty root.
    YTreeControl* empty = Make(R"(<t type="treecontrol"/>)");
    ASSERT_NE(empty->GetRoot(), nullptr);
    EXPECT_EQ(empty->GetRoot()->GetChildCount(), 0);
}

TEST_F(TreeControlTest, ExpandCollapseCheckAndSelectionRoundTripThroughTheWindowStateFile) {
    // Must come before the first save, so that the state file goes to the suite's own folder.
    DataFolder();
    // Both trees are made from this one description, so any difference the second one shows after
    // loading comes from the state file.
    constexpr const char* kChecked =
        R"(<t type="treecontrol" name="tree" itemchecks="1" showroot="0" open="0" enablesavestate="1"><item>)"
        R"(<item text="Fruit"><item text="Apple"/><item text="Pear"><item text="Early"/><item text="Late"/></item></item>)"
        R"(<item text="Nuts"><item text="Hazel"/></item><item text="Empty"/></item></t>)";
    {
        // The window and the tree carry the same names in both halves of the test, so that the
        // saved state can be matched to them.
        window->SetName(YString("TreeStateWindow"));
        YTreeControl* tree = Make(kChecked);
        tree->SetName(YString("tree"));
        YTreeItem* fruit = tree->GetRoot()->GetChild(0);
        tree->ToggleOpen(fruit);
        tree->ToggleCheck(fruit->GetChild(1)->GetChild(1));
        fruit->GetChild(0)->SetCheck(2); // saved as 1
        // Early has a row because Fruit was opened above and Pear is open by default; GetRowOf
        // needs that row.
        tree->SelectRow(tree->GetRowOf(fruit->GetChild(1)->GetChild(0)), false);
        window->SaveWindowStateFile();
    }
    // The assignment destroys the first window with its tree, so nothing but the file can carry
    // the state over. The pointers into the old tree ended with the block above.
    window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("TreeStateWindow"));
    window->SetStyle(&style);
    YTreeControl* tree = Make(kChecked);
    tree->SetName(YString("tree"));
    // Attached before loading, so it counts what the load itself reports.
    ChangeCounter changes(*tree);
    ASSERT_TRUE(window->LoadWindowStateFile());
    EXPECT_EQ(RowTexts(*tree), (std::vector<std::string>{"Fruit", "Apple", "Pear", "Early", "Late", "Nuts", "Empty"}));
    YTreeItem* fruit = tree->GetRoot()->GetChild(0);
    EXPECT_EQ(fruit->GetChild(0)->GetCheck(), 1);
    EXPECT_EQ(fruit->GetChild(1)->GetChild(1)->GetCheck(), 1);
    // Early was selected but not checked, so the two states must not be mixed up in the file.
    EXPECT_EQ(fruit->GetChild(1)->GetChild(0)->GetCheck(), 0);
    EXPECT_FALSE(tree->GetRoot()->GetChild(1)->IsOpen());
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "Early");
    // Loading opens, checks and selects several items, yet reports one change.
    EXPECT_EQ(changes.Run(), 1);
}

TEST_F(TreeControlTest, AStalePathStopsAtItsLastKnownItemAndAnEmptyOneFallsBackToTheFirstRow) {
    YTreeControl* tree = Make(kTree);
    tree->treeFlags &= static_cast<uint8_t>(~YTreeControl::kShowRoot);
    YXMLItem state;
    // The path goes Fruit, Gone, Apple. Fruit has no child Gone, so the walk ends at Fruit; Apple
    // is not looked for, although Fruit does have such a child.
    ReadDescription(state,
                    R"(<s open="1"><selected><item id="Fruit"/><item id="Gone"/><item id="Apple"/></selected>)"
                    R"(<item id="Fruit" open="1"/></s>)");
    tree->LoadWindowState(state);
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "Fruit");
    YXMLItem none;
    // This state has neither a selected path nor any item.
    ReadDescription(none, R"(<s open="1"/>)");
    tree->LoadWindowState(none);
    // The hidden root became current; the next rebuild puts the first row in its place.
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetRoot());
    tree->Actualise();
    EXPECT_EQ(Narrow(tree->GetCurrentItem()->GetText()), "Fruit");
    // Saving a tree with nothing open but the hidden root writes the path and the root's "open".
    YXMLItem saved;
    // The first state had opened Fruit. No item element is written now, so loading the second one,
    // which lists no open item, closed it again.
    tree->SaveWindowState(saved);
    EXPECT_NE(saved.FindSubItem(YString("selected")), nullptr);
    EXPECT_EQ(saved.FindAttribute(YHashedString("open"))->GetValue().ToInt32(), 1);
    int32_t items = 0;
    // Walks the direct children only. The path's own item elements sit inside "selected" and are
    // not counted.
    for (const YXMLItem* sub = saved.GetFirstSubItem(); sub; sub = sub->GetNext())
        items += sub->GetName().CompareNoCase(YString("item")) == 0;
    EXPECT_EQ(items, 0);
}

TEST_F(TreeControlTest, AnItemAskedForBeforeLayoutIsScrolledToOnceTheTreeHasItsSize) {
    std::string xml = R"(<t type="treecontrol" showroot="0"><item>)";
    for (int i = 0; i < 100; ++i) xml += "<item text=\"n" + std::to_string(i) + "\"/>";
    xml += "</item></t>";
    YXMLItem item;
    ReadDescription(item, xml);
    auto* tree = new YTreeControl(window.get(), YString("tree"));
    tree->LoadDescription(item);
    // The tree has no size yet, so the scroll offset cannot be worked out; the request has to be
    // kept until it can.
    tree->ScrollToNode(tree->GetRoot()->GetChild(50));
    EXPECT_EQ(tree->GetScrollPosition(), 0);
    tree->SetRect({0, 0, 199, 99});
    tree->LayoutChildren();
    YBitmap target({200, 100});
    YControlDrawerToYBitmap drawer(&target, tree, 1, &style, false, 0);
    tree->PaintContent(drawer);
    // Child 50 is row 50 under the hidden root. Its bottom edge is at 51 * 10 = 510, and less the
    // 100 pixels of the view that gives 410.
    EXPECT_EQ(tree->GetScrollPosition(), 51 * 10 - 100);
}

TEST_F(TreeControlTest, ADamagedDescriptionAsksForRowsOnlyWithinTheBounds) {
    // Each damaged description measures as its bounded equivalent; the height once overflowed.
    struct Case {
        // Attributes for a tree without items, whose height then comes from the row height and the
        // least number of visible rows. A product such as 12 * 2000000000 does not fit in 32 bits.
        const char* damaged;
        const char* bounded;
    };
    const Case cases[] = {
        {R"(itemheight="2000000000")", R"(itemheight="4096")"},
        {R"(itemheight="-2000000000" minvisiblerows="3")", R"(itemheight="0" minvisiblerows="3")"},
        {R"(itemheight="12" minvisiblerows="2000000000")", R"(itemheight="12" minvisiblerows="1000")"},
        {R"(itemheight="12" minvisiblerows="-5")", R"(itemheight="12" minvisiblerows="0")"},
    };
    // Returns the second value of GetContentSize, which is the content height in pixels despite
    // the local's name.
    auto height = [this](const char* attributes) {
        YTreeControl* tree = Make((std::string(R"(<t type="treecontrol" )") + attributes + "/>").c_str());
        int32_t width = 0, rows = 0;
        tree->GetContentSize(width, rows);
        return rows;
    };
    for (const Case& c : cases) EXPECT_EQ(height(c.damaged), height(c.bounded)) << c.damaged;
    // Checks one height against a plain number, 20480, since comparing two trees with each other
    // would also pass if both were wrong in the same way.
    EXPECT_EQ(height(R"(itemheight="2000000000" minvisiblerows="5")"), 5 * 4096);
}

} // namespace
