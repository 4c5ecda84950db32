#pragma once

// The preset bar's caption buttons and the real services behind the preset manager's seam: the
// buttons on a window's caption bar, the presets menu, the window's input state, the presets
// window through the opener that the presets window registers, and the system clipboard.

#include "gui/control/YCaptionButton.h"

#include <functional>
#include <memory>

class YPresetManager;

// A caption button of a preset bar: it leaves the manager's list of bar controls when its window
// destroys it.
class YPresetBarButton : public YCaptionButton {
public:
    YPresetBarButton(YPresetManager& manager, const YString& name, const YSharedText& caption);
    ~YPresetBarButton() override;
    YPresetManager* GetManager() const { return m_alive.expired() ? nullptr : m_manager; }

private:
    YPresetManager* m_manager;
    std::weak_ptr<char> m_alive;
};

// The Presets button: its end makes the manager forget the whole bar.
class YPresetsButton : public YPresetBarButton {
public:
    using YPresetBarButton::YPresetBarButton;
    ~YPresetsButton() override;
};

// Opens the presets window of a manager over the parent window; the presets window registers it.
using YPresetsWindowOpener = std::function<void(YPresetManager& manager, YControl* parentWindow, bool flag)>;
void SetPresetsWindowOpener(YPresetsWindowOpener opener);
const YPresetsWindowOpener& GetPresetsWindowOpener();

// Installs the services (once per process; again is harmless). With systemClipboard the presets'
// clipboard is the system clipboard (window runs); otherwise it stays an in-memory text (tests).
void InstallPresetControls(bool systemClipboard);
// Takes the services away again and restores the in-memory clipboard.
void RemovePresetControls();
