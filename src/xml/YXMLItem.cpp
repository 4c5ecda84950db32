#include "xml/YXMLItem.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YStream.h"
#include "xml/YXMLNameMatch.h"
#include "xml/YXMLRecordPool.h"
#include "xml/YXMLTreeWalk.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace {

// Whether the item lies in the subtree of top (top included when inclusive).
bool IsInSubtree(const YXMLItem* item, const YXMLItem* top, bool inclusive) {
    if (inclusive && item == top) return true;
    for (const YXMLItem* parent = item->GetParent(); parent; parent = parent->GetParent()) {
        if (parent == top) return true;
    }
    return false;
}

} // namespace

// --- YXMLItemList ---

namespace {

// Asks for the lines of an item that destroying it reads and writes.
void FetchItem(const YXMLItem* item) {
    const auto* bytes = reinterpret_cast<const char*>(item);
    for (std::size_t line = 0; line < sizeof(YXMLItem) + 63; line += 64) yxml::FetchLine(bytes + line);
}

// The item that the destroying walk takes after this one, as far as the item tells: its first
// sub-item, else its next sibling. Only a hint for fetching: the walk links a list's last item to
// the rest once it gets there.
const YXMLItem* Following(const YXMLItem* item) {
    const YXMLItem* first = item->GetFirstSubItem();
    return first ? first : item->GetNext();
}

} // namespace

bool YXMLItemList::Holds(const YXMLItem* item) const noexcept {
    // An item taken out of the list has no sibling links and is not the first.
    return item->m_link.previous || item->m_link.next || m_items.GetFirst() == item;
}

void YXMLItemList::DeleteAll(bool detach) {
    YXMLItem* first = m_items.GetFirst();
    if (!first) return;
    // The items' parent is the list's owner, whose caches (and its ancestors') must not keep
    // pointing at items that leave the tree.
    if (first->m_parent) first->m_parent->ForgetCachedItems(nullptr, first->m_parent);
    if (detach) {
        m_items.DetachAll([](YXMLItem*) noexcept {});
        return;
    }
    // Each item's own sub-items are moved in front of the rest before it goes, so the whole
    // subtree is freed in one flat walk, however deep it is.
    Items doomed;
    doomed.TakeAll(m_items);
    // A large tree is far out of the caches, and the walk would otherwise wait for every item in
    // turn. Each step asks for the third item ahead, and for the attribute nodes of the second,
    // whose own lines were asked for a step before.
    if (const YXMLItem* next = doomed.GetFirst()) {
        FetchItem(next);
        next->m_attributes.Fetch();
        if (const YXMLItem* after = Following(next)) FetchItem(after);
    }
    while (YXMLItem* item = doomed.TakeFirst()) {
        doomed.TakeAllAtFront(item->m_subItems.m_items);
        if (const YXMLItem* next = doomed.GetFirst()) {
            if (const YXMLItem* after = Following(next)) {
                after->m_attributes.Fetch();
                if (const YXMLItem* third = Following(after)) FetchItem(third);
            }
        }
        GetXMLItemPool().Delete(item);
    }
}

// --- YXMLItemBase ---

YXMLItemBase::~YXMLItemBase() {
    m_subItems.DeleteAll(false);
    m_listObject.Release();
}

// --- YXMLItem: making and destroying ---

YXMLItem::~YXMLItem() { ReleaseOwnParts(); }

void YXMLItem::ReleaseOwnParts() noexcept {
    m_itemObject.Release();
    m_attributes.Clear(false);
    m_attributes.ReleaseSlot();
    m_attributeCache = nullptr;
    m_name = YXMLSharedName();
}

YXMLItem& YXMLItem::AppendSubItem(const YString& name) { return AppendSubItem(SharedName(name)); }

YXMLItem& YXMLItem::AppendSubItem(const YXMLSharedName& name) {
    YXMLItem* item = GetXMLItemPool().New(name);
    item->m_parent = this;
    m_subItems.Append(item);
    return *item;
}

void YXMLItem::Destroy() {
    if (!m_parent) {
        delete this;
        return;
    }
    YXMLItem* parent = m_parent;
    if (parent->m_subItems.Holds(this)) {
        parent->ForgetCachedItems(this, nullptr);
        parent->m_subItems.Unlink(this);
    }
    GetXMLItemPool().Delete(this);
}

