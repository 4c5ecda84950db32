#include "HeadlessWindows.h"

#include "gui/control/YControlButtons.h"
#include "gui/control/YControlReparent.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/text/YText.h"

#include <gtest/gtest.h>

namespace {
// Stand-ins of the button and label classes: plain controls that keep the caption they were made with.
class StandIn : public YControl {
public:
    // A fixed minimal size of 30 x 10 makes a button row exactly 10 pixels high, which the
    // positions in the tests rest on.
    StandIn(YControl* parent, const YString& name, const YSharedText& caption_, int32_t type)
        : YControl(parent, name), caption(caption_) {
        SetControlType(type);
        SetSize({30, 10});
        minClientSize = {30, 10};
    }
    YSharedText caption;
};

class DialogRows : public HeadlessWindows {
protected:
    void SetUp() override {
        HeadlessWindows::SetUp();
        SetButtonMaker([](YControl* parent, const YString& name, const YSharedText& caption) -> YControl* {
            return new StandIn(parent, name, caption, YControl::kButton);
        });
        SetLabelMaker([](YControl* parent, const YString& name, const YSharedText& caption) -> YControl* {
            return new StandIn(parent, name, caption, YControl::kStatic);
        });
    }
    void TearDown() override {
        // The makers would outlive the fixture and reach other tests, so they are taken back
        // before the base is torn down.
        SetButtonMaker(nullptr);
        SetLabelMaker(nullptr);
        HeadlessWindows::TearDown();
    }
    static std::string TextOf(YControl* control) {
        YString text;
        static_cast<StandIn*>(control)->caption.GetText(text);
        return Narrow(text);
    }
    static int32_t IconOf(YControl* control) {
        const YText* text = static_cast<StandIn*>(control)->caption.Get();
        return text && text->hasIcon ? text->iconIndex : -1;
    }
};
} // namespace

TEST_F(DialogRows, DialogButtonsTakeTheBottomStripBeforeTheOtherLayouts) {
    YControl* window = MakeWindow("w", {0, 0}, false);
    window->minClientSize = {0, 0};
    auto* content = new YControl(window, YString("content"));
    content->minClientSize = {100, 40};
    (new YStackLayout(window, YStackLayout::kVertical))->AddChild(content);
    YControl* ok = nullptr;
    YControl* cancel = window->AddDialogButtons(0, &ok, YSharedText(), YSharedText());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(window->GetLayouts().size(), 2u);
    // The stack was added first, yet the row's side layout stands in front of it: layouts take
    // their space in order, so the strip must be cut off before the content fills the rest.
    EXPECT_NE(dynamic_cast<YSideLayout*>(window->GetLayouts().front()), nullptr);
    // The window starts at 0 x 0 and grows to its minimal height, 40 for the content plus 10 for
    // the row; the row then begins at y 40 and the content ends at 39, edges included.
    window->LayoutWindow();
    // The row of 10-pixel buttons at the bottom, the content above it.
    EXPECT_EQ(window->GetSize().height, 50);
    EXPECT_EQ(ok->GetPosition().y, 40);
    EXPECT_EQ(content->GetRectInWindow().bottom, 39);

    struct Row {
        YControl* button;
        const char* text;
        int32_t icon;
        int32_t modal;
    };
    for (const Row& row : {Row{ok, "Ok", kStdIconOk, YControl::kModalOk},
                           Row{cancel, "Cancel", kStdIconCancel, YControl::kModalCancel}}) {
        EXPECT_EQ(TextOf(row.button), row.text);
        EXPECT_EQ(IconOf(row.button), row.icon);
        EXPECT_EQ(row.button->modalValue, row.modal);
    }
    EXPECT_EQ(window->GetDefaultButton(), ok);
}

