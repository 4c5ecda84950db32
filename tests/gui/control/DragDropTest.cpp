/*
 * Drives a drag from one control to another and drops files on a window, logging what reaches the
 * controls. Messages go in at the window in window coordinates; a target is asked when the pointer
 * moves over it and again on release, and the source is told the outcome at the end. DragProbe
 * writes these calls to one shared log, which the tests compare line by line. The last test starts
 * the headless window system, because it needs a modal run and an injected click.
 */
#include "ControlTestSupport.h"
#include "HeadlessWindows.h"

#include "core/text/YStringArray.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace pw = platform::window;

namespace {
// A control that logs what the drag asks and tells it; it accepts the text "ok" only.
class DragProbe : public YControl {
public:
    // With handles false the probe logs no over or drop and leaves both to the base class, which
    // passes them on to the parent.
    DragProbe(YControl* parent, const char* name, std::vector<std::string>& log, bool handles = true)
        : YControl(parent, YString::FromCString(name)), m_log(log), m_handles(handles) {}
    bool OnDragOver(YControl* source, const YString& text, YPoint point) override {
        if (!m_handles) return YControl::OnDragOver(source, text, point);
        m_log.push_back(Narrow(GetName()) + " over " + Describe(source, text, point));
        return Narrow(text) == "ok";
    }
    // The answer decides what the source is told. A drop is delivered even where the moves were
    // refused, as the case with "no" shows.
    bool OnDrop(YControl* source, const YString& text, YPoint point) override {
        if (!m_handles) return YControl::OnDrop(source, text, point);
        m_log.push_back(Narrow(GetName()) + " drop " + Describe(source, text, point));
        return Narrow(text) == "ok";
    }
    void OnDragFinished(bool dropped) override {
        m_log.push_back(Narrow(GetName()) + (dropped ? " finished dropped" : " finished not dropped"));
    }
    std::vector<std::string> files;
    bool AcceptFiles(const YStringArray& paths) override {
        for (int32_t i = 0; i < paths.GetCount(); ++i) files.push_back(Narrow(paths[i]));
        return true;
    }

private:
    // The source is null once it has been destroyed during the drag, and is then logged as none.
    static std::string Describe(YControl* source, const YString& text, YPoint point) {
        return (source ? Narrow(source->GetName()) : std::string("none")) + " " + Narrow(text) + " " +
               std::to_string(point.x) + "," + std::to_string(point.y);
    }
    std::vector<std::string>& m_log;
    bool m_handles;
};

YControlMessage Mouse(int32_t type, int32_t x, int32_t y) {
    YControlMessage message;
    message.type = type;
    message.position = {x, y};
    return message;
}

// A window of 100 x 50: the source at the left, the target at the right with a child that leaves
// drags to it.
struct DragWindow {
    // Must stay ahead of the window: the probes keep a reference to the log, and members are
    // destroyed in reverse order, so the window and its controls go first.
    std::vector<std::string> log;
    std::unique_ptr<YControl> window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
    DragProbe* source = new DragProbe(window.get(), "source", log);
    DragProbe* target = new DragProbe(window.get(), "target", log);
    DragProbe* inner = new DragProbe(target, "inner", log, false);
    DragWindow() {
        window->SetSize({100, 50});
        source->SetRect({0, 0, 39, 49});
        target->SetRect({50, 0, 99, 49});
        inner->SetRect({10, 10, 29, 29});
    }
    void Send(YControlMessage message) { YControl::DispatchMessage(window.get(), message); }
};
} // namespace

TEST(DragDrop, TheTargetIsAskedAndTheSourceTold) {
    struct Case {
        const char* text;
        bool cancel; // Escape instead of the release
        std::vector<std::string> expected;
    };
    // Window x 55 less the target's left edge 50 gives 5,5. At 65,15 the pointer is at 5,5 within
    // inner, but the target is asked in its own coordinates, 15,15.
    const Case cases[] = {
        {"ok",
         false,
         {"target over source ok 5,5", "target over source ok 15,15", "target drop source ok 15,15",
          "source finished dropped"}},
        {"no",
         false,
         {"target over source no 5,5", "target over source no 15,15", "target drop source no 15,15",
          "source finished not dropped"}},
        {"ok",
         true,
         {"target over source ok 5,5", "target over source ok 15,15", "source finished not dropped"}},
    };
    for (const Case& c : cases) {
        DragWindow w;
        bool clicked = false;
        w.source->GetClickEvent(YControl::kClick).Add([&](YControl&) { clicked = true; });
        w.Send(Mouse(YControlMessage::kLeftDown, 5, 5));
        ASSERT_EQ(w.window->GetCaptureControl(), w.source);
        // Starting the drag releases the capture that the press gave the source; from here the
        // moves go to the control under the pointer.
        w.source->StartDragDrop(YString::FromCString(c.text));
        EXPECT_EQ(w.window->GetCaptureControl(), nullptr);
        EXPECT_EQ(YControl::GetDragSource(), w.source);
        w.Send(Mouse(YControlMessage::kMove, 55, 5));
        // Over the inner control, which leaves the drag to its parent in the parent's coordinates.
        w.Send(Mouse(YControlMessage::kMove, 65, 15));
        if (c.cancel) {
            YControlMessage escape;
            escape.type = YControlMessage::kKeyDown;
            escape.key = 27;
            w.Send(escape);
        } else {
            w.Send(Mouse(YControlMessage::kLeftUp, 65, 15));
        }
        EXPECT_EQ(w.log, c.expected) << c.text << " " << c.cancel;
        EXPECT_FALSE(YControl::IsDragging());
        EXPECT_EQ(w.window->GetHoveredControl(), nullptr);
        EXPECT_FALSE(clicked);
        // The next release is plain input again.
        w.Send(Mouse(YControlMessage::kLeftUp, 65, 15));
        EXPECT_EQ(w.log.size(), c.expected.size());
    }
}

