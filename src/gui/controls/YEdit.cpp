// The edit control: construction, the scroll bars and the text area, settings, text operations and
// the description reader.

#include "gui/controls/YEdit.h"
#include "gui/controls/YEditParts.h"

#include "core/text/YStringCompare.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/YStyleBase.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/text/YText.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {

YEditScrollBarMaker& ScrollBarMaker() {
    static YEditScrollBarMaker maker;
    return maker;
}

using controlvalues::Find;

// The words are compared without regard to case. Any other text is taken as a number, so "0" is
// false and "2" is true.
bool ReadBool(const YVariant& value) {
    YString text;
    text = value;
    if (text.CompareNoCase(YString("true")) == 0 || text.CompareNoCase(YString("yes")) == 0) return true;
    if (text.CompareNoCase(YString("false")) == 0 || text.CompareNoCase(YString("no")) == 0) return false;
    return value.ToInt32() != 0;
}

// Texts that differ only by accents count as the same text.
bool SameFolded(const YString& a, const YString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (FoldAccentedCharacter(a.GetAt(i)) != FoldAccentedCharacter(b.GetAt(i))) return false;
    return true;
}

// The keyboard button's picture: a keyboard outline with two rows of keys and a space bar.
constexpr const char* kKeyboardPicture[] = {
    "################",
    "#..............#",
    "#.##.##.##.##..#",
    "#..............#",
    "#..##.##.##.##.#",
    "#..............#",
    "#...########...#",
    "#..............#",
    "################",
};

// Writes one byte per pixel, 255 for '#' and 0 otherwise, row after row without padding. Each
// picture row must be 16 characters long, because the width is fixed here and not taken from the
// strings.
void MakeKeyboardIcon(YAlphaMask& mask) {
    const int32_t height = static_cast<int32_t>(std::size(kKeyboardPicture));
    const int32_t width = 16;
    mask.SetSize(YSize{width, height});
    uint8_t* bytes = mask.GetBytes();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bytes[y * width + x] = kKeyboardPicture[y][x] == '#' ? 255 : 0;
}

} // namespace

void SetEditScrollBarMaker(YEditScrollBarMaker maker) { ScrollBarMaker() = std::move(maker); }
const YEditScrollBarMaker& GetEditScrollBarMaker() { return ScrollBarMaker(); }

// --- The stand-in scroll bar ---

YEditStandInBar::YEditStandInBar(YControl* parent, const YString& name, bool horizontal)
    : YControl(parent, name) {
    tabStop = false;
    SetControlType(horizontal ? kHScrollBar : kVScrollBar);
    layoutRatioX = horizontal ? 100 : 0;
    layoutRatioY = horizontal ? 0 : 100;
    minClientSize = {12, 12};
    useParentHelp = true;
}

// Both bounds belong to the range. With 0..99 and a page of 20 the span is 100 and the highest
// position is 99 - 20 + 1 = 80. An empty range (maximum below minimum) gives a page of 1 and the
// position at the minimum. The page is limited first, because the position depends on it. No
// change notification is sent, so the edit can set the range without being called back.
void YEditStandInBar::SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page) {
    m_minimum = minimum;
    m_maximum = maximum;
    const int64_t span = static_cast<int64_t>(maximum) - minimum + 1;
    m_page = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(page, span)));
    m_position = std::max(minimum, std::min(position, maximum - m_page + 1));
    // A page that covers the whole range leaves nothing to scroll and disables the bar: 0..9 with
    // a page of 10 tests 9 >= 10. The sum is 64-bit so that large bounds do not overflow.
    Enable(static_cast<int64_t>(maximum) >= static_cast<int64_t>(minimum) + m_page);
    Invalidate();
}

// Answers whether the bar moved. The change notification, which the edit answers in OnBarScrolled,
// runs only for a real move and after the new position is stored, so a handler reads the new
// value.
bool YEditStandInBar::SetPosition(int32_t position) {
    const int32_t clamped = position < m_minimum ? m_minimum : std::min(position, m_maximum - m_page + 1);
    if (clamped == m_position) return false;
    m_position = clamped;
    Invalidate();
    ExecuteOnChange();
    return true;
}

