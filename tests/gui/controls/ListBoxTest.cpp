/*
 * Drives a list box over a row model with scripted mouse, wheel and key messages, then reads back
 * the current row, the rows' own flags and the scroll position. The current row, given by
 * GetSelected, and the selected flag kept in each row are separate states, and the cases check
 * them separately. Events are queued, so a case that counts them connects a recorder and runs a
 * tick before looking. The list does not follow its model by itself: after rows are removed its
 * current index may be stale until a refresh. Further cases build lists from descriptions,
 * including damaged ones, and replace the scroller.
 */
#include "KeyCodes.h"
#include "ListSupport.h"
#include "StandardControlMakers.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "xml/YXMLItem.h"

#include "../control/ControlTestSupport.h"
#include "../control/HeadlessWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {
// The list's own scroller and the base's context menu: no standard makers stand in for them. The
// window system runs its tick, which hands the list's queued events to their handlers.
class ListBox : public WithoutStandardControls<HeadlessWindows> {
protected:
    void SetUp() override {
        WithoutStandardControls::SetUp();
        windows->StartTick();
    }
};

// Asks each row for its own flag, so the result is in ascending order and leaves out a current row
// that is not flagged. On a single-selection list it can be empty although there is a current row.
std::vector<int32_t> SelectedRows(const YListBox& list) {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i)->IsSelected()) rows.push_back(i);
    return rows;
}
} // namespace

TEST(ListRows, StateBytesPackAndTextRowsOrderWithoutCaseOrAccents) {
    YTextListItem row(YString("beta"));
    EXPECT_EQ(row.GetStateFlags(), 0x24); // enabled, has a check box
    row.SetCheck(2);
    EXPECT_EQ(row.GetCheck(), 2);
    row.SetSelected(true);
    // The check state sits in the two low bits and the selection adds 0x08, which makes 0x2E here.
    EXPECT_EQ(row.GetStateFlags(), 0x24 | 0x08 | 2);
    row.SetCheck(7); // only the two low bits are reported
    EXPECT_EQ(row.GetStateFlags() & 3, 3);

    YPointerListModel model;
    model.Add(new YTextListItem(YString("beta")));
    model.Add(new YTextListItem(YString("Alpha")));
    model.Add(new YTextListItem(YString(u"\u00e4lpha")));
    // Case and the umlaut are both ignored, so the two captions count as equal although their
    // texts differ.
    EXPECT_EQ(model.GetItem(1)->Compare(*model.GetItem(2)), 0);
    EXPECT_LT(model.GetItem(1)->Compare(*model.GetItem(0)), 0);
    EXPECT_LT(model.GetItem(2)->CompareText(YString("BETA")), 0);
    // The model moves a row and shifts those between.
    model.MoveItem(0, 2);
    EXPECT_EQ(Narrow(model.GetItem(2)->GetText()), "beta");
    EXPECT_EQ(Narrow(model.GetItem(0)->GetText()), "Alpha");
}

