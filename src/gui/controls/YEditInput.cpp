// The edit's input: mouse, keys and typed characters, the editing commands, the clipboard, the
// context menu, the caret's blink, the help text and the state kept with the window.

#include "gui/controls/YEdit.h"
#include "gui/controls/YEditParts.h"

#include "core/YException.h"
#include "core/text/YStringCompare.h"
#include "gui/control/KeyCodes.h"
#include "gui/control/YClipboard.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/window/YControlMessage.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {

using keycodes::kKeyBackspace;
using keycodes::kKeyDelete;
using keycodes::kKeyDown;
using keycodes::kKeyEnd;
using keycodes::kKeyEnter;
using keycodes::kKeyEscape;
using keycodes::kKeyF1;
using keycodes::kKeyHome;
using keycodes::kKeyLeft;
using keycodes::kKeyPageDown;
using keycodes::kKeyPageUp;
using keycodes::kKeyRight;
using keycodes::kKeyTab;
using keycodes::kKeyUp;
// Cuts inputState down to the three modifier keys, so that its other bits cannot disturb the
// comparisons made with it.
constexpr uint8_t kModifiers = YControlMessage::kControl | YControlMessage::kAlt | YControlMessage::kShift;

// The static is built on the first call, so an installer may run during another file's static
// initialisation. Until then it is an empty function, which OpenContextMenu tests for.
YEditMenuPresenter& MenuPresenter() {
    static YEditMenuPresenter presenter;
    return presenter;
}

// Folding comes before the range tests, so an accented letter that folds to a plain one counts as
// part of a word. Whatever does not fold to an ASCII letter or digit ends the word that a double
// click selects.
bool IsWordCharacter(char16_t c) {
    c = FoldAccentedCharacter(c);
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The characters a multi-line edit's keys can type: none below code 32 but newline and tab.
struct TypeableCharacters {
    // The carriage return (13) is refused, so a pasted line end of carriage return and newline
    // shrinks to the single newline that a typed Enter gives.
    bool IsAccepted(char16_t c) const { return c >= 32 || c == u'\n' || c == u'\t'; }
};

// Alt and Shift must be up. On Windows, AltGr arrives as Ctrl+Alt, so typing a character with
// AltGr and A, C or V does not run a command.
bool CtrlAlone(const YControlMessage& message) { return (message.inputState & kModifiers) == YControlMessage::kControl; }

using controlvalues::WriteText;

// The exception's message is plain text, while the message box reads markup; escaping keeps a
// character such as < from being taken for a tag.
void ShowClipboardError(YControl& control, const YException& error) {
    ShowErrorMessage(&control, EscapeMarkup(error.GetMessage()), YString());
}

} // namespace

void SetEditMenuPresenter(YEditMenuPresenter presenter) { MenuPresenter() = std::move(presenter); }
const YEditMenuPresenter& GetEditMenuPresenter() { return MenuPresenter(); }

// --- Selection steps ---

void YEdit::ExtendSelection() {
    // Only the moving end is set here; the anchor stays where EndSelection or an edit last put it.
    // The caret must therefore have its new position before the call.
    if (m_selectionEnd == m_caret) return;
    m_selectionEnd = m_caret;
    Invalidate();
}

// An end of -1 is what HasSelection reads as no selection. The anchor follows the caret, so that a
// later Shift move selects from here; call this after the caret has moved, or the next selection
// starts at the old place.
void YEdit::EndSelection() {
    if (m_selectionEnd >= 0) Invalidate();
    m_selectionEnd = -1;
    m_selectionAnchor = m_caret;
}

// --- Editing operations ---

void YEdit::ReplaceText(int32_t start, int32_t count, const YString& inserted) {
    // Deletion and insertion share the same start, so the deletion goes first: replacing 2
    // characters at 3 removes 3 and 4, then inserts at 3. The line table is told last, once the
    // text is already in its new state. The caret is left to the caller, who must also pass a
    // range inside the text.
    YString& text = EditText();
    if (count > 0) text.Delete(start, count);
    if (!inserted.IsEmpty()) text.Insert(start, inserted);
    UpdateLinesAfterEdit(start, count, inserted.GetLength());
}

// Queues no change notification; callers do that once their whole edit is done. A selection can
// exist and yet be empty, as after a double click between two blanks: then nothing is removed and
// only the selection ends.
void YEdit::DeleteSelection() {
    if (!HasSelection()) return;
    int32_t first = 0;
    int32_t last = 0;
    GetSelectionRange(first, last);
    // Both bounds are inclusive, hence the + 1: first 2 and last 4 remove three characters.
    if (first >= 0 && last >= first) ReplaceText(first, last - first + 1, YString());
    // The caret must be placed before EndSelection, which copies it into the anchor.
    m_caret = std::clamp(first, 0, TextLength());
    EndSelection();
}