int32_t YEditStandInBar::OnMessage(YControlMessage& message) {
    if (message.type != YControlMessage::kWheel) return YControl::OnMessage(message);
    const int32_t delta = message.wheelDelta;
    // A delta of 120 or more counts proportionally, so 240 is two steps. A smaller one counts as
    // one whole step in its direction, so it does not round away to nothing.
    const double steps = std::abs(delta) > 119 ? delta / 120.0 : (delta > 0) - (delta < 0);
    // A step is a sixteenth of the page but at least 1: with a page of 64, a delta of 240 moves by
    // 8. On a vertical bar a positive delta lowers the position, on a horizontal one it raises it.
    const auto amount = static_cast<int32_t>(std::nearbyint(steps * std::max(1, m_page / 16)));
    SetPosition(GetControlType() == kHScrollBar ? m_position + amount : m_position - amount);
    return 1;
}

// Maps the visible part of the range to pixels between the two arrows. With a length of 121,
// arrows of 10, the range 0..99, a page of 20 and position 40, usable is 100, first is 40 and last
// is 60, so the thumb runs from 50 to 70.
void YEditStandInBar::UpdateThumbExtent(int32_t arrowSize, int32_t minLocatorSize, int32_t& start, int32_t& end) {
    const int32_t length = GetControlType() == kHScrollBar ? GetSize().width : GetSize().height;
    const double usable = std::max(0, length - 2 * arrowSize - 1);
    const double count = std::max(1.0, static_cast<double>(m_maximum) - m_minimum + 1);
    double first = std::clamp((m_position - m_minimum) / count, 0.0, 1.0) * usable;
    double last = std::clamp((m_position + m_page - m_minimum) / count, 0.0, 1.0) * usable;
    if (last - first + 1 < minLocatorSize) {
        // A thumb that is too short grows by half the missing length at each end. In a track of
        // 100, 40 to 60 covers 21 pixels; with a minimum of 31 it becomes 35 to 65. Both ends stay
        // within the track.
        const double grow = (minLocatorSize - (last - first + 1)) / 2;
        first = std::max(0.0, first - grow);
        last = std::min(usable, last + grow);
    }
    start = arrowSize + static_cast<int32_t>(std::nearbyint(first));
    end = arrowSize + static_cast<int32_t>(std::nearbyint(last));
}

namespace {
class StandInLink final : public YEditScrollBar {
public:
    explicit StandInLink(YEditStandInBar* bar) : m_bar(bar) {}
    YControl& GetControl() override { return *m_bar; }
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page) override {
        m_bar->SetRange(minimum, maximum, position, page);
    }
    int32_t GetPosition() const override { return m_bar->GetPosition(); }

private:
    YEditStandInBar* m_bar;
};

std::unique_ptr<YEditScrollBar> MakeBar(YControl* parent, const char* name, bool horizontal) {
    if (const YEditScrollBarMaker& maker = ScrollBarMaker())
        if (auto bar = maker(parent, YString::FromCString(name), horizontal)) return bar;
    return std::make_unique<StandInLink>(new YEditStandInBar(parent, YString::FromCString(name), horizontal));
}
} // namespace

// --- The text area and the caret timer ---

YEditTextArea::YEditTextArea(YEdit* edit) : YLayout(edit), m_edit(edit) {}

// What reaches this layout is the area left by the side layouts arranged before it. The edit keeps
// it as its text rectangle.
void YEditTextArea::Arrange(YRect& area) { m_edit->OnTextAreaArranged(area); }

void YEditCaretTimer::OnTimer() {
    // A tick may still arrive after the edit is gone, so the token is tested before m_edit is
    // touched.
    if (!m_alive.expired()) m_edit->OnCaretTick();
}

// --- Construction ---

