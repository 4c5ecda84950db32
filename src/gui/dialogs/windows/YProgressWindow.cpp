/*
 * Shows the progress of a long operation with up to four nested bars, a time estimate and a cancel
 * button, driven directly on the GUI thread or fed by a worker. Direct updates repaint at
 * intervals and pump the window's messages, which is how a click on cancel gets through. A
 * confirmed cancel only sets a flag; the next update throws, which unwinds the operation. A worker
 * instead stores its latest report under a lock and wakes the GUI thread, whose follow loop
 * applies it to the window and turns that exception into a flag of the link.
 */
#include "gui/dialogs/windows/YProgressWindow.h"

#include "core/YException.h"
#include "core/format/YValueText.h"
#include "gui/control/YCaptionControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YProgressBar.h"
#include "gui/dialogs/windows/YCaptionFlags.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/YOwnerWindow.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <algorithm>
#include <cmath>

namespace pw = platform::window;

namespace {

constexpr double kEpsilon = 1e-10;
constexpr uint32_t kRepaintInterval = 100;
// The message that wakes the GUI thread when a worker reported; the window procedure ignores it.
constexpr uint32_t kWorkerReportMessage = 0x8000 + 0x5057;

// Unsigned subtraction stays right when the tick counter wraps: now 5 and then 0xFFFFFFFB give 10.
uint32_t Since(uint32_t now, uint32_t then) { return now - then; }

YCaptionControl* MakeStatic(YControl* parent, const char* name, const YSharedText& text) {
    auto* control = new YCaptionControl(parent, YString::FromCString(name), text);
    control->tabStop = false;
    control->SetControlType(YControl::kStatic);
    return control;
}

YSharedText BrokenText(const YString& text) {
    YSharedText shared(text, kBrokenCentred);
    return shared;
}

} // namespace

// Keeps the elapsed time moving between updates. Unlike them, the statistics do not test for a
// cancel, so a tick does not throw for one.
void YProgressWindow::Ticker::OnTimer() { m_window.UpdateStatistics(); }

int64_t YProgressWindow::NowSeconds() { return static_cast<int64_t>(pw::GetTickCount() / 1000); }

YProgressWindow::YProgressWindow(YControl* parent, const YSharedText& firstStatus, double minimum, double maximum,
                                 double position, bool withCancel, int32_t barCount, const YString& caption)
    : YControl(WindowTag{}, OwnerWindowOf(parent), YString()) {
    m_positions = {position, 0, 0, 0};
    resizableX = false;
    resizableY = false;
    autoSaveState = false;
    enableSaveState = false;
    closeOnEscape = false;
    captionButtons = 4;
    m_withCaptionBar = !caption.IsEmpty();
    SetCaption(m_withCaptionBar ? caption : YString("Wait please..."), m_withCaptionBar ? 2 : 0);

    new YPlacementLayout(this, 8, 8, 8, 8);

    YSharedText cancelCaption;
    MakeSharedTextWithIcon(cancelCaption, YString("Cancel"), kStdIconCancel, 0);
    m_cancel = MakeButton(this, YString("cancel"), cancelCaption);
    m_cancel->minClientSize.height = 24;
    m_cancel->GetClickEvent(kClick).Add([this](YControl&) { AskCancel(); });
    m_cancel->Show(withCancel);
    (new YSideLayout(this, YSideLayout::kBottom))->AddChild(m_cancel);

    m_statisticsContainer = new YControl(this, YString("StatisticsContainer"));
    m_statisticsContainer->tabStop = false;
    (new YSideLayout(this, YSideLayout::kBottom))->AddChild(m_statisticsContainer);
    YSharedText notice;
    MakeSharedStdBitmapText(notice, kStdBitmapNotice, 0);
    YCaptionControl* image = MakeStatic(m_statisticsContainer, "image", notice);
    (new YSideLayout(m_statisticsContainer, YSideLayout::kLeft))->AddChild(image);
    auto* statisticsRow = new YStackLayout(m_statisticsContainer, YStackLayout::kHorizontal);
    m_statistics = MakeStatic(m_statisticsContainer, "Statistics", YSharedText(YString(), kOneLineCentred));
    m_statistics->minClientSize.width = 250;
    m_customStatistics = MakeStatic(m_statisticsContainer, "CustomStatistics", YSharedText(YString(), kOneLineCentred));
    statisticsRow->AddChild(m_statistics);
    statisticsRow->AddChild(m_customStatistics);

    auto* rows = new YStackLayout(this, YStackLayout::kVertical);
    // All rows are made at once and SetBarCount then shows or hides them, so the count can change
    // later without building controls. Only row 0 gets the first text and only bar 0 the given
    // position; the others are given 0.
    for (int32_t i = 0; i < kMaxBars; ++i) {
        YCaptionControl* line = MakeStatic(this, "info", i == 0 ? firstStatus : YSharedText(YString(), kOneLineCentred));
        line->layoutRatioX = 100;
        line->layoutRatioY = 100;
        line->layoutBorderX = 10;
        line->layoutBorderY = 10;
        line->minClientSize.height = 40;
        rows->AddChild(line);
        m_lines[size_t(i)] = line;
        auto* bar = new YProgressBar(this, YString("progress"), minimum, maximum);
        bar->SetPosition(m_positions[size_t(i)], true);
        bar->layoutBorderX = 3;
        bar->layoutBorderY = 3;
        rows->AddChild(bar);
        m_bars[size_t(i)] = bar;
    }
    SetBarCount(barCount);
    m_startTime = NowSeconds();
}