TEST_F(ListBox, PaintingAndSelectingLookOnlyAtTheShownRowsOfAHundredThousand) {
    ListInWindow fixture(100000);
    YListBox& list = *fixture.list;
    EXPECT_EQ(list.GetRowHeight(), 20);
    // The range is in pixels and its maximum is the last pixel itself, hence the minus one. The
    // page is the 100 visible pixels, so the furthest position is 2000000 - 100.
    EXPECT_EQ(list.GetScroller().GetMaximum(), 100000 * 20 - 1);
    EXPECT_EQ(list.GetScroller().GetPage(), 100);

    // Five rows show; a paint asks for them and the one that starts below, no more.
    EXPECT_LE(fixture.Paint(), 8);
    // Cleared so that the limit below covers the selection alone. Selecting may ask for a handful
    // of rows, however far away the new row lies.
    fixture.model->gets = 0;
    list.Select(73456, true);
    EXPECT_LE(fixture.model->gets, 4);
    EXPECT_EQ(list.GetSelected(), 73456);
    // The row is scrolled into the page's last place.
    EXPECT_EQ(list.GetScroller().GetPosition(), 73457 * 20 - 100);
    YRect rect;
    list.GetItemRect(rect, 73456);
    EXPECT_EQ(rect, (YRect{0, 80, 199, 99}));
    EXPECT_EQ(list.HitTestItem({10, 85}), 73456);
    EXPECT_EQ(list.HitTestItem({10, 5}), 73452);
    EXPECT_LE(fixture.Paint(), 8);

    // Keys, wheel and End move by what the page shows, each a constant amount of work.
    fixture.model->gets = 0;
    fixture.Key(kEnd);
    // The End key has already reached the last row, so a page further leaves both the current row
    // and the position as they are.
    fixture.Key(kPageDown);
    EXPECT_EQ(list.GetSelected(), 99999);
    EXPECT_EQ(list.GetScroller().GetPosition(), 100000 * 20 - 100);
    fixture.Send(YControlMessage::kWheel, {5, 5});
    EXPECT_EQ(list.GetScroller().GetPosition(), 100000 * 20 - 100); // no turn, no move
    YControlMessage wheel = ListInWindow::Message(YControlMessage::kWheel, {5, 5});
    // Two wheel notches of 120. A positive turn moves towards the start, here by 6 pixels for each
    // notch.
    wheel.wheelDelta = 240;
    list.OnMessage(wheel);
    EXPECT_EQ(list.GetScroller().GetPosition(), 100000 * 20 - 100 - 2 * 6);
    // The limit covers both keys, both wheel messages and the queries since the counter was
    // cleared.
    EXPECT_LE(fixture.model->gets, 12);
}

TEST_F(ListBox, AStaleIndexAfterTheListShrankSelectsNothing) {
    ListInWindow fixture(10);
    YListBox& list = *fixture.list;
    list.flags |= YListBox::kMultiSelect;
    ListEventRecorder recorder;
    list.GetSelectionEvent().Connect<&ListEventRecorder::OnNotify>(&recorder);
    list.GetCheckEvent().Connect<&ListEventRecorder::OnControl>(&recorder);
    list.Select(8, false);
    // The rows go straight from the model, without the list being told.
    for (int i = 0; i < 7; ++i) fixture.model->RemoveLast();
    ASSERT_EQ(list.GetCount(), 3);
    // The current index still says 8 until the next refresh; nothing reaches a row through it.
    EXPECT_EQ(list.GetSelected(), 8);
    // Each of these calls names a row beyond the three left. They must change nothing and queue no
    // event, although notification is asked for.
    list.Select(8, true);
    list.SetItemSelected(8, true, true);
    list.SetItemCheck(8, 1, true);
    list.ToggleCheck(8, true);
    EXPECT_EQ(list.GetItemState(8), YListItem::kStateOutside);
    EXPECT_TRUE(SelectedRows(list).empty());
    fixture.Key(13); // Enter inverts the current row's selection: there is none
    fixture.Key(32);
    EXPECT_TRUE(SelectedRows(list).empty());
    fixture.Paint();
    // Queued events reach the recorder in the tick; without it the zero counts below would prove
    // nothing.
    RunTick();
    EXPECT_EQ(recorder.notifies, 0);
    EXPECT_TRUE(recorder.words.empty());
    // Restored state naming the lost row changes nothing either.
    YXMLItem state;
    // Saved state names rows by their text. No row reads "row 8" any more, so the lookup finds
    // none and the current index stays.
    state.SetAttribute(YHashedString(YString("selected")), [] {
        YVariant v;
        v.SetText(YString("row 8"));
        return v;
    }());
    list.LoadWindowState(state);
    EXPECT_EQ(list.GetSelected(), 8);
    // The refresh clamps it to the last row, which the list keeps selected.
    list.RefreshFromModel();
    EXPECT_EQ(list.GetSelected(), 2);
}