YEdit::YEdit(YControl* parent, const YString& name, const YBinding<YString>& text, bool keyboardButton)
    : YControl(parent, name) {
    m_text.Take(text);
    // A binding without a value gets an empty text, so the later reads through m_text.Get() have a
    // value to work on.
    if (!m_text.HasValue()) m_text.Set(YString());
    SetControlType(kEdit);
    tabStop = true;
    layoutRatioY = 0;
    // The order of the layouts decides who gets space first: the vertical bar at the right, the
    // horizontal bar at the bottom, the keyboard button at the right, and the text area last with
    // the remainder.
    auto* right = new YSideLayout(this, YSideLayout::kRight);
    m_verticalBar = MakeBar(this, "VScrollBar", false);
    right->AddChild(&m_verticalBar->GetControl());
    auto* bottom = new YSideLayout(this, YSideLayout::kBottom);
    m_horizontalBar = MakeBar(this, "HScrollBar", true);
    bottom->AddChild(&m_horizontalBar->GetControl());
    for (YEditScrollBar* bar : {m_verticalBar.get(), m_horizontalBar.get()}) {
        // A new edit has a single line and needs no bars. ShowBarsForFlags shows them once the
        // flags ask for it.
        bar->GetControl().Show(false);
        bar->GetControl().GetNotifyEvent(kOnChange).Add([this](YControl&) { OnBarScrolled(); });
    }
    if (keyboardButton) {
        MakeKeyboardIcon(m_keyboardIcon);
        m_keyboardIcon.SetFlag(YRaster::kDrawScaled, false);
        YControl* button = MakeButton(this, YString("Key"), YSharedText(&m_keyboardIcon, 1, 0));
        button->SetControlType(kNoBackground);
        // The Tab key should stop at the edit itself and not a second time at its button.
        button->tabStop = false;
        button->GetClickEvent(kClick).Add([this](YControl&) { OpenKeyboardWindow(); });
        (new YSideLayout(this, YSideLayout::kRight))->AddChild(button);
        m_keyboardButton = button;
        m_keyboardButtonAlive = button->GetAliveToken();
    }
    m_textArea = new YEditTextArea(this);
}

YEdit::~YEdit() {
    m_liveness.reset();
    StopCaret();
    // The keyboard window may already have been destroyed on its own, so its token is asked before
    // the pointer is deleted.
    if (!m_keyboardWindowAlive.expired()) delete m_keyboardWindow;
}

// For derived controls that add side layouts after the base constructor has run. Deleting and
// remaking the text area moves it behind them. The last known text rectangle stays in use until
// the next arrangement.
void YEdit::KeepTextAreaLast() {
    delete m_textArea;
    m_textArea = new YEditTextArea(this);
}

void YEdit::OnTextAreaArranged(const YRect& area) {
    const YPoint origin = GetContentAreaOrigin();
    // The layout's area is relative to the content area, so its origin is added: a left of 0 with
    // an origin of 2 becomes 2.
    const YRect rect{area.left + origin.x, area.top + origin.y, area.right + origin.x, area.bottom + origin.y};
    // The first arrangement counts as a change whatever the rectangle, so the lines are measured
    // at least once.
    const bool changed = !m_textAreaKnown || rect.left != m_textAreaRect.left || rect.top != m_textAreaRect.top ||
                         rect.right != m_textAreaRect.right || rect.bottom != m_textAreaRect.bottom;
    m_textAreaRect = rect;
    m_textAreaKnown = true;
    // A new style brings a new font: the lines are measured again with it.
    if (changed || m_linesStale || GetFace() != m_layoutFace) UpdateLines();
}

YRect YEdit::GetTextRect() {
    if (m_textAreaKnown) return m_textAreaRect;
    // Before the first layout: the client area less the frame.
    return GetContentArea();
}

YControl* YEdit::GetVerticalBar() const { return m_verticalBar ? &m_verticalBar->GetControl() : nullptr; }
YControl* YEdit::GetHorizontalBar() const { return m_horizontalBar ? &m_horizontalBar->GetControl() : nullptr; }
YControl* YEdit::GetKeyboardButton() const {
    return m_keyboardButtonAlive.expired() ? nullptr : m_keyboardButton;
}