YProgressWindow::~YProgressWindow() { m_timer.Stop(); }

void YProgressWindow::Show() {
    // The system window is made with a caption bar: a window without a caption takes it off again
    // before it is first shown.
    if (!HasSystemWindow() && GetWindows() && GetWindows()->GetBackEnd()) CreateWindow(GetCaption(), GetSize());
    if (!m_withCaptionBar && GetCaptionType() != 0) SetCaptionType(0);
    ShowModeless();
    m_timer.Start(1000);
    UpdateBars(true);
}

void YProgressWindow::ThrowIfCancelled() const {
    if (m_cancelled) throw YException(YString("Processing has been cancelled."));
}

void YProgressWindow::SetBarCount(int32_t count) {
    m_barCount = std::clamp(count, 1, kMaxBars);
    for (int32_t i = 1; i < kMaxBars; ++i) {
        m_bars[size_t(i)]->Show(i < m_barCount);
        m_lines[size_t(i)]->Show(i < m_barCount);
    }
    ReapplyStyle();
}

void YProgressWindow::RestartEstimate() { m_startTime = NowSeconds(); }

void YProgressWindow::ResetLowerBars(int32_t index) {
    // Only the stored positions go back here; the bars themselves follow in UpdateBars, which both
    // callers run next.
    for (int32_t j = index + 1; j < m_barCount; ++j) m_positions[size_t(j)] = m_bars[size_t(j)]->GetMinimum();
}

size_t YProgressWindow::CheckedIndex(int32_t index) {
    // Callers pass the bar or line index through from their own counters: a stray one must not
    // reach past the four rows.
    if (index < 0 || index >= kMaxBars) ThrowIndexOutOfRange();
    return static_cast<size_t>(index);
}

void YProgressWindow::SetPosition(double x, int32_t index, bool force) {
    ThrowIfCancelled();
    YProgressBar* bar = m_bars[CheckedIndex(index)];
    const double v = std::max(std::min(x, bar->GetMaximum()), bar->GetMinimum());
    // Comes before the test for an unchanged value, so setting the first bar to its minimum
    // restarts the clock even when it already stands there.
    if (index == 0 && v == bar->GetMinimum()) RestartEstimate();
    if (std::fabs(v - m_positions[size_t(index)]) < kEpsilon) return;
    m_positions[size_t(index)] = v;
    ResetLowerBars(index);
    UpdateBars(force);
}

void YProgressWindow::AddPosition(double delta, int32_t index, bool force) {
    // The stored position excludes what the lower bars add to the shown one, so repeated steps do
    // not pile up their shares.
    SetPosition(m_positions[CheckedIndex(index)] + delta, index, force);
}

void YProgressWindow::SetStatus(const YSharedText& text, double minimum, double maximum, double position,
                                int32_t index, bool force) {
    ThrowIfCancelled();
    CheckedIndex(index);
    if (index == 0 && std::fabs(position - minimum) < kEpsilon) RestartEstimate();
    SetText(text, index, false);
    const double d = std::max(std::min(position, maximum), minimum);
    YProgressBar* bar = m_bars[size_t(index)];
    // When position and range are both unchanged, the lower bars keep their positions, so a call
    // that only brings a new text does not set them back.
    if (std::fabs(d - m_positions[size_t(index)]) >= kEpsilon || std::fabs(minimum - bar->GetMinimum()) >= kEpsilon ||
        std::fabs(maximum - bar->GetMaximum()) >= kEpsilon) {
        m_positions[size_t(index)] = d;
        bar->SetRange(minimum, maximum, d, false);
        ResetLowerBars(index);
    }
    UpdateBars(force);
}

void YProgressWindow::UpdateBars(bool force) {
    ThrowIfCancelled();
    double r = 0;
    // Goes from the lowest bar up, so each bar can add the filled part of the one below it times
    // its own share. With bar 0 at 3, a share of 1 and bar 1 half full, bar 0 is set to 3.5. The
    // sum goes to the bar only; m_positions keeps the plain 3, so repeated updates do not add up.
    for (int32_t i = m_barCount - 1; i >= 0; --i) {
        YProgressBar* bar = m_bars[size_t(i)];
        bar->SetPosition(m_positions[size_t(i)] + r * m_shares[size_t(i)], force);
        r = bar->ToRelative(bar->GetPosition());
    }
    UpdateStatistics();
    const uint32_t now = pw::GetTickCount();
    // The flag lets the first repaint through, when there is no earlier time to compare with. Bars
    // and statistics are already up to date here, so a skipped call only delays the painting and
    // the handling of input.
    if (!force && m_barRepaintDone && Since(now, m_lastBarRepaint) < kRepaintInterval) return;
    m_lastBarRepaint = now;
    m_barRepaintDone = true;
    ++m_windowRepaints;
    Invalidate();
    Pump();
}

