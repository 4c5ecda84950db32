// The information viewer: a window with a scrolling text viewer that sizes itself for its text.

#include "gui/controls/YInformationViewer.h"

#include "gui/control/YCaptionControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YWindowPainter.h"
#include "gui/control/layouts/YCornerLayout.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
constexpr uint8_t kAlignmentFlagOneLine = 0x10;

// A drawer that measures texts for the control: its window painter's, or a software drawer without
// a target bound to the control.
std::unique_ptr<YDrawer> MeasuringDrawer(YControl& control) {
    if (YWindowPainter* painter = control.GetWindowPainter()) return painter->CreateDrawer(control);
    return std::make_unique<YControlDrawerToYBitmap>(nullptr, &control, control.GetPaintState(),
                                                     dynamic_cast<YDrawerStyle*>(&control.GetStyle()), false, 0);
}

YControl* OwnerWindowOf(YControl* parent) {
    if (!parent || parent->IsRoot()) return nullptr;
    return parent->GetWindow();
}
} // namespace

// --- The text viewer ---

YTextViewer::YTextViewer(YControl* parent, const YString& name, const YSharedText& text, bool fit)
    : YScrollerContainer(parent, name, kScrollVertical, kPanel) {
    auto* margins = new YPlacementLayout(this, 10, 10, 10, 10);
    // The margins lie inside the bars: the bars' layout first, then the margins, then the content.
    MoveLayoutToFront(margins);
    MoveLayoutToFront(GetCornerLayout());
    YSharedText shown = text;
    shown.Edit().alignmentFlags &= static_cast<uint8_t>(~kAlignmentFlagOneLine);
    m_text = new YCaptionControl(GetInnerContainer(), YString("static"), shown);
    m_text->tabStop = false;
    GetInnerContainer()->SetClientControl(m_text);
    m_text->layoutRatioX = 100;
    m_text->layoutRatioY = 100;
    m_text->minClientSize.width = 200;
    // The text wraps at the width it gets: its height is measured for that width, not from one
    // unwrapped line per paragraph.
    m_text->sizeFlags = 0;
    options |= kWheelWithoutModifier | kMeasureHeightForWidth;
    if (fit) {
        const YSize size = ComputeFitSize();
        m_text->minClientSize = size;
        minClientSize = size;
    }
}

int32_t YTextViewer::MeasureHeightForWidth(int32_t width) {
    const int32_t textWidth = std::max(width - 2 * m_text->GetBorderX(), 1);
    return m_text->ComputePlasticSize(false, textWidth) + 2 * m_text->GetBorderY();
}

YSize YTextViewer::ComputeFitSize() {
    YWin32WindowSystem* backEnd = GetWindows() ? GetWindows()->GetBackEnd() : nullptr;
    YSharedText caption;
    m_text->GetCaption(caption, nullptr, {0, 0});
    auto* text = const_cast<YText*>(caption.Get());
    if (!backEnd || !text) return minClientSize;
    YWindowRect area;
    YControl* window = GetWindow();
    if (window && window->HasSystemWindow())
        backEnd->GetWindowWorkArea(area, window);
    else
        backEnd->GetWorkArea(area, nullptr);
    const int32_t halfWidth = (area.right - area.left + 1) / 2;
    const int32_t halfHeight = (area.bottom - area.top + 1) / 2;
    // Without a work area there are no proportions to keep (and nothing to divide by).
    if (halfWidth <= 0 || halfHeight <= 0) return minClientSize;
    const std::unique_ptr<YDrawer> drawer = MeasuringDrawer(*m_text);
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    text->GetSize(m_text, *drawer, textWidth, textHeight);
    int32_t usedWidth = 0;
    if (textWidth > halfWidth) {
        textWidth = halfWidth;
        textHeight = text->GetHeightForWidth(m_text, *drawer, halfWidth, usedWidth);
        if (textHeight > halfHeight) return {halfWidth, halfHeight};
    }
    const double box = std::sqrt(static_cast<double>(halfWidth) * (static_cast<double>(textHeight) * textWidth) /
                                 static_cast<double>(halfHeight));
    const int32_t width = std::max(1, std::min(halfWidth, static_cast<int32_t>(std::trunc(box))));
    return {width, text->GetHeightForWidth(m_text, *drawer, width, usedWidth)};
}

// --- The window ---

YInformationViewer::YInformationViewer(YControl* parent, const YString& name, const YSharedText& text,
                                       const YString& title, bool dialogButtons, const YSharedText& firstButton,
                                       const YSharedText& secondButton)
    : YControl(WindowTag{}, OwnerWindowOf(parent), name) {
    CreateWindow(title.IsEmpty() ? YString("Information") : title, {1, 1});
    m_viewer = new YTextViewer(this, YString("viewer"), text, true);
    m_viewer->SetControlType(kNoBackground);
    SetClientControl(m_viewer);
    if (dialogButtons)
        AddDialogButtons(0, nullptr, firstButton, secondButton);
    else
        AddCloseButton(firstButton);
}
