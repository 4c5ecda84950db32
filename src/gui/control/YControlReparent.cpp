// Moving a control between windows: into a window of its own and back to its old place.

#include "gui/control/YControlReparent.h"

#include "gui/control/WindowBackEnd.h"
#include "gui/control/YControl.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>

namespace {
// Walks up the parents, so a control counts as part of its own subtree and a null control gives
// false.
bool IsInSubtree(const YControl* control, const YControl* root) {
    for (const YControl* c = control; c; c = c->GetParent())
        if (c == root) return true;
    return false;
}
} // namespace

// Detaches the control from its layout, window and parent, in that order, then appends it as the
// new parent's last child. A null parent or the present one changes nothing. The control is in no
// layout afterwards, so YControlReparent::Execute inserts it again itself.
void YControl::MoveToParent(YControl* parent) {
    if (!parent || parent == m_parent) return;
    if (m_holdingLayout) m_holdingLayout->RemoveChild(this);
    // The old window forgets every control of the subtree (focus, hover, capture, hooks).
    if (m_window && m_window != this) {
        YControl* oldWindow = m_window;
        // An explicit stack visits the whole subtree while m_window still names the old window. It
        // has to run before m_window is rewritten below, or the old window would keep pointers to
        // controls it no longer holds.
        std::vector<YControl*> stack{this};
        while (!stack.empty()) {
            YControl* c = stack.back();
            stack.pop_back();
            oldWindow->ForgetInWindow(c);
            if (oldWindow->m_defaultButton == c) oldWindow->SetDefaultButton(nullptr);
            stack.insert(stack.end(), c->m_children.begin(), c->m_children.end());
        }
    }
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (m_parent->m_clientControl == this) m_parent->m_clientControl = nullptr;
        m_parent->InvalidateMinimalSizes();
    }
    m_parent = parent;
    parent->m_children.push_back(this);
    // A child of the root is a top-level window and so its own window. Anywhere else the subtree
    // joins the parent's window.
    YControl* window = parent->m_isRoot ? this : parent->m_window;
    std::vector<YControl*> stack{this};
    while (!stack.empty()) {
        YControl* c = stack.back();
        stack.pop_back();
        c->m_window = window;
        // The window keeps its own style. The controls below it take the new parent's style, or
        // none when the parent is the root.
        if (c != window) c->m_style = parent->m_isRoot ? nullptr : parent->m_style;
        stack.insert(stack.end(), c->m_children.begin(), c->m_children.end());
    }
    InvalidateMinimalSizes();
}

YControlReparent::YControlReparent() = default;

// Putting the control back here keeps it from being destroyed along with the pop-out window this
// object owns.
YControlReparent::~YControlReparent() { Execute(); }

YControl* YControlReparent::GetControl() const { return m_controlAlive.expired() ? nullptr : m_control; }

