// The on-screen keyboard: its blocks of keys chosen by the character filter, the caps modes, and the
// keys handed to the target control alone.

#include "gui/controls/YOnScreenKeyboard.h"

#include "core/containers/YTaggedEntryTable.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YPanel.h"
#include "gui/drawing/text/YText.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cstdint>

namespace {
// AddKey stores a button's code under this tag and GetKeyCode reads it back when the button is
// clicked, so both must use the same one.
constexpr int32_t kKeyCodeTag = 0;
constexpr int32_t kCodeBackspace = 8;
constexpr int32_t kCodeTab = 9;
constexpr int32_t kCodeEnter = 13;
constexpr int32_t kCodeSpace = 32;
// The "." key carries 46 as well. The two do not collide because AddKey gives them different
// handlers: Delete is sent as a key press, "." as a character.
constexpr int32_t kCodeDelete = 46;
constexpr int32_t kLargeFont = 5;
constexpr int32_t kOneCharacterCaption = 24;

// The return arrow of the Enter key: a stroke down column 21 from row 1 to row 6, turning left
// along row 6 to the tip at column 2, the head spanning rows 4 to 8.
void DrawEnterIcon(YAlphaMask& mask) {
    mask.SetSize({24, 12});
    mask.Fill(0);
    for (int32_t y = 1; y <= 6; ++y) mask.ByteAt(21, y) = 255;
    for (int32_t x = 2; x <= 21; ++x) mask.ByteAt(x, 6) = 255;
    // Fills the head one step at a time: d = 1 sets columns 3 to 6 in rows 5 and 7, d = 2 sets
    // columns 4 to 6 in rows 4 and 8. Together with the shaft in row 6 this makes a solid
    // triangle.
    for (int32_t d = 1; d <= 2; ++d)
        for (int32_t x = 2 + d; x <= 6; ++x) {
            mask.ByteAt(x, 6 - d) = 255;
            mask.ByteAt(x, 6 + d) = 255;
        }
}

// The leftward arrow of the Backspace key: a shaft along row 2 from column 0 to 19, the head over
// columns 0 to 8 and all five rows.
void DrawBackspaceIcon(YAlphaMask& mask) {
    mask.SetSize({20, 5});
    mask.Fill(0);
    for (int32_t x = 0; x <= 19; ++x) mask.ByteAt(x, 2) = 255;
    // The head narrows by two columns per row here: d = 1 sets columns 2 to 8 in rows 1 and 3, d =
    // 2 sets columns 4 to 8 in rows 0 and 4.
    for (int32_t d = 1; d <= 2; ++d)
        for (int32_t x = 2 * d; x <= 8; ++x) {
            mask.ByteAt(x, 2 - d) = 255;
            mask.ByteAt(x, 2 + d) = 255;
        }
}

// The frame for blocks, key lines and spacers. It stays out of the tab order and leaves hits and
// help to its parent, so the gaps between keys do not act as controls of their own.
YControl* PlainControl(YControl* parent, const char* name) {
    auto* control = new YControl(parent, YString::FromCString(name));
    control->tabStop = false;
    control->hitTestsToParent = true;
    control->useParentHelp = true;
    control->SetControlType(YControl::kEmpty);
    return control;
}

// Covers the ASCII range, which holds the letters and digits that the keys can type. Characters
// outside it are passed over by the scan in ChooseCase.
bool IsLetterOrDigit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
} // namespace

YOnScreenKeyboard::YOnScreenKeyboard(YControl* parent, const YString& name, const YKeyboardFilter* filter,
                                     bool multiLine)
    : YControl(parent, name) {
    Build(filter, multiLine);
}

YOnScreenKeyboard::YOnScreenKeyboard(WindowTag tag, YControl* owner, const YString& name,
                                     const YKeyboardFilter* filter, bool multiLine)
    : YControl(tag, owner, name) {
    Build(filter, multiLine);
}

