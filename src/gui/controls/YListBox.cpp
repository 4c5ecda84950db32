// The list base and the list box: rows from a model, selection and check marks, row and column
// geometry, scrolling, the saved selection, the description reader and the help lines.

#include "gui/controls/YListBox.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/controls/IntegerMath.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/YStyle.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <climits>

namespace {
using controlvalues::Find;
using controlvalues::ReadInt;

// A missing attribute leaves the bit alone, so defaults set before loading survive. Any non-zero
// number sets it, and the other bits are untouched: bits 0x05 with bit 0x04 and a value of 0
// become 0x01.
void ReadFlag(const YXMLItem& item, const char* name, uint8_t& bits, uint8_t bit) {
    if (const YVariant* value = Find(item, name)) {
        if (value->ToInt32() != 0)
            bits |= bit;
        else
            bits &= static_cast<uint8_t>(~bit);
    }
}

YVariant IntValue(int32_t value) {
    YVariant v;
    v.SetInt32(value);
    return v;
}

YVariant TextValue(const YString& text) {
    YVariant v;
    v.SetText(text);
    return v;
}

// Exact, case-sensitive equality of two texts.
bool SameText(const YString& a, const YString& b) {
    // Equal lengths let one counter index both texts without running past the end of either.
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}

using integermath::CeilDiv;
} // namespace

// --- YListBase ---

YListBase::YListBase(YControl* parent, const YString& name) : YControl(parent, name) { Construct(); }

YListBase::YListBase(WindowTag tag, YControl* owner, const YString& name) : YControl(tag, owner, name) {
    Construct();
}

void YListBase::Construct() {
    SetControlType(kControl);
    m_scroller = MakeListScroller(*this);
    m_scroller->SetRange(0, 100, 0, 10, false);
    // A scroller may come without a control of its own, in which case nothing is laid out.
    // Otherwise the bar is docked on the right, and GetRowArea ends the rows just before it.
    if (YControl* bar = m_scroller->GetControl()) {
        auto* side = new YSideLayout(this, YSideLayout::kRight);
        side->AddChild(bar);
    }
}

YListBase::~YListBase() {
    // Handlers of this list run no more once the list starts to go.
    DisconnectAllEvents();
}

void YListBase::LoadDescription(const YXMLItem& item) {
    YControl::LoadDescription(item);
    ReadFlag(item, "itemchecks", baseFlags, kItemChecks);
    ReadInt(item, "itemheight", itemHeight);
    ReadInt(item, "minvisiblerows", minVisibleRows);
    // A damaged description must not ask for negative or absurd rows; a height below 1 still
    // measures the rows.
    itemHeight = std::clamp(itemHeight, 0, controlvalues::kMaxRowHeight);
    minVisibleRows = std::clamp(minVisibleRows, 0, controlvalues::kMaxVisibleRows);
}

// Only the sender goes with these events, so a handler asks the list for its state.
// PostControlEvent is the variant that also carries two values.
void YListBase::PostNotify(YNotifyEvent& event) {
    event.AddPendingEvent(&GetGlobalPendingEventOwner(), {nullptr, static_cast<YControl*>(this), 0});
}

// Under a style that is not a YStyle the cast fails and the result is 0. Row heights then rest on
// the measured rows, the font or itemHeight alone.
int32_t YListBase::ScaledMetric(int32_t index) const {
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    return style ? style->ScaleY(style->GetMetric(index)) : 0;
}

// --- YListBox: construction and model ---

YListBox::YListBox(YControl* parent, const YString& name) : YListBase(parent, name) { ConstructList(); }

YListBox::YListBox(WindowTag tag, YControl* owner, const YString& name) : YListBase(tag, owner, name) {
    ConstructList();
}

void YListBox::ConstructList() {
    SetControlType(kControl);
    // Painting the rows anew is all a scroll needs, since hit testing and row rectangles read the
    // scroller's position afresh on each call.
    m_scroller->SetChangeHandler([this] { Invalidate(); });
}

YListBox::~YListBox() {
    // The base destructor disconnects too, but only after the model and the members of this class
    // are gone. Doing it here keeps handlers from running against a half-destroyed list.
    DisconnectAllEvents();
    if ((flags & kOwnsModel) && m_model) delete m_model;
    m_model = nullptr;
}

