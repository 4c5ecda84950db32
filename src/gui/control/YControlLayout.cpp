// Minimal sizes and the layout pass of a control: its layouts in creation order share the content
// area, the client control takes what they leave.

#include "gui/control/YControl.h"

#include "gui/control/YCaptionButton.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YStylePass.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>

void YControl::DeleteLayouts() {
    while (!m_layouts.empty()) delete m_layouts.back();
    m_clientControl = nullptr;
}

void YControl::InvalidateMinimalSizes() {
    // A window being built asks for this with every caption and every control shown, each time
    // over all the controls it has so far.
    const bool window = m_window == this;
    if (window && m_minimalsDropped) return;
    m_minimalValid = false;
    for (YControl* child : m_children) child->InvalidateMinimalSizes();
    if (window) m_minimalsDropped = true;
}

YSize YControl::GetMinimalSize() {
    if (m_minimalValid) return m_minimalSize;
    PrepareToMeasure();
    YSize need = minClientSize;
    if (autoDetectMinimalSize) {
        int32_t contentWidth = 0;
        int32_t contentHeight = 0;
        GetContentSize(contentWidth, contentHeight);
        need.width = std::max(need.width, contentWidth);
        need.height = std::max(need.height, contentHeight);
    }
    if (plastic && plasticAdaptSize) need.height = std::max(need.height, AdaptedPlasticHeight(need.width));
    if (m_clientControl && m_clientControl->m_visible) {
        const YSize client = m_clientControl->GetMinimalSize();
        need.width = std::max(need.width, client.width + 2 * m_clientControl->GetBorderX());
        need.height = std::max(need.height, client.height + 2 * m_clientControl->GetBorderY());
    }
    for (auto it = m_layouts.rbegin(); it != m_layouts.rend(); ++it) (*it)->AddMinimalSize(need);
    // Visible children outside the layouts keep room for themselves where they stand.
    for (YControl* child : m_children) {
        if (child->m_holdingLayout || child == m_clientControl || !child->m_visible) continue;
        const YSize size = child->GetMinimalSize();
        need.width = std::max(need.width, child->m_position.x + size.width);
        need.height = std::max(need.height, child->m_position.y + size.height);
    }
    const YSize content = need;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    GetStyle().GetFrameExtra(*this, frameWidth, frameHeight);
    need.width += frameWidth;
    need.height += frameHeight;
    GetStyle().RaiseToElementImages(*this, content, need);
    if (IsTopLevel()) {
        // The style measures the window around its content, so its caption and borders count once;
        // where its window frame is the smaller one, the frame the layouts keep free stays whole.
        int32_t windowWidth = content.width;
        int32_t windowHeight = content.height;
        GetStyle().GetMinimalWindowSize(*this, windowWidth, windowHeight);
        need.width = std::max(need.width, windowWidth);
        need.height = std::max(need.height, windowHeight);
        need.width = std::max(need.width, minWindowSize.width);
        need.height = std::max(need.height, minWindowSize.height);
    }
    // A collapsed control keeps its caption bar only.
    if (m_collapsed.value)
        need = {std::max(need.width, collapsedSize.width),
                collapsedSize.height > 0 ? collapsedSize.height : frameHeight};
    m_minimalSize = need;
    m_minimalValid = true;
    if (m_window) m_window->m_minimalsDropped = false;
    return need;
}

void YControl::PrepareToMeasure() {
    // What the style makes for the control now (its caption bar's buttons) is measured with it
    // right after; the controls measured before do not depend on it.
    struct Preparing {
        YControl* window;
        explicit Preparing(YControl* w) : window(w) {
            if (window) ++window->m_preparingToMeasure;
        }
        ~Preparing() {
            if (window) --window->m_preparingToMeasure;
        }
    } preparing{m_window};
    GetStyle().PrepareControl(*this);
}

// The height of the text at the width the last layout gave the control, or at its minimal width
// before it has one. The width is kept: a layout that gives another one measures again.
int32_t YControl::AdaptedPlasticHeight(int32_t minimalWidth) {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    GetStyle().GetFrameExtra(*this, frameWidth, frameHeight);
    const int32_t given = m_size.width - frameWidth;
    m_adaptedWidth = std::max(given > 0 ? given : minimalWidth, 1);
    return ComputePlasticSize(false, m_adaptedWidth);
}