void YOnScreenKeyboard::Build(const YKeyboardFilter* filter, bool multiLine) {
    SetControlType(kEmpty);
    // The keys type into the target, which keeps the focus.
    tabStop = false;
    // Both masks must be drawn before the captions are made further down, because MakeIconCaption
    // is handed pointers to them.
    DrawEnterIcon(m_enterIcon);
    DrawBackspaceIcon(m_backspaceIcon);
    YLayout* keyArea = nullptr;
    // The multi-line form docks the buttons and keys at the bottom and gives the edit area the
    // stack layout. The single-line form docks the edit area at the top and gives the stack to the
    // keys.
    if (multiLine) {
        m_buttonArea = new YSideLayout(this, YSideLayout::kBottom);
        keyArea = new YSideLayout(this, YSideLayout::kBottom);
        m_editArea = new YStackLayout(this, YStackLayout::kHorizontal);
    } else {
        m_editArea = new YSideLayout(this, YSideLayout::kTop);
        m_buttonArea = new YSideLayout(this, YSideLayout::kBottom);
        keyArea = new YStackLayout(this, YStackLayout::kHorizontal);
    }
    const int32_t panels = filter ? filter->GetKeyboardPanels() : kDefaultPanels;
    const bool letters = (panels & 1) || (panels & 8);
    const bool numbers = (panels & 2) != 0;
    // Punctuation needs all three bits, while a single one is enough for letters or numbers. A
    // value of 22 (2 + 4 + 16) gives numbers and punctuation without letters, and 6 gives numbers
    // alone.
    const bool punctuation = (panels & (2 | 4 | 16)) == (2 | 4 | 16);
    if (letters) {
        BuildLetters(this, keyArea, filter);
        AddSpacer(this, keyArea);
    }
    if (numbers) {
        YControl* block = AddBlock(this, keyArea, "Numbers", 3);
        // Without the letters block beside it the number pad gets a minimum width, so that its
        // keys do not shrink too far.
        if (!letters) block->minClientSize.width = 150;
        for (const char* row : {"789", "456", "123", ".0-"}) AddButtonLine(*this, block, row, filter, 0, 0);
    }
    AddSpacer(this, keyArea);
    YControl* special = AddBlock(this, keyArea, "SpecKeys2", 0);
    YLayout* specialStack = special->GetCurrentLayout();
    YSharedText caption;
    MakeIconCaption(caption, "Backspace", &m_backspaceIcon);
    AddKey(special, specialStack, YString("BackSpace"), caption, kCodeBackspace, true);
    AddKey(special, specialStack, YString("Delete"), YSharedText("Delete", 0), kCodeDelete, true);
    // Tab and Enter are offered for multi-line text alone, where they can insert something.
    if (multiLine) {
        AddKey(special, specialStack, YString("Tab"), YSharedText("Tab", 0), kCodeTab, true);
        MakeIconCaption(caption, "Enter", &m_enterIcon);
        AddKey(special, specialStack, YString("Enter"), caption, kCodeEnter, true);
    }
    if (letters || punctuation) BuildRightPanel(this, keyArea, letters, punctuation, filter);
}

YControl* YOnScreenKeyboard::AddBlock(YControl* parent, YLayout* layout, const char* name, int32_t ratioX) {
    YControl* block = PlainControl(parent, name);
    block->helpTransparent = true;
    block->layoutRatioX = ratioX;
    // The layout attaches itself to the block on construction, so the pointer is not kept here;
    // callers get it back through the block's GetCurrentLayout().
    new YStackLayout(block, YStackLayout::kVertical);
    layout->AddChild(block);
    return block;
}

void YOnScreenKeyboard::AddSpacer(YControl* parent, YLayout* layout) {
    YControl* spacer = PlainControl(parent, "");
    // A gap of at least 8 by 8 whose ratios of 0 keep it from claiming a share of the free space.
    spacer->minClientSize = {8, 8};
    spacer->layoutRatioX = 0;
    spacer->layoutRatioY = 0;
    layout->AddChild(spacer);
}

void YOnScreenKeyboard::BuildLetters(YControl* parent, YLayout* layout, const YKeyboardFilter* filter) {
    YControl* block = AddBlock(parent, layout, "Letters", 10);
    AddButtonLine(*this, block, "QWERTYUIOP", filter, 0, 0);
    // The growing left border shifts each row of letters a little further right, as on a real
    // keyboard.
    AddButtonLine(*this, block, "ASDFGHJKL", filter, 10, 10);
    AddButtonLine(*this, block, "ZXCVBNM", filter, 20, 30);
    YControl* container = PlainControl(block, "SpacebarContainer");
    new YPlacementLayout(container, 30, 0, 40, 0);
    block->GetCurrentLayout()->AddChild(container);
    // No layout is passed, so AddKey does not add the key to one. The container takes it as its
    // client control on the next line, inside the borders that its placement layout sets.
    YControl* space = AddKey(container, nullptr, YString("Spacebar"), YSharedText(), kCodeSpace, false);
    container->SetClientControl(space);
}