void YListBox::SetModel(YListModel* model, bool owned) {
    // Passing the model already in use changes nothing, not even its ownership. Without this exit
    // an owned model would be deleted and then stored again.
    if (model == m_model) return;
    if ((flags & kOwnsModel) && m_model) delete m_model;
    // The current row and the scroll range still fit the old model at this point. RefreshFromModel
    // brings both into line with the new one.
    m_model = model;
    if (owned)
        flags |= kOwnsModel;
    else
        flags &= static_cast<uint8_t>(~kOwnsModel);
}

// Callers may pass any index and test for null. Loops in this class call the model directly
// instead, because their counter stays below GetCount, which is 0 without a model.
YListItem* YListBox::GetItem(int32_t index) const {
    if (!m_model || index < 0 || index >= m_model->GetCount()) return nullptr;
    return m_model->GetItem(index);
}

// --- Selection and checks ---

void YListBox::SetSelectedBinding(const YBinding<int32_t>& binding, bool notify) {
    const int32_t value = binding.Get();
    if (value < 0 || value >= GetCount()) return;
    // An outside binding makes m_selection point at the caller's own variable. That variable must
    // stay alive as long as the list uses it, because every later change of the current row is
    // written through the pointer.
    if (binding.IsOutside()) {
        auto* outside = const_cast<int32_t*>(&binding.Get());
        if (outside == m_selection) return;
        m_selection = outside;
        m_selectionHasValue = 1;
    } else if (binding.HasValue()) {
        // A plain value is written through m_selection, so an owner's variable bound earlier stays
        // bound and receives the new row. Choosing the row that is already current ends here,
        // without a scroll or an event.
        if (*m_selection == value) return;
        *m_selection = value;
        m_selectionHasValue = 1;
    } else {
        if (m_selection == &m_ownSelection) return;
        m_selection = &m_ownSelection;
    }
    // The last case takes up whatever m_ownSelection held, which need not fit the present rows,
    // hence the clamp. Its upper limit is at least 0, because the check at the top has already
    // turned away an empty list.
    const int32_t current = std::clamp(*m_selection, 0, GetCount() - 1);
    m_anchor = current;
    Invalidate();
    ScrollToItem(current);
    if (notify) PostNotify(m_selectionEvent);
}

void YListBox::Select(int32_t index, bool notify) {
    if (index < 0 || index >= GetCount()) return;
    if (!(flags & kMultiSelect)) {
        // In single selection the current row is the whole selection, so the row marks of the
        // items are not touched and choosing the same row again posts nothing.
        SetSelectedBinding(YBinding<int32_t>(index), notify);
        return;
    }
    // In multiple selection the current row and the marks are separate. The current row moves
    // first, then all marks are cleared and one is set. SetItemSelected is told not to notify, so
    // the whole change posts a single event.
    MakeCurrent(index);
    for (int32_t i = 0; i < GetCount(); ++i) m_model->GetItem(i)->SetSelected(false);
    Invalidate();
    SetItemSelected(index, true, false);
    if (notify) PostNotify(m_selectionEvent);
}

// There is no range check here, so the caller must pass an existing row, as Select does. The
// anchor follows the current row, and an owner's bound variable changes with it.
void YListBox::MakeCurrent(int32_t index) {
    if (*m_selection == index) return;
    *m_selection = index;
    m_selectionHasValue = 1;
    m_anchor = index;
    Invalidate();
    ScrollToItem(index);
}

// Clearing the selection may leave no row marked even with kKeepOneSelected set. The next
// RefreshFromModel then marks the current row again.
void YListBox::SelectAll(bool selected, bool notify) {
    if (!(flags & kMultiSelect) || !m_model) return;
    for (int32_t i = 0; i < GetCount(); ++i) m_model->GetItem(i)->SetSelected(selected);
    if (notify) PostNotify(m_selectionEvent);
    Invalidate();
}

// An empty list, or one without a model, counts as fully selected because no row speaks against
// it.
bool YListBox::AreAllSelected() const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (!m_model->GetItem(i)->IsSelected()) return false;
    return true;
}

void YListBox::SetItemSelected(int32_t index, bool selected, bool notify) {
    if (!(flags & kMultiSelect)) return;
    YListItem* item = GetItem(index);
    // A row that already has the wanted state causes neither a repaint nor an event. The current
    // row and the anchor are not moved by this method.
    if (!item || item->IsSelected() == selected) return;
    item->SetSelected(selected);
    InvalidateItem(index);
    if (notify) PostNotify(m_selectionEvent);
}