TEST_F(ListBox, KeysMoveTheCurrentRowAcrossRowsAndColumns) {
    ListInWindow fixture(23);
    YListBox& list = *fixture.list;
    struct Case {
        int32_t columns;
        int32_t from;
        uint32_t key;
        int32_t to;
    };
    // Up and Down move by the column count, Left and Right by one, but only where there is more
    // than one column. Page Down moves by five visible rows times the columns: from 3 in two
    // columns to 3 + 10 = 13. From 17 it would reach 27 and stops at 22, the last of 23 rows.
    const Case cases[] = {
        {1, 5, kDown, 6},      {1, 5, kUp, 4},         {1, 0, kUp, 0},        {1, 5, kLeft, 5},
        {1, 5, kRight, 5},     {1, 7, kHome, 0},       {1, 7, kEnd, 22},      {1, 3, kPageDown, 8},
        {2, 3, kPageDown, 13}, {2, 17, kPageDown, 22}, {2, 3, kDown, 5},      {2, 3, kRight, 4},
        {2, 3, kLeft, 2},      {3, 7, kUp, 4},
    };
    for (const Case& c : cases) {
        list.SetColumnCount(c.columns);
        list.RefreshFromModel();
        list.Select(c.from, false);
        // The key is consumed even where the row cannot move, as with Up on row 0.
        EXPECT_EQ(fixture.Key(c.key), 1) << c.key;
        EXPECT_EQ(list.GetSelected(), c.to) << c.columns << " " << c.from << " key " << c.key;
    }
    // Scrolling to row 7 of three columns scrolls to visual row 2.
    list.SetColumnCount(3);
    list.RefreshFromModel();
    list.GetScroller().SetPosition(0, false);
    // Row 19 of three columns is in visual row 19 / 3 = 6, whose bottom edge is 7 * 20 = 140.
    // Scrolling goes just far enough to show it.
    list.ScrollToItem(19); // visual row 6: its bottom at 139 lies beyond the page
    EXPECT_EQ(list.GetScroller().GetPosition(), 140 - 100);
    // Visual row 2 covers 40 to 59 and is already on the page, so nothing moves.
    list.ScrollToItem(7);
    EXPECT_EQ(list.GetScroller().GetPosition(), 40);
    // Now the row lies above the page, and the list scrolls back until the row's top edge is the
    // page's.
    list.GetScroller().SetPosition(60, false);
    list.ScrollToItem(7);
    EXPECT_EQ(list.GetScroller().GetPosition(), 40);
}