void YOnScreenKeyboard::BuildRightPanel(YControl* parent, YLayout* layout, bool letters, bool punctuation,
                                        const YKeyboardFilter* filter) {
    AddSpacer(parent, layout);
    auto* panel = new YCollapsiblePanel(parent, YString("RightPanel"), YString("Symbols"), 0, 1, nullptr, nullptr,
                                        false, false);
    panel->layoutRatioX = 0;
    layout->AddChild(panel);
    YControl* content = panel->GetContainer();
    auto* row = new YStackLayout(content, YStackLayout::kHorizontal);
    if (letters) {
        YControl* caps = AddBlock(content, row, "SpecKeys1", 0);
        YLayout* stack = caps->GetCurrentLayout();
        stack->AddChild(PlainControl(caps, "Filler"));
        struct Mode {
            const char* name;
            const char* caption;
            YBinding<int8_t> state;
        };
        // The first two boxes are bound to the members that ChooseCase reads on a key press, so a
        // change takes effect with the next character. The third is bound to neither of them; it
        // stands for the state without capitals.
        for (const Mode& mode : {Mode{"AutoCapsLock", " Auto Caps ", YBinding<int8_t>::To(autoCaps)},
                                 Mode{"CapsLock", " Caps Lock ", YBinding<int8_t>::To(capsLock)},
                                 Mode{"NoCapsLock", " Disabled ", YBinding<int8_t>(0)}}) {
            auto* box = new YCheckBox(caps, YString::FromCString(mode.name), YSharedText(mode.caption, 0), mode.state);
            box->tabStop = false;
            m_capsGroup.Add(box);
            stack->AddChild(box);
        }
    }
    if (punctuation) {
        YControl* symbols = AddBlock(content, row, "SpecChar", 0);
        for (const char* line : {"+-/*=%", ".,!?:;", "`\"@#$~", "<>()[]"}) AddButtonLine(*this, symbols, line, filter, 0, 0);
    }
    // The panel starts folded, which is done last, once its content is complete.
    panel->SetPanelCollapsed(true);
}

// The keys are made through the keyboard passed in, so their clicks end up in that keyboard's
// handlers. The line joins the parent's layout if there is one; otherwise the caller has to place
// the returned control.
YControl* YOnScreenKeyboard::AddButtonLine(YOnScreenKeyboard& keyboard, YControl* parentPanel, const char* characters,
                                           const YKeyboardFilter* filter, int32_t leftBorder, int32_t rightBorder) {
    YControl* line = PlainControl(parentPanel, "ButtonLine");
    if (YLayout* layout = parentPanel->GetCurrentLayout()) layout->AddChild(line);
    new YPlacementLayout(line, leftBorder, 0, rightBorder, 0);
    auto* stack = new YStackLayout(line, YStackLayout::kHorizontal);
    for (const char* c = characters; *c; ++c) {
        const char text[2] = {*c, 0};
        YSharedText caption(text, 0);
        caption.Edit().alignmentFlags = kOneCharacterCaption;
        // The cast to an unsigned byte keeps the code from turning negative for characters above
        // 127 where char is signed.
        YControl* key = keyboard.AddKey(line, stack, YString::FromCString(text), caption, static_cast<uint8_t>(*c), false);
        key->SetFontIndex(kLargeFont);
        // A key whose character the filter refuses is disabled but stays in its place, so the rows
        // look the same under any filter.
        if (filter && !filter->AcceptsCharacter(static_cast<char16_t>(static_cast<uint8_t>(*c)))) key->Enable(false);
    }
    return line;
}

YControl* YOnScreenKeyboard::AddKey(YControl* parent, YLayout* layout, const YString& name, const YSharedText& caption,
                                    int32_t code, bool special) {
    YControl* key = MakeButton(parent, name, caption);
    key->tabStop = false;
    // The code itself is stored in the pointer's place, so nothing is allocated and the value must
    // not be dereferenced.
    key->GetTaggedEntries().StoreValue(kKeyCodeTag, reinterpret_cast<void*>(static_cast<intptr_t>(code)));
    // Special keys are sent as a key-down and key-up pair, the others as a character. Both
    // handlers capture this keyboard, so a button must not outlive it.
    if (special)
        key->GetClickEvent(kClick).Add([this](YControl& clicked) { OnSpecialKey(clicked); });
    else
        key->GetClickEvent(kClick).Add([this](YControl& clicked) { OnKey(clicked); });
    if (layout) layout->AddChild(key);
    return key;
}

int32_t YOnScreenKeyboard::GetKeyCode(YControl& key) {
    YTaggedEntry* entry = key.GetTaggedEntries().Find(kKeyCodeTag);
    // A control without the tag yields 0, which is the code of none of the keys built here.
    return entry ? static_cast<int32_t>(reinterpret_cast<intptr_t>(entry->pointer)) : 0;
}