void YXMLItem::ForgetCachedItems(const YXMLItem* removed, const YXMLItem* below) noexcept {
    // Search results of this item and of its ancestors (HasSubItemRecursive caches the find on
    // the whole way down) may point into the part that goes. Ancestors usually share one cached
    // item, so the answer for the last one is kept.
    const YXMLItem* top = removed ? removed : below;
    const YXMLItem* lastCached = nullptr;
    bool lastDoomed = false;
    for (YXMLItem* holder = this; holder; holder = holder->m_parent) {
        const YXMLItem* cached = holder->m_subItemCache;
        if (!cached) continue;
        if (cached != lastCached) {
            lastCached = cached;
            lastDoomed = IsInSubtree(cached, top, removed != nullptr);
        }
        if (lastDoomed) holder->m_subItemCache = nullptr;
    }
}

// --- Whole items ---

void YXMLItem::Clear() {
    m_value.Clear();
    m_attributes.Clear(false);
    m_attributeCache = nullptr;
    m_subItems.DeleteAll(false);
    m_subItemCache = nullptr;
    m_marks = 0;
}

YXMLItem& YXMLItem::Assign(const YXMLItem& source) {
    if (&source == this) return *this;
    if (IsInSubtree(&source, this, false)) {
        // Clearing the item would destroy the source: copy it out first.
        YXMLItem scratch;
        scratch.Assign(source);
        return Assign(scratch);
    }
    Clear();
    m_name = source.m_name;
    m_value.AssignCopy(source.m_value);
    m_attributes = source.m_attributes;
    CopySubItems(source, m_parent);
    return *this;
}

void YXMLItem::Merge(const YXMLItem& source) {
    for (const YXMLAttributeNode* node = source.m_attributes.GetFirst(); node; node = node->GetNext())
        SetAttribute(node->GetKey(), node->CopyValue());
    CopySubItems(source, m_parent);
}

void YXMLItem::CopySubItems(const YXMLItem& source, YXMLItem* parent) {
    if (IsInSubtree(this, &source, true)) {
        // The copies would land inside the subtree being copied and be met again: copy into a
        // scratch root first, then move the copies over.
        YXMLItem scratch;
        scratch.AppendDeepCopiesOf(source);
        m_parent = parent;
        for (YXMLItem& item : scratch.m_subItems.m_items) item.m_parent = this;
        m_subItems.m_items.TakeAll(scratch.m_subItems.m_items);
        return;
    }
    m_parent = parent;
    AppendDeepCopiesOf(source);
}

YXMLItem& YXMLItem::AppendShallowCopy(const YXMLItem& source) {
    YXMLItem& copy = AppendSubItem(source.m_name);
    copy.m_value.AssignCopy(source.m_value);
    copy.m_attributes = source.m_attributes;
    return copy;
}

void YXMLItem::AppendDeepCopiesOf(const YXMLItem& source) {
    // A walk over the source's subtree with a cursor in the copy that follows it up and down.
    const YXMLItem* item = source.GetFirstSubItem();
    YXMLItem* copyParent = this;
    while (item) {
        YXMLItem& copy = copyParent->AppendShallowCopy(*item);
        if (item->GetFirstSubItem()) {
            copyParent = &copy;
            item = item->GetFirstSubItem();
            continue;
        }
        while (!item->GetNext()) {
            item = item->m_parent;
            if (item == &source) return;
            copyParent = copyParent->m_parent;
        }
        item = item->GetNext();
    }
}

// --- Attributes ---

YVariant& YXMLItem::SetAttribute(const YHashedString& key, const YVariant& value) {
    if (YXMLAttributeNode* node = m_attributes.Find(key)) {
        node->GetValue() = value;
        return node->GetValue();
    }
    YXMLAttributeNode* node = YXMLAttributeNode::Create(key, value);
    m_attributes.Append(node);
    return node->GetValue();
}

void YXMLItem::StoreAttribute(const YHashedString& key, const YVariant& value) {
    if (YXMLAttributeNode* node = m_attributes.Find(key))
        node->SetValue(value);
    else
        m_attributes.Append(YXMLAttributeNode::Create(key, value));
}

void YXMLItem::StoreAttribute(const YXMLSharedKey& key, const YVariant& value) {
    if (YXMLAttributeNode* node = m_attributes.Find(key.Get()))
        node->SetValue(value);
    else
        m_attributes.Append(YXMLAttributeNode::CreateShared(key, value));
}

void YXMLItem::StoreAttributeInt8(const YXMLSharedKey& key, int8_t value) {
    if (YXMLAttributeNode* node = m_attributes.Find(key.Get())) {
        node->SetValueInt8(value);
        return;
    }
    AppendAttributeInt8(key, value);
}