// Does not test for read-only itself; the key and character handlers do so before they call it.
void YEdit::InsertChar(char16_t character) {
    if (HasSelection()) DeleteSelection();
    // The text may be bound to an outside string, which can become shorter than the caret's
    // position; the caret is then brought back to the end.
    const int32_t position = std::min(m_caret, TextLength());
    ReplaceText(position, 0, YString(&character, 1));
    m_caret = position + 1;
    m_selectionAnchor = m_caret;
    EnsureCaretVisible();
    Invalidate();
    QueueChange();
}

void YEdit::Copy() {
    // A secret never leaves the edit.
    if (IsSecret() || !HasSelection()) return;
    int32_t first = 0;
    int32_t last = 0;
    GetSelectionRange(first, last);
    // An empty selection has last before first. Returning here leaves the clipboard's present
    // content alone.
    if (first < 0 || last < first) return;
    try {
        YClipboard::PutUnicodeText(m_text.Get().Mid(first, last - first + 1));
    } catch (const YException& error) {
        ShowClipboardError(*this, error);
    }
}

// The clipboard is read before anything is changed, so a failed read leaves text and selection as
// they were.
void YEdit::Paste() {
    YString pasted;
    try {
        YClipboard::GetUnicodeText(pasted);
    } catch (const YException& error) {
        ShowClipboardError(*this, error);
        return;
    }
    if (pasted.GetLength() > kMaxPasteLength) pasted = pasted.Mid(0, kMaxPasteLength);
    // The selection goes before the length is measured, so its room counts: with a limit of 10, a
    // full text and 4 characters selected, 4 can be pasted.
    if (HasSelection()) DeleteSelection();
    const int32_t length = TextLength();
    if (length >= m_maxLength) return;
    if (!IsMultiLine()) {
        MakeSingleLine(pasted);
    } else {
        // Only the control characters that the keys can type come in: newline and tab.
        pasted.KeepAccepted(TypeableCharacters());
    }
    pasted.KeepAccepted(*m_filter);
    // Cutting comes after filtering, so refused characters use up no room. With a digits-only
    // filter and room for 3, "1-2-3" becomes "123" and fits; cut first, it would have ended as
    // "12". The early return above keeps the remaining room positive.
    if (pasted.GetLength() > m_maxLength - length) pasted = pasted.Mid(0, m_maxLength - length);
    const int32_t position = std::min(m_caret, length);
    ReplaceText(position, 0, pasted);
    m_caret = position + pasted.GetLength();
    m_selectionAnchor = m_caret;
    EnsureCaretVisible();
    Invalidate();
    QueueChange();
}

void YEdit::Cut() {
    Copy();
    DeleteSelection();
    EndSelection();
    Invalidate();
    // Needed here because DeleteSelection does not announce the change.
    QueueChange();
}

void YEdit::Clear() {
    SetText(YString());
    Invalidate();
    QueueChange();
}

// Does not call EnsureCaretVisible, so the view stays where it is although the caret goes to the
// end. In an empty text this leaves an empty selection, which Copy and DeleteSelection tolerate.
void YEdit::SelectAll() {
    m_selectionAnchor = 0;
    m_caret = TextLength();
    m_selectionEnd = m_caret;
    Invalidate();
}

// --- Context menu ---

std::vector<YEditMenuRow> YEdit::GetContextMenuRows() const {
    const bool clipboard = (m_flags & kClipboardCommands) != 0;
    const bool selection = HasSelection();
    std::vector<YEditMenuRow> rows;
    rows.push_back({YString("Copy"), YString("clipboardcopy"), 0, clipboard && selection && !IsSecret()});
    // A read-only edit leaves out three rows, so a row's position and its value differ: "Select
    // all" is then at position 1 but keeps value 4. The values must match the cases in
    // OnMenuChoice.
    if (!IsReadOnly()) {
        rows.push_back({YString("Paste"), YString("clipboardpaste"), 1, clipboard});
        rows.push_back({YString("Cut"), YString("delete"), 2, selection && !IsSecret()});
        rows.push_back({YString("Clear"), YString("eraser"), 3, TextLength() > 0});
    }
    rows.push_back({YString("Select all"), YString("selector"), 4, true});
    return rows;
}

