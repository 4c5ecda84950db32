// The item selector: items, selection, layout of the cells, painting, input and state.

#include "gui/controls/selector/YItemSelector.h"

#include "gui/control/KeyCodes.h"
#include "gui/control/RectGeometry.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {
using keycodes::kKeyLeft;
using keycodes::kKeyRight;

// An element made from a description starts without a value, so its captions come from the item
// sub-items that LoadDescription appends.
YControl* MakeItemSelector(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) {
        return new YItemSelector(p, YString(), nullptr, false, false);
    });
}

using rectgeometry::Holds;
} // namespace

void RegisterItemSelector(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("selector"), &MakeItemSelector);
}

// The value is kept even when fill is false. The list then stays empty until AddItem,
// FillFromValue or SetValue supplies the items.
YItemSelector::YItemSelector(YControl* parent, const YString& name, YSelectorValue* value, bool ownsValue, bool fill)
    : YControl(parent, name), m_value(value), m_ownsValue(ownsValue) {
    SetControlType(kSelector);
    tabStop = true;
    if (value && fill) FillFromValue(value);
}

YItemSelector::~YItemSelector() {
    if (m_ownsValue) delete m_value;
}

void YItemSelector::AddItem(const YSharedText& caption) {
    Item item;
    item.caption = caption;
    // Edit gives the item a copy of its own when the caption is shared elsewhere.
    item.caption.Edit().alignment = 0;
    // The new item's rectangle is still empty (right below left), so ItemAt and PaintContent skip
    // it until LayoutItems has run.
    m_items.push_back(std::move(item));
}

// Leaves the selected index and the hover as they are; a caller that refills the list has to set
// the selection again, as FillFromValue does.
void YItemSelector::ClearItems() { m_items.clear(); }

// Spreads the position over count - 1 equal intervals and rounds to the nearest end. With 5 steps,
// position 0.6 gives 2.4 and so step 2, while 0.65 gives 2.6 and so step 3.
int32_t YItemSelector::StepIndexOf(const YSelectorValue& value) {
    const int32_t count = value.GetStepCount();
    if (count < 2) return 0;
    const double position = std::clamp(value.GetPosition(), 0.0, 1.0);
    return static_cast<int32_t>(std::lround(position * (count - 1)));
}

// Only reads the value: m_value is not changed here, SetValue does that. A null value leaves an
// empty list with index 0 selected. The items must be added before ClampSelected runs, because it
// limits the index by the item count.
void YItemSelector::FillFromValue(YSelectorValue* value) {
    ClearItems();
    // Written through: a selection bound to an owner's variable stays bound.
    m_selected.Set(0);
    if (!value) return;
    for (int32_t i = 0; i < value->GetStepCount(); ++i) AddItem(value->GetStepCaption(i));
    m_selected.Set(StepIndexOf(*value));
    ClampSelected();
}

void YItemSelector::SetValue(YSelectorValue* value, bool owned) {
    ClearItems();
    // The pointer comparison lets a caller pass the current value again just to change its
    // ownership; without it the value would be deleted and then used.
    if (m_ownsValue && m_value != value) delete m_value;
    m_value = value;
    m_ownsValue = owned;
    if (value) FillFromValue(value);
    Relayout();
}

void YItemSelector::ClampSelected() {
    const int32_t count = GetItemCount();
    // The lower limit is applied last, so an empty list gives 0: min(selected, -1) is -1, and max
    // raises it to 0. std::clamp would not do here, as its upper limit would lie below the lower
    // one.
    m_selected.Set(std::max(std::min(m_selected.Get(), count - 1), 0));
}

// Handles three kinds of binding. One to an outside variable makes the selector share that
// variable, a plain value is written into whatever is bound now, and an empty one returns to the
// selector's own value. A call that changes nothing returns early, without layout, painting or
// notification.
void YItemSelector::SetSelected(const YBinding<int32_t>& binding, bool notify) {
    if (binding.IsOutside()) {
        // Addresses are compared, not numbers: another variable that happens to hold the same
        // index must still be taken over.
        if (&m_selected.Get() == &binding.Get()) return;
        m_selected.Take(binding);
    } else if (binding.HasValue()) {
        if (m_selected.Get() == binding.Get()) return;
        m_selected.Set(binding.Get());
    } else {
        if (!m_selected.IsOutside()) return;
        // The own value, as it stood before the binding, is in use again.
        m_selected.UseOwn();
    }
    // The limit is written through to a bound variable: with 4 items, an owner's 7 becomes 3.
    ClampSelected();
    // The value gets its step before PostChange, so that whoever handles the change finds the
    // selection and the value in agreement.
    if (m_value) m_value->SetStep(m_selected.Get());
    Relayout();
    Invalidate();
    if (notify) PostChange();
}

