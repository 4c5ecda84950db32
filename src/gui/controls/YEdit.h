#pragma once

#include "core/text/YCharacterFilter.h"
#include "core/text/YString.h"
#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/drawing/raster/YAlphaMask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class YFontFace;
class YGUITypeRegistry;
class YXMLItem;
class YEditCaretTimer;
class YEditTextArea;

// What the edit needs of a scroll bar: its control in the edit's tree, the range, page and position
// (clamped as the bar clamps them, shown or enabled by need, no change event fired) and the
// position the user scrolled to. The bar's change event is the control's change notification.
class YEditScrollBar {
public:
    virtual ~YEditScrollBar() = default;
    virtual YControl& GetControl() = 0;
    virtual void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page) = 0;
    virtual int32_t GetPosition() const = 0;
};
// Makes the edit's scroll bars; the scroll bar family installs one. Without it a plain bar of the
// scroll-bar element stands in, which keeps the range and scrolls by the wheel.
using YEditScrollBarMaker =
    std::function<std::unique_ptr<YEditScrollBar>(YControl* parent, const YString& name, bool horizontal)>;
void SetEditScrollBarMaker(YEditScrollBarMaker maker);
const YEditScrollBarMaker& GetEditScrollBarMaker();

// One row of the edit's context menu.
struct YEditMenuRow {
    YString text;
    YString icon; // standard icon name
    int32_t value;
    bool enabled;
};
// Shows the edit's context menu and answers the chosen row's position, or -1. The pop-up menus
// install one; without it a right click on an edit shows nothing.
using YEditMenuPresenter = std::function<int32_t(YControl& edit, const std::vector<YEditMenuRow>& rows)>;
void SetEditMenuPresenter(YEditMenuPresenter presenter);
const YEditMenuPresenter& GetEditMenuPresenter();

// The text field: one line or several, editable or read-only, with an optional limit on length and
// on the accepted characters, an optional mask character for secret input, a selection, a blinking
// caret, two scroll bars for multi-line text and a button that opens the on-screen keyboard.
class YEdit : public YControl, public YKeyboardTextSource {
public:
    // Flags.
    static constexpr uint8_t kWrapLines = 0x01;
    static constexpr uint8_t kReadOnly = 0x02;
    static constexpr uint8_t kMultiLine = 0x04;
    static constexpr uint8_t kCenterText = 0x08;
    static constexpr uint8_t kClipboardCommands = 0x10;
    // Pasted text is cut to this many characters before anything else.
    static constexpr int32_t kMaxPasteLength = 65536;
    // Interval of the caret's blink.
    static constexpr uint32_t kCaretInterval = 200;

    struct Line {
        int32_t start;
        int32_t length; // without the line's ending newline
    };

    YEdit(YControl* parent, const YString& name, const YBinding<YString>& text, bool keyboardButton);
    YEdit(YControl* parent, const YString& name, const YString& text, bool keyboardButton)
        : YEdit(parent, name, YBinding<YString>(text), keyboardButton) {}
    ~YEdit() override;

    // --- Control operations ---
    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    // The help text of F1 and the documentation: the control's name, its description and a line
    // per key it offers.
    virtual void SaveHelpText(YXMLItem& item);
    // The rectangle the text is laid out in (control coordinates): what the edit's layouts leave
    // free. Subclasses may narrow it.
    virtual YRect GetTextRect();

    // --- Text and settings ---
    void GetText(YString& out) const { out = m_text.Get(); }
    const YString& GetText() const { return m_text.Get(); }
    void SetText(const YString& text);
    // Binds the text to an outside string from now on: the edit shows it and types into it.
    void SetTextBinding(const YBinding<YString>& text);
    // The text as shown: a single-line edit with a mask character shows that character for each.
    void GetDisplayText(YString& out) const;
    int32_t GetCaret() const { return m_caret; }
    void SetCaret(int32_t index);
    int32_t GetSelectionAnchor() const { return m_selectionAnchor; }
    int32_t GetSelectionEnd() const { return m_selectionEnd; }
    bool HasSelection() const { return m_selectionEnd >= 0; }
    void SetSelection(int32_t anchor, int32_t end);
    // The selected characters first..last (last < first for an empty selection).
    void GetSelectionRange(int32_t& first, int32_t& last) const;
    uint8_t GetFlags() const { return m_flags; }
    bool IsMultiLine() const { return (m_flags & kMultiLine) != 0; }
    bool IsReadOnly() const { return (m_flags & kReadOnly) != 0; }
    void SetReadOnly(bool readOnly);
    void SetMultiLine(bool multiLine);
    void SetWrapLines(bool wrap);
    void SetCenterText(bool center);
    void SetClipboardCommands(bool allowed);
    int32_t GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int32_t length);
    const YCharacterFilter* GetFilter() const { return m_filter; }
    void SetFilter(const YCharacterFilter* filter);
    char16_t GetMaskCharacter() const { return m_maskCharacter; }
    void SetMaskCharacter(char16_t character);
    const YString& GetPlaceholder() const { return m_placeholder; }
    void SetPlaceholder(const YString& text);
    int32_t GetRows() const { return m_rows; }
    void SetRows(int32_t rows) { m_rows = rows < 1 ? 1 : rows; }
    int32_t textColor = 0;
    // A secret edit (a password): its text is never copied to the clipboard, never kept in window
    // state and never shown except through its mask's own reveal. Every edit with a mask
    // character is one.
    bool IsSecret() const { return m_secret || m_maskCharacter != 0; }
    void CopySettingsTo(YEdit& other);
    // Control characters, tabs and line breaks become blanks.
    static void MakeSingleLine(YString& text);

    // --- Layout ---
    const std::vector<Line>& GetLines() const { return m_lines; }
    int32_t GetFirstLine() const { return m_firstLine; }
    int32_t GetVisibleLines() const { return m_visibleLines; }
    int32_t GetHorizontalOffset() const { return m_horizontalOffset; }
    int32_t GetWidestLine() const { return m_widestLine; }
    int32_t GetCaretLine() const;
    int32_t CharIndexAtPoint(int32_t x, int32_t y);
    void UpdateLines();
    void UpdateScrollBars();
    void EnsureCaretVisible();
    YControl* GetVerticalBar() const;
    YControl* GetHorizontalBar() const;

    // --- Editing ---
    void DeleteSelection();
    void InsertChar(char16_t character);
    void Copy();
    void Paste();
    void Cut();
    void Clear();
    void SelectAll();
    // The rows of the context menu as the edit's state gives them.
    std::vector<YEditMenuRow> GetContextMenuRows() const;
    // Performs the command of a context-menu row's value; -1 (no row chosen) does nothing.
    void OnMenuChoice(int32_t value);
    bool IsCaretShown() const { return m_caretShown; }
    // The caret timer's tick: the caret blinks.
    void OnCaretTick();

    // --- Events ---
    // Enter in a single-line edit, and the closing of the keyboard window.
    YControlCallbacks& GetEnterEvent() { return m_enterEvent; }
    // The keyboard focus left the edit (queued like the enter event): the end of typing for an
    // owner that takes the text only once it is complete.
    YControlCallbacks& GetFocusLostEvent() { return m_focusLostEvent; }

    // --- On-screen keyboard ---
    YControl* GetKeyboardButton() const;
    void OpenKeyboardWindow();
    void OnKeyboardClosed();
    YControl* GetKeyboardWindow() const;
    YEdit* GetKeyboardEdit() const;
    // A keyboard under the edit in parent, typing straight into the edit; null without a parent.
    YControl* OpenOnScreenKeyboard(YControl* parent);
    // What the keyboard's automatic caps mode looks back from: the caret, or the character before
    // the selection.
    void GetKeyboardText(YString& text, int32_t& index) const override;