void YProgressWindow::SetText(const YSharedText& text, int32_t index, bool force) {
    ThrowIfCancelled();
    YCaptionControl* line = m_lines[CheckedIndex(index)];
    line->SetCaption(text);
    const uint32_t now = pw::GetTickCount();
    if (!force && m_textRepaintDone && Since(now, m_lastTextRepaint) < kRepaintInterval) return;
    m_lastTextRepaint = now;
    m_textRepaintDone = true;
    ++m_textRepaints;
    line->Invalidate();
    Pump();
}

void YProgressWindow::UpdateStatistics() {
    const YProgressBar* bar = m_bars[0];
    const double r = std::clamp(bar->ToRelative(bar->GetPosition()), 0.0, 1.0);
    const int64_t elapsed = NowSeconds() - m_startTime;
    YString elapsedText, estimatedText, remainingText;
    DurationToText(elapsedText, elapsed);
    // Near zero the estimate stays blank instead of dividing by nothing or by a tiny fraction.
    // With 30 seconds gone at r = 0.25 the estimate is 120 and the remainder 90.
    if (r > 1e-8) {
        const auto estimated = static_cast<int64_t>(static_cast<double>(elapsed) / r);
        DurationToText(estimatedText, estimated);
        DurationToText(remainingText, estimated - elapsed);
    }
    YString text("Elapsed: ");
    text.Append(elapsedText);
    text.Append(YString("\nEstimated: "));
    text.Append(estimatedText);
    text.Append(YString("\nRemaining: "));
    text.Append(remainingText);
    m_statistics->SetCaption(BrokenText(text));
    if (!m_customText.IsEmpty()) m_customStatistics->SetCaption(BrokenText(m_customText));
}

void YProgressWindow::AskCancel() {
    if (ShowQuestion(this, YString("Are you sure that you want to cancel the operation?"), false, YString()))
        m_cancelled = true;
}

void YProgressWindow::Pump() {
    YWindows* windows = GetWindows();
    YWin32WindowSystem* backEnd = windows ? windows->GetBackEnd() : nullptr;
    if (!backEnd || !HasSystemWindow()) return;
    PaintNow();
    FlushMessagesOfThisWindow();
}

// --- The worker link ---

void YProgressWorkerLink::Report(double position, const YString& text) {
    {
        // Each report overwrites the one before, so a GUI thread that falls behind sees only the
        // latest.
        std::lock_guard<std::mutex> lock(m_lock);
        m_position = position;
        m_text = text;
        m_changed = true;
    }
    Wake();
}

void YProgressWorkerLink::Finish() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_finished = true;
    }
    Wake();
}

void YProgressWorkerLink::Wake() {
    // Zero means that nobody follows; the report then stays stored until Follow reads it.
    if (const uint64_t window = m_window.load()) pw::PostMessage(static_cast<pw::Handle>(window), kWorkerReportMessage, 0, 0);
}

bool YProgressWorkerLink::Follow(YProgressWindow& window) {
    YWindows* windows = GetWindows();
    YWin32WindowSystem* backEnd = windows ? windows->GetBackEnd() : nullptr;
    if (!backEnd || !window.HasSystemWindow()) throw YException(YString("The window system is not running."));
    // Set before the first look at the shared fields: a report that arrives after that look then
    // posts a message, and the loop finds it in the queue instead of sleeping on. Set later, such
    // a report could go unnoticed.
    m_window.store(static_cast<uint64_t>(backEnd->GetNativeHandle(&window)));
    for (;;) {
        double position = 0;
        YString text;
        bool changed = false, finished = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            changed = m_changed;
            // Read under the same lock as the report, so a worker that reports and finishes at
            // once still has its last text and position applied before the loop ends.
            finished = m_finished;
            position = m_position;
            text = m_text;
            m_changed = false;
        }
        if (changed && !m_cancelled.load()) {
            try {
                window.SetText(YSharedText(text, 24), 0, false);
                window.SetPosition(position, 0, false);
            } catch (const YException&) {
                // The window throws once it is cancelled. The loop does not stop for that: it goes
                // on without showing further reports until the worker calls Finish, so the worker
                // can end on its own.
                m_cancelled.store(true);
            }
        }
        if (finished) break;
        // Sleeps in the message queue until the worker's next report or any input.
        pw::Message message;
        if (!pw::GetMessage(message)) {
            // This loop has taken the quit message from the queue, so it is posted again for the
            // loop outside.
            pw::PostQuitMessage(0);
            break;
        }
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
        // Picks up a confirmed cancel even when the worker sends no further report.
        if (window.IsCancelled()) m_cancelled.store(true);
    }
    m_window.store(0);
    return !m_cancelled.load();
}