void YEdit::OpenContextMenu() {
    const YEditMenuPresenter& presenter = MenuPresenter();
    if (!presenter) return;
    // The presenter answers a position in this list, so the same list is kept to translate it into
    // a command value afterwards.
    const std::vector<YEditMenuRow> rows = GetContextMenuRows();
    const std::weak_ptr<char> alive = m_liveness;
    const int32_t chosen = presenter(*this, rows);
    // The menu runs its own loop: the edit may be gone when it returns.
    if (alive.expired() || chosen < 0 || chosen >= static_cast<int32_t>(rows.size())) return;
    // Tested again here, so that a presenter that answers a disabled row has no effect.
    if (rows[chosen].enabled) OnMenuChoice(rows[chosen].value);
}

void YEdit::OnMenuChoice(int32_t value) {
    switch (value) {
    case 0: Copy(); break;
    case 1: Paste(); break;
    case 2: Cut(); break;
    case 3: Clear(); break;
    case 4: SetSelection(0, kUnlimited); break;
    default: break;
    }
}

// --- Caret ---

void YEdit::StartCaret() {
    try {
        // Created on the first use and then kept: StopCaret only stops it, and the next focus or
        // click starts the same timer again.
        if (!m_caretTimer) m_caretTimer = std::make_unique<YEditCaretTimer>(this, m_liveness);
        m_caretTimer->Start(kCaretInterval);
    } catch (const YException&) {
        // Without the timer window the caret stays shown and does not blink.
    }
}

void YEdit::StopCaret() {
    if (m_caretTimer) m_caretTimer->Stop();
}

void YEdit::OnCaretTick() {
    // Each tick flips the state, so a full blink takes two intervals. Only the text rectangle is
    // invalidated, and the immediate paint is limited to an open window that has a system window.
    m_caretShown = !m_caretShown;
    InvalidateRect(GetTextRect());
    YControl* window = GetWindow();
    if (window && window->HasSystemWindow() && window->IsOpen()) PaintNow();
}

// --- Messages ---

void YEdit::AfterCaretMove(bool shift) {
    // Both branches read m_caret, so the caret must be moved before this call.
    if (shift)
        ExtendSelection();
    else
        EndSelection();
    EnsureCaretVisible();
}

// Answers 1 when the caller should go on to update the selection, and 0 when the caret is already
// on the first or last line in the key's direction, so that a selection there survives the key.
int32_t YEdit::MoveToLine(int32_t key) {
    const int32_t k = GetCaretLine();
    if (k < 0) return 1;
    const auto last = static_cast<int32_t>(m_lines.size()) - 1;
    int32_t target = k;
    switch (key) {
    case kKeyPageUp: target = k < 1 ? -1 : std::max(0, k - m_visibleLines); break;
    case kKeyPageDown: target = k == last ? -1 : std::min(last, k + m_visibleLines); break;
    case kKeyUp: target = k < 1 ? -1 : k - 1; break;
    default: target = k == last ? -1 : k + 1; break;
    }
    if (target < 0) return 0;
    YFontFace* face = GetFace();
    YString text;
    GetDisplayText(text);
    const Line& line = m_lines[k];
    // The caret keeps its distance in pixels, not its character count, since characters differ in
    // width: this measures the text left of it, and the fitting length in the target line gives
    // the new index. The target's length leaves out its newline, so a shorter line puts the caret
    // at its end. Without a face the caret goes to the line's start.
    const int32_t x = face ? face->GetTextWidth(text.Mid(line.start, m_caret - line.start)) : 0;
    const Line& to = m_lines[target];
    int32_t used = 0;
    SetCaret(to.start + (face ? face->GetFittingLength(text.Mid(to.start, to.length), x, used) : 0));
    return 1;
}