TEST_F(ListBox, MultipleSelectionByShiftCtrlAndSelectAll) {
    // At 200 pixels high all ten rows show, so a row's click point needs no scroll offset.
    ListInWindow fixture(10, {200, 200});
    YListBox& list = *fixture.list;
    list.flags |= YListBox::kMultiSelect;
    list.Select(2, false);
    const auto rowPoint = [](int32_t row) { return YPoint{30, row * 20 + 5}; };
    // A Shift press selects from the anchor, row 2, to the pressed row. The press does not move
    // the anchor: the next one, on row 0, gives 0 to 2 and drops 3 to 6.
    fixture.Send(YControlMessage::kLeftDown, rowPoint(6), kShift);
    EXPECT_EQ(SelectedRows(list), (std::vector<int32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(list.GetSelected(), 6);
    fixture.Send(YControlMessage::kLeftDown, rowPoint(0), kShift);
    EXPECT_EQ(SelectedRows(list), (std::vector<int32_t>{0, 1, 2}));
    // With Ctrl, a press inverts the one row and leaves the others; the plain press after it
    // leaves only the pressed row.
    fixture.Send(YControlMessage::kLeftDown, rowPoint(5), kCtrl);
    EXPECT_EQ(SelectedRows(list), (std::vector<int32_t>{0, 1, 2, 5}));
    fixture.Send(YControlMessage::kLeftDown, rowPoint(8));
    EXPECT_EQ(SelectedRows(list), (std::vector<int32_t>{8}));
    fixture.Key(kA, kCtrl);
    EXPECT_TRUE(list.AreAllSelected());
    fixture.Key(27);
    EXPECT_TRUE(SelectedRows(list).empty());
    // Ctrl+A does nothing special on a single-selection list.
    list.flags &= static_cast<uint8_t>(~YListBox::kMultiSelect);
    list.Select(3, false);
    fixture.Key(kA, kCtrl);
    EXPECT_EQ(list.GetSelected(), 3);
    // Without multiple selection, choosing a row makes it current but does not set its own flag.
    EXPECT_TRUE(SelectedRows(list).empty());
}

TEST_F(ListBox, DraggingSelectedRowsKeepsTheirOrderAndStopsAtTheEnds) {
    struct Case {
        std::vector<int32_t> selected;
        int32_t current;
        int32_t target;
        std::vector<int32_t> after;
    };
    // The block moves by the distance from the pressed row to the target: 1 to 3 takes rows 1 and
    // 3 to 3 and 5. Rows 8 and 9 have no room below and stay. Going from 2 to 0, row 0 is already
    // at the top, so row 2 stops behind it at 1.
    const Case cases[] = {
        {{1, 3}, 1, 3, {3, 5}},
        {{8, 9}, 8, 11, {8, 9}},
        {{4, 6}, 6, 3, {1, 3}},
        {{0, 2}, 2, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        // A drag reorders the model, so each case starts with a new list.
        ListInWindow fixture(10, {200, 400});
        YListBox& list = *fixture.list;
        list.flags |= YListBox::kMultiSelect | YListBox::kItemMovable;
        list.Select(c.current, false);
        for (const int32_t row : c.selected) list.SetItemSelected(row, true, false);
        std::vector<std::string> texts;
        // Indexes change during the drag, so the rows are remembered by caption and looked up
        // again afterwards.
        for (const int32_t row : c.selected) texts.push_back(Narrow(list.GetItem(row)->GetText()));
        ListEventRecorder recorder;
        list.GetMovingEvent().Connect<&ListEventRecorder::OnControl>(&recorder);
        list.GetMovedEvent().Connect<&ListEventRecorder::OnControl>(&recorder);
        // Ctrl keeps the other selected rows, which a plain press could drop.
        fixture.Send(YControlMessage::kLeftDown, {30, c.current * 20 + 5}, kCtrl);
        list.SetItemSelected(c.current, true, false); // the Ctrl press inverted it
        // Target 11 lies beyond the ten rows, so the pointer is held on row 9.
        fixture.Send(YControlMessage::kMove, {30, std::min(c.target, 9) * 20 + 5});
        fixture.Send(YControlMessage::kLeftUp, {30, std::min(c.target, 9) * 20 + 5});
        // The positions are gathered in the order of the remembered captions, so the comparison
        // also proves that the rows kept their order.
        std::vector<int32_t> at;
        for (const std::string& text : texts)
            for (int32_t i = 0; i < list.GetCount(); ++i)
                if (Narrow(list.GetItem(i)->GetText()) == text) at.push_back(i);
        EXPECT_EQ(at, c.after) << c.current << " to " << c.target;
        RunTick();
        ASSERT_EQ(recorder.words.size(), 2u); // one step at once, then the end
        // The closing event carries the row on which the drag began.
        EXPECT_EQ(recorder.words[1].first, c.current);
    }
}

TEST_F(ListBox, CheckBoxesToggleOnlyOnEnabledRowsAndKeepTheCurrentRow) {
    ListInWindow fixture(4);
    YListBox& list = *fixture.list;
    list.baseFlags |= YListBase::kItemChecks;
    list.checkBoxSize = 10; // the plain style has no metric for it
    list.GetItem(2)->SetEnabled(false);
    list.Select(0, false);
    ListEventRecorder recorder;
    list.GetCheckEvent().Connect<&ListEventRecorder::OnControl>(&recorder);
    // The box of row 1 lies at x 4..13, y 25..34 (centred in the row).
    fixture.Send(YControlMessage::kLeftDown, {8, 30});
    EXPECT_EQ(list.GetItem(1)->GetCheck(), 1);
    // A press on the box changes the check but not the current row.
    EXPECT_EQ(list.GetSelected(), 0);
    // y 50 is in row 2, which is disabled: the box keeps its state, and the hit area differs from
    // that of an enabled box.
    fixture.Send(YControlMessage::kLeftDown, {8, 50});
    EXPECT_EQ(list.GetItem(2)->GetCheck(), 0);
    EXPECT_EQ(list.GetHitArea({8, 50}), 5);
    EXPECT_EQ(list.GetHitArea({8, 30}), 4);
    list.GetItem(3)->SetCheck(2);
    // Toggling clears the third state, 2, straight to 0 instead of passing through 1.
    list.ToggleCheck(3, false);
    EXPECT_EQ(list.GetItem(3)->GetCheck(), 0);
    RunTick();
    // Only the press on row 1 is reported: the disabled row did not change, and the toggle of row
    // 3 was asked not to notify.
    ASSERT_EQ(recorder.words.size(), 1u);
    EXPECT_EQ(recorder.words[0].second, 1);
}

// Space checks the selected rows, as the list's help line tells; without check boxes it is not the
// list's key.
TEST_F(ListBox, SpaceChecksOrUnchecksTheSelectedRows) {
    ListInWindow fixture(5);
    YListBox& list = *fixture.list;
    ListEventRecorder recorder;
    list.GetCheckEvent().Connect<&ListEventRecorder::OnControl>(&recorder);
    list.Select(1, false);
    // Both halves of the key stroke are left unconsumed while the list has no check boxes, so the
    // key stays free for others.
    EXPECT_EQ(fixture.Key(kSpace), 0);
    EXPECT_EQ(fixture.Send(YControlMessage::kKeyUp, {0, 0}, 0, kSpace), 0);
    EXPECT_EQ(list.GetItem(1)->GetCheck(), 0);

    list.baseFlags |= YListBase::kItemChecks;
    EXPECT_EQ(fixture.Key(kSpace), 1);
    EXPECT_EQ(fixture.Send(YControlMessage::kKeyUp, {0, 0}, 0, kSpace), 1);
    EXPECT_EQ(list.GetItem(1)->GetCheck(), 1);
    EXPECT_EQ(list.GetSelected(), 1);
    fixture.Key(kSpace);
    EXPECT_EQ(list.GetItem(1)->GetCheck(), 0);

    // Several selected rows all take the check the current one lacks; a disabled one keeps its own.
    list.flags |= YListBox::kMultiSelect;
    list.GetItem(3)->SetEnabled(false);
    // Row 0 is current and selected, and rows 2 and 3 join it. Row 0 is unchecked, so the key
    // checks 0 and 2, while 3 is disabled.
    list.Select(0, false);
    for (const int32_t row : {2, 3}) list.SetItemSelected(row, true, false);
    fixture.Key(kSpace);
    EXPECT_EQ(list.GetItem(0)->GetCheck(), 1);
    EXPECT_EQ(list.GetItem(2)->GetCheck(), 1);
    EXPECT_EQ(list.GetItem(3)->GetCheck(), 0);
    EXPECT_EQ(list.GetItem(4)->GetCheck(), 0);
    // A current row outside the selection: the selected rows still answer.
    list.SetItemSelected(0, false, false);
    fixture.Key(kSpace);
    EXPECT_EQ(list.GetItem(0)->GetCheck(), 1);
    EXPECT_EQ(list.GetItem(2)->GetCheck(), 0);
    RunTick();
    // One event for each row changed: two from the single-row strokes, two for rows 0 and 2, and
    // one for row 2 at the end.
    EXPECT_EQ(recorder.words.size(), 5u);
}

TEST_F(ListBox, SelectionAndChecksRoundTripThroughWindowStateByText) {
    ListInWindow fixture(5);
    YListBox& list = *fixture.list;
    list.baseFlags |= YListBase::kItemChecks;
    list.flags |= YListBox::kMultiSelect;
    list.Select(3, false);
    list.SetItemCheck(1, 1, false);
    list.SetItemCheck(4, 2, false);
    YXMLItem state(YString("list"));
    list.SaveWindowState(state);

    // A second list with the same captions, since the saved state finds its rows by text.
    ListInWindow other(5);
    YListBox& restored = *other.list;
    restored.baseFlags |= YListBase::kItemChecks;
    restored.flags |= YListBox::kMultiSelect;
    // Checked beforehand to show that loading replaces the checks instead of adding to them: row 0
    // must end at 0.
    restored.SetItemCheck(0, 1, false);
    restored.LoadWindowState(state);
    EXPECT_EQ(restored.GetSelected(), 3);
    EXPECT_EQ(SelectedRows(restored), (std::vector<int32_t>{3}));
    std::vector<int32_t> checks;
    for (int32_t i = 0; i < 5; ++i) checks.push_back(restored.GetItem(i)->GetCheck());
    EXPECT_EQ(checks, (std::vector<int32_t>{0, 1, 0, 0, 2}));
    // Rows are found by their exact text.
    EXPECT_EQ(restored.FindItemByText(YString("row 4")), 4);
    // Unlike the ordering of rows, this search minds the case. An empty text finds no row.
    EXPECT_EQ(restored.FindItemByText(YString("Row 4")), -1);
    EXPECT_EQ(restored.FindItemByText(YString()), -1);
}

TEST_F(ListBox, TheListboxDescriptionBuildsRowsAndIgnoresAnIndexOutsideThem) {
    RegisterStandardControls();
    YControl window(YControl::WindowTag{}, nullptr, YString("w"));
    struct Case {
        const char* selected;
        int32_t expected;
    };
    // The three rows have the indexes 0 to 2. An index of 3 or -1 and a value that is no number
    // all leave row 0 current.
    for (const Case& c : {Case{"1", 1}, Case{"3", 0}, Case{"-1", 0}, Case{"x", 0}}) {
        YXMLItem item;
        ReadDescription(item, std::string("<c type=\"listbox\" multiselect=\"1\" checkboxes=\"1\" selected=\"") +
                                  c.selected +
                                  "\"><item text=\"one\" check=\"1\"/><item text=\"two\" enabled=\"0\"/>"
                                  "<item text=\"three\" hascheckbox=\"0\" selected=\"1\"/></c>");
        YControl* control = YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &window, item);
        auto* list = dynamic_cast<YListBox*>(control);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetSelected(), c.expected) << c.selected;
        EXPECT_EQ(Narrow(list->GetItem(0)->GetText()), "one");
        EXPECT_EQ(list->GetItem(0)->GetCheck(), 1);
        EXPECT_FALSE(list->GetItem(1)->IsEnabled());
        EXPECT_FALSE(list->GetItem(2)->GetHasCheckBox());
        // The row's own attribute sets its flag, whichever row the list's attribute makes current.
        EXPECT_TRUE(list->GetItem(2)->IsSelected());
        EXPECT_TRUE(list->baseFlags & YListBase::kItemChecks);
        EXPECT_TRUE(list->flags & YListBox::kMultiSelect);
        // The window is shared by all cases, so each list is removed before the next is built.
        delete list;
    }
}

TEST_F(ListBox, ADamagedDescriptionAsksForRowsOnlyWithinTheBounds) {
    // A height below 1 measures the rows; the rows' height once overflowed.
    RegisterStandardControls();
    YControl window(YControl::WindowTag{}, nullptr, YString("w"));
    // Builds a list with one row from the given attributes and returns the height it asks for. The
    // list is destroyed on return, before the window that is its parent.
    auto height = [&window](const char* attributes) {
        YXMLItem item;
        ReadDescription(item, std::string("<c type=\"listbox\" ") + attributes + "><item text=\"one\"/></c>");
        std::unique_ptr<YControl> list(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &window, item));
        int32_t width = 0, rows = 0;
        list->GetContentSize(width, rows);
        return rows;
    };
    struct Case {
        const char* damaged;
        const char* bounded;
    };
    // Each damaged description must measure the same as one holding the nearest bound: 0 to 4096
    // for the row height and 0 to 1000 for the visible rows. Unbounded, 1000000000 * 5 would not
    // fit into 32 bits, while 4096 * 1000 does.
    const Case cases[] = {
        {R"(itemheight="1000000000" minvisiblerows="5")", R"(itemheight="4096" minvisiblerows="5")"},
        {R"(itemheight="-2000000000")", R"(itemheight="0")"},
        {R"(itemheight="20" minvisiblerows="2000000000")", R"(itemheight="20" minvisiblerows="1000")"},
        {R"(itemheight="20" minvisiblerows="-7")", R"(itemheight="20" minvisiblerows="0")"},
    };
    for (const Case& c : cases) EXPECT_EQ(height(c.damaged), height(c.bounded)) << c.damaged;
    // The pairs above are compared only with each other; this pins one of them to an actual
    // height.
    EXPECT_EQ(height(R"(itemheight="20" minvisiblerows="2000000000")"), 1000 * 20);
}