// Both positions are read whichever bar moved. The vertical one is a line index, the horizontal
// one an offset. Scrolling does not alter the line division, so a repaint is enough.
void YEdit::OnBarScrolled() {
    m_firstLine = m_verticalBar->GetPosition();
    m_horizontalOffset = m_horizontalBar->GetPosition();
    Invalidate();
}

// Null when the style is not a drawer style or has no font, so callers must test the result.
// GetContentSize, for instance, then answers a height of 0.
YFontFace* YEdit::GetFace() {
    auto* style = dynamic_cast<YDrawerStyle*>(&GetStyle());
    YFont* font = style ? style->GetFont(this, GetPaintState(), GetFontIndex()) : nullptr;
    return font ? font->GetFace() : nullptr;
}

// Answers 0 outside the text, so callers may look one place before the start or past the end
// without a check of their own.
char16_t YEdit::CharAt(int32_t index) const {
    const YString& text = m_text.Get();
    return index >= 0 && index < text.GetLength() ? text.GetAt(index) : 0;
}

// --- Control operations ---

void YEdit::GetContentSize(int32_t& /*width*/, int32_t& height) {
    YFontFace* face = GetFace();
    // The height follows the number of rows, not the text: 5 rows with a line height of 16 ask for
    // 80. The width is left as the caller passed it.
    height = m_rows * (face ? face->GetLineHeight() : 0);
}

int32_t YEdit::GetHitArea(YPoint /*point*/) { return 3; }

void YEdit::LoadDescription(const YXMLItem& item) {
    YControl::LoadDescription(item);
    if (const YVariant* value = Find(item, "wraplines")) SetWrapLines(ReadBool(*value));
    if (const YVariant* value = Find(item, "readonly")) SetReadOnly(ReadBool(*value));
    if (const YVariant* value = Find(item, "multiline")) SetMultiLine(ReadBool(*value));
    if (const YVariant* value = Find(item, "centertext")) SetCenterText(ReadBool(*value));
    if (const YVariant* value = Find(item, "maxlength")) SetMaxLength(value->ToInt32());
    if (const YVariant* value = Find(item, "text")) {
        YString text;
        text = *value;
        SetText(text);
    }
    // Read after the text, because SetCaret limits the index to the current length. Read earlier,
    // a position of 3 would become 0 in a still empty edit.
    if (const YVariant* value = Find(item, "cursorpos")) SetCaret(value->ToInt32());
    if (const YVariant* value = Find(item, "showchar")) {
        YString text;
        text = *value;
        if (!text.IsEmpty()) SetMaskCharacter(text.GetAt(0));
    }
    // Both ends start from the current selection, so a description that gives only one of them
    // keeps the other. They too must follow the text, since SetText ends the selection.
    int32_t anchor = m_selectionAnchor;
    int32_t end = m_selectionEnd;
    if (const YVariant* value = Find(item, "selectionstart")) anchor = value->ToInt32();
    if (const YVariant* value = Find(item, "selectionend")) end = value->ToInt32();
    SetSelection(anchor, end);
    if (const YVariant* value = Find(item, "filter")) {
        YString text;
        text = *value;
        if (text.CompareNoCase(YString("int")) == 0)
            SetFilter(&kIntegerFilter);
        else if (text.CompareNoCase(YString("float")) == 0)
            SetFilter(&kDecimalFilter);
        else
            SetFilter(&kAnyCharacterFilter);
    }
}

// --- Settings ---

void YEdit::SetText(const YString& text) {
    if (SameFolded(text, m_text.Get())) return;
    m_text.Set(text);
    // Setting the caret to its own value limits it to the new text: a caret at 8 moves to 5 when
    // the new text has 5 characters.
    SetCaret(m_caret);
    UpdateLines();
    EndSelection();
    Invalidate();
}

