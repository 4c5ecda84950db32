// The progress window: bars and their ranges, throttled repaints, the time estimate, Cancel, and a
// worker thread reporting through the link while the GUI thread follows.

#include "DialogTestSupport.h"

#include "core/YException.h"
#include "gui/control/YCaptionControl.h"
#include "gui/controls/YProgressBar.h"
#include "gui/dialogs/windows/YProgressWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace dlgtest;

namespace {

// Checks the progress window on a manual clock and, in the last two tests, with a real worker
// thread. Make shows a window without a modal run, so the tests call it directly and read bars,
// lines and repaint counters between calls. The cancel tests install a scripted presenter that
// answers the confirmation question. In the thread tests the worker touches only the
// YProgressWorkerLink, while Follow applies its reports to the window on the test's thread; the
// worker is joined before its results are checked.
class ProgressWindow : public Dialogs {
protected:
    std::unique_ptr<YProgressWindow> Make(int32_t bars, bool withCancel = false, double maximum = 1.0) {
        auto window = std::make_unique<YProgressWindow>(nullptr, YSharedText("Working", 24), 0.0, maximum, 0.0,
                                                        withCancel, bars, YString());
        window->Show();
        Pump();
        return window;
    }
    // Goes through YSharedText and GetText to obtain the plain text, which the tests can compare
    // as a std::string.
    static std::string LineText(YCaptionControl* line) {
        YSharedText text;
        line->GetCaption(text, nullptr, {0, 0});
        YString out;
        text.GetText(out);
        return ::Narrow(out);
    }
};

} // namespace

TEST_F(ProgressWindow, BarCountsAreClampedAndShowTheirLines) {
    // Pairs of requested and resulting bar counts: 0 and -3 are raised to 1, 2 stays, and 5 is
    // lowered to 4.
    for (const auto& [asked, shown] : {std::pair{0, 1}, {-3, 1}, {2, 2}, {5, 4}}) {
        auto window = Make(asked);
        EXPECT_EQ(window->GetBarCount(), shown);
        // Goes over the maximum number of rows, not just the requested ones, because the unused
        // bars and lines exist too and must be hidden.
        for (int32_t i = 0; i < YProgressWindow::kMaxBars; ++i) {
            EXPECT_EQ(window->GetBar(i)->IsVisible(), i < shown);
            EXPECT_EQ(window->GetStatusLine(i)->IsVisible(), i < shown);
        }
    }
    // An empty caption: no caption bar, the system title "Wait please...".
    auto window = Make(1);
    EXPECT_EQ(::Narrow(window->GetCaption()), "Wait please...");
    EXPECT_EQ(window->GetCaptionType(), 0);
    // A caption is shown in a normal caption bar.
    YProgressWindow captioned(nullptr, YSharedText("Working", 24), 0.0, 1.0, 0.0, false, 1, "Installing");
    captioned.Show();
    EXPECT_EQ(::Narrow(captioned.GetCaption()), "Installing");
    EXPECT_EQ(captioned.GetCaptionType(), 2);
}

TEST_F(ProgressWindow, PositionsClampAndALowerBarAddsToTheOneAbove) {
    // The maximum of 5 sets the clamping range for bar 0: 9 becomes 5 and -1 becomes 0.
    auto window = Make(2, false, 5.0);
    window->SetPosition(9, 0, true);
    EXPECT_EQ(window->GetLogicalPosition(0), 5.0);
    window->SetPosition(-1, 0, true);
    EXPECT_EQ(window->GetLogicalPosition(0), 0.0);
    // Gives bar 1 the range 0 to 1 and a position of 0.7, so that the reset to 0 checked below is
    // a visible change.
    window->SetStatus(YSharedText("step", 24), 0, 1, 0.7, 1, true);
    window->SetPosition(2, 0, true);
    // Setting bar 0 restarts bar 1 at its minimum.
    EXPECT_EQ(window->GetLogicalPosition(1), 0.0);
    window->SetPosition(0.5, 1, true);
    // Bar 0 was set to 2 and bar 1 stands at 0.5, so the upper bar is drawn at 2 + 0.5 = 2.5.
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetPosition(), 2.5);
    // The same position again repaints nothing.
    const int32_t repaints = window->GetWindowRepaints();
    window->SetPosition(0.5, 1, true);
    EXPECT_EQ(window->GetWindowRepaints(), repaints);
}

// Bars and status lines are four: any other index is refused before anything is read or changed.
TEST_F(ProgressWindow, AnIndexOutsideTheFourRowsIsRefused) {
    auto window = Make(4);
    // The lambdas give four methods one signature, so the loop can try each with an index just
    // below, just above and far beyond the valid 0 to 3.
    const std::function<void(YProgressWindow&, int32_t)> calls[] = {
        [](YProgressWindow& w, int32_t i) { w.SetPosition(0.5, i, true); },
        [](YProgressWindow& w, int32_t i) { w.AddPosition(0.5, i, true); },
        [](YProgressWindow& w, int32_t i) { w.SetStatus(YSharedText("x", 24), 0, 1, 0.5, i, true); },
        [](YProgressWindow& w, int32_t i) { w.SetText(YSharedText("x", 24), i, true); },
    };
    for (size_t call = 0; call < std::size(calls); ++call)
        for (const int32_t index : {-1, 4, 1000000}) {
            try {
                calls[call](*window, index);
                // Records the missing exception without leaving the test, so the remaining
                // combinations still run.
                ADD_FAILURE() << "call " << call << " index " << index;
            } catch (const YException& e) {
                EXPECT_EQ(::Narrow(e.GetMessage()), "Index out of range.") << "call " << call;
            }
        }
    // The refused calls carried 0.5, so a position other than 0 would show that one of them had
    // changed a row.
    for (int32_t i = 0; i < YProgressWindow::kMaxBars; ++i) EXPECT_EQ(window->GetLogicalPosition(i), 0.0) << i;
    window->SetPosition(0.5, 3, true);
    EXPECT_EQ(window->GetLogicalPosition(3), 0.5);
}