TEST_F(ListBox, ADamagedColumnCountIsBoundedForTheWidthAndThePageKeys) {
    // The list's width and its page steps are multiples of the column count; both once overflowed.
    RegisterStandardControls();
    YControl window(YControl::WindowTag{}, nullptr, YString("w"));
    struct Measured {
        int32_t width;
        int32_t afterPageDown;
    };
    // The width is measured before the list gets its rectangle. The refresh then has to come
    // before the key, so that the page step works with the new size and the model's rows.
    auto measure = [&window](const char* columns) {
        YXMLItem item;
        ReadDescription(item, std::string("<c type=\"listbox\" itemheight=\"20\" checkboxes=\"1\" columncount=\"") +
                                  columns + "\"><item text=\"one\"/><item text=\"two\"/></c>");
        std::unique_ptr<YControl> control(
            YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &window, item));
        auto* list = static_cast<YListBox*>(control.get());
        int32_t width = 0, height = 0;
        list->GetContentSize(width, height);
        list->SetRect({0, 0, 199, 99});
        list->RefreshFromModel();
        YControlMessage key;
        key.type = YControlMessage::kKeyDown;
        key.key = kPageDown;
        key.control = list;
        list->OnMessage(key);
        return Measured{width, list->GetSelected()};
    };
    for (const char* damaged : {"1000000000", "2147483647"}) {
        const Measured got = measure(damaged);
        // The bound is 1000 columns. Five visible rows then make a page step of 5000, which fits
        // easily and stops at the second and last row, index 1.
        const Measured bounded = measure("1000");
        EXPECT_EQ(got.width, bounded.width) << damaged;
        EXPECT_EQ(got.afterPageDown, 1) << damaged;
    }
}