uint8_t YListBox::GetItemState(int32_t index) const {
    const YListItem* item = GetItem(index);
    return item ? item->GetStateFlags() : YListItem::kStateOutside;
}

void YListBox::SetItemCheck(int32_t index, int8_t check, bool notify) {
    YListItem* item = GetItem(index);
    // Only the two lowest bits are compared, so a change above them is ignored: 1 and 5 count as
    // the same mark, since 5 & 3 is 1.
    if (!item || (item->GetCheck() & 3) == (check & 3)) return;
    item->SetCheck(check);
    InvalidateItem(index);
    // The item's address travels as an integer in the first value and its index in the second. The
    // address is good only as long as the model keeps that item.
    if (notify) PostControlEvent(m_checkEvent, reinterpret_cast<intptr_t>(item), index);
}

void YListBox::SetCheckOfSelected(int8_t check, bool notify) {
    if (!(flags & kMultiSelect)) return;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const YListItem* item = m_model->GetItem(i);
        // Disabled rows keep their mark even when they are part of the selection.
        if (item->IsSelected() && item->IsEnabled()) SetItemCheck(i, check, notify);
    }
    Invalidate();
}

void YListBox::ToggleCheck(int32_t index, bool notify) {
    YListItem* item = GetItem(index);
    if (!item) return;
    if ((flags & kMultiSelect) && item->IsSelected()) {
        // The row at index decides for the whole selection instead of each row flipping by itself.
        // With marks 1, 0, 0 and the first row toggled, all three end at 0. If that row is
        // disabled it still decides, but keeps its own mark.
        const int8_t check = item->GetCheck() == 0 ? 1 : 0;
        for (int32_t i = 0; i < GetCount(); ++i) {
            const YListItem* row = m_model->GetItem(i);
            if (row->IsSelected() && row->IsEnabled()) SetItemCheck(i, check, notify);
        }
        return;
    }
    if (item->IsEnabled()) SetItemCheck(index, item->GetCheck() != 0 ? 0 : 1, notify);
}

int32_t YListBox::FindItemByText(const YString& text) const {
    // The first row stands for the whole model: if it has no text, the search is not tried. An
    // empty text is refused, so a saved entry without an id cannot match a row with an empty
    // caption.
    if (text.IsEmpty() || GetCount() == 0 || !m_model->GetItem(0)->HasText()) return -1;
    // The first match wins, so among rows with equal texts only the first can be found.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (SameText(m_model->GetItem(i)->GetText(), text)) return i;
    return -1;
}

void YListBox::PostControlEvent(YControlEvent& event, intptr_t first, intptr_t second) {
    YEventArgs args;
    args.sender = this;
    args.data[0] = first;
    args.data[1] = second;
    event.AddPendingEvent(&GetGlobalPendingEventOwner(), args);
}

// --- Geometry ---

YRect YListBox::GetRowArea() const {
    YRect area = GetContentArea();
    // The right edge belongs to the rectangle, hence the 1 taken off: with the bar at x 180, an
    // area ending at 199 now ends at 179.
    if (const YControl* bar = m_scroller->GetControl(); bar && bar->IsVisible())
        area.right = std::min(area.right, bar->GetOffsetInParent().x - 1);
    return area;
}

int32_t YListBox::HitTestItem(YPoint point) {
    const int32_t count = GetCount();
    // The row height is 0 until the rows are measured, and both sizes are divisors below.
    if (count == 0 || m_columnWidth < 1 || m_rowHeight < 1) return -1;
    const YRect area = GetRowArea();
    // Dividing the width can leave spare pixels at the right, and the clamp gives them to the last
    // column. In an area 100 wide with three columns of 33, offset 99 gives 3 and becomes column
    // 2.
    const int32_t column = std::clamp((point.x - area.left) / m_columnWidth, 0, m_columnCount - 1);
    const int64_t y = static_cast<int64_t>(point.y) + m_scroller->GetPosition() - area.top;
    // Division rounds towards zero, so without this test a point slightly above the first row
    // would count as row 0.
    if (y < 0) return -1;
    // With three columns, rows of 20, a scroll position of 40 and a point 5 pixels below the top
    // in column 1, y is 45, the visual row is 2 and the index is 1 + 3 * 2 = 7.
    const int64_t index = column + static_cast<int64_t>(m_columnCount) * (y / m_rowHeight);
    return index < count ? static_cast<int32_t>(index) : -1;
}

