/*
 * Exercises pop-ups and pointer handling on windows run without a display: placement inside the
 * work area, modal runs ended from within, pointer moves, cursor choice and the help menu.
 * Injected pointer positions and dispatched messages stand in for the user, and the tests read the
 * outcome back from the controls, the platform layer or a log. Most expected coordinates follow
 * from window position plus control rectangle, so changing one of those numbers means recomputing
 * the others.
 */
#include "HeadlessWindows.h"

#include "gui/control/YContextMenu.h"
#include "gui/window/YControlServices.h"
#include "support/YTestStyle.h"

#include <gtest/gtest.h>

namespace pw = platform::window;

namespace {
using Popups = HeadlessWindows;
} // namespace

TEST_F(Popups, MovingAWindowKeepsItInsideTheWorkArea) {
    const pw::Rect work = pw::GetPrimaryWorkArea(); // 1920 x 1040 at (0, 0) without a display
    // The expected positions below are worked out from this size, so the test stops here if it
    // differs.
    ASSERT_EQ(work.right, 1920);
    ASSERT_EQ(work.bottom, 1040);
    YControl* window = MakeWindow("popup", {200, 100});
    struct Case {
        YPoint asked;
        YPoint placed;
    };
    // With a 200 x 100 window the largest left is 1920 - 200 = 1720 and the largest top 1040 - 100
    // = 940. Each axis is clamped on its own: (1800, 50) changes only x, (50, 1000) only y, and
    // negative values become 0.
    const Case cases[] = {
        {{100, 100}, {100, 100}}, {{1800, 50}, {1720, 50}},    {{50, 1000}, {50, 940}},
        {{-30, -5}, {0, 0}},      {{5000, 5000}, {1720, 940}},
    };
    for (const Case& c : cases) {
        window->MoveWindowOnScreen(c.asked);
        // The platform's rectangle and the control's own idea of its position are both checked,
        // since the two must agree after a clamped move.
        const pw::Rect rect = pw::GetWindowRect(BackEnd()->GetNativeHandle(window));
        EXPECT_EQ(rect.left, c.placed.x) << c.asked.x;
        EXPECT_EQ(rect.top, c.placed.y) << c.asked.y;
        EXPECT_EQ(window->GetScreenPosition().x, c.placed.x);
    }
    // Larger than the area: the top-left corner stays in it.
    YControl* large = MakeWindow("large", {3000, 2000}, false);
    // Fitting the right edge alone would give x = 1920 - 3000 = -1080; the top-left limit has to
    // win over the bottom-right one.
    large->MoveWindowOnScreen({100, 100});
    EXPECT_EQ(large->GetScreenPosition().x, 0);
    EXPECT_EQ(large->GetScreenPosition().y, 0);
    int32_t width = 0;
    int32_t height = 0;
    window->GetWorkAreaSize(width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1040);
}

TEST_F(Popups, APopupStandsAtThePointerOrBelowItsOwnerControl) {
    YControl* main = MakeWindow("main", {400, 300});
    main->MoveWindowOnScreen({300, 200});
    auto* field = new YControl(main, YString("field"));
    // With the window at (300, 200), the field's corner is at screen (320, 230). Its rows 30 to 49
    // make it 20 high, so a pop-up below it starts at y = 250.
    field->SetRect({20, 30, 119, 49});
    EXPECT_EQ(field->ClientToScreen({0, 0}).x, 320);
    EXPECT_EQ(field->ClientToScreen({0, 0}).y, 230);

    YControl* popup = MakeWindow("popup", {50, 40}, false, main);
    // Both flags are set beforehand to show that placing the pop-up clears them, along with giving
    // it the explicit position.
    popup->moveToScreenCenter = popup->saveWindowPos = true;
    popup->PopupAtMouse(field, 1);
    EXPECT_EQ(popup->GetScreenPosition().x, 320);
    EXPECT_EQ(popup->GetScreenPosition().y, 250);
    EXPECT_FALSE(popup->moveToScreenCenter);
    EXPECT_FALSE(popup->saveWindowPos);
    // Placing already registers the pop-up with its owner window, while the control services
    // report it for the field only once it is shown. The checks after ShowModeless and ClosePopup
    // follow both records to the end.
    EXPECT_EQ(main->GetOpenPopup(), popup);
    EXPECT_FALSE(GetControlServices()->HasOpenPopup(field)); // placed, not shown yet

    pw::InjectMouseMove({1900, 700});
    // Mode 0 uses the pointer instead of the field: 1900 + 50 would pass the right edge at 1920,
    // so x becomes 1870, while 700 + 40 fits and y stays.
    popup->PopupAtMouse(field, 0);
    EXPECT_EQ(popup->GetScreenPosition().x, 1870); // at the pointer, kept inside
    EXPECT_EQ(popup->GetScreenPosition().y, 700);

    popup->ShowModeless();
    EXPECT_TRUE(GetControlServices()->HasOpenPopup(field));
    main->ClosePopup();
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(main->GetOpenPopup(), nullptr);
    EXPECT_FALSE(GetControlServices()->HasOpenPopup(field));
}