bool YControl::AdaptedWidthChanged() const {
    if (!m_visible) return false;
    if (plastic && plasticAdaptSize) {
        int32_t frameWidth = 0;
        int32_t frameHeight = 0;
        GetStyle().GetFrameExtra(const_cast<YControl&>(*this), frameWidth, frameHeight);
        if (std::max(m_size.width - frameWidth, 1) != m_adaptedWidth) return true;
    }
    for (const YControl* child : m_children)
        if (child->AdaptedWidthChanged()) return true;
    return false;
}

// A plastic control's height follows its text at the width it was given; others keep their minimum.
int32_t YControl::UnstretchedHeight(int32_t minimalHeight, int32_t width) {
    if (!plastic) return minimalHeight;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    GetStyle().GetFrameExtra(*this, frameWidth, frameHeight);
    return std::max(minimalHeight, ComputePlasticSize(false, std::max(width - frameWidth, 0)) + frameHeight);
}

void YControl::PlaceInRectangle(const YRect& rect) {
    const int32_t borderX = GetBorderX();
    const int32_t borderY = GetBorderY();
    const int32_t availableWidth = std::max(rect.GetWidth() - 2 * borderX, 0);
    const int32_t availableHeight = std::max(rect.GetHeight() - 2 * borderY, 0);
    const YSize minimal = GetMinimalSize();
    const int32_t width = layoutRatioX > 0 ? availableWidth : std::min(minimal.width, availableWidth);
    const int32_t height =
        GetStretchRatioY() > 0 ? availableHeight : std::min(UnstretchedHeight(minimal.height, width), availableHeight);
    int32_t x = rect.left + borderX + (availableWidth - width) / 2;
    int32_t y = rect.top + borderY + (availableHeight - height) / 2;
    if (layoutPlacement & 1)
        x = rect.left + borderX;
    else if (layoutPlacement & 2)
        x = rect.left + borderX + availableWidth - width;
    if (layoutPlacement & 4)
        y = rect.top + borderY;
    else if (layoutPlacement & 8)
        y = rect.top + borderY + availableHeight - height;
    m_position = {x, y};
    m_size = {width, height};
}

YPoint YControl::GetContentAreaOrigin() const {
    auto& self = const_cast<YControl&>(*this);
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    GetStyle().GetFrameExtra(self, frameWidth, frameHeight);
    return GetStyle().GetContentOrigin(self, frameWidth, frameHeight);
}

YRect YControl::GetContentArea() const {
    auto& self = const_cast<YControl&>(*this);
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    GetStyle().GetFrameExtra(self, frameWidth, frameHeight);
    const YPoint origin = GetStyle().GetContentOrigin(self, frameWidth, frameHeight);
    return {origin.x, origin.y, origin.x + m_size.width - frameWidth - 1, origin.y + m_size.height - frameHeight - 1};
}

YRect YControl::GetLayoutFreeArea() const {
    YRect area = GetContentArea();
    area.left += m_layoutInsets.left;
    area.top += m_layoutInsets.top;
    area.right -= m_layoutInsets.right;
    area.bottom -= m_layoutInsets.bottom;
    return area;
}

void YControl::LayoutChildren() {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    GetStyle().GetFrameExtra(*this, frameWidth, frameHeight);
    m_contentOrigin = GetStyle().GetContentOrigin(*this, frameWidth, frameHeight);
    const YRect whole{0, 0, m_size.width - frameWidth - 1, m_size.height - frameHeight - 1};
    YRect area = whole;
    for (YLayout* layout : m_layouts) layout->Arrange(area);
    m_layoutInsets = {area.left - whole.left, area.top - whole.top, whole.right - area.right, whole.bottom - area.bottom};
    if (m_clientControl && m_clientControl->m_visible) m_clientControl->PlaceInRectangle(area);
    for (YControl* child : m_children)
        if (child->m_visible) child->LayoutChildren();
}

