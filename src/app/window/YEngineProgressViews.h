#pragma once

#include "installer/YProgressReporter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class YControl;
class YProgressWindow;

// A progress window that the engine reports to: one bar from 0 to 1, no Cancel button, shown at
// once over its parent (null: on its own). It lives on the GUI thread that made it.
class YEngineProgressWindow : public YProgressWindowView {
public:
    YEngineProgressWindow(YControl* parent, const YString& title);
    ~YEngineProgressWindow() override;
    YEngineProgressWindow(const YEngineProgressWindow&) = delete;
    YEngineProgressWindow& operator=(const YEngineProgressWindow&) = delete;

    void SetStatus(const YString& text, double minimum, double maximum, double position, int32_t bar,
                   bool force) override;
    void SetText(const YString& text, int32_t line, bool force) override;
    void AddPosition(double delta, int32_t bar, bool force) override;
    void SetPosition(double position, int32_t bar, bool force) override;
    void Hide() override;

    YProgressWindow& GetWindow() const { return *m_window; }

private:
    std::unique_ptr<YProgressWindow> m_window;
};

// The main window's status line and progress bar as the engine's reporter sees them. Reports come
// from the worker, where no control may be touched: they are kept here, each with its place in the
// order of all status reports, and the main window's tick shows the newest.
class YHeldStatusReports : public YProgressTextView, public YProgressBarView {
public:
    struct Report {
        YString text;
        double progress = 0;
        // False: only the text changed, the bar keeps its place.
        bool hasProgress = false;
        uint64_t order = 0;
    };

    // The order counter that the engine's own status reports draw from too.
    explicit YHeldStatusReports(std::atomic<uint64_t>& order) : m_order(order) {}

    void SetCaption(const YString& text, bool force) override;
    void SetRange(double minimum, double maximum, double position, bool force) override;
    void AddPosition(double delta, bool force) override;
    // The report kept since the last call; false when there is none.
    bool Take(Report& report);

private:
    double Fraction() const;

    std::atomic<uint64_t>& m_order;
    std::mutex m_lock;
    Report m_report;
    double m_minimum = 0, m_maximum = 1, m_position = 0;
    bool m_changed = false;
};