void YListBox::GetItemRect(YRect& out, int32_t index) {
    // This empty rectangle is the answer for an index outside the rows, and InvalidateItem relies
    // on it to skip the repaint.
    out = {0, 0, -1, -1};
    if (index < 0 || index >= GetCount()) return;
    const YRect area = GetRowArea();
    const int32_t row = m_columnCount <= 1 ? index : index / m_columnCount;
    const int32_t column = m_columnCount <= 1 ? 0 : index % m_columnCount;
    const int64_t top = static_cast<int64_t>(area.top) + static_cast<int64_t>(row) * m_rowHeight -
                        m_scroller->GetPosition();
    out.left = area.left + column * m_columnWidth;
    // Far-away rows in a long list can exceed 32 bits. Limiting the top to half the range leaves
    // room to add the row height below without overflow.
    out.top = static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN / 2, INT32_MAX / 2));
    // The current row follows the pointer while it is being moved, kept at the offset where it was
    // grabbed. With one column it moves only vertically.
    if (index == *m_selection && IsRowMoving()) {
        out.top = m_pointer.y - m_grab.y;
        if (m_columnCount > 1) out.left = m_pointer.x - m_grab.x;
    }
    out.right = out.left + m_columnWidth - 1;
    out.bottom = out.top + m_rowHeight - 1;
}

void YListBox::InvalidateItem(int32_t index) {
    YRect rect;
    GetItemRect(rect, index);
    if (!rect.IsEmpty()) InvalidateRect(rect);
}

void YListBox::GetContentSize(int32_t& width, int32_t& height) {
    UpdateRowMetrics();
    // Only the check boxes count towards the width, not the captions: a margin of 4, a box of 16
    // and two columns give (8 + 16) * 2 = 48. The height needs the row height, so the rows are
    // measured first.
    width = (2 * checkBoxMargin + checkBoxSize) * m_columnCount;
    height = minVisibleRows * m_rowHeight;
}

void YListBox::UpdateRowMetrics() {
    // Without a fixed height all rows share the height of the tallest one, so the cost grows with
    // the number of rows.
    if (itemHeight < 1) {
        int32_t tallest = 0;
        if (m_model) {
            m_model->Prepare(nullptr);
            const int32_t clientWidth = GetRowArea().GetWidth();
            // Before the list has been laid out its width says nothing, so the rows are measured
            // as if the width had no limit.
            const int32_t available = clientWidth <= 1 ? INT32_MAX : clientWidth;
            std::unique_ptr<YDrawer> drawer = CreateMeasuringDrawer(*this);
            const int32_t count = m_model->GetCount();
            for (int32_t i = 0; i < count; ++i) {
                YListItem* item = m_model->GetItem(i);
                const int32_t checkSpace =
                    (baseFlags & kItemChecks) && item->GetHasCheckBox() ? 2 * checkBoxMargin + checkBoxSize : 0;
                tallest = std::max(tallest, item->MeasureHeight(*this, *drawer, available - checkSpace,
                                                                i == *m_selection));
            }
        }
        m_rowHeight = tallest;
    } else {
        std::unique_ptr<YDrawer> drawer = CreateMeasuringDrawer(*this);
        const YFont* font = drawer->GetFont(GetFontIndex());
        const int32_t fontHeight = font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0;
        int32_t height = itemHeight;
        if (!(baseFlags & kItemHeightInPixels))
            if (auto* style = dynamic_cast<YStyle*>(&GetStyle())) height = style->ScaleY(height);
        // The font's line height is the lower limit, so text is not cut off. An itemHeight of 20
        // at a scale of 1.5 gives 30, but a font with lines of 34 raises it to 34.
        m_rowHeight = std::max(fontHeight, height);
    }
    // The style's default height is a lower limit for both ways of measuring. The result can still
    // be 0 for an empty list under a style without metrics, which is why its users test for it.
    m_rowHeight = std::max(m_rowHeight, ScaledMetric(kMetricDefaultItemHeight));
    checkBoxSize = ScaledMetric(kMetricCheckBoxSize);
}

