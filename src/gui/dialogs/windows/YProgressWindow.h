#pragma once

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "gui/drawing/text/YText.h"
#include "gui/window/YTimer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

class YCaptionControl;
class YProgressBar;
class YProgressWindow;

// The small modeless window of a long operation on the GUI thread: up to four stacked bars with a
// status line above each (a lower bar shows the progress inside one step of the bar above), a
// time estimate for the top bar and an optional Cancel button. Every progress call repaints at
// most every 100 ms and pumps the window's messages; after a confirmed Cancel the next call throws
// "Processing has been cancelled.".
class YProgressWindow : public YControl {
public:
    static constexpr int32_t kMaxBars = 4;

    YProgressWindow(YControl* parent, const YSharedText& firstStatus, double minimum, double maximum,
                    double position, bool withCancel, int32_t barCount, const YString& caption);
    ~YProgressWindow() override;

    void Show();
    void SetPosition(double position, int32_t index, bool force);
    void AddPosition(double delta, int32_t index, bool force);
    void SetText(const YSharedText& text, int32_t index, bool force);
    void SetStatus(const YSharedText& text, double minimum, double maximum, double position, int32_t index,
                   bool force);
    void ThrowIfCancelled() const;
    void SetBarCount(int32_t count);
    void UpdateBars(bool force);
    void UpdateStatistics();
    // The Cancel button's click: asks, and on Yes sets the cancel flag.
    void AskCancel();

    int32_t GetBarCount() const { return m_barCount; }
    YProgressBar* GetBar(int32_t index) const { return m_bars[size_t(index)]; }
    YCaptionControl* GetStatusLine(int32_t index) const { return m_lines[size_t(index)]; }
    YControl* GetCancelButton() const { return m_cancel; }
    YCaptionControl* GetStatisticsLine() const { return m_statistics; }
    double GetLogicalPosition(int32_t index) const { return m_positions[size_t(index)]; }
    bool IsCancelled() const { return m_cancelled; }
    int32_t GetTextRepaints() const { return m_textRepaints; }
    int32_t GetWindowRepaints() const { return m_windowRepaints; }

private:
    class Ticker : public YTimer {
    public:
        explicit Ticker(YProgressWindow& window) : m_window(window) {}
        void OnTimer() override;

    private:
        YProgressWindow& m_window;
    };

    // The index of one of the four bars and status lines; any other throws "Index out of range.".
    static size_t CheckedIndex(int32_t index);
    void RestartEstimate();
    void ResetLowerBars(int32_t index);
    void Pump();
    static int64_t NowSeconds();

    Ticker m_timer{*this};
    int32_t m_barCount = 1;
    std::array<YProgressBar*, kMaxBars> m_bars{};
    std::array<YCaptionControl*, kMaxBars> m_lines{};
    YControl* m_cancel = nullptr;
    YControl* m_statisticsContainer = nullptr;
    YCaptionControl* m_statistics = nullptr;
    YCaptionControl* m_customStatistics = nullptr;
    int64_t m_startTime = 0;
    std::array<double, kMaxBars> m_shares{1.0, 1.0, 1.0, 1.0};
    std::array<double, kMaxBars> m_positions{};
    bool m_cancelled = false;
    bool m_withCaptionBar = true;
    YString m_customText;
    uint32_t m_lastBarRepaint = 0;
    uint32_t m_lastTextRepaint = 0;
    bool m_barRepaintDone = false;
    bool m_textRepaintDone = false;
    int32_t m_textRepaints = 0;
    int32_t m_windowRepaints = 0;
};

// The meeting point of a worker thread and the progress window of the GUI thread. The worker
// reports and never waits for the GUI; the GUI thread follows the reports and hands a confirmed
// Cancel back, which the worker sees through IsCancelled.
class YProgressWorkerLink {
public:
    // Worker side.
    void Report(double position, const YString& text);
    bool IsCancelled() const { return m_cancelled.load(); }
    void Finish();

    // GUI side: shows the reports in the window's bar 0 and status line 0 until the worker
    // finishes; a Cancel confirmed in the window is passed to the worker, and the call returns once
    // the worker has finished. True when the worker finished without being cancelled.
    bool Follow(YProgressWindow& window);

private:
    void Wake();

    mutable std::mutex m_lock;
    double m_position = 0;
    YString m_text;
    bool m_changed = false;
    bool m_finished = false;
    std::atomic<bool> m_cancelled{false};
    std::atomic<uint64_t> m_window{0};
};