int32_t YEdit::OnKeyDown(YControlMessage& message) {
    const bool readOnly = IsReadOnly();
    const bool shift = (message.inputState & YControlMessage::kShift) != 0;
    const bool ctrl = (message.inputState & YControlMessage::kControl) != 0;
    switch (message.key) {
    case kKeyBackspace:
    case kKeyDelete:
        if (readOnly) return YControl::OnMessage(message);
        if (HasSelection()) {
            DeleteSelection();
        } else if (message.key == kKeyBackspace && m_caret > 0) {
            // The caret steps back first and then marks the character to remove: from 5 it goes to
            // 4 and character 4 is deleted.
            m_caret = std::min(m_caret, TextLength()) - 1;
            ReplaceText(m_caret, 1, YString());
        } else if (message.key == kKeyDelete && m_caret < TextLength()) {
            ReplaceText(m_caret, 1, YString());
        }
        EndSelection();
        EnsureCaretVisible();
        Invalidate();
        QueueChange();
        return 1;
    case kKeyTab:
        if (readOnly || !ctrl) return YControl::OnMessage(message);
        InsertChar(u'\t');
        return 1;
    case kKeyEnter:
        if (readOnly) return YControl::OnMessage(message);
        if (IsMultiLine()) {
            // Inserted from the key press, because the character message drops all codes below 32;
            // Ctrl+Tab above does the same for the tab.
            InsertChar(u'\n');
            return 1;
        }
        if (m_enterEvent.IsEmpty()) return YControl::OnMessage(message);
        PostEvent(m_enterEvent);
        return 1;
    case kKeyEscape: return YControl::OnMessage(message);
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyUp:
    case kKeyDown:
        if (!IsMultiLine()) return YControl::OnMessage(message);
        if (MoveToLine(static_cast<int32_t>(message.key))) AfterCaretMove(shift);
        return 1;
    case kKeyHome:
    case kKeyEnd: {
        int32_t caret = message.key == kKeyHome ? 0 : TextLength();
        if (IsMultiLine()) {
            const int32_t k = GetCaretLine();
            // In a multi-line edit, Home and End stay within the caret's line. A line at 10 with
            // length 5 gives 10 and 15, the latter just before its newline.
            if (k >= 0) caret = m_lines[k].start + (message.key == kKeyHome ? 0 : m_lines[k].length);
        }
        SetCaret(caret);
        AfterCaretMove(shift);
        return 1;
    }
    case kKeyLeft:
    case kKeyRight: {
        const bool left = message.key == kKeyLeft;
        int32_t caret = left ? m_caret - 1 : m_caret + 1;
        if (ctrl && left) {
            caret = 0;
            // Looks for a position that follows a blank or control character, starting one before
            // the caret so that repeated presses move on. In "ab cd" the caret goes from 5 to 3
            // and then to 0.
            for (int32_t p = m_caret - 1; p >= 1; --p)
                if (CharAt(p - 1) <= 32) {
                    caret = p;
                    break;
                }
        } else if (ctrl) {
            caret = TextLength();
            // Stops in front of the next blank, not behind it: in "ab cd" the caret goes from 0 to
            // 2 and then to the end at 5.
            for (int32_t p = m_caret + 1; p < TextLength(); ++p)
                if (CharAt(p) <= 32) {
                    caret = p;
                    break;
                }
        }
        // Without Shift, an arrow only closes the selection at its edge on that side, replacing
        // the step computed above: with 2 to 6 selected, Left gives 2 and Right gives 6.
        if (!shift && HasSelection())
            caret = left ? std::min(m_selectionAnchor, m_selectionEnd) : std::max(m_selectionAnchor, m_selectionEnd);
        SetCaret(caret);
        if (shift) {
            ExtendSelection();
        } else {
            EndSelection();
        }
        EnsureCaretVisible();
        return 1;
    }
    case 'A':
        if (CtrlAlone(message)) SelectAll();
        return 1;
    case 'C':
        if (CtrlAlone(message) && (m_flags & kClipboardCommands)) Copy();
        return 1;
    case 'V':
        if (CtrlAlone(message) && !readOnly && (m_flags & kClipboardCommands)) Paste();
        return 1;
    default:
        if (readOnly) return YControl::OnMessage(message);
        // An editable edit consumes keys it has no command for; their text arrives separately as a
        // character message.
        return 1;
    }
}

int32_t YEdit::OnKeyUp(YControlMessage& message) {
    if (IsReadOnly()) return YControl::OnMessage(message);
    switch (message.key) {
    case kKeyEnter:
        // Matches OnKeyDown: the release is consumed in the cases where the press was, so the
        // control base does not see half of a keystroke.
        if (IsMultiLine() || !m_enterEvent.IsEmpty()) return 1;
        return YControl::OnMessage(message);
    case kKeyEscape: return YControl::OnMessage(message);
    case kKeyUp:
    case kKeyDown:
        if (IsMultiLine()) return 1;
        return YControl::OnMessage(message);
    // In an editable edit, OnKeyDown consumes the F1 press, so the help is started from the
    // release. The type is changed in a copy, which leaves the caller's message as it came.
    case kKeyF1: {
        // The control base's key handling shows the help on a key press.
        YControlMessage help = message;
        help.type = YControlMessage::kKeyDown;
        YControl::OnMessage(help);
        return 1;
    }
    default: return 1;
    }
}

