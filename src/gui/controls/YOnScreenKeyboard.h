#pragma once

#include "gui/control/YControl.h"
#include "gui/controls/YCheckBox.h"
#include "gui/drawing/raster/YAlphaMask.h"

#include <cstdint>
#include <memory>

class YLayout;

// What the keyboard asks of a character filter: whether a character is accepted, and which panels
// to show (bit 0 letters, bit 1 numbers, bits 1, 2 and 4 together punctuation, bit 3 letters).
// The edit's character filters answer it.
class YKeyboardFilter {
public:
    virtual ~YKeyboardFilter() = default;
    virtual bool AcceptsCharacter(char16_t character) const = 0;
    virtual int32_t GetKeyboardPanels() const = 0;
};

// What the automatic caps mode reads of its target: the text and the index from which it looks
// back (the caret, or the first selected index minus 1 while a selection exists).
class YKeyboardTextSource {
public:
    virtual ~YKeyboardTextSource() = default;
    virtual void GetKeyboardText(YString& text, int32_t& index) const = 0;
};

// A control of key buttons that types into one target control: a letter block with a space bar, a
// number block, special keys (Backspace, Delete, and for multi-line text Tab and Enter) and a
// collapsed "Symbols" panel with the caps modes and punctuation. The target's character filter
// decides which blocks appear; keys it rejects are disabled. Keys reach the target only: each is
// handed straight to its message handler, never to whatever has the focus.
class YOnScreenKeyboard : public YControl {
public:
    static constexpr int32_t kDefaultPanels = 23;

    YOnScreenKeyboard(YControl* parent, const YString& name, const YKeyboardFilter* filter, bool multiLine);
    // The keyboard as a window control of its own, owned by owner's window (an edit's keyboard window).
    YOnScreenKeyboard(WindowTag, YControl* owner, const YString& name, const YKeyboardFilter* filter, bool multiLine);

    // The control that receives the keys; none (or one that has gone) makes the keys do nothing.
    void SetTarget(YControl* target);
    YControl* GetTarget() const;
    // Where an owner places its edit and its buttons.
    YLayout* GetEditArea() const { return m_editArea; }
    YLayout* GetButtonArea() const { return m_buttonArea; }

    // The caps modes, bound to the check boxes of the "Symbols" panel; their group keeps one of
    // the three boxes (the third is " Disabled ") checked.
    int8_t autoCaps = 1;
    int8_t capsLock = 0;

    // One row of keys in the parent panel's current layout, the borders kept free on both sides.
    static YControl* AddButtonLine(YOnScreenKeyboard& keyboard, YControl* parentPanel, const char* characters,
                                   const YKeyboardFilter* filter, int32_t leftBorder, int32_t rightBorder);
    // The click handlers of the character keys (and the space bar) and of the special keys.
    void OnKey(YControl& key);
    void OnSpecialKey(YControl& key);
    // A caption showing the text with the mask beside it.
    static void MakeIconCaption(YSharedText& out, const char* text, const YAlphaMask* mask);
    const YAlphaMask& GetEnterIcon() const { return m_enterIcon; }
    const YAlphaMask& GetBackspaceIcon() const { return m_backspaceIcon; }
    // The key code a key button carries.
    static int32_t GetKeyCode(YControl& key);

private:
    void Build(const YKeyboardFilter* filter, bool multiLine);
    YControl* AddKey(YControl* parent, YLayout* layout, const YString& name, const YSharedText& caption, int32_t code,
                     bool special);
    YControl* AddBlock(YControl* parent, YLayout* layout, const char* name, int32_t ratioX);
    void AddSpacer(YControl* parent, YLayout* layout);
    void BuildLetters(YControl* parent, YLayout* layout, const YKeyboardFilter* filter);
    void BuildRightPanel(YControl* parent, YLayout* layout, bool letters, bool punctuation, const YKeyboardFilter* filter);
    char16_t ChooseCase(int32_t code) const;
    void Deliver(int32_t type, uint32_t key, char16_t character, uint8_t extraState);

    YCheckBoxGroup m_capsGroup;
    YAlphaMask m_enterIcon;
    YAlphaMask m_backspaceIcon;
    YLayout* m_editArea = nullptr;
    YLayout* m_buttonArea = nullptr;
    YControl* m_target = nullptr;
    std::weak_ptr<char> m_targetAlive;
};