void YEdit::SetTextBinding(const YBinding<YString>& text) {
    // Take replaces the binding itself, while SetText writes through the existing one. There is no
    // early return for an equal text here, because the source can change even when the text does
    // not.
    m_text.Take(text);
    if (!m_text.HasValue()) m_text.Set(YString());
    SetCaret(m_caret);
    UpdateLines();
    EndSelection();
    Invalidate();
}

void YEdit::GetDisplayText(YString& out) const {
    if (!IsMaskShown()) {
        out = m_text.Get();
        return;
    }
    out = YString();
    // One mask character stands for each character of the text, so caret and selection indexes fit
    // the displayed text as well.
    out.AppendRepeated(m_maskCharacter, TextLength());
}

void YEdit::SetCaret(int32_t index) {
    // The length itself is a valid index: the caret then stands behind the last character.
    const int32_t caret = std::clamp(index, 0, TextLength());
    if (caret == m_caret) return;
    m_caret = caret;
    Invalidate();
}

// The ends are stored as given, in either order and possibly beyond the text. GetSelectionRange
// orders and limits them when they are used.
void YEdit::SetSelection(int32_t anchor, int32_t end) {
    if (anchor == m_selectionAnchor && end == m_selectionEnd) return;
    m_selectionAnchor = anchor;
    m_selectionEnd = end;
    Invalidate();
}

void YEdit::GetSelectionRange(int32_t& first, int32_t& last) const {
    // The ends are limited to the text; an empty selection (both ends at the same place, also at
    // the end of the text) selects no character, so that typing over it deletes nothing.
    const int32_t length = TextLength();
    // The result includes both first and last. An anchor of 5 and an end of 2 give first 2 and
    // last 4, three characters. Both ends at 3 give first 3 and last 2, which callers must take as
    // empty.
    const int32_t low = std::clamp(std::min(m_selectionAnchor, m_selectionEnd), 0, length);
    const int32_t high = std::clamp(std::max(m_selectionAnchor, m_selectionEnd), 0, length);
    first = low;
    last = high - 1;
}

void YEdit::SetReadOnly(bool readOnly) {
    m_flags = readOnly ? (m_flags | kReadOnly) : (m_flags & ~kReadOnly);
    if (YControl* button = GetKeyboardButton()) button->Show(!readOnly);
}

void YEdit::ShowBarsForFlags() {
    // Which bars show follows from the flags alone; showing them before the layout places them
    // gives the text its area in the same pass.
    const bool multiLine = IsMultiLine();
    m_verticalBar->GetControl().Show(multiLine);
    // Wrapped lines fit the width, so the horizontal bar is needed only for several lines without
    // wrapping.
    m_horizontalBar->GetControl().Show(multiLine && !(m_flags & kWrapLines));
}

void YEdit::SetMultiLine(bool multiLine) {
    m_flags = multiLine ? (m_flags | kMultiLine) : (m_flags & ~kMultiLine);
    // The lines are not measured here. The mark makes the next OnTextAreaArranged do it, even if
    // the rectangle has stayed the same.
    m_linesStale = true;
    ShowBarsForFlags();
}

void YEdit::SetWrapLines(bool wrap) {
    const uint8_t before = m_flags;
    m_flags = wrap ? (m_flags | kWrapLines) : (m_flags & ~kWrapLines);
    ShowBarsForFlags();
    // Once the text area is known, the lines can be divided again at once. Before that there is no
    // width to wrap to, so the work is left to the first arrangement.
    if (before != m_flags && m_textAreaKnown) {
        UpdateLines();
        Invalidate();
    } else if (before != m_flags) {
        m_linesStale = true;
    }
}

void YEdit::SetCenterText(bool center) { m_flags = center ? (m_flags | kCenterText) : (m_flags & ~kCenterText); }

void YEdit::SetClipboardCommands(bool allowed) {
    m_flags = allowed ? (m_flags | kClipboardCommands) : (m_flags & ~kClipboardCommands);
}

