// The scroller container: its bars in a corner layout, the pass that sizes and moves the inner
// container, and the wheel.

#include "gui/controls/YScrollerContainer.h"

#include "gui/control/layouts/YCornerLayout.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/controls/YScrollBar.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/style/YStyle.h"

#include <algorithm>

namespace {
constexpr int32_t kMetricScrollerLayoutSpace = 6;
constexpr uint8_t kAnyModifier = 0x70;

bool IsInside(const YControl* control, const YControl* ancestor) {
    for (; control; control = control->GetParent())
        if (control == ancestor) return true;
    return false;
}
} // namespace

// The last layout of the scroller: it holds the inner container (so that it does not widen the
// scroller where it stands) and places it in what the layouts before it left.
class YScrollerContainer::InnerLayout final : public YLayout {
public:
    explicit InnerLayout(YScrollerContainer* scroller) : YLayout(scroller), m_scroller(scroller) {}
    // Measured first, before the bars' layout: the bars' visibility is settled here.
    void AddMinimalSize(YSize& /*need*/) override { m_scroller->ApplyBarVisibility(); }
    void Arrange(YRect& area) override { m_scroller->ArrangeInner(area); }
    int32_t GetStretchDirections() const override { return 3; }

private:
    YScrollerContainer* m_scroller;
};

YScrollerContainer::YScrollerContainer(YControl* parent, const YString& name, uint8_t scrollAxes, int32_t controlType)
    : YControl(parent, name), axes(scrollAxes) {
    tabStop = false;
    SetControlType(controlType);
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    // The inner container is the first child, so that the bars are drawn over it and take the
    // pointer where they stand.
    m_inner = new YControl(this, YString("ScrollerContainer"));
    m_inner->tabStop = false;
    m_corner = new YCornerLayout(this, style ? style->GetMetric(kMetricScrollerLayoutSpace) : 0);
    m_horizontalBar = new YScrollBar(this, YString("hscrollbar"), YScrollBar::kHorizontal, 0, 100, 0, 10);
    m_corner->AddChild(m_horizontalBar, YCornerLayout::kBottom);
    m_verticalBar = new YScrollBar(this, YString("vscrollbar"), YScrollBar::kVertical, 0, 100, 0, 10);
    m_corner->AddChild(m_verticalBar, YCornerLayout::kRight);
    m_horizontalBar->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnScroll(); });
    m_verticalBar->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnScroll(); });
    m_innerLayout = new InnerLayout(this);
    m_innerLayout->AddChild(m_inner);
    // The wheel over the content reaches the scroller through the window's hooks.
    if (GetWindow() && GetWindow() != this) GetWindow()->AddMessageHook(this);
    ApplyBarVisibility();
}

void YScrollerContainer::ApplyBarVisibility() {
    m_horizontalBar->Show(Scrolls(kScrollHorizontal));
    m_verticalBar->Show(Scrolls(kScrollVertical));
    SetClientControl(options & kScrollingOn ? nullptr : m_inner);
}

void YScrollerContainer::LoadDescription(const YXMLItem& item) {
    YControl::LoadDescription(item);
    bool shown = false;
    if (controlvalues::ReadBool(item, "hscrollbar", shown)) m_horizontalBar->Show(shown);
    if (controlvalues::ReadBool(item, "vscrollbar", shown)) m_verticalBar->Show(shown);
}

void YScrollerContainer::GetContentSize(int32_t& width, int32_t& height) {
    width = height = 0;
    const YSize inner = m_inner->GetMinimalSize();
    if (!Scrolls(kScrollHorizontal)) width = inner.width;
    if (!Scrolls(kScrollVertical)) height = inner.height;
}

int32_t YScrollerContainer::MeasureHeightForWidth(int32_t /*width*/) { return m_inner->GetMinimalSize().height; }

void YScrollerContainer::ArrangeInner(const YRect& area) {
    if (!(options & kScrollingOn)) {
        // The inner container is the client control and fills what is left.
        m_offsetX = m_offsetY = 0;
        return;
    }
    const YSize minimal = m_inner->GetMinimalSize();
    int32_t width = area.GetWidth();
    int32_t height = area.GetHeight();
    int32_t minimalHeight = minimal.height;
    const int32_t w = area.GetWidth();
    if (m_horizontalBar->IsVisible()) {
        if (minimal.width > w)
            m_horizontalBar->SetRange(0, std::max(w, minimal.width), m_horizontalBar->GetPosition(), w, false);
        else
            m_horizontalBar->Reset(false);
        m_offsetX = -m_horizontalBar->GetPosition();
        width = std::max(w, minimal.width);
    } else {
        width = w;
    }
    if (options & kMeasureHeightForWidth) minimalHeight = std::max(minimal.height, MeasureHeightForWidth(width));
    const int32_t h = area.GetHeight();
    if (m_verticalBar->IsVisible()) {
        if (minimalHeight > h)
            m_verticalBar->SetRange(0, std::max(h, minimalHeight), m_verticalBar->GetPosition(), h, false);
        else
            m_verticalBar->Reset(false);
        m_offsetY = -m_verticalBar->GetPosition();
        height = std::max(h, minimalHeight);
    } else {
        height = h;
    }
    m_inner->SetPosition({area.left + m_offsetX, area.top + m_offsetY});
    m_inner->SetSize({std::max(width, 0), std::max(height, 0)});
}

void YScrollerContainer::Actualise() { Relayout(); }

void YScrollerContainer::OnScroll() {
    Relayout();
    Invalidate();
    PaintNow();
}

int32_t YScrollerContainer::ScrollByWheel(YControlMessage& message) {
    if (!(options & kScrollingOn)) return 0;
    if (!(options & kWheelWithoutModifier) && !GetGlobalSettings().enableScrollingWithoutCtrl &&
        !(message.inputState & kAnyModifier))
        return 0;
    int32_t taken = 0;
    if (Scrolls(kScrollVertical)) taken = m_verticalBar->OnMessage(message);
    if (!taken && Scrolls(kScrollHorizontal)) taken = m_horizontalBar->OnMessage(message);
    return taken;
}

int32_t YScrollerContainer::OnMessage(YControlMessage& message) {
    if (message.type == YControlMessage::kWheel)
        if (ScrollByWheel(message)) return 1;
    return YControl::OnMessage(message);
}

int32_t YScrollerContainer::OnWindowMessageHook(YControlMessage& message) {
    if (message.type != YControlMessage::kWheel || !IsInside(message.control, this) || !IsShownInTree()) return 0;
    return ScrollByWheel(message);
}