void YXMLItem::StoreAttributeText(const YXMLSharedKey& key, const YString& text) {
    if (YXMLAttributeNode* node = m_attributes.Find(key.Get())) {
        node->SetValueText(text);
        return;
    }
    AppendAttributeText(key, text);
}

void YXMLItem::AppendAttributeInt8(const YXMLSharedKey& key, int8_t value) {
    YXMLAttributeNode* node = YXMLAttributeNode::CreateEmpty(key);
    node->SetValueInt8(value);
    m_attributes.Append(node);
}

void YXMLItem::AppendAttributeText(const YXMLSharedKey& key, const YString& text) {
    // Filled before it is linked: a failed copy leaves the list as it was.
    YXMLAttributeNode* node = YXMLAttributeNode::CreateEmpty(key);
    try {
        node->SetValueText(text);
    } catch (...) {
        YXMLAttributeNode::Destroy(node);
        throw;
    }
    m_attributes.Append(node);
}

bool YXMLItem::HasAttribute(const YHashedString& key) {
    m_attributeCache = m_attributes.Find(key);
    return m_attributeCache != nullptr;
}

YVariant& YXMLItem::GetCachedAttribute() const {
    if (!m_attributeCache)
        throw YException(
            "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.", 0);
    return m_attributeCache->GetValue();
}

YVariant& YXMLItem::GetRequiredAttribute(const YHashedString& key) const {
    YXMLAttributeNode* node = m_attributes.Find(key);
    if (!node)
        throw YException(
            YFormatter("Could not find required attribute ({0}).").AddText(YString(key.GetText())), 0);
    return node->GetValue();
}

YString& YXMLItem::GetAttributeText(YString& out, const YHashedString& key,
                                    const YString& defaultText) const {
    if (const YXMLAttributeNode* node = m_attributes.Find(key))
        out = node->GetValueText();
    else
        out = defaultText;
    return out;
}

void YXMLItem::RemoveAttribute(const YHashedString& key) {
    YXMLAttributeNode* node = m_attributes.Find(key);
    if (!node) return;
    if (node == m_attributeCache) m_attributeCache = nullptr;
    m_attributes.Remove(node, false);
}

// --- The value as bytes ---

void YXMLItem::SetValueData(const void* data, int64_t size, bool deflate) {
    // Blocks live in full variants; no bytes give the empty text.
    if (size <= 0)
        m_value.Clear();
    else
        m_value.GetFull().SetData(data, size, deflate);
}

void YXMLItem::WriteValueToStream(YStream& stream, bool inflate) const {
    if (m_value.IsEmpty()) return;
    if (const YVariant* full = m_value.FindFull())
        full->ReadData(stream, inflate, true, INT64_MAX);
    else
        m_value.ToVariant().ReadData(stream, inflate, true, INT64_MAX);
    try {
        stream.Seek(0, YStream::kFromStart);
    } catch (const YException&) {
        // A stream that cannot go back is handed over where the value ended.
    }
}

int64_t YXMLItem::ReadValueData(void* buffer, int32_t size, bool inflate, int32_t mode) const {
    auto* bytes = static_cast<uint8_t*>(buffer);
    const int64_t room = std::max(size, 0);
    auto zeroAll = [&] {
        if (room > 0) std::memset(bytes, 0, static_cast<std::size_t>(room));
    };
    if (m_value.IsEmpty()) {
        if (mode != 0) zeroAll();
        return 0;
    }
    YMemoryStream target;
    try {
        if (const YVariant* full = m_value.FindFull())
            full->ReadData(target, inflate, true, room);
        else
            m_value.ToVariant().ReadData(target, inflate, true, room);
    } catch (const YException&) {
        if (mode == 0) throw;
        zeroAll();
        return 0;
    }
    const int64_t count = std::min(target.GetSize(), room);
    if (count > 0) std::memcpy(bytes, target.GetData(), static_cast<std::size_t>(count));
    if (count < room) {
        if (mode == 0) throw YException("Value doesn't have correct format.", 0);
        if (mode == 2) std::memset(bytes + count, 0, static_cast<std::size_t>(room - count));
    }
    return count;
}

// --- Sub-items ---

bool YXMLItem::HasSubItem(const YString& name) {
    m_subItemCache = FindSubItem(name);
    return m_subItemCache != nullptr;
}