TEST(DragDrop, ASourceDestroyedDuringTheDragIsNotTold) {
    DragWindow w;
    w.source->StartDragDrop(YString("ok"));
    delete w.source;
    // The release comes without a move before it, so the log has a drop and no over; with the
    // source gone there is no finished line either.
    w.Send(Mouse(YControlMessage::kLeftUp, 55, 5));
    EXPECT_EQ(w.log, (std::vector<std::string>{"target drop none ok 5,5"}));
    EXPECT_FALSE(YControl::IsDragging());
}

TEST(DroppedFiles, OnlyAbsolutePathsReachTheTarget) {
    DragWindow w;
    struct Case {
        const char* name;
        bool kept;
    };
    // Kept are the paths that start with a slash and name something after it; a lone slash, a
    // relative name, a URL and an empty string are dropped. Special characters in a kept path
    // arrive unchanged.
    const Case cases[] = {
        {"/tmp/a file; touch injected.wav", true},
        {"//server/share/$(touch injected).wav", true},
        {"-rf", false},
        {"relative/name.wav", false},
        {"http://host/x.wav", false},
        {"file:///tmp/x.wav", false},
        {"", false},
        {"/", false},
    };
    YStringArray paths;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        paths.Add(YString::FromCString(c.name));
        if (c.kept) expected.push_back(c.name);
    }
    // std::size counts the closing zero, so one is taken off, while the zero in the middle stays
    // in the string. The path is not added to expected: it must be dropped whole, not cut at the
    // zero.
    const char16_t withZero[] = u"/tmp/x.wav\0/etc/passwd";
    paths.Add(YString(withZero, static_cast<int32_t>(std::size(withZero) - 1)));
    // Without a system window the pointer counts as (0, 0): over the source.
    EXPECT_TRUE(YControl::DropFiles(w.window.get(), paths));
    EXPECT_EQ(w.source->files, expected);
    YStringArray unsafe;
    unsafe.Add(YString("-rf"));
    EXPECT_FALSE(YControl::DropFiles(w.window.get(), unsafe));
    EXPECT_EQ(w.source->files.size(), expected.size());
}

TEST(DroppedFiles, OnlyTheModalWindowAndItsOwnedWindowsTakeThemDuringARun) {
    // The inner block destroys the controls before the window system is reset, and the platform
    // state is cleared last.
    auto windows = StartHeadlessWindows();
    {
        std::vector<std::string> log;
        auto other = std::make_unique<DragProbe>(&YControl::GetRoot(), "other", log);
        auto dialog = std::make_unique<DragProbe>(&YControl::GetRoot(), "dialog", log);
        dialog->SetSize({100, 60});
        auto* button = new YControl(dialog.get(), YString("button"));
        button->SetRect({10, 10, 39, 29});
        dialog->CreateWindow(YString("Dialog"), dialog->GetSize());
        YStringArray paths;
        paths.Add(YString("/tmp/x.wav"));
        // Both flags start at the opposite of what is expected, so the checks fail unless the
        // handler has set them.
        bool otherTook = true;
        bool dialogTook = false;
        button->GetClickEvent(YControl::kClick).Add([&](YControl& sender) {
            otherTook = YControl::DropFiles(other.get(), paths);
            dialogTook = YControl::DropFiles(dialog.get(), paths);
            sender.EndModal(YControl::kModalOk);
        });
        // A click on the button, found by the run.
        dialog->ShowWindow();
        windows->GetBackEnd()->ProcessMessages();
        // The point 15,15 lies in the button, which spans 10 to 39 across and 10 to 29 down. The
        // window is shown first, so that the injected click has something to land on.
        pw::InjectMouseMove(
            pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(dialog.get()), {15, 15}));
        pw::InjectMouseButton(0, true);
        pw::InjectMouseButton(0, false);
        EXPECT_EQ(dialog->ExecuteModal(), YControl::kModalOk);
        EXPECT_FALSE(otherTook);
        EXPECT_TRUE(dialogTook);
        EXPECT_TRUE(YControl::DropFiles(other.get(), paths)); // no run: every window takes drops
    }
    windows.reset();
    pw::ResetForTesting();
}