TEST_F(DialogRows, GivenCaptionsReplaceTheButtonsOwnAndFlagOneMakesCancelTheDefault) {
    YControl* window = MakeWindow("w", {100, 50}, false);
    YControl* ok = nullptr;
    YControl* cancel =
        window->AddDialogButtons(1, &ok, YSharedText(YString("Apply"), 0), YSharedText(YString(""), 0));
    EXPECT_EQ(TextOf(ok), "Apply");
    EXPECT_EQ(TextOf(cancel), "Cancel"); // an empty caption shows nothing and leaves "Cancel"
    EXPECT_EQ(window->GetDefaultButton(), cancel);

    YControl* other = MakeWindow("other", {100, 50}, false);
    YSharedText icon;
    MakeSharedIconText(icon, 30, 0);
    YControl* close = other->AddCloseButton(icon); // an icon alone counts as a caption
    EXPECT_EQ(IconOf(close), 30);
    EXPECT_EQ(close->GetName().CompareNoCase(YString("Close")), 0);
    // A second close row takes over the default button, and its layout is put in front of the
    // first row's.
    YControl* second = other->AddCloseButton(YSharedText());
    EXPECT_EQ(second, other->GetDefaultButton());
    EXPECT_EQ(TextOf(other->GetDefaultButton()), "Close");
    EXPECT_EQ(IconOf(other->GetDefaultButton()), kStdIconClose);
    // The later row is the first layout.
    EXPECT_EQ(other->GetLayouts().front(), other->GetDefaultButton()->GetHoldingLayout());
}

TEST_F(DialogRows, TheCloseButtonEndsTheRunWithOne) {
    YControl* window = MakeWindow("w", {0, 0}, false);
    YControl* close = window->AddCloseButton(YSharedText());
    window->LayoutWindow();
    window->CreateWindow(YString("w"), window->GetSize());
    window->ShowWindow();
    Pump();
    const YRect rect = close->GetRectInWindow();
    // The point is two pixels inside the button's corner. The click is made before the run begins,
    // and ExecuteModal still ends with the button's value.
    Click(window, {rect.left + 2, rect.top + 2});
    EXPECT_EQ(window->ExecuteModal(), YControl::kModalOk);
}

TEST_F(DialogRows, ACloseButtonWhoseWindowIsDestroyedByItsCloseHandlerIsSafe) {
    YControl* window = MakeWindow("w", {0, 0}, false);
    // The close handler below deletes the window, so the fixture has to give up its ownership
    // first, or the window would be deleted twice.
    Release(window);
    YControl* close = window->AddCloseButton(YSharedText());
    window->LayoutWindow();
    window->CreateWindow(YString("w"), window->GetSize());
    window->GetNotifyEvent(YControl::kOnClose).Add([](YControl& sender) { delete &sender; });
    window->ShowModeless();
    window->ActivateWindow();
    Pump();
    // Read before the click: afterwards the window and its button are gone, and neither pointer
    // may be used again.
    const YRect rect = close->GetRectInWindow();
    Click(window, {rect.left + 2, rect.top + 2});
    Pump();
    EXPECT_TRUE(windows->GetWindowList().empty());
}

TEST_F(DialogRows, ALabelIsNamedAfterItsControlAndFollowsIt) {
    YControl* window = MakeWindow("w", {0, 0}, false);
    auto* edit = new YControl(window, YString("path"));
    YControl* label = window->AddLabelToLayout(YSharedText(YString("Path"), 0), edit);
    auto* grid = dynamic_cast<YGridLayout*>(window->GetCurrentLayout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetChildren(), (std::vector<YControl*>{label, edit}));
    EXPECT_EQ(Narrow(label->GetName()), "pathLabel");
    EXPECT_EQ(edit->GetLinkedLabel(), label);
    EXPECT_EQ(static_cast<StandIn*>(label)->caption.Get()->alignment, kLabelTextAlignment);
    EXPECT_EQ(label->layoutRatioX, 100);
    // A second pair goes into the same grid, in the next row.
    auto* other = new YControl(window, YString("other"));
    window->AddLabelToLayout(YSharedText(YString("Other"), 0), other);
    EXPECT_EQ(grid->GetChildren().size(), 4u);
    EXPECT_EQ(window->GetLayouts().size(), 1u);

    edit->Enable(false);
    EXPECT_FALSE(label->IsEnabled());
    edit->Show(false);
    EXPECT_FALSE(label->IsVisible());
    edit->Show(true);
    EXPECT_TRUE(label->IsVisible());
    // A label destroyed on its own is no longer followed.
    delete label;
    EXPECT_EQ(edit->GetLinkedLabel(), nullptr);
    edit->Enable(true);
    EXPECT_TRUE(edit->IsEnabled());
}