void YListBox::RefreshFromModel() {
    m_refreshedSize = GetSize();
    if (!m_model) {
        m_scroller->SetRange(0, 1, 0, 1, false);
        m_scroller->Enable(false);
    } else {
        m_model->Prepare(nullptr);
        const int32_t count = m_model->GetCount();
        // This is a reference through the pointer, so the corrections below also reach an owner's
        // bound variable. They post no selection event.
        int32_t& current = *m_selection;
        if (current < 0) {
            current = 0;
            m_selectionHasValue = 1;
        }
        // The search only goes forward. If it finds no enabled row, the next step settles on the
        // last row, whatever its state.
        if (flags & kSkipDisabled)
            while (current < count && !m_model->GetItem(current)->IsEnabled()) ++current;
        if (current >= count) {
            current = count - 1;
            m_selectionHasValue = 1;
        }
        // In an empty list the previous step gives -1. The current row is then kept at 0, for
        // which GetItem returns null.
        if (current < 0) current = 0;
        UpdateRowMetrics();
        const YRect area = GetRowArea();
        const int32_t clientWidth = std::max(area.GetWidth(), 0);
        if (flags & kComputeColumnCount) {
            int32_t columns = 1;
            if (count > 1) {
                std::unique_ptr<YDrawer> drawer = CreateMeasuringDrawer(*this);
                int32_t widest = 0;
                for (int32_t i = 0; i < count; ++i) {
                    const YSharedText caption = m_model->GetItem(i)->GetCaption();
                    int32_t w = 0;
                    int32_t h = 0;
                    if (auto* text = const_cast<YText*>(caption.Get())) text->GetSize(this, *drawer, w, h);
                    widest = std::max(widest, w);
                }
                // Each column gets the widest caption plus 20 pixels: a width of 300 and a widest
                // caption of 80 give 300 / 100 = 3 columns. There are at least one and at most as
                // many columns as rows.
                columns = std::clamp(clientWidth / (widest + 20), 1, count);
            }
            m_columnCount = columns;
        }
        m_columnWidth = clientWidth / std::max(m_columnCount, 1);
        // A partly filled last line still takes a full row height: 10 items in 3 columns need 4
        // lines, which at a height of 20 makes 80 pixels.
        const int64_t total64 = static_cast<int64_t>(m_rowHeight) * CeilDiv(count, std::max(m_columnCount, 1));
        const auto total = static_cast<int32_t>(std::min<int64_t>(total64, INT32_MAX));
        const int32_t page = std::clamp(area.GetHeight(), 1, std::max(total, 1));
        // The old position is kept where it still fits. With a total of 200 and a page of 80, a
        // position of 150 moves back to 120, so that no blank space shows below the last row.
        const int32_t position = std::clamp(m_scroller->GetPosition(), 0, std::max(total - page, 0));
        m_scroller->Enable(true);
        m_scroller->SetRange(0, total - 1, position, page, false);
        if ((flags & kMultiSelect) && (flags & kKeepOneSelected) && count > 0) {
            bool any = false;
            for (int32_t i = 0; i < count && !any; ++i) any = m_model->GetItem(i)->IsSelected();
            if (!any) m_model->GetItem(current)->SetSelected(true);
        }
    }
    for (int32_t& pending : m_pendingScroll) {
        if (pending < 0) continue;
        const int32_t row = pending;
        // The slot is cleared before the call because ScrollToItem stores the request again while
        // the row height is still unknown. Clearing it afterwards could lose that request.
        pending = -1;
        ScrollToItem(row);
    }
    Invalidate();
}

void YListBox::ScrollToItem(int32_t index) {
    const int32_t count = GetCount();
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    // Without a row height there is no pixel position to scroll to. The request waits for the next
    // refresh, and a later one replaces it.
    if (m_rowHeight <= 0) {
        m_pendingScroll[1] = index;
        return;
    }
    const int32_t visualRow = m_columnCount >= 2 ? index / m_columnCount : index;
    const int64_t top = static_cast<int64_t>(visualRow) * m_rowHeight;
    const int64_t bottom = top + m_rowHeight - 1;
    const int64_t position = m_scroller->GetPosition();
    const int64_t page = m_scroller->GetPage();
    // The page shows the pixels position .. position + page - 1: a row below it scrolls up until
    // its last pixel is the page's last one.
    if (top < position || position + page - 1 < bottom) {
        // A row below the page is moved just far enough to be seen whole: with a height of 20 and
        // a page of 100, row 7 ends at pixel 159, so the target is 60 and the page shows 60 to
        // 159.
        int64_t target = bottom - page + 1;
        // A row above the page, or one taller than the page, is aligned by its top edge instead,
        // so that its beginning is visible.
        if (page < m_rowHeight || top < position) target = top;
        if (target < m_scroller->GetMinimum())
            target = m_scroller->GetMinimum();
        else if (target + page - 1 > m_scroller->GetMaximum())
            target = static_cast<int64_t>(m_scroller->GetMaximum()) - page + 1;
        m_scroller->SetPosition(static_cast<int32_t>(target), true);
    }
    Invalidate();
}