void YControl::LayoutWindow(const std::function<void(YSize size)>& measured) {
    // Every control of the window asks for its style many times while it is measured and placed.
    const YStylePass pass(*this);
    // A text that adapts its height to its width is measured at the width it gets; when the layout
    // gave another one, the window is measured and laid out once more at that width.
    // Each round starts from the size the window had: a text measured at a narrower width first
    // does not leave the window taller than it needs.
    constexpr int32_t kAdaptPasses = 3;
    const YSize start = m_size;
    for (int32_t round = 0; round < kAdaptPasses; ++round) {
        InvalidateMinimalSizes();
        const YSize minimal = GetMinimalSize();
        m_size.width = std::max(start.width, minimal.width);
        m_size.height = std::max(start.height, minimal.height);
        if (measured) measured(m_size);
        LayoutChildren();
        if (!AdaptedWidthChanged()) break;
    }
    m_laidOut = true;
    SetFullRepaint();
    Invalidate();
}

void YControl::FitSystemWindowToSize() {
    // Content that came to need more room after the window was laid out (a long status text, a
    // picture that arrived late) would otherwise lie past the system window's edge, where it can
    // be neither seen nor reached. A maximised window keeps the screen's size.
    YWindows* windows = GetWindows();
    YWin32WindowSystem* backEnd = windows ? windows->GetBackEnd() : nullptr;
    if (!backEnd || backEnd->IsWindowMaximized(this)) return;
    YWindowRect rect;
    backEnd->GetWindowRectangle(rect, this);
    const int32_t width = rect.right - rect.left + 1;
    const int32_t height = rect.bottom - rect.top + 1;
    if (width >= m_size.width && height >= m_size.height) return;
    rect.right = rect.left + std::max(width, m_size.width) - 1;
    rect.bottom = rect.top + std::max(height, m_size.height) - 1;
    backEnd->SetWindowRectangle(this, rect);
}

void YControl::Relayout() {
    YControl* window = m_window;
    if (!window) return;
    // A window that is not laid out (before its first layout, or while it is measured again) is
    // measured whole; a request from a control being prepared for its measure is met by that
    // measure.
    if (!window->m_laidOut && window->m_preparingToMeasure > 0) return;
    if (window->m_layoutHolds > 0) {
        window->m_relayoutHeld = true;
        return;
    }
    window->InvalidateMinimalSizes();
    // Nothing is laid out before the window's first layout.
    if (!window->m_laidOut) return;
    window->LayoutWindow();
    if (window->m_hasNativeWindow) window->FitSystemWindowToSize();
}

void YControl::MarkForLayout() {
    YControl* window = m_window;
    if (!window || !window->m_laidOut) return;
    std::vector<YControl*> stack{this};
    while (!stack.empty()) {
        YControl* control = stack.back();
        stack.pop_back();
        if (control != this && !control->m_visible) continue;
        control->GetStyle().PrepareControl(*control);
        for (const auto& record : std::vector<std::shared_ptr<YCaptionButton>>(control->m_captionButtonList))
            record->UpdateStyle(*control);
        control->m_minimalValid = false;
        stack.insert(stack.end(), control->m_children.begin(), control->m_children.end());
    }
    Relayout();
}

void YControl::RecomputeMinimalSize(bool grow) {
    YControl* window = m_window ? m_window : this;
    const YStylePass pass(*window);
    // Nothing lays the window out while it is measured (a control that asks for a relayout as it is
    // prepared waits for the caller's).
    const bool laidOut = window->m_laidOut;
    window->m_laidOut = false;
    window->InvalidateMinimalSizes();
    const YSize minimal = window->GetMinimalSize();
    window->m_laidOut = laidOut;
    if (!grow) return;
    if (window->m_size.width >= minimal.width && window->m_size.height >= minimal.height) return;
    window->m_size = {std::max(window->m_size.width, minimal.width), std::max(window->m_size.height, minimal.height)};
    if (window->m_hasNativeWindow) window->FitSystemWindowToSize();
}

void YControl::HoldLayout() {
    if (m_window) ++m_window->m_layoutHolds;
}

void YControl::ReleaseLayout() {
    YControl* window = m_window;
    if (!window || window->m_layoutHolds == 0 || --window->m_layoutHolds > 0) return;
    if (!window->m_relayoutHeld) return;
    window->m_relayoutHeld = false;
    Relayout();
}
