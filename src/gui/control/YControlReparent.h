#pragma once

#include "core/text/YString.h"
#include "core/values/YRect.h"
#include "gui/control/Forward.h"

#include <cstdint>
#include <memory>

// Moves a control out of its window into a window of its own, and back to where it stood: its
// parent, its size, its place in its layout (or as the client control) and its visibility. The
// window's last rectangle is kept for the next time.
class YControlReparent {
public:
    YControlReparent();
    // Puts a popped-out control back first.
    ~YControlReparent();
    YControlReparent(const YControlReparent&) = delete;
    YControlReparent& operator=(const YControlReparent&) = delete;

    // Detaches the control and shows it in a window owned by the owner's window, titled with the
    // title or, when that is empty, the control's caption.
    void PopOut(YControl* control, YControl* owner, const YString& title);
    // Puts the control back, hides and destroys its window and lays the old window out again. Safe
    // from the window's own close handlers.
    void Execute();

    bool IsPoppedOut() const { return m_popOutWindow != nullptr; }
    YControl* GetControl() const;
    YControl* GetWindow() const { return m_popOutWindow.get(); }
    bool HasLastWindowRect() const { return m_hasLastRect; }
    const YRect& GetLastWindowRect() const { return m_lastRect; }

private:
    YControl* m_control = nullptr;
    std::weak_ptr<char> m_controlAlive;
    YControl* m_oldParent = nullptr;
    std::weak_ptr<char> m_oldParentAlive;
    YSize m_oldSize;
    YLayout* m_oldLayout = nullptr;
    int32_t m_oldIndex = -1;
    bool m_wasClientControl = false;
    YControl* m_defaultButton = nullptr;
    std::weak_ptr<char> m_defaultButtonAlive;
    bool m_visible = true;
    YRect m_lastRect;
    bool m_hasLastRect = false;
    std::unique_ptr<YControl> m_popOutWindow;
};
