#pragma once

// What the preset code needs of the GUI, reached through one seam until the controls exist: the
// clipboard's text, and the few services that it asks of controls it does not own. Without
// installed services the clipboard is an in-memory text and control services do nothing.

#include "core/text/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

class YCaptionButton;
class YControl;
class YPresetManager;
class YXMLItem;

class YClipboardText {
public:
    virtual ~YClipboardText() = default;
    // Replaces the clipboard's Unicode text; throws YException when the clipboard cannot be opened.
    virtual void SetText(const YString& text) = 0;
    // The clipboard's Unicode text, empty when it holds none.
    virtual YString GetText() = 0;
};

// The clipboard of tests and headless runs: one text in memory.
class YMemoryClipboard : public YClipboardText {
public:
    void SetText(const YString& text) override { m_text = text; }
    YString GetText() override { return m_text; }

private:
    YString m_text;
};

// Null restores the program's in-memory clipboard; returns the previous one (not owned).
YClipboardText* SetClipboardText(YClipboardText* clipboard);
YClipboardText& GetClipboardText();

// Puts the item on the clipboard: compact as "$" and base 64 of its compressed YBX form on one
// line, otherwise as indented XML text.
void CopyItemToClipboard(const YXMLItem& item, bool compact);
// Fills the item from the clipboard's text (any stored form); an empty clipboard clears it.
void PasteItemFromClipboard(YXMLItem& item);

// A progress bar in front of an operation that blocks the GUI thread; it goes when destroyed.
class YPresetProgress {
public:
    virtual ~YPresetProgress() = default;
    // One step further; steps beyond the range stay at its end.
    virtual void Advance() = 0;
};

// Control services that the manager calls only for controls it has been given, and the windows
// and buttons that the presets' GUI library makes for it.
class YPresetControlServices {
public:
    virtual ~YPresetControlServices() = default;
    // Recomputes the control's sizes and lays it out again.
    virtual void Relayout(YControl& control) = 0;
    // The mouse buttons and modifier keys (0x10 Ctrl, 0x20 Alt, 0x40 Shift) over the control's window.
    virtual uint8_t GetInputState(YControl& control) = 0;
    // Shows the caption on the Presets button and enables or disables the bar's buttons.
    virtual void UpdatePresetBar(YPresetManager& manager, const YString& caption, bool enabled) = 0;
    // Closes and deletes a presets window.
    virtual void DestroyWindow(YControl& window) = 0;
    // Builds a presets window's tree and list again from its manager's document.
    virtual void RebuildWindow(YControl& window) = 0;
    // The caption buttons of a preset bar on the window's caption bar; answers the Presets button.
    virtual YCaptionButton* CreatePresetBar(YPresetManager& manager, YControl& parentWindow, int32_t showName,
                                            bool alternativePresetsClick, bool withRandom,
                                            bool withBrowse) = 0;
    virtual void CreateClipboardButtons(YPresetManager& manager, YControl& parentWindow) = 0;
    virtual YCaptionButton* CreateRandomButton(YPresetManager& manager, YControl& parentWindow,
                                               bool withCaption, bool connect) = 0;
    // Runs the presets menu over the window: one row per caption (values 0, 1, ...), then Add,
    // Presets and, on request, Edit. The chosen row's value, negative when dismissed.
    virtual int64_t RunPresetsMenu(YPresetManager& manager, YControl* parentWindow,
                                   const std::vector<YString>& captions, bool withEdit) = 0;
    // A modeless progress window over the parent with the title and one bar of the steps, shown
    // and painted at once, without Cancel.
    virtual std::unique_ptr<YPresetProgress> OpenProgress(YControl* parentWindow, const YString& title,
                                                          int32_t steps) = 0;
    // The wait cursor over every window while a long operation works, and the normal one again.
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor(YControl* window) = 0;
    // Opens the presets window of the manager (nothing until one is registered).
    virtual void ShowPresetsWindow(YPresetManager& manager, YControl* parentWindow, bool flag) = 0;
};

// Null removes them; returns the previous ones (not owned).
YPresetControlServices* SetPresetControlServices(YPresetControlServices* services);
YPresetControlServices* GetPresetControlServices();

// The progress of the installed services, or null without them.
std::unique_ptr<YPresetProgress> OpenPresetProgress(YControl* parentWindow, const YString& title,
                                                    int32_t steps);

// The wait cursor for one scope (nothing without installed services); End ends it early.
class YPresetBusyCursor {
public:
    explicit YPresetBusyCursor(YControl* window);
    ~YPresetBusyCursor() { End(); }
    YPresetBusyCursor(const YPresetBusyCursor&) = delete;
    YPresetBusyCursor& operator=(const YPresetBusyCursor&) = delete;
    void End();

private:
    YControl* m_window;
    bool m_on = false;
};