TEST_F(Popups, APopupAtTheCursorRunsModallyAndClosePopupEndsIt) {
    // The owner hears that the pop-up took the activation once the pop-up is on screen, and closes
    // its pop-up from there.
    class Owner : public YControl {
    public:
        using YControl::YControl;
        YControl* seen = nullptr;
        int32_t OnMessage(YControlMessage& message) override {
            if (message.type == YControlMessage::kFocus && message.focus == 0 && GetOpenPopup()) {
                // The pointer is kept before closing, because the owner no longer reports an open
                // pop-up afterwards.
                seen = GetOpenPopup();
                ClosePopup();
                return 1;
            }
            return YControl::OnMessage(message);
        }
    };
    owned.push_back(std::make_unique<Owner>(YControl::WindowTag{}, nullptr, YString("main")));
    auto* main = static_cast<Owner*>(owned.back().get());
    YControl* menu = MakeWindow("menu", {80, 60}, false, main);
    pw::InjectMouseMove({500, 400});
    // This call returns only when the modal run is over. The owner's handler ends it from inside,
    // which gives the cancel result; without that handler nothing in this test would close the
    // menu.
    EXPECT_EQ(menu->PopupAtCursor(), YControl::kModalCancel);
    EXPECT_EQ(main->seen, menu);
    EXPECT_EQ(menu->GetScreenPosition().x, 500);
    EXPECT_EQ(menu->GetScreenPosition().y, 400);
    EXPECT_EQ(main->GetOpenPopup(), nullptr);
}

TEST_F(Popups, ThePointerMovesOnlyWhenItMay) {
    YControl* window = MakeWindow("w", {200, 100});
    window->MoveWindowOnScreen({100, 100});
    window->ShowWindow();
    auto* child = new YControl(window, YString("child"));
    // The window stands at (100, 100) and the child at (10, 20) in it, so the child's point (5, 6)
    // is screen (115, 126), the position expected after a permitted move.
    child->SetRect({10, 20, 59, 69});
    YControl* plain = MakeWindow("plain", {50, 50}, false);
    struct Case {
        YControl* control;
        bool noMove;
        bool allowed;
        YPoint expected;
    };
    // Neither coordinate can be mistaken for the requested (5, 6), so the returned point alone
    // tells whether the pointer moved.
    const YPoint fallback{-1, -1};
    const Case cases[] = {
        {child, false, true, {5, 6}},
        {child, true, true, fallback},   // the caller asked for no move
        {child, false, false, fallback}, // moves are switched off
        {plain, false, true, fallback},  // no system window
    };
    for (const Case& c : cases) {
        // Starting every case from the origin makes a refused move visible as a pointer still at
        // (0, 0), whatever the case before it did.
        pw::InjectMouseMove({0, 0});
        BackEnd()->SetCursorMovesAllowed(c.allowed);
        const YPoint used = c.control->SetMousePosition({5, 6}, fallback, c.noMove);
        EXPECT_EQ(used.x, c.expected.x);
        EXPECT_EQ(used.y, c.expected.y);
        const bool moved = used.x == 5;
        EXPECT_EQ(pw::GetCursorPos().x, moved ? 115 : 0);
        EXPECT_EQ(pw::GetCursorPos().y, moved ? 126 : 0);
        if (moved) {
            EXPECT_EQ(child->GetMousePosition().x, 5);
            EXPECT_EQ(child->GetMouseScreenPosition().y, 126);
        }
    }
    BackEnd()->SetCursorMovesAllowed(true);
    EXPECT_EQ(plain->GetMouseScreenPosition().x, 0);
}