void YEdit::SetMaxLength(int32_t length) {
    if (length == m_maxLength) return;
    m_maxLength = length;
    // A negative length means no limit. With 10 characters and a limit of 6, the 4 from index 6 on
    // are deleted and a caret at 9 moves to 6.
    if (length >= 0 && TextLength() > length) {
        const int32_t cut = TextLength() - length;
        EditText().Delete(length, cut);
        m_caret = std::min(m_caret, length);
        UpdateLines();
        Invalidate();
    }
}

// Null stands for the filter that accepts any character. Only the pointer is kept, so a filter
// must live as long as the edits that use it.
void YEdit::SetFilter(const YCharacterFilter* filter) {
    if (!filter) filter = &kAnyCharacterFilter;
    if (filter == m_filter) return;
    m_filter = filter;
    // Only a laid-out window is laid out again.
    if (!m_textAreaKnown) return;
    if (IsTopLevel()) {
        Relayout();
    } else if (IsVisible()) {
        Invalidate();
        MarkForLayout();
    }
}

void YEdit::SetMaskCharacter(char16_t character) {
    if (character == m_maskCharacter) return;
    m_maskCharacter = character;
    Invalidate();
}

void YEdit::SetPlaceholder(const YString& text) {
    m_placeholder = text;
    Invalidate();
}

void YEdit::CopySettingsTo(YEdit& other) {
    other.SetText(m_text.Get());
    other.SetFontIndex(GetFontIndex());
    // Set after the text, because it is limited to the length of the other edit's text.
    other.m_caret = std::clamp(m_caret, 0, other.TextLength());
    other.m_selectionAnchor = m_selectionAnchor;
    other.m_selectionEnd = m_selectionEnd;
    other.SetMaxLength(m_maxLength);
    other.SetFilter(m_filter);
    other.m_maskCharacter = m_maskCharacter;
    // The mark can only be added: copying from an edit without it does not remove it from the
    // other.
    other.m_secret = other.m_secret || m_secret;
    other.m_placeholder = m_placeholder;
    other.m_rows = m_rows;
    // The read-only flag is not in this set, so the other edit keeps its own. The wrap difference
    // must be taken before the flags are overwritten below.
    const uint8_t copied = kMultiLine | kWrapLines | kCenterText | kClipboardCommands;
    const bool wrapChanged = ((other.m_flags ^ m_flags) & kWrapLines) != 0;
    other.m_flags = static_cast<uint8_t>((other.m_flags & ~copied) | (m_flags & copied));
    other.minClientSize = minClientSize;
    other.m_linesStale = true;
    other.ShowBarsForFlags();
    if (wrapChanged && other.m_textAreaKnown) other.UpdateLines();
    other.Invalidate();
}

// Each character below 32, such as a tab or a line break, becomes one space, so the length and all
// indexes stay valid: a carriage return with a line feed gives two spaces. The first loop leaves a
// text without such characters untouched and spares making it writable.
void YEdit::MakeSingleLine(YString& text) {
    bool any = false;
    for (int32_t i = 0; i < text.GetLength() && !any; ++i) any = text.GetAt(i) < 32;
    if (!any) return;
    text.MakeWritable();
    char16_t* chars = text.GetWritableText();
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (chars[i] < 32) chars[i] = u' ';
}

// --- Registration ---

namespace {
template <bool MultiLine> YControl* MakeEdit(YControl* parent, const YXMLItem& item, bool add) {
    auto* edit = new YEdit(parent, YString(), YString(), true);
    if (MultiLine) {
        // These defaults come before LoadDescription so that the attributes of the description can
        // still override them.
        edit->SetMultiLine(true);
        edit->layoutRatioY = 100;
        edit->SetRows(5);
    }
    try {
        edit->LoadDescription(item);
    } catch (...) {
        // The edit is removed again when its description cannot be read, and the caller gets the
        // exception.
        delete edit;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(edit);
    return edit;
}
} // namespace

// Both names build the same class. They differ only in the defaults that MakeEdit sets before it
// reads the description.
void RegisterEditControls(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("edit"), &MakeEdit<false>);
    registry.RegisterElement(YString("multilineedit"), &MakeEdit<true>);
}