protected:
    // What a paint shows; a subclass reveals a masked text.
    virtual bool IsMaskShown() const { return m_maskCharacter != 0 && !IsMultiLine(); }
    // Keeps the text area's layout last after a subclass has added a layout of its own.
    void KeepTextAreaLast();
    bool m_secret = false;

private:
    friend class YEditTextArea;
    YString& EditText() { return m_text.Edit(); }
    YFontFace* GetFace();
    int32_t TextLength() const { return m_text.Get().GetLength(); }
    char16_t CharAt(int32_t index) const;
    void StartCaret();
    void StopCaret();
    void ExtendSelection();
    void EndSelection();
    void QueueChange() { PostChange(); }
    void OnBarScrolled();
    void ShowBarsForFlags();
    void OnTextAreaArranged(const YRect& area);
    // The line table after characters at start were replaced: removed old ones by inserted new ones.
    void UpdateLinesAfterEdit(int32_t start, int32_t removed, int32_t inserted);
    void ReplaceText(int32_t start, int32_t count, const YString& inserted);
    int32_t OnKeyDown(YControlMessage& message);
    int32_t OnKeyUp(YControlMessage& message);
    int32_t MoveToLine(int32_t key);
    void AfterCaretMove(bool shift);
    void OpenContextMenu();
    void PaintMultiLine(YDrawer& drawer, YFont& font, const YColor& color, const YRect& r, const YString& text);
    void PaintSingleLine(YDrawer& drawer, YFont& font, const YColor& color, const YRect& r, const YString& text);

    std::unique_ptr<YEditCaretTimer> m_caretTimer;
    std::vector<Line> m_lines;
    // Widths of the lines while they are not wrapped, for the widest line.
    std::vector<int32_t> m_lineWidths;
    bool m_linesStale = true;
    int32_t m_layoutPasses = 0;
    // The face the line table was measured with.
    YFontFace* m_layoutFace = nullptr;
    int32_t m_caret = 0;
    int32_t m_horizontalOffset = 0;
    int32_t m_firstLine = 0;
    int32_t m_visibleLines = 1;
    int32_t m_widestLine = 0;
    bool m_caretShown = false;
    YBinding<YString> m_text;
    int32_t m_selectionAnchor = 0;
    int32_t m_selectionEnd = -1;
    std::unique_ptr<YEditScrollBar> m_verticalBar;
    std::unique_ptr<YEditScrollBar> m_horizontalBar;
    int32_t m_maxLength = kUnlimited;
    const YCharacterFilter* m_filter = &kAnyCharacterFilter;
    char16_t m_maskCharacter = 0;
    YString m_placeholder;
    int32_t m_rows = 1;
    YAlphaMask m_keyboardIcon;
    YControl* m_keyboardButton = nullptr;
    std::weak_ptr<char> m_keyboardButtonAlive;
    YControlCallbacks m_enterEvent;
    YControlCallbacks m_focusLostEvent;
    uint8_t m_flags = kWrapLines | kClipboardCommands;
    YControl* m_keyboardWindow = nullptr;
    std::weak_ptr<char> m_keyboardWindowAlive;
    YEdit* m_keyboardEdit = nullptr;
    YEditTextArea* m_textArea = nullptr;
    YRect m_textAreaRect{0, 0, -1, -1};
    bool m_textAreaKnown = false;
    std::shared_ptr<char> m_liveness = std::make_shared<char>(0);
};

// Registers "edit" and "multilineedit".
void RegisterEditControls(YGUITypeRegistry& registry);
