// Re-applying a window's style: every control of the window lets the style release what it keeps
// for it, the caption buttons hear of it, and the window is measured and laid out again.

#include "gui/control/YCaptionButton.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"

void YControl::ReapplyStyle() {
    YControl* window = m_window ? m_window : this;
    YStyleBase& style = window->GetStyle();
    const std::weak_ptr<char> windowAlive = window->m_alive;
    // The style may delete controls it made (caption bars) while releasing: walk live controls only.
    std::vector<std::weak_ptr<char>> tokens;
    std::vector<YControl*> controls;
    std::vector<YControl*> stack{window};
    while (!stack.empty()) {
        YControl* c = stack.back();
        stack.pop_back();
        controls.push_back(c);
        tokens.push_back(c->m_alive);
        stack.insert(stack.end(), c->m_children.begin(), c->m_children.end());
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        if (tokens[i].expired()) continue;
        style.ReleaseControl(*controls[i]);
        if (tokens[i].expired()) continue;
        controls[i]->OnStyleChanged();
        if (tokens[i].expired()) continue;
        for (const auto& record :
             std::vector<std::shared_ptr<YCaptionButton>>(controls[i]->m_captionButtonList))
            record->UpdateStyle(*controls[i]);
    }
    if (windowAlive.expired()) return;
    window->InvalidateMinimalSizes();
    if (window->m_laidOut) window->LayoutWindow();
}