TEST_F(Popups, TheCursorIsTheForcedOneThenTheBorderThenTheControls) {
    YTestStyle& style = MakeStyle<YTestStyle>();
    YControl* window = MakeWindow("w", {100, 100});
    window->SetStyle(&style);
    // Both axes are resizable, so the cases can expect a side, the bottom edge and a corner to
    // give their own cursors.
    window->resizableX = window->resizableY = true;
    auto* link = new YControl(window, YString("link"));
    link->SetRect({40, 40, 59, 59});
    link->linkCursor = true;
    window->ShowWindow();
    window->ActivateWindow(); // moves over an inactive window are not delivered
    window->MoveWindowOnScreen({200, 200});
    Pump();
    struct Case {
        YPoint at;
        int32_t forced;
        int32_t kind; // 0: the border cursor is cleared and the style is not asked
    };
    // The last two link cases share the point (45, 45), inside the link's 40 to 59 square:
    // unforced it gives the link cursor, and with the busy cursor on the forced kind 1 wins. The
    // point (20, 50) lies on neither border nor link.
    const Case cases[] = {
        {{1, 1}, -1, YControl::kHitCorner},
        {{1, 50}, -1, YControl::kHitLeftRight},
        {{50, 98}, -1, YControl::kHitTopBottom},
        {{45, 45}, -1, YControl::kHitLink},
        {{20, 50}, -1, 0},
        {{45, 45}, 1, 1},
    };
    for (const Case& c : cases) {
        if (c.forced == 1)
            windows->BeginBusyCursor();
        else
            windows->EndBusyCursor();
        MoveTo(window, c.at);
        Pump();
        // Anything the style was asked while the move was delivered is dropped, so the log holds
        // just what the explicit update asks for.
        style.cursorKinds.clear();
        YControl::UpdateCursor(window);
        if (c.kind == 0)
            EXPECT_TRUE(style.cursorKinds.empty()) << c.at.x;
        else
            EXPECT_EQ(style.cursorKinds, (std::vector<int32_t>{c.kind})) << c.at.x;
    }
    windows->EndBusyCursor();
}

TEST_F(Popups, ARightClickOpensTheHelpMenuOfAControlWithHelp) {
    YControl* window = MakeWindow("w", {100, 100}, false);
    auto* helped = new YControl(window, YString("helped"));
    helped->SetRect({0, 0, 49, 99});
    helped->SetHelpText(YString("Helped help"));
    auto* bare = new YControl(window, YString("bare"));
    bare->SetRect({50, 0, 99, 99});
    std::vector<std::string> log;
    // Returning 0 picks the first item, which leads on to the help presenter; the -1 used further
    // down stands for a menu closed without a choice. The log records the item count too, so an
    // extra menu entry would fail the test.
    SetContextMenuPresenter([&](YControl& control, const YStringArray& items) {
        log.push_back("menu " + Narrow(control.GetName()) + " " + Narrow(items[0]) + " " +
                      std::to_string(items.GetCount()));
        return 0;
    });
    SetHelpPresenter([&](YControl& control, const YString& text) {
        log.push_back("help " + Narrow(control.GetName()) + " " + Narrow(text));
    });
    // At y = 10, an x of 10 falls on the helped control (columns 0 to 49) and 60 on the bare one
    // (50 to 99). Press and release together must open one menu, not two.
    auto click = [&](int32_t x) {
        for (int32_t type : {YControlMessage::kRightDown, YControlMessage::kRightUp}) {
            YControlMessage message;
            message.type = type;
            message.position = {x, 10};
            YControl::DispatchMessage(window, message);
        }
    };
    click(10);
    EXPECT_EQ(log, (std::vector<std::string>{"menu helped Help 1", "help helped Helped help"}));
    log.clear();
    click(60);
    EXPECT_TRUE(log.empty());
    // Help gathered by a container gives the bare control no menu: its right click keeps its meaning.
    window->helpTransparent = true;
    click(60);
    EXPECT_TRUE(log.empty());
    // A menu closed without a choice shows nothing more.
    SetContextMenuPresenter([&](YControl&, const YStringArray&) { return -1; });
    click(10);
    EXPECT_TRUE(log.empty());
    // The first presenters capture the local log by reference, so both are removed before it goes
    // out of scope.
    SetContextMenuPresenter(nullptr);
    SetHelpPresenter(nullptr);
}

TEST_F(Popups, APopupDestroyedDuringItsRunEndsItCancelled) {
    class Owner : public YControl {
    public:
        using YControl::YControl;
        int32_t OnMessage(YControlMessage& message) override {
            if (message.type == YControlMessage::kFocus && message.focus == 0 && GetOpenPopup()) {
                // Unlike a close, this destroys the control whose PopupAtCursor call is still on
                // the stack; that call must then finish without touching its own object.
                delete GetOpenPopup();
                return 1;
            }
            return YControl::OnMessage(message);
        }
    };
    owned.push_back(std::make_unique<Owner>(YControl::WindowTag{}, nullptr, YString("main")));
    YControl* main = owned.back().get();
    // The menu is held by a plain pointer and not added to the owned list, because the owner's
    // handler deletes it and a second owner would delete it again. After the run the pointer is
    // dangling, so the checks ask only the owner and the window list.
    auto* menu = new YControl(YControl::WindowTag{}, main, YString("menu"));
    menu->SetSize({80, 60});
    EXPECT_EQ(menu->PopupAtCursor(), YControl::kModalCancel);
    EXPECT_EQ(main->GetOpenPopup(), nullptr);
    EXPECT_TRUE(windows->GetWindowList().empty());
}
