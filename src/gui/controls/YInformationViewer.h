#pragma once

#include "gui/controls/YScrollerContainer.h"
#include "gui/drawing/text/YText.h"

class YCaptionControl;

// A scroller for one formatted text: only the vertical axis scrolls, the wheel needs no modifier key
// and the text wraps at the viewer's width. With fit set it takes a comfortable size for the text
// (see ComputeFitSize) as its minimal size.
class YTextViewer : public YScrollerContainer {
public:
    YTextViewer(YControl* parent, const YString& name, const YSharedText& text, bool fit);

    YCaptionControl* GetTextControl() const { return m_text; }
    // A box with the proportions of half the work area and about the area of the text, never
    // larger than half the work area, in pixels of the window's style.
    YSize ComputeFitSize();

protected:
    int32_t MeasureHeightForWidth(int32_t width) override;

private:
    YCaptionControl* m_text = nullptr;
};

// A window that shows one formatted text in a text viewer with a "Close" button (or a pair of
// dialog buttons) below it. The caller runs it modally and destroys it afterwards.
class YInformationViewer : public YControl {
public:
    // An empty title gives "Information". The window is owned by the parent's window (none when
    // the parent is the root or null).
    YInformationViewer(YControl* parent, const YString& name, const YSharedText& text, const YString& title,
                       bool dialogButtons, const YSharedText& firstButton, const YSharedText& secondButton);

    YTextViewer* GetViewer() const { return m_viewer; }

private:
    YTextViewer* m_viewer = nullptr;
};
