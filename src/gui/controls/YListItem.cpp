// Rows of lists and menus, and the row models that lists show.

#include "gui/controls/YListItem.h"

#include "gui/control/YControl.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/controls/YListBox.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YWindowPainter.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {
// "left,center" among the caption alignments.
constexpr int32_t kAlignLeftCenter = 1;

using controlvalues::Find;
} // namespace

// The caller owns the drawer. Without a window painter, text can still be measured through a
// bitmap drawer that has no bitmap; its style is null when the control's style is not a
// YDrawerStyle.
std::unique_ptr<YDrawer> CreateMeasuringDrawer(YControl& control) {
    if (YWindowPainter* painter = control.GetWindowPainter()) return painter->CreateDrawer(control);
    return std::make_unique<YControlDrawerToYBitmap>(nullptr, &control, control.GetPaintState(),
                                                     dynamic_cast<YDrawerStyle*>(&control.GetStyle()), false, 0);
}

// --- YListItem ---

uint8_t YListItem::GetStateFlags() const {
    // Only the low two bits of the check survive, so -1 packs as 3. A selected, enabled row with a
    // check box and check 1 gives 0x01 + 0x04 + 0x08 + 0x20 = 0x2D.
    uint8_t state = static_cast<uint8_t>(m_check) & kStateCheckMask;
    if (m_enabled) state |= kStateEnabled;
    if (m_selected) state |= kStateSelected;
    if (m_fourth) state |= kStateFourth;
    if (m_hasCheckBox) state |= kStateHasCheckBox;
    return state;
}

int32_t YListItem::MeasureHeight(YListBox& list, YDrawer& drawer, int32_t width, bool /*isCurrent*/) {
    const YSharedText caption = GetCaption();
    auto* text = const_cast<YText*>(caption.Get());
    // A row without a caption measures 0, so callers must be ready for a height of nothing.
    if (!text) return 0;
    YControl& control = list;
    if (width < 1) return text->GetOneLineHeight(&control, drawer);
    int32_t used = 0;
    return text->GetHeightForWidth(&control, drawer, width, used);
}

// The default leaves both colours untouched, and YListBox::DrawItem then paints the background
// through the style.
bool YListItem::GetRowColors(YListBox&, uint8_t, const YRect&, YColor&, YColor&) { return false; }

bool YListItem::PaintRow(YListBox&, YDrawer&, const YRect&, uint8_t, int32_t) { return false; }

YString YListItem::GetText() const {
    YString text;
    GetCaption().GetText(text);
    return text;
}

// The text comes from the virtual GetText, so a row type that overrides it also changes its sort
// order.
int32_t YListItem::Compare(const YListItem& other) const { return GetText().CompareNoCase(other.GetText()); }

int32_t YListItem::CompareText(const YString& text) const { return GetText().CompareNoCase(text); }

// --- YTextListItem ---

YTextListItem::YTextListItem() : m_caption(YString(), 0) {
    YText& caption = m_caption.Edit();
    caption.alignment = kAlignLeftCenter;
    caption.singleLine = true;
}

// Delegating first gives the new text the single-line, left and centred layout of an empty row.
YTextListItem::YTextListItem(const YString& text) : YTextListItem() { m_caption.Edit().SetText(text); }

// The layout settings are those of the given caption; the single-line default is not applied.
YTextListItem::YTextListItem(const YSharedText& caption) : m_caption(caption) {}

void YTextListItem::LoadDescription(const YXMLItem& item) {
    m_caption.LoadDescription(const_cast<YXMLItem&>(item));
    // An attribute that is absent leaves its state alone, so a new row stays enabled, unselected,
    // unchecked and with a check box.
    if (const YVariant* check = Find(item, "check")) SetCheck(static_cast<int8_t>(check->ToInt32()));
    if (const YVariant* has = Find(item, "hascheckbox")) SetHasCheckBox(has->ToInt32() != 0);
    if (const YVariant* enabled = Find(item, "enabled")) SetEnabled(enabled->ToInt32() != 0);
    if (const YVariant* selected = Find(item, "selected")) SetSelected(selected->ToInt32() != 0);
}

// --- Models ---

int32_t YListModel::IndexOf(const YListItem* item) const {
    // Rows are compared by address, not by text, in a linear search; -1 means the row is not in
    // the model.
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (GetItem(i) == item) return i;
    return -1;
}

bool YListModel::CanGrab(int32_t index) const {
    const YListItem* item = GetItem(index);
    // An index without a row answers false, so callers need not check the range first.
    return item && item->CanMove();
}

bool YListModel::CanDragOut(int32_t index) const {
    const YListItem* item = GetItem(index);
    return item && item->CanDragOut();
}

YPointerListModel::~YPointerListModel() { Clear(); }

YListItem* YPointerListModel::GetItem(int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

int32_t YPointerListModel::MoveItem(int32_t from, int32_t to) {
    const int32_t count = GetCount();
    if (count == 0) return to;
    // The clamped places are used for the move only, while the caller gets its own value back.
    const int32_t a = std::clamp(from, 0, count - 1);
    const int32_t b = std::clamp(to, 0, count - 1);
    if (a == b) return to;
    const auto first = m_items.begin();
    // Rotating shifts the rows between by one and keeps their order. In A B C D, moving 0 to 2
    // gives B C A D, and moving 3 to 1 gives A D B C.
    if (a < b)
        std::rotate(first + a, first + a + 1, first + b + 1);
    else
        std::rotate(first + b, first + a, first + a + 1);
    return to;
}

int32_t YPointerListModel::Add(YListItem* item) {
    m_items.push_back(item);
    return GetCount() - 1;
}

void YPointerListModel::Insert(int32_t index, YListItem* item) {
    // The upper limit is the count itself, so an index at or past the end appends and a negative
    // one inserts at the front.
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, item);
}

void YPointerListModel::RemoveAt(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    YListItem* item = m_items[static_cast<size_t>(index)];
    // The row leaves the array before it is deleted, so the model never holds a pointer to a
    // deleted row.
    m_items.erase(m_items.begin() + index);
    if (m_owned) delete item;
}

void YPointerListModel::Clear() {
    // Swapping the array out first leaves the model empty while the destructors run. Rows that are
    // not owned are just forgotten.
    std::vector<YListItem*> items;
    items.swap(m_items);
    if (m_owned)
        for (YListItem* item : items) delete item;
}