bool YXMLItem::HasSubItemRecursive(const YString& name) {
    // Document order, as a search that asks each sub-item in turn to search its own subtree:
    // every item passed over has searched in vain, and the find is cached on the way down to it.
    for (YXMLItem* item = GetFirstSubItem(); item; item = NextInSubtree(item, *this)) {
        if (SameName(item->GetName(), name)) {
            for (YXMLItem* holder = item->m_parent;; holder = holder->m_parent) {
                holder->m_subItemCache = item;
                if (holder == this) break;
            }
            return true;
        }
        item->m_subItemCache = nullptr;
    }
    m_subItemCache = nullptr;
    return false;
}

YXMLItem& YXMLItem::GetCachedSubItem() const {
    if (!m_subItemCache)
        throw YException(
            "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.", 0);
    return *m_subItemCache;
}

YXMLItem* YXMLItem::FindSubItem(const YString& name) const {
    for (YXMLItem* item = GetFirstSubItem(); item; item = item->GetNext()) {
        if (SameName(item->GetName(), name)) return item;
    }
    return nullptr;
}

YXMLItem& YXMLItem::GetRequiredSubItem(const YString& name) const {
    YXMLItem* item = FindSubItem(name);
    if (!item) throw YException(YFormatter("Could not find required subitem ({0}).").AddText(name), 0);
    return *item;
}

YXMLItem& YXMLItem::GetOrAddSubItem(const YString& name) {
    if (YXMLItem* item = FindSubItem(name)) return *item;
    return AppendSubItem(name);
}

YXMLItem* YXMLItem::FindSubItemWithAttribute(const YString& name, const YString& attributeName,
                                             const YVariant& value) {
    const YHashedString key(attributeName);
    for (YXMLItem* item = GetFirstSubItem(); item; item = item->GetNext()) {
        if (!SameName(item->GetName(), name)) continue;
        if (item->HasAttribute(key) && item->GetCachedAttribute().Compare(value) == 0) return item;
    }
    return nullptr;
}

YXMLItem& YXMLItem::GetOrAddSubItemWithAttribute(const YString& name, const YString& attributeName,
                                                 const YVariant& value) {
    if (YXMLItem* item = FindSubItemWithAttribute(name, attributeName, value)) return *item;
    YXMLItem& item = AppendSubItem(name);
    item.SetAttribute(YHashedString(attributeName), value);
    return item;
}

YXMLItem* YXMLItem::FindSubItemWithValue(const YString& name, const YString& text) const {
    YVariant wanted;
    wanted.SetText(text);
    for (YXMLItem* item = GetFirstSubItem(); item; item = item->GetNext()) {
        if (SameName(item->GetName(), name) && item->m_value.ToVariant().Compare(wanted) == 0) return item;
    }
    return nullptr;
}

int32_t YXMLItem::CountSubItems(const YString& name) const {
    int32_t count = 0;
    ForEachBelow(*this, [&](const YXMLItem& item) {
        if (SameName(item.GetName(), name)) ++count;
    });
    return count;
}

void YXMLItem::RemoveSubItem(YXMLItem* subItem, bool keep) {
    assert(subItem && subItem->m_parent == this);
    if (!subItem || subItem->m_parent != this || !m_subItems.Holds(subItem)) return;
    ForgetCachedItems(subItem, nullptr);
    m_subItems.Unlink(subItem);
    if (keep) return;
    GetXMLItemPool().Delete(subItem);
}

void YXMLItem::AdoptSubItem(YXMLItem* subItem) {
    if (!subItem || subItem == this) return;
    if (YXMLItem* old = subItem->m_parent; old && old->m_subItems.Holds(subItem)) {
        old->ForgetCachedItems(subItem, nullptr);
        old->m_subItems.Unlink(subItem);
    }
    subItem->m_parent = this;
    m_subItems.Append(subItem);
}

void YXMLItem::MoveSubItem(int32_t from, int32_t to) {
    const int32_t count = m_subItems.GetCount();
    if (from == to || count < 2 || from < 0 || from >= count) return;
    YXMLItem* moving = m_subItems.GetFirst();
    for (int32_t i = 0; i < from; ++i) moving = moving->GetNext();
    m_subItems.Unlink(moving);
    YXMLItem* before = nullptr;
    if (to <= 0) {
        before = m_subItems.GetFirst();
    } else if (to < count - 1) {
        before = m_subItems.GetFirst();
        for (int32_t i = 0; i < to; ++i) before = before->GetNext();
    }
    m_subItems.InsertBefore(moving, before);
}

void YXMLItem::SortSubItemsByName() {
    m_subItems.SortByName();
}

void YXMLItem::RemoveAllSubItems() { m_subItems.DeleteAll(false); }