// Carries a change of the value over to the selection, the opposite direction to SetSelected, and
// posts no change.
void YItemSelector::Actualise() {
    Invalidate();
    if (!m_value) return;
    const int32_t step = StepIndexOf(*m_value);
    // When the nearest step is already selected, the value is left where it is, even if it lies
    // between two steps.
    if (step == m_selected.Get()) return;
    m_selected.Set(step);
    ClampSelected();
    m_value->SetStep(m_selected.Get());
    Relayout();
}

void YItemSelector::LoadDescription(const YXMLItem& item) {
    YControl::LoadDescription(item);
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        // Other sub-items are passed over, and the name matches in upper or lower case. Items are
        // appended, so those already in the list stay in front.
        if (sub->GetName().CompareNoCase(YString("item")) != 0) continue;
        YString text;
        text = sub->GetValue();
        YSharedText caption;
        YSharedText::CreateFromXMLValue(caption, text, 24);
        AddItem(caption);
    }
}

// All cells get the size of the widest and the tallest caption plus the spacing. With captions up
// to 40 by 12, spacing 2 and 5 items in a grid of 2 columns, a cell is 42 by 14 and the content 84
// by 42, for 3 rows.
void YItemSelector::GetContentSize(int32_t& width, int32_t& height) {
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    if (m_items.empty()) {
        width = style ? style->ScaleX(16) : 16;
        height = style ? style->ScaleY(16) : 16;
        return;
    }
    YControlMeasuringDrawer measuring(*this);
    int32_t widest = 0;
    int32_t tallest = 0;
    for (Item& item : m_items) {
        int32_t w = 0;
        int32_t h = 0;
        // An item without text adds nothing to the maxima but still takes up a cell.
        if (auto* text = const_cast<YText*>(item.caption.Get())) text->GetSize(this, measuring.Get(), w, h);
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    const int32_t cellWidth = widest + spacing;
    const int32_t cellHeight = tallest + spacing;
    const auto count = static_cast<int32_t>(m_items.size());
    if (flags & kGridMode) {
        // A description may give any column count: fewer than one would divide by zero.
        const int32_t c = std::max(columns, 1);
        width = cellWidth * c;
        height = cellHeight * ((c + count - 1) / c);
    } else {
        width = cellWidth * count;
        height = cellHeight;
    }
}

void YItemSelector::LayoutItems() {
    if (m_items.empty()) return;
    const YRect client = GetClientRect();
    // The edges of a rectangle are inclusive, hence the + 1. The 64-bit type keeps the products of
    // index and size below from overflowing.
    const int64_t w = client.right - client.left + 1;
    const int64_t h = client.bottom - client.top + 1;
    const auto count = static_cast<int32_t>(m_items.size());
    // Without grid mode all items share one row. The count is at least 1 after the early return,
    // so the divisions by g are valid.
    const int32_t g = (flags & kGridMode) ? std::max(columns, 1) : count;
    const int32_t rows = (count + g - 1) / g;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t column = i % g;
        const int32_t row = i / g;
        // Multiplying before dividing spreads the leftover pixels and leaves neither gaps nor
        // overlaps. A width of 10 with 3 items gives columns 0..2, 3..5 and 6..9.
        m_items[static_cast<size_t>(i)].rect = {
            client.left + static_cast<int32_t>(column * w / g), client.top + static_cast<int32_t>(row * h / rows),
            client.left + static_cast<int32_t>((column + 1) * w / g) - 1,
            client.top + static_cast<int32_t>((row + 1) * h / rows) - 1};
    }
}

int32_t YItemSelector::ItemAt(YPoint point) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        const YRect& r = m_items[i].rect;
        // A client area with fewer pixels than columns or rows produces empty cells, which can't
        // be hit.
        if (r.right >= r.left && r.bottom >= r.top && Holds(r, point)) return static_cast<int32_t>(i);
    }
    return -1;
}