TEST_F(ProgressWindow, TheEstimateFollowsTheTopBar) {
    auto window = Make(2);
    window->SetPosition(0, 0, true);
    window->UpdateStatistics();
    // At position 0 no total can be derived from the elapsed time, so the other two values stay
    // empty.
    EXPECT_EQ(LineText(window->GetStatisticsLine()), "Elapsed: 0 min, 0 sec\nEstimated: \nRemaining: ");
    // One minute for half of the range gives 60 s / 0.5 = 120 s in total, which leaves 120 - 60 =
    // 60 s remaining.
    pw::AdvanceManualClock(60000);
    window->SetPosition(0.5, 0, true);
    EXPECT_EQ(LineText(window->GetStatisticsLine()),
              "Elapsed: 1 min, 0 sec\nEstimated: 2 min, 0 sec\nRemaining: 1 min, 0 sec");
    // Bar 1 at its minimum does not restart the time; bar 0 at its minimum does.
    window->SetPosition(0.5, 1, true);
    window->SetPosition(0, 1, true);
    window->UpdateStatistics();
    EXPECT_NE(LineText(window->GetStatisticsLine()).find("Elapsed: 1 min, 0 sec"), std::string::npos);
    window->SetPosition(0, 0, true);
    window->UpdateStatistics();
    EXPECT_NE(LineText(window->GetStatisticsLine()).find("Elapsed: 0 min, 0 sec"), std::string::npos);
}

TEST_F(ProgressWindow, TextRepaintsAreThrottledUnlessForced) {
    auto window = Make(1);
    // Moves the clock well past the opening of the window, so that the first unforced text is not
    // held back by an earlier repaint.
    pw::AdvanceManualClock(1000);
    const int32_t before = window->GetTextRepaints();
    window->SetText(YSharedText("one", 24), 0, false);
    pw::AdvanceManualClock(50);
    window->SetText(YSharedText("two", 24), 0, false);
    // Only "one" was repainted; "two" came 50 ms later and was throttled, but its text is stored
    // all the same.
    EXPECT_EQ(window->GetTextRepaints(), before + 1);
    EXPECT_EQ(LineText(window->GetStatusLine(0)), "two");
    window->SetText(YSharedText("three", 24), 0, true);
    EXPECT_EQ(window->GetTextRepaints(), before + 2);
}

TEST_F(ProgressWindow, AConfirmedCancelMakesTheNextCallThrow) {
    YScriptedDialogPresenter script;
    // Routes the confirmation question to the script, whose answers count buttons from one: 2 is
    // "No" and 1 is "Yes".
    YDialogPresenterScope scope(script);
    auto window = Make(1, true);
    ASSERT_TRUE(window->GetCancelButton()->IsVisible());
    // Answered "No" first: nothing changes.
    script.Add(2);
    // ClickOn returns a step, which is applied to the window directly because no modal run is
    // there to execute it.
    ClickOn("cancel")(*window);
    window->SetText(YSharedText("a", 24), 0, true);
    EXPECT_FALSE(window->IsCancelled());
    script.Add(1);
    ClickOn("cancel")(*window);
    // This call after the confirmed click still goes through and leaves "b" on the line; the next
    // one throws before it can store "c".
    window->SetText(YSharedText("b", 24), 0, true);
    ASSERT_EQ(script.GetRequests().size(), 2u);
    EXPECT_EQ(::Narrow(script.GetRequests()[1].message), "Are you sure that you want to cancel the operation?");
    EXPECT_EQ(script.GetRequests()[1].focusedButton, 1); // "No" is the default
    try {
        window->SetText(YSharedText("c", 24), 0, true);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(::Narrow(e.GetMessage()), "Processing has been cancelled.");
    }
    EXPECT_EQ(LineText(window->GetStatusLine(0)), "b");
    // The cancelled state lasts: a later call throws as well, even for another method and without
    // forcing a repaint.
    EXPECT_THROW(window->SetPosition(0.5, 0, false), YException);
}

TEST_F(ProgressWindow, AWorkerReportsWithoutWaitingAndFinishes) {
    auto window = Make(1);
    YProgressWorkerLink link;
    std::thread worker([&link] {
        // The last report is 1000 / 1000.0 = 1.0, the position the window must hold at the end
        // even if reports in between were not shown.
        for (int i = 1; i <= 1000; ++i) link.Report(i / 1000.0, YString("Item"));
        link.Finish();
    });
    // Returns true once the worker has finished without a cancel; the join follows, as a
    // std::thread must not be destroyed while joinable.
    EXPECT_TRUE(link.Follow(*window));
    worker.join();
    EXPECT_DOUBLE_EQ(window->GetLogicalPosition(0), 1.0);
    EXPECT_EQ(LineText(window->GetStatusLine(0)), "Item");
}

TEST_F(ProgressWindow, ACancelInTheWindowReachesTheWorker) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    script.Add(1);
    auto window = Make(1, true);
    YProgressWorkerLink link;
    // Written by the worker and read by the test after the join.
    std::atomic<bool> sawCancel{false};
    std::thread worker([&] {
        link.Report(0.1, YString("First"));
        // Waits for the cancel itself, bounded generously.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!link.IsCancelled() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        sawCancel = link.IsCancelled();
        link.Finish();
    });
    // The click comes before Follow, which then carries the confirmed cancel to the link and
    // returns false; the worker's loop ends on it.
    ClickOn("cancel")(*window);
    EXPECT_FALSE(link.Follow(*window));
    worker.join();
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(window->IsCancelled());
}