TEST_F(DialogRows, APoppedOutControlComesBackToItsPlace) {
    YControl* window = MakeWindow("main", {200, 100});
    auto* row = new YStackLayout(window, YStackLayout::kHorizontal);
    auto* first = new YControl(window, YString("first"));
    auto* page = new YControl(window, YString("page"));
    auto* last = new YControl(window, YString("last"));
    auto* inner = new YControl(page, YString("inner"));
    inner->tabStop = true;
    for (YControl* c : {first, page, last}) row->AddChild(c);
    page->SetCaption(YString("Page"));
    window->LayoutWindow();
    const YSize size = page->GetSize();
    // The focus lies inside the subtree that is about to move, so the old window has a focused
    // control it must let go.
    inner->SetFocus();

    YControlReparent reparent;
    // The second argument is a child of main, and the owner of the new window is main itself, the
    // window that child belongs to.
    reparent.PopOut(page, first, YString());
    ASSERT_TRUE(reparent.IsPoppedOut());
    YControl* popOut = reparent.GetWindow();
    EXPECT_EQ(page->GetParent(), popOut);
    EXPECT_EQ(inner->GetWindow(), popOut);
    EXPECT_EQ(popOut->GetOwner(), window);
    EXPECT_EQ(popOut->GetClientControl(), page);
    EXPECT_EQ(Narrow(popOut->GetCaption()), "Page"); // the control's caption without a title
    EXPECT_EQ(window->GetFocusedControl(), nullptr); // the old window forgot the moved subtree
    EXPECT_EQ(row->GetChildren(), (std::vector<YControl*>{first, last}));
    EXPECT_TRUE(popOut->HasSystemWindow());

    // Docks the page again. It must return between first and last, not at the end of the row, so
    // its place has to be remembered while it is out.
    reparent.Execute();
    EXPECT_FALSE(reparent.IsPoppedOut());
    EXPECT_EQ(page->GetParent(), window);
    EXPECT_EQ(inner->GetWindow(), window);
    EXPECT_EQ(row->GetChildren(), (std::vector<YControl*>{first, page, last}));
    EXPECT_EQ(page->GetSize().width, size.width);
    EXPECT_TRUE(reparent.HasLastWindowRect());
    EXPECT_EQ(windows->GetWindowList().size(), 1u);

    // The next pop-out takes the remembered rectangle.
    const YRect last_ = reparent.GetLastWindowRect();
    reparent.PopOut(page, window, YString("Title"));
    EXPECT_EQ(Narrow(reparent.GetWindow()->GetCaption()), "Title");
    // The page is still out here. The record goes out of scope at the end of the test and docks
    // it, as the last test shows, before the fixture is torn down.
    EXPECT_EQ(reparent.GetWindow()->GetScreenPosition().x, last_.left);
}

TEST_F(DialogRows, DockingFromThePopOutWindowsOwnCloseHandlerIsSafe) {
    YControl* window = MakeWindow("main", {200, 100});
    auto* page = new YControl(window, YString("page"));
    // Here the page is the window's client control and not a member of a layout, so docking has to
    // restore that role.
    window->SetClientControl(page);
    auto reparent = std::make_unique<YControlReparent>();
    reparent->PopOut(page, window, YString("Page"));
    YControl* popOut = reparent->GetWindow();
    // The handler docks the page while the pop-out window is still closing. No Pump follows
    // RequestClose, so the handler has to run before that call returns.
    popOut->GetNotifyEvent(YControl::kOnClose).Add([&](YControl&) { reparent->Execute(); });
    popOut->RequestClose();
    EXPECT_FALSE(reparent->IsPoppedOut());
    EXPECT_EQ(window->GetClientControl(), page);
    // A record destroyed while its control is out puts the control back first.
    reparent->PopOut(page, window, YString("Page"));
    reparent.reset();
    EXPECT_EQ(page->GetParent(), window);
}
