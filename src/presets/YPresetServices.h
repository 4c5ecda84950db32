#pragma once

// What the preset code needs of the GUI, reached through one seam until the controls exist: the
// clipboard's text, and the few services that it asks of controls it does not own. Without
// installed services the clipboard is an in-memory text and control services do nothing.

#include "core/text/YString.h"

#include <cstdint>

class YControl;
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

// Control services that the manager calls only for controls it has been given.
class YPresetControlServices {
public:
    virtual ~YPresetControlServices() = default;
    // Recomputes the control's sizes and lays it out again.
    virtual void Relayout(YControl& control) = 0;
    // The mouse buttons and modifier keys (0x10 Ctrl, 0x20 Alt, 0x40 Shift) over the control's window.
    virtual uint8_t GetInputState(YControl& control) = 0;
    // Shows the current preset's name (or the default caption) on the Presets button.
    virtual void SetPresetsButtonCaption(YControl& button, const YString& caption) = 0;
    // Closes and deletes a presets window.
    virtual void DestroyWindow(YControl& window) = 0;
};

// Null removes them; returns the previous ones (not owned).
YPresetControlServices* SetPresetControlServices(YPresetControlServices* services);
YPresetControlServices* GetPresetControlServices();