void YOnScreenKeyboard::MakeIconCaption(YSharedText& out, const char* text, const YAlphaMask* mask) {
    YSharedText::CreateWithMask(out, mask, YText::kIconMask, 0);
    YText& edited = out.Edit();
    edited.hasIcon = true;
    edited.SetText(YString::FromCString(text));
}

void YOnScreenKeyboard::SetTarget(YControl* target) {
    m_target = target;
    // The token tells later whether the target still exists, since the keyboard does not own it
    // and it may be destroyed at any time. A null target leaves an empty token, which counts as
    // expired.
    m_targetAlive = target ? target->GetAliveToken() : std::weak_ptr<char>();
}

// The raw pointer is handed out just while the token lives. Code here should go through this
// method and not read m_target itself.
YControl* YOnScreenKeyboard::GetTarget() const { return m_targetAlive.expired() ? nullptr : m_target; }

char16_t YOnScreenKeyboard::ChooseCase(int32_t code) const {
    const auto upper = static_cast<char16_t>(code);
    // Letter keys store their capital, so lower case is computed: "Q" is 81 and becomes 81 - 65 +
    // 97 = 113, "q". Digits and symbols come out the same both ways, so the caps modes do not
    // affect them.
    const char16_t lower = upper >= u'A' && upper <= u'Z' ? static_cast<char16_t>(upper - u'A' + u'a') : upper;
    const auto* source = dynamic_cast<const YKeyboardTextSource*>(GetTarget());
    // Auto caps takes precedence over caps lock. If the target offers no text, the text stays
    // empty, the loop below does not run and the capital is returned.
    if (autoCaps && GetTarget()) {
        YString text;
        int32_t index = 0;
        if (source) source->GetKeyboardText(text, index);
        // Back from the caret: a letter or digit means inside a sentence, a sentence end or the
        // start of the text means a new one.
        for (int32_t i = std::min(index, text.GetLength() - 1); i >= 0; --i) {
            const auto c = static_cast<char16_t>(text.GetAt(i));
            if (IsLetterOrDigit(c)) return lower;
            if (c == u'.' || c == u'!' || c == u'?') return upper;
        }
        return upper;
    }
    return capsLock ? upper : lower;
}

// Hands the message straight to the target's OnMessage, so it arrives there whichever control has
// the focus. The call is synchronous, and the target may destroy controls before it returns.
void YOnScreenKeyboard::Deliver(int32_t type, uint32_t key, char16_t character, uint8_t extraState) {
    YControl* target = GetTarget();
    if (!target) return;
    YControlMessage message;
    message.control = target;
    message.type = type;
    message.key = key;
    message.character = character;
    YControl* window = target->GetWindow();
    YWin32WindowSystem* backEnd = GetWindows() ? GetWindows()->GetBackEnd() : nullptr;
    // The pointer position and modifier state can be asked for just when the target sits in a real
    // system window; otherwise the message keeps its defaults.
    if (backEnd && window && window->HasSystemWindow()) {
        backEnd->GetMousePosition(message.position, window);
        backEnd->GetInputState(message.inputState);
    }
    // Added to the state that was read, so modifiers held on the physical keyboard still count.
    message.inputState |= extraState;
    target->OnMessage(message);
}

void YOnScreenKeyboard::OnKey(YControl& key) {
    if (!GetTarget()) return;
    const int32_t code = GetKeyCode(key);
    // Space has no case, so it skips ChooseCase and with it the scan of the target's text.
    const char16_t character = code == kCodeSpace ? u' ' : ChooseCase(code);
    Deliver(YControlMessage::kCharacter, character, character, 0);
}

void YOnScreenKeyboard::OnSpecialKey(YControl& key) {
    if (!GetTarget()) return;
    const auto code = static_cast<uint32_t>(GetKeyCode(key));
    // Tab arrives with Ctrl held, so that the target inserts it instead of moving the focus.
    const uint8_t extra = code == kCodeTab ? YControlMessage::kControl : 0;
    // The key-down may close the window that holds this keyboard, as Enter can in a dialog. The
    // token is a local copy, so it can still be checked after the keyboard is gone.
    const std::weak_ptr<char> alive = GetAliveToken();
    Deliver(YControlMessage::kKeyDown, code, 0, extra);
    if (alive.expired()) return;
    // Deliver looks the target up again, so one that was destroyed by the key-down gets no key-up.
    Deliver(YControlMessage::kKeyUp, code, 0, extra);
}
