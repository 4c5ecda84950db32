#pragma once

#include "core/YException.h"
#include "core/text/YString.h"

#include <cstdint>

// The displays a long operation reports to. The application puts its status line, its progress
// bar and progress windows behind them; a headless run has none.
class YProgressWindowView {
public:
    virtual ~YProgressWindowView() = default;
    virtual void SetStatus(const YString& text, double minimum, double maximum, double position, int32_t bar,
                           bool force) = 0;
    virtual void SetText(const YString& text, int32_t line, bool force) = 0;
    // Both throw "Processing has been cancelled." after the user pressed Cancel.
    virtual void AddPosition(double delta, int32_t bar, bool force) = 0;
    virtual void SetPosition(double position, int32_t bar, bool force) = 0;
    virtual void Hide() {}
};

class YProgressTextView {
public:
    virtual ~YProgressTextView() = default;
    virtual void SetCaption(const YString& text, bool force) = 0;
};

class YProgressBarView {
public:
    virtual ~YProgressBarView() = default;
    virtual void SetRange(double minimum, double maximum, double position, bool force) = 0;
    virtual void AddPosition(double delta, bool force) = 0;
};

// The record through which long operations report texts and positions: a progress window, a text
// control and a bar, each optional. Installers get a copy, so what a callee changes in it (the
// repaint time) does not flow back.
struct YProgressReporter {
    YProgressWindowView* window = nullptr;
    YProgressTextView* text = nullptr;
    YProgressBarView* bar = nullptr;
    uint32_t lastRepaint = 0;

    bool HasAny() const { return window || text || bar; }
    void SetText(const YString& caption, bool force) {
        if (text) text->SetCaption(caption, force);
    }
    // The control that answers the questions of a preset merge: the window, else the bar. Throws
    // "Error retrieving progress control." when there is neither.
    void CheckProgressControl() const {
        if (!window && !bar) throw YException("Error retrieving progress control.", YErrorCode::General);
    }
};