TEST_F(ListBox, RightClicksSelectTheRowAndOpenNoContextMenu) {
    ListInWindow fixture(6);
    YListBox& list = *fixture.list;
    list.SetHelpText(YString("Help of the list"));
    ListEventRecorder recorder;
    list.GetSelectionEvent().Connect<&ListEventRecorder::OnNotify>(&recorder);
    // With rows 20 pixels high, y 45 is row 2 and y 65 is row 3. Press and release each select the
    // row under the pointer, which gives two notifications.
    EXPECT_EQ(fixture.Send(YControlMessage::kRightDown, {20, 45}), 1);
    EXPECT_EQ(list.GetSelected(), 2);
    EXPECT_EQ(fixture.Send(YControlMessage::kRightUp, {20, 65}), 1);
    EXPECT_EQ(list.GetSelected(), 3);
    RunTick();
    EXPECT_EQ(recorder.notifies, 2);
    // Help lines name the list's kind.
    YXMLItem help(YString("help"));
    list.SaveHelpText(help);
    YString name;
    help.GetAttributeText(name, YHashedString(YString("controlname")), YString());
    EXPECT_EQ(Narrow(name), "Listbox");
    EXPECT_EQ(help.GetSubItemCount(), 5);
}

TEST_F(ListBox, TheColumnCountFollowsTheWidestCaption) {
    // A picture as caption gives the rows a known width that depends on no font. It is declared
    // before the window and so outlives it.
    YBitmap picture(80, 12);
    YControl window(YControl::WindowTag{}, nullptr, YString("w"));
    window.SetSize({420, 100});
    auto* list = new YListBox(&window, YString("list"));
    list->SetRect({0, 0, 419, 99});
    list->itemHeight = 20;
    list->flags |= YListBox::kComputeColumnCount;
    auto* model = new YPointerListModel(true);
    for (int32_t i = 0; i < 100; ++i) {
        YSharedText caption;
        MakeSharedBitmapText(caption, &picture, 0);
        model->Add(new YTextListItem(caption));
    }
    list->SetModel(model, true);
    list->RefreshFromModel();
    // 420 / 100 leaves room for four whole columns, which share the full width at 105 each. A
    // hundred rows then fill 25 visual rows.
    EXPECT_EQ(list->GetColumnCount(), 4); // 420 / (80 + 20)
    EXPECT_EQ(list->GetColumnWidth(), 105);
    EXPECT_EQ(list->GetScroller().GetMaximum(), 25 * 20 - 1);
    // Row 6 stands in the third column of the second row.
    YRect rect;
    list->GetItemRect(rect, 6);
    // Row 6 is at column 6 % 4 = 2 and visual row 6 / 4 = 1, so it starts at x 2 * 105 = 210 and y
    // 20.
    EXPECT_EQ(rect, (YRect{210, 20, 314, 39}));
    EXPECT_EQ(list->HitTestItem({220, 25}), 6);
    // One row always gives one column.
    while (model->GetCount() > 1) model->RemoveAt(model->GetCount() - 1);
    list->RefreshFromModel();
    EXPECT_EQ(list->GetColumnCount(), 1);
}

