// The scroll bar control behind the list scroller and the edit's scroll bars.

#include "gui/controls/YScrollBarLinks.h"

#include "gui/controls/YEdit.h"
#include "gui/controls/YListScroller.h"
#include "gui/controls/YScrollBar.h"

#include <algorithm>
#include <climits>

namespace {

// A list's vertical bar "VScrollBar". The list hears the bar's changes through the scroller's
// change handler: the user's drags and clicks, and the scroller's own moves when asked to notify.
class YScrollBarListScroller final : public YListScroller {
public:
    explicit YScrollBarListScroller(YControl& list)
        : m_bar(new YScrollBar(&list, YString("VScrollBar"), YScrollBar::kVertical, 0, 100, 0, 10)) {
        m_bar->GetNotifyEvent(YControl::kOnChange).Add([this](YControl&) { NotifyChange(); });
    }
    int32_t GetPosition() const override { return m_bar->GetPosition(); }
    int32_t GetPage() const override { return m_bar->GetPageSize(); }
    int32_t GetMinimum() const override { return m_bar->GetMinimum(); }
    int32_t GetMaximum() const override { return m_bar->GetMaximum(); }
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page, bool notify) override {
        const int32_t old = m_bar->GetPosition();
        m_bar->SetRange(minimum, std::max(maximum, minimum), position, page, false);
        if (notify && old != m_bar->GetPosition()) NotifyChange();
    }
    void SetPosition(int32_t position, bool notify) override {
        if (m_bar->SetPosition(position, false) && notify) NotifyChange();
    }
    void OnWheel(int32_t turn) override {
        int32_t notches = turn / 120;
        if (notches == 0 && turn != 0) notches = turn > 0 ? 1 : -1;
        const int64_t target = static_cast<int64_t>(m_bar->GetPosition()) -
                               static_cast<int64_t>(notches) * m_bar->GetLineStep();
        SetPosition(static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)), true);
    }
    bool IsShown() const override { return m_bar->IsNeeded(); }
    void Enable(bool enabled) override { m_bar->Enable(enabled); }
    YControl* GetControl() const override { return m_bar; }

private:
    // A child of the list, which deletes it after this scroller.
    YScrollBar* m_bar;
};

// One of the edit's two bars; it starts hidden and the edit shows it when its flags ask for it.
class YScrollBarEditLink final : public YEditScrollBar {
public:
    YScrollBarEditLink(YControl* parent, const YString& name, bool horizontal)
        : m_bar(new YScrollBar(parent, name, horizontal ? YScrollBar::kHorizontal : YScrollBar::kVertical, 0, 100,
                               0, 10)) {}
    YControl& GetControl() override { return *m_bar; }
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page) override {
        m_bar->SetRange(minimum, maximum, position, page, false);
    }
    int32_t GetPosition() const override { return m_bar->GetPosition(); }

private:
    YScrollBar* m_bar;
};

} // namespace

void InstallScrollBarMakers() {
    SetListScrollerMaker([](YControl& list) { return std::make_unique<YScrollBarListScroller>(list); });
    SetEditScrollBarMaker([](YControl* parent, const YString& name, bool horizontal) {
        return std::make_unique<YScrollBarEditLink>(parent, name, horizontal);
    });
}