int32_t YEdit::OnMessage(YControlMessage& message) {
    switch (message.type) {
    case YControlMessage::kLeftDown: {
        // Shown at once rather than at the next tick, so the click's position is visible
        // immediately.
        m_caretShown = true;
        StartCaret();
        const YPoint point = WindowToControl(message.position);
        SetCaret(CharIndexAtPoint(point.x, point.y));
        AfterCaretMove((message.inputState & YControlMessage::kShift) != 0);
        return 1;
    }
    case YControlMessage::kRightDown: return 1;
    case YControlMessage::kRightUp: OpenContextMenu(); return 1;
    case YControlMessage::kLeftDoubleClick: {
        const YPoint point = WindowToControl(message.position);
        SetCaret(CharIndexAtPoint(point.x, point.y));
        int32_t anchor = m_caret;
        int32_t end = m_caret;
        while (anchor > 0 && IsWordCharacter(CharAt(anchor - 1))) --anchor;
        while (end < TextLength() && IsWordCharacter(CharAt(end))) ++end;
        // The end is exclusive: a click at 5 in "foo bar" selects 4 to 7. The caret itself stays
        // at the clicked position.
        m_selectionAnchor = anchor;
        m_selectionEnd = end;
        EnsureCaretVisible();
        Invalidate();
        return 1;
    }
    case YControlMessage::kMove:
        // Only a move with the control pressed drags the selection's end along.
        if (!(GetPaintState() & kPaintClicked)) return YControl::OnMessage(message);
        {
            const YPoint point = WindowToControl(message.position);
            SetCaret(CharIndexAtPoint(point.x, point.y));
            ExtendSelection();
            EnsureCaretVisible();
        }
        return 1;
    case YControlMessage::kWheel:
        if (!IsMultiLine() || (message.inputState & kModifiers)) return YControl::OnMessage(message);
        // Relies on the vertical bar existing whenever the edit is multi-line. The bar does the
        // scrolling; the edit hands the message on unchanged.
        return SendMessage(&m_verticalBar->GetControl(), message, false);
    case YControlMessage::kKeyDown: return OnKeyDown(message);
    case YControlMessage::kKeyUp: return OnKeyUp(message);
    case YControlMessage::kCharacter: {
        const char16_t c = message.character;
        // Control codes, such as the 1 that Ctrl+A produces on Windows, stop here; their commands
        // have already run from the key press.
        if (!IsReadOnly() && c >= 32 && TextLength() < m_maxLength && m_filter->IsAccepted(c)) InsertChar(c);
        return 1;
    }
    case kMessageFocusGained:
        m_caretShown = true;
        StartCaret();
        return YControl::OnMessage(message);
    case kMessageFocusLost:
        m_caretShown = false;
        StopCaret();
        PostEvent(m_focusLostEvent);
        return YControl::OnMessage(message);
    default: return YControl::OnMessage(message);
    }
}

// --- Help and state ---

void YEdit::SaveHelpText(YXMLItem& item) {
    if (!GetHelpText().IsEmpty()) WriteText(item, "info", GetHelpText());
    WriteText(item, "controlname", YString("Edit"));
    WriteText(
        item, "control",
        YString("Edit control provides a standard way to specify any kind of text or numeric string. It can "
                "have a limited length or a limited set of allowed characters."));
    // These lines describe keys handled in OnKeyDown, so a change there needs one here too. Each
    // becomes an item of its own.
    static const char* const kLines[] = {
        "<control>Shift+arrows/Home/End</control> modifies selection.",
        "<control>Ctrl+C</control> copies the selected text to the system clipboard.",
        "<control>Ctrl+V</control> pastes text from the system clipboard replacing the selected text or "
        "inserting it at the current cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulation character. This combination is provided because the "
        "Tab key alone moves the keyboard focus to the next control.",
    };
    for (const char* line : kLines) {
        item.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(line));
    }
}

bool YEdit::SaveWindowState(YXMLItem& item) {
    const bool saved = YControl::SaveWindowState(item);
    // A secret is not written to a file that outlives the window.
    if (IsSecret()) return saved;
    WriteText(item, "text", m_text.Get());
    // Once the text is written the item holds something, so the answer is true even when the base
    // saved nothing.
    return true;
}

void YEdit::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    // The same test as on saving: a secret edit ignores a stored text even if the item has one.
    if (!IsSecret())
        if (const YXMLAttributeNode* node = item.FindAttribute(YHashedString(YString("text")))) {
            YString text;
            text = node->GetValue();
            m_text.Set(text);
            // The binding is set directly, without SetText, so the line table must be marked as
            // outdated by hand.
            m_linesStale = true;
        }
    if (!m_text.HasValue()) m_text.Set(m_text.Get());
    // Fired last, so handlers already see the restored text, and also when no text was restored.
    GetNotifyEvent(kOnStateChange).Fire(*this);
}