// Records everything Execute needs before MoveToParent changes it: parent, size, visibility,
// layout index, client role and default button. It does nothing for a null control, for one
// without a parent, or while another control is popped out.
void YControlReparent::PopOut(YControl* control, YControl* owner, const YString& title) {
    if (!control || m_popOutWindow) return;
    YControl* oldParent = control->GetParent();
    if (!oldParent) return;
    m_control = control;
    m_controlAlive = control->GetAliveToken();
    m_oldParent = oldParent;
    m_oldParentAlive = oldParent->GetAliveToken();
    m_oldSize = control->GetSize();
    m_visible = control->IsVisible();
    m_wasClientControl = oldParent->GetClientControl() == control;
    m_oldLayout = control->GetHoldingLayout();
    m_oldIndex = -1;
    if (m_oldLayout) {
        // The index has to be read now, since MoveToParent takes the control out of this layout.
        const auto& held = m_oldLayout->GetChildren();
        m_oldIndex = static_cast<int32_t>(std::find(held.begin(), held.end(), control) - held.begin());
    }
    YControl* oldWindow = control->GetWindow();
    m_defaultButton = nullptr;
    m_defaultButtonAlive.reset();
    // The old window's default button is remembered only if it moves with the control, because
    // MoveToParent clears it there. It then serves the pop-out window until Execute returns it.
    if (oldWindow && IsInSubtree(oldWindow->GetDefaultButton(), control)) {
        m_defaultButton = oldWindow->GetDefaultButton();
        m_defaultButtonAlive = m_defaultButton->GetAliveToken();
    }

    YControl* ownerWindow = owner ? owner->GetWindow() : nullptr;
    m_popOutWindow = std::make_unique<YControl>(YControl::WindowTag{}, ownerWindow, control->GetName());
    YControl* window = m_popOutWindow.get();
    window->resizableX = window->resizableY = true;
    // The control's state is its own window's: the pop-out keeps only its place and size.
    window->saveSubControlState = false;
    control->MoveToParent(window);
    window->SetClientControl(control);
    control->m_visible = true;
    if (m_defaultButton) window->SetDefaultButton(m_defaultButton);
    const YString caption = title.IsEmpty() ? control->GetCaption() : title;
    window->SetCaption(caption);
    YSize size{0, 0};
    // From the second pop-out on, the window opens with the place and size that Execute saved. The
    // first time, the size passed on is 0 by 0.
    if (m_hasLastRect) {
        window->SetScreenPosition({m_lastRect.left, m_lastRect.top});
        size = {m_lastRect.GetWidth(), m_lastRect.GetHeight()};
    }
    if (WindowBackEnd()) window->CreateWindow(caption, size);
    window->ShowModeless();
    if (oldWindow && oldWindow != control) oldWindow->Relayout();
}

// Reverses PopOut in a fixed order: save the rectangle, hide the window, move the control home,
// restore its role and destroy the window. A second call returns at once.
void YControlReparent::Execute() {
    if (!m_popOutWindow) return;
    // The window leaves the record first: a close handler that runs again finds nothing to do.
    std::unique_ptr<YControl> window = std::move(m_popOutWindow);
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (backEnd && window->HasSystemWindow()) {
        YWindowRect rect;
        backEnd->GetWindowRectangle(rect, window.get());
        m_lastRect = {rect.left, rect.top, rect.right, rect.bottom};
    } else {
        const YPoint at = window->GetScreenPosition();
        // The rectangle has inclusive edges: a window at x = 100 that is 300 wide gets a right
        // edge of 399.
        m_lastRect = {at.x, at.y, at.x + window->GetSize().width - 1, at.y + window->GetSize().height - 1};
    }
    m_hasLastRect = true;
    window->HideWindow();
    // Both pointers are checked after HideWindow, so that a control or parent destroyed while the
    // window was being hidden is not used.
    YControl* control = GetControl();
    YControl* oldParent = m_oldParentAlive.expired() ? nullptr : m_oldParent;
    if (control && oldParent) {
        window->SetClientControl(nullptr);
        control->MoveToParent(oldParent);
        control->SetSize(m_oldSize);
        control->m_visible = m_visible;
        // The old layout has no alive token, so it is looked up by address among the parent's
        // present layouts before it is used. If it is no longer there, the control returns to the
        // parent without a layout place.
        const auto& layouts = oldParent->GetLayouts();
        if (m_wasClientControl) {
            oldParent->SetClientControl(control);
        } else if (m_oldLayout && std::find(layouts.begin(), layouts.end(), m_oldLayout) != layouts.end()) {
            m_oldLayout->InsertChild(m_oldIndex, control);
        }
        if (YControl* oldWindow = oldParent->GetWindow()) {
            if (!m_defaultButtonAlive.expired()) oldWindow->SetDefaultButton(m_defaultButton);
            oldWindow->Relayout();
        }
    }
    // Without its old parent the control goes with the window.
    window.reset();
    m_oldLayout = nullptr;
}