// --- Description ---

void YListBox::LoadDescription(const YXMLItem& item) {
    YListBase::LoadDescription(item);
    ReadFlag(item, "multiselect", flags, kMultiSelect);
    ReadFlag(item, "selectonmove", flags, kSelectOnMove);
    ReadFlag(item, "itemmovable", flags, kItemMovable);
    // The local copy starts with the present count, so a missing attribute keeps it. The limit
    // applied below and the one in SetColumnCount hold the result between 1 and kMaxColumnCount.
    int32_t columns = m_columnCount;
    ReadInt(item, "columncount", columns);
    SetColumnCount(std::min(columns, controlvalues::kMaxColumnCount));
    ReadInt(item, "columnwidth", m_columnWidth);
    ReadFlag(item, "computecolumncount", flags, kComputeColumnCount);
    if (const YVariant* selected = Find(item, "selected")) {
        const int32_t index = selected->ToInt32();
        // An index from outside: only a row that exists becomes current.
        if (index >= 0 && index < GetCount()) {
            *m_selection = index;
            m_anchor = index;
            Invalidate();
            ScrollToItem(index);
        }
    }
}

YDescriptionListBox::YDescriptionListBox(YControl* parent, const YString& name) : YListBox(parent, name) {
    SetModel(new YPointerListModel(true), true);
}

void YDescriptionListBox::LoadDescription(const YXMLItem& item) {
    YListBox::LoadDescription(item);
    flags |= kOwnsModel;
    // The rows can only be added to the pointer model made in the constructor or another of its
    // kind. With a different model, loading ends after the base attributes.
    auto* model = dynamic_cast<YPointerListModel*>(m_model);
    if (!model) return;
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(YString("item")) != 0) continue;
        // The row stays owned here until its description is read, so an exception frees it. Only
        // then is it handed to the model.
        auto row = std::make_unique<YTextListItem>();
        row->LoadDescription(*sub);
        model->Add(row.release());
    }
    // The base class looked at this attribute before any rows of this description existed, so it
    // is read again now that the index can be checked against them.
    if (const YVariant* selected = Find(item, "selected")) {
        const int32_t index = selected->ToInt32();
        if (index >= 0 && index < GetCount()) {
            *m_selection = index;
            m_anchor = index;
            ScrollToItem(index);
        }
    }
    // This sets the same bit as "itemchecks", and being read later it wins when a description has
    // both.
    ReadFlag(item, "checkboxes", baseFlags, kItemChecks);
    // The refresh comes last because it needs the rows, the current row and the flags. It also
    // carries out a scroll that was put off for want of a row height.
    RefreshFromModel();
}

namespace {
YControl* MakeListBox(YControl* parent, const YXMLItem& item, bool add) {
    auto* list = new YDescriptionListBox(parent, YString());
    try {
        list->LoadDescription(item);
    } catch (...) {
        // The list is not in a layout yet, so it can simply be deleted before the exception goes
        // on to the caller.
        delete list;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(list);
    return list;
}
} // namespace

void RegisterListControls(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("listbox"), &MakeListBox);
}

// --- Window state ---