TEST_F(ListBox, AScrollBarControlFromTheMakerStandsBesideTheRows) {
    // A scroller shown by a control of its own, as the scroll bar control will be.
    class ControlScroller final : public YListScroller {
    public:
        // The bar is created as a child of the list and only takes up room there; the numbers are
        // all kept in the range object. Its minimum width of 12 is what the row area loses.
        explicit ControlScroller(YControl& list) : m_bar(new YControl(&list, YString("VScrollBar"))) {
            m_bar->minClientSize = {12, 8};
            m_bar->layoutRatioX = 0;
        }
        int32_t GetPosition() const override { return m_range.GetPosition(); }
        int32_t GetPage() const override { return m_range.GetPage(); }
        int32_t GetMinimum() const override { return m_range.GetMinimum(); }
        int32_t GetMaximum() const override { return m_range.GetMaximum(); }
        void SetRange(int32_t a, int32_t b, int32_t p, int32_t g, bool n) override { m_range.SetRange(a, b, p, g, n); }
        // The inner range is moved silently and the change is announced from this object, so those
        // listening to the scroller hear of it.
        void SetPosition(int32_t p, bool n) override {
            m_range.SetPosition(p, false);
            if (n) NotifyChange();
        }
        void OnWheel(int32_t turn) override { m_range.OnWheel(turn); }
        bool IsShown() const override { return m_range.IsShown(); }
        void Enable(bool enabled) override { m_range.Enable(enabled); }
        YControl* GetControl() const override { return m_bar; }

    private:
        YControl* m_bar;
        YListScrollRange m_range;
    };
    // The maker is a global setting. It is set just before the list is built, which creates its
    // scroller then, and cleared right after so that later lists are not affected.
    SetListScrollerMaker([](YControl& list) { return std::make_unique<ControlScroller>(list); });
    YControl window(YControl::WindowTag{}, nullptr, YString("w"));
    window.SetSize({200, 100});
    auto* list = new YListBox(&window, YString("list"));
    SetListScrollerMaker(nullptr);
    list->SetRect({0, 0, 199, 99});
    list->itemHeight = 20;
    // Fifty rows of 20 pixels exceed the 100 visible ones, so there is something to scroll.
    list->SetModel(new CountingListModel(50), true);
    // Places the bar at the right edge, x 200 - 12 = 188. The rows end one pixel before it and
    // their column is 188 wide.
    list->LayoutChildren();
    list->RefreshFromModel();
    YControl* bar = list->GetScroller().GetControl();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPosition().x, 188);
    EXPECT_EQ(list->GetRowArea().right, 187);
    EXPECT_EQ(list->GetColumnWidth(), 188);
    // The list repaints on every scroll the bar reports.
    list->GetScroller().SetPosition(40, true);
    EXPECT_EQ(list->HitTestItem({5, 5}), 2);
}

TEST_F(ListBox, AStyleChangeRefreshesTheRowsFromTheModel) {
    ListInWindow fixture(10);
    YListBox& list = *fixture.list;
    list.Select(8, false);
    // The model shrinks to three rows while the list still holds index 8; the check after this
    // makes sure of that before the style is applied again.
    for (int i = 0; i < 7; ++i) fixture.model->RemoveLast();
    ASSERT_EQ(list.GetSelected(), 8);
    // Re-applying the window's style reaches the list, which refreshes from its model.
    fixture.window->ReapplyStyle();
    EXPECT_EQ(list.GetSelected(), 2);
}
