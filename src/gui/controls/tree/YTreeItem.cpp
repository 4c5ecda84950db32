// Tree items: children, teardown of deep subtrees and the reading of a described tree.

#include "gui/controls/tree/YTreeItem.h"

#include "core/YException.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "xml/YXMLItem.h"

#include <utility>

namespace {
// A caption of an item: single-line text aligned left and centred vertically.
YSharedText NewCaption() {
    YSharedText caption(YString(), 1);
    YText& text = caption.Edit();
    text.alignment = 1;
    text.singleLine = true;
    return caption;
}
} // namespace

YTreeItem::YTreeItem() = default;

YTreeItem::~YTreeItem() { DeleteChildren(); }

void YTreeItem::DeleteChildren() {
    // Deep trees would exhaust the stack through nested destructors: take subtrees apart level by
    // level instead.
    std::vector<std::unique_ptr<YTreeItem>> pending = std::move(m_children);
    m_children.clear();
    // A second, non-owning view of the children, so it has to be reset along with the array.
    m_firstChild = nullptr;
    while (!pending.empty()) {
        std::unique_ptr<YTreeItem> item = std::move(pending.back());
        pending.pop_back();
        // The children move out before their parent is destroyed, so its destructor finds an empty
        // list and the calls do not nest with depth.
        for (auto& child : item->m_children) pending.push_back(std::move(child));
        item->m_children.clear();
    }
}

YTreeItem* YTreeItem::AddChild(const YSharedText& text) {
    auto child = std::make_unique<YTreeItem>();
    child->caption = text;
    child->m_parent = this;
    child->m_depth = m_depth + 1;
    // Linked before the push, while back() is still the previous sibling.
    if (!m_children.empty()) {
        child->m_previous = m_children.back().get();
        m_children.back()->m_next = child.get();
    } else {
        m_firstChild = child.get();
    }
    m_children.push_back(std::move(child));
    // Growing the array moves only the owning pointers, so item addresses, and the links made of
    // them, stay valid.
    return m_children.back().get();
}

void YTreeItem::RemoveChild(YTreeItem* child) {
    size_t index = 0;
    while (index < m_children.size() && m_children[index].get() != child) ++index;
    // Thrown before any link is touched, so a failed call leaves the tree as it was.
    if (index == m_children.size()) throw YException("Index out of range.");
    if (child->m_previous) child->m_previous->m_next = child->m_next;
    if (child->m_next) child->m_next->m_previous = child->m_previous;
    if (m_firstChild == child) m_firstChild = child->m_next;
    // Ownership is held until the function returns, so the item is destroyed only once the
    // siblings and the array agree again. The caller's pointer dangles afterwards.
    std::unique_ptr<YTreeItem> removed = std::move(m_children[index]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    removed->m_parent = nullptr;
    removed->m_next = removed->m_previous = nullptr;
}

// Among children with equal text the first in order is found.
YTreeItem* YTreeItem::FindChild(const YString& text) const {
    for (const auto& child : m_children)
        if (child->GetText().CompareNoCase(text) == 0) return child.get();
    return nullptr;
}

YString YTreeItem::GetText() const {
    const YText* text = caption.Get();
    return text ? text->GetShownText() : YString();
}

YTreeItem* YTreeItem::LoadDescription(const YXMLItem& item) {
    YTreeItem* selected = nullptr;
    // Walked with an explicit stack: the nesting of a description is outside input.
    std::vector<std::pair<YTreeItem*, const YXMLItem*>> stack{{this, &item}};
    while (!stack.empty()) {
        // A copy, not a reference: the pop on the next line would leave a reference dangling.
        auto [node, element] = stack.back();
        stack.pop_back();
        if (node->caption.IsEmpty()) node->caption = NewCaption();
        node->caption.LoadDescription(const_cast<YXMLItem&>(*element));
        int32_t check = 0;
        // An attribute that is absent leaves the node's present state alone. SetCheck keeps the
        // two low bits, so 5 is stored as 1.
        if (controlattributes::ReadInt(*element, "check", check)) node->SetCheck(check);
        bool value = false;
        if (controlattributes::ReadBool(*element, "hascheckbox", value))
            node->flags = static_cast<uint8_t>(value ? node->flags | kHasCheckBox : node->flags & ~kHasCheckBox);
        if (controlattributes::ReadBool(*element, "enabled", value))
            node->flags = static_cast<uint8_t>(value ? node->flags | kEnabled : node->flags & ~kEnabled);
        if (controlattributes::ReadBool(*element, "open", value)) node->SetOpen(value);
        // Starts at 0 for each node, so a missing attribute counts as not selected.
        int32_t marked = 0;
        controlattributes::ReadInt(*element, "selected", marked);
        // Nodes are visited in document order, so the last marked one wins.
        if (marked != 0) selected = node;
        std::vector<std::pair<YTreeItem*, const YXMLItem*>> children;
        // Children are appended to those the node already has; sub-elements with other names are
        // skipped.
        for (const YXMLItem* sub = element->GetFirstSubItem(); sub; sub = sub->GetNext())
            if (sub->GetName().CompareNoCase(YString("item")) == 0)
                children.emplace_back(node->AddChild(NewCaption()), sub);
        // Pushed in reverse so that the first child is on top: for A and B, A and its whole
        // subtree are read before B, which the choice of the last marked node relies on.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return selected;
}