bool YListBox::SaveWindowState(YXMLItem& item) {
    bool saved = YControl::SaveWindowState(item);
    const int32_t count = GetCount();
    // Rows are recognised by their text when the state is loaded, so a list without texts saves
    // nothing of its own. The result tells whether anything was written, here or by the base
    // class.
    if (count == 0 || !m_model->GetItem(0)->HasText()) return saved;
    if (const YListItem* current = GetItem(*m_selection)) {
        const YString text = current->GetText();
        if (!text.IsEmpty()) {
            item.SetAttribute(YHashedString(YString("selected")), TextValue(text));
            saved = true;
        }
    }
    const bool checks = (baseFlags & kItemChecks) != 0;
    const bool multi = (flags & kMultiSelect) != 0;
    if (!checks && !multi) return saved;
    for (int32_t i = 0; i < count; ++i) {
        const YListItem* row = m_model->GetItem(i);
        const YString text = row->GetText();
        const bool checked = checks && row->GetCheck() != 0;
        const bool selected = multi && row->IsSelected();
        // Rows without a mark are left out. That is enough, because loading clears all marks
        // before it applies the saved ones.
        if (text.IsEmpty() || (!checked && !selected)) continue;
        YXMLItem& sub = item.AppendSubItem(YString("item"));
        sub.SetAttribute(YHashedString(YString("id")), TextValue(text));
        if (row->GetCheck() != 0) sub.SetAttribute(YHashedString(YString("check")), IntValue(row->GetCheck()));
        if (row->IsSelected()) sub.SetAttribute(YHashedString(YString("selected")), IntValue(1));
        saved = true;
    }
    return saved;
}

void YListBox::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    const int32_t count = GetCount();
    // The old marks are cleared directly on the items and so without events. This happens even
    // when the rows have no text and nothing more can be restored.
    for (int32_t i = 0; i < count; ++i) {
        m_model->GetItem(i)->SetCheck(0);
        m_model->GetItem(i)->SetSelected(false);
    }
    if (count == 0 || !m_model->GetItem(0)->HasText()) return;
    if (const YVariant* selected = Find(item, "selected")) {
        YString text;
        text = *selected;
        const int32_t index = FindItemByText(text);
        if (index >= 0) SetSelectedBinding(YBinding<int32_t>(index), true);
    }
    const bool checks = (baseFlags & kItemChecks) != 0;
    const bool multi = (flags & kMultiSelect) != 0;
    for (int32_t i = 0; i < count; ++i) {
        if (checks) SetItemCheck(i, 0, true);
        if (multi) SetItemSelected(i, false, true);
    }
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(YString("item")) != 0) continue;
        YString id;
        if (const YVariant* value = Find(*sub, "id")) id = *value;
        const int32_t index = FindItemByText(id);
        // A saved row that is no longer in the list is skipped, and the remaining entries still
        // apply.
        if (index < 0) continue;
        // Zero is the value for a missing attribute, matching the saving side, which writes only
        // marks that are set.
        int32_t check = 0;
        int32_t selected = 0;
        ReadInt(*sub, "check", check);
        ReadInt(*sub, "selected", selected);
        if (checks && m_model->GetItem(index)->GetHasCheckBox()) SetItemCheck(index, static_cast<int8_t>(check), true);
        if (multi) SetItemSelected(index, selected != 0, true);
    }
}

void YListBox::OnStyleChanged() {
    // The row height may change with the style, so a move begun under the old one is dropped
    // before the rows are measured again.
    m_moveStart = m_moveTarget = -1;
    RefreshFromModel();
}

void YListBox::SaveHelpText(YXMLItem& item) const {
    if (!GetHelpText().IsEmpty()) item.SetAttribute(YHashedString(YString("info")), TextValue(GetHelpText()));
    const bool multi = (flags & kMultiSelect) != 0;
    item.SetAttribute(YHashedString(YString("controlname")),
                      TextValue(YString::FromCString(multi ? "Multi-selection listbox" : "Listbox")));
    const auto line = [&item](const char* text) {
        item.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(text));
    };
    line("<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
         "checked/unchecked.");
    // The lines on dragging and on Ctrl and Shift are added only when the matching flag is set, so
    // the help describes the list as it is configured at the time of saving.
    if (flags & kItemMovable)
        line("<control>Left mouse button drag</control> changes the order of items by moving the selected item(s).");
    line("<control>Mouse-wheel</control> scrolls the view.");
    line("<control>Arrow keys</control>, <control>Page Up</control> and <control> Page Down</control> move the "
         "selection.");
    line("<control>Space</control> checks or unchecks the selected item(s).");
    line("<control>Home</control> key selects the first item, <control>End</control> selects the last one.");
    if (multi) {
        line("<control>Click with Ctrl</control> inverts the items selection state.");
        line("<control>Click with Shift</control> selects all items from the clicked one to the selected one.");
    }
}
