/*
 * Receives progress reports in two ways. One class forwards each call at once to the progress
 * window it owns, wrapping texts as one-line captions. The other touches no control: its setters
 * overwrite a single held report under a mutex, stamp it from the shared order counter and mark it
 * changed. Take hands that report out, so several reports between two calls merge into the latest
 * state.
 */
#include "app/window/YEngineProgressViews.h"

#include "gui/dialogs/windows/YCaptionFlags.h"
#include "gui/dialogs/windows/YProgressWindow.h"
#include "gui/drawing/text/YText.h"

#include <algorithm>

YEngineProgressWindow::YEngineProgressWindow(YControl* parent, const YString& title)
    : m_window(std::make_unique<YProgressWindow>(parent, YSharedText(YString(), kOneLineCentred), 0.0, 1.0, 0.0,
                                                 false, 1, title)) {
    m_window->Show();
}

// Defaulted here, where YProgressWindow is a complete type, because the unique_ptr must be able to
// delete it and the header only declares it.
YEngineProgressWindow::~YEngineProgressWindow() = default;

void YEngineProgressWindow::SetStatus(const YString& text, double minimum, double maximum, double position,
                                      int32_t bar, bool force) {
    m_window->SetStatus(YSharedText(text, kOneLineCentred), minimum, maximum, position, bar, force);
}

void YEngineProgressWindow::SetText(const YString& text, int32_t line, bool force) {
    m_window->SetText(YSharedText(text, kOneLineCentred), line, force);
}

void YEngineProgressWindow::AddPosition(double delta, int32_t bar, bool force) {
    m_window->AddPosition(delta, bar, force);
}

void YEngineProgressWindow::SetPosition(double position, int32_t bar, bool force) {
    m_window->SetPosition(position, bar, force);
}

void YEngineProgressWindow::Hide() { m_window->HideWindow(); }

// --- The status line's reports ---

void YHeldStatusReports::SetCaption(const YString& text, bool) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_report.text = text;
    // Drawn while the lock is held, so a later report through this object carries the higher
    // number.
    m_report.order = ++m_order;
    m_changed = true;
}

void YHeldStatusReports::SetRange(double minimum, double maximum, double position, bool) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_minimum = minimum;
    m_maximum = maximum;
    // The bounds are sorted first because std::clamp needs its low bound not above its high one,
    // and a reversed range may come in.
    m_position = std::clamp(position, std::min(minimum, maximum), std::max(minimum, maximum));
    m_report.progress = Fraction();
    m_report.hasProgress = true;
    m_report.order = ++m_order;
    m_changed = true;
}

void YHeldStatusReports::AddPosition(double delta, bool) {
    std::lock_guard<std::mutex> guard(m_lock);
    // With a range of 0 to 200 and a position of 50, a delta of 30 gives 80 and the fraction 0.4;
    // a delta of 300 stops at 200.
    m_position = std::clamp(m_position + delta, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
    m_report.progress = Fraction();
    m_report.hasProgress = true;
    m_report.order = ++m_order;
    m_changed = true;
}

bool YHeldStatusReports::Take(Report& report) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_changed) return false;
    m_changed = false;
    report = m_report;
    // The text stays in the held report, so a later progress report still carries the last
    // caption, while a later caption alone leaves hasProgress false.
    m_report.hasProgress = false;
    return true;
}

// Takes no lock itself: callers already hold m_lock, which is not recursive. An empty or reversed
// range gives 0 instead of a division by zero.
double YHeldStatusReports::Fraction() const {
    return m_maximum > m_minimum ? (m_position - m_minimum) / (m_maximum - m_minimum) : 0.0;
}