void YItemSelector::PaintContent(YDrawer& drawer) {
    // Painting places the cells itself, so a changed size, item count or column count needs no
    // separate layout call before it.
    LayoutItems();
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    YColor selection;
    if (style)
        style->GetItemSelectorColor(selection, *this, GetPaintState(), colorize, alpha);
    else
        drawer.GetColor(selection, 1);
    const int32_t gradient = style ? style->GetMetric(kMetricSelectorGradient) : 0;
    for (int32_t i = 0; i < GetItemCount(); ++i) {
        Item& item = m_items[static_cast<size_t>(i)];
        YRect rect = item.rect;
        if (rect.right < rect.left || rect.bottom < rect.top) continue;
        // The selected item is tested first, so it gets no hover tint while the pointer is over
        // it.
        if (i == m_selected.Get()) {
            if (gradient <= 0) {
                drawer.FillRectangle(rect, selection, kModeAlphaBlend);
            } else {
                // The second gradient colour keeps the proportions of the channels and moves the
                // brightest one by the gradient: up for dark colours, down for bright ones. With
                // gradient 40, (100, 50, 0) becomes (140, 70, 0) and (200, 100, 50) becomes (160,
                // 80, 40).
                const int32_t b = std::max({selection.red, selection.green, selection.blue});
                const int32_t t = b < 128 ? std::min(b + gradient, 255) : std::max(b - gradient, 0);
                YColor second = selection;
                // Black has no proportions to keep and would divide by zero, so all three channels
                // take t and give a grey.
                auto scale = [&](uint8_t c) { return static_cast<uint8_t>(b == 0 ? t : c * t / b); };
                second.red = scale(selection.red);
                second.green = scale(selection.green);
                second.blue = scale(selection.blue);
                drawer.FillMirroredGradient(rect, selection, second, 2, kModeAlphaBlend);
            }
        } else if (i == m_hover) {
            YColor tint = selection;
            // The hover tint has about an eighth of the selection's opacity: alpha 255 gives 7680
            // / 256 = 30, alpha 0 stays 0.
            tint.alpha = static_cast<uint8_t>((selection.alpha * 30 + 30) / 256);
            drawer.FillRectangle(rect, tint, kModeAlphaBlend);
        }
        // The caption is painted after the fill so that it stays on top of it.
        if (auto* text = const_cast<YText*>(item.caption.Get())) text->Paint(this, drawer, rect, -1, 255);
    }
}

int32_t YItemSelector::OnMessage(YControlMessage& message) {
    // The hit tests below need current rectangles, also for a message that arrives before the
    // first paint or after a resize.
    LayoutItems();
    const YPoint point = WindowToControl(message.position);
    auto updateHover = [&] {
        const int32_t hover = ItemAt(point);
        if (hover != m_hover) {
            m_hover = hover;
            Invalidate();
        }
    };
    switch (message.type) {
    case YControlMessage::kLeftDown: {
        const int32_t hit = ItemAt(point);
        // The index goes in as a plain value, so a selection bound to an owner's variable stays
        // bound. A click beside the cells keeps the selection.
        if (hit >= 0) SetSelected(YBinding<int32_t>(hit), true);
        updateHover();
        return 1;
    }
    case YControlMessage::kMove:
        updateHover();
        return 1;
    case YControlMessage::kMouseLeave:
        if (m_hover >= 0) {
            m_hover = -1;
            Invalidate();
        }
        return 1;
    case YControlMessage::kRightUp:
        // The value deals with the click itself and reports whether it changed; only then is the
        // selection read back from it and announced.
        if (m_value && m_value->HandleRightClick(*this, message))
            SetSelected(YBinding<int32_t>(StepIndexOf(*m_value)), true);
        return 1;
    case YControlMessage::kKeyDown:
        // The selection stops at both ends instead of wrapping round. The arrows are consumed
        // there too, so they don't reach the base class.
        if (message.key == kKeyRight || message.key == kKeyLeft) {
            const int32_t selected = m_selected.Get();
            if (message.key == kKeyRight && selected < GetItemCount() - 1)
                SetSelected(YBinding<int32_t>(selected + 1), true);
            if (message.key == kKeyLeft && selected > 0) SetSelected(YBinding<int32_t>(selected - 1), true);
            return 1;
        }
        return YControl::OnMessage(message);
    case YControlMessage::kKeyUp:
        if (message.key == kKeyRight || message.key == kKeyLeft) return 1;
        return YControl::OnMessage(message);
    default:
        return YControl::OnMessage(message);
    }
}

bool YItemSelector::SaveWindowState(YXMLItem& item) {
    YControl::SaveWindowState(item);
    controlattributes::SetInt32(item, "selected", m_selected.Get());
    return true;
}

// Accepts two forms of state: one with a selected index, and one without it, which is handed to
// the value to read.
void YItemSelector::LoadWindowState(const YXMLItem& item) {
    int32_t value = 0;
    if (!controlattributes::ReadInt(item, "selected", value)) {
        YControl::LoadWindowState(item);
        if (!m_value) return;
        // A state of the value itself: the selection follows the value.
        const std::weak_ptr<char> alive = GetAliveToken();
        m_value->LoadState(*this, item);
        // Loading the value's state may destroy this selector, so no member may be touched before
        // this check.
        if (alive.expired()) return;
        const int32_t step = std::max(std::min(StepIndexOf(*m_value), GetItemCount() - 1), 0);
        if (step != m_selected.Get()) {
            m_selected.Set(step);
            Relayout();
            Invalidate();
        }
        return;
    }
    YControl::LoadWindowState(item);
    // A state written for a longer list may name an item that is gone.
    value = std::max(std::min(value, GetItemCount() - 1), 0);
    if (value == m_selected.Get()) return;
    // Restoring a state sets the selection and the value's step directly, without PostChange.
    m_selected.Set(value);
    if (m_value) m_value->SetStep(value);
    Relayout();
    Invalidate();
}
