#pragma once

#include "core/containers/YIntrusiveList.h"
#include "core/text/YString.h"
#include "core/values/YVariant.h"
#include "core/Forward.h"
#include "xml/YTaggedSlot.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLCompactValue.h"

#include <cstdint>

class YPointerArray;
class YTextFilter;
class YStreamWriteBuffer;
class YTextStreamWriter;
class YXMLEntityTable;
class YXMLItem;

// An item name shared by the items that carry it.
using YXMLSharedName = YXMLShared<YString>;

// The links that put an item into its parent's sub-item list.
class YXMLItemLinks {
private:
    friend class YXMLItemBase;
    friend class YXMLItemList;

    YIntrusiveListNode<YXMLItem> m_link;
};

// An item's sub-items in order, linked through the items' own links. The list owns the items.
class YXMLItemList {
public:
    YXMLItemList() = default;
    YXMLItemList(const YXMLItemList&) = delete;
    YXMLItemList& operator=(const YXMLItemList&) = delete;

    YXMLItem* GetFirst() const { return m_items.GetFirst(); }
    YXMLItem* GetLast() const { return m_items.GetLast(); }
    int32_t GetCount() const { return m_items.GetCount(); }

    // Empties the list. With detach the items only lose their sibling links and stay alive (their
    // new owner must have taken them); otherwise every item and its whole subtree is destroyed
    // and returned to the pool.
    void DeleteAll(bool detach);
    // Puts the items in ascending order of the text of the named attribute (missing: the empty
    // text), ignoring case and accents; equal texts keep their order. Only the links change.
    void SortByAttribute(const YString& attributeName);
    void SortByAttributeText(const YString& attributeName) { SortByAttribute(attributeName); }
    // Ascending element names, case and accents ignored; equal names keep their order.
    void SortByName();

private:
    friend class YXMLItem;
    friend class YXMLItemBase;
    using Items = YIntrusiveList<YXMLItem, &YXMLItemLinks::m_link>;

    void Append(YXMLItem* item) noexcept { m_items.Append(item); }
    void Unlink(YXMLItem* item) noexcept { m_items.Unlink(item); }
    void InsertBefore(YXMLItem* item, YXMLItem* before) noexcept { m_items.InsertBefore(item, before); }
    bool Holds(const YXMLItem* item) const noexcept;

    Items m_items;
};

// The leading part of every item: its links and its sub-items.
class YXMLItemBase : public YXMLItemLinks {
public:
    YXMLItemBase(const YXMLItemBase&) = delete;
    YXMLItemBase& operator=(const YXMLItemBase&) = delete;

    YXMLItem* GetPrevious() const { return m_link.previous; }
    YXMLItem* GetNext() const { return m_link.next; }
    // Null for a root.
    YXMLItem* GetParent() const { return m_parent; }
    YXMLItemList& GetSubItems() { return m_subItems; }
    const YXMLItemList& GetSubItems() const { return m_subItems; }
    YXMLItem* GetFirstSubItem() const { return m_subItems.GetFirst(); }
    YXMLItem* GetLastSubItem() const { return m_subItems.GetLast(); }
    int32_t GetSubItemCount() const { return m_subItems.GetCount(); }
    YTaggedSlot& GetListObject() { return m_listObject.Get(); }

protected:
    YXMLItemBase() = default;
    // Deletes every sub-item, then releases the list's slot.
    ~YXMLItemBase();

private:
    friend class YXMLItem;
    friend class YXMLItemList;

    YXMLItem* m_parent = nullptr;
    YXMLItemList m_subItems;
    YLazyTaggedSlot m_listObject;
};

// The framework's document element: a name, one typed value (the empty text stands for none),
// attributes with typed values, and an ordered list of sub-items. A root is an ordinary object of
// its owner; sub-items are records of the program-wide item pool, made and destroyed by the item
// code only. Sub-item names compare over their whole length ignoring case and accents.
//
// Every operation over a whole subtree (destroying, copying, counting, searching, saving) walks
// it without recursion, so nesting depth is limited only by memory.
//
// An item tree has no lock: one thread uses a document at a time.
class YXMLItem : public YXMLItemBase {
public:
    // A root without a name.
    YXMLItem() = default;
    explicit YXMLItem(const YString& name) : m_name(SharedName(name)) {}
    // An item sharing the name, as the document readers give the names they read many times.
    explicit YXMLItem(const YXMLSharedName& name) : m_name(name) {}
    YXMLItem(const YXMLItem&) = delete;
    YXMLItem& operator=(const YXMLItem&) = delete;
    // Releases the item's slot, its attributes, its value and name, then its whole subtree.
    ~YXMLItem();

    // Direct reads and writes.
    const YString& GetName() const { return m_name ? m_name.Get() : NoName(); }
    void SetName(const YString& name) { m_name = SharedName(name); }
    void SetName(const YXMLSharedName& name) { m_name = name; }
    // The value as a variant. The item keeps it compactly until it is first asked for this way;
    // from then on it holds a variant of its own, whose references stay valid while the item lives.
    YVariant& GetValue() { return m_value.GetFull(); }
    const YVariant& GetValue() const { return const_cast<YXMLCompactValue&>(m_value).GetFull(); }
    // Reads and writes that leave a compact value compact.
    YVariant CopyValue() const { return m_value.ToVariant(); }
    YString GetValueText() const { return m_value.ToText(); }
    bool IsValueEmpty() const { return m_value.IsEmpty(); }
    void SetValue(const YVariant& value) { m_value.Assign(value); }
    void SetValueText(const YString& text) { m_value.AssignText(text); }
    // A text value gets the text appended; any other becomes a text equal to it.
    void AppendValueText(const YString& text) { m_value.AppendText(text); }
    // Takes a variant of the program-wide variant pool as the value.
    void AdoptValue(YVariant* full) { m_value.Take(full); }
    // The attributes are read through the list; they change through the item, which keeps its
    // attribute cache in step. Each node's value may be changed in place.
    const YXMLAttributeList& GetAttributes() const { return m_attributes; }
    YTaggedSlot& GetAttributeListObject() { return m_attributes.GetSlot(); }
    YTaggedSlot& GetItemObject() { return m_itemObject.Get(); }
    // Bits 0 and 1 are the document user's marks; other bits are dropped.
    uint8_t GetMarks() const { return m_marks; }
    void SetMarks(uint8_t marks) { m_marks = marks & 3u; }

    // --- Whole items ---

    // The value becomes the empty text; attributes and sub-items are destroyed, both caches
    // emptied, the marks cleared. Name, links and slots stay.
    void Clear();
    // Becomes a deep copy of the source (name, value, attributes, sub-items), keeping its own
    // parent, siblings and slots.
    YXMLItem& Assign(const YXMLItem& source);
    // Sets each of the source's attributes on the item, then appends deep copies of all the
    // source's sub-items after the item's own (same-named ones end up twice).
    void Merge(const YXMLItem& source);
    // Sets the item's parent link to the given parent, then appends deep copies of the source's
    // sub-items after the item's own.
    void CopySubItems(const YXMLItem& source, YXMLItem* parent);
    // A sub-item is unlinked from its parent, destroyed and returned to the pool; a root (no
    // parent) must have been made with new and is deleted.
    void Destroy();

    // --- Attributes ---

    // Assigns the value to the first attribute with the key, or appends a new one. Returns the
    // stored value.
    YVariant& SetAttribute(const YHashedString& key, const YVariant& value);
    // The same without handing out the stored value, which may then stay compact: for writers of
    // many attributes that never read them back as variants.
    void StoreAttribute(const YHashedString& key, const YVariant& value);
    // The same with a key that a new attribute shares (one whose hash is that of its own text).
    void StoreAttribute(const YXMLSharedKey& key, const YVariant& value);
    // The same for an 8-bit integer and for a text, stored as the variants of them would be but
    // without making one.
    void StoreAttributeInt8(const YXMLSharedKey& key, int8_t value);
    void StoreAttributeText(const YXMLSharedKey& key, const YString& text);
    // The same for a writer that knows the item has no attribute with the key: appended without
    // looking for one.
    void AppendAttributeInt8(const YXMLSharedKey& key, int8_t value);
    void AppendAttributeText(const YXMLSharedKey& key, const YString& text);
    // Sets the attribute cache to the first attribute with the key, or empties it.
    bool HasAttribute(const YHashedString& key);
    // The value that the last successful HasAttribute found; throws "There is no attribute in
    // the cache. Previous call to HasAttribute probably did not succeed." when the cache is empty.
    YVariant& GetCachedAttribute() const;
    // Throws "Could not find required attribute ({0})." when there is none; the cache stays.
    YVariant& GetRequiredAttribute(const YHashedString& key) const;
    // The text form of the attribute's value, or the default when there is none.
    YString& GetAttributeText(YString& out, const YHashedString& key, const YString& defaultText) const;
    // The first node with the key, or null; the cache stays.
    YXMLAttributeNode* FindAttribute(const YHashedString& key) const { return m_attributes.Find(key); }
    // Removes the first attribute with the key, if any.
    void RemoveAttribute(const YHashedString& key);
    // Links an unlinked node at the end of the attributes (a same-named one may already be
    // there); the item owns it from then on.
    void AppendAttributeNode(YXMLAttributeNode* node) noexcept { m_attributes.Append(node); }
    // Moves every node of the list, in order, to the end of the attributes.
    void TakeAttributes(YXMLAttributeList& nodes) noexcept { m_attributes.TakeAll(nodes); }

    // --- The value as bytes ---

    // The value becomes a block holding a copy of the bytes (deflated when asked); no bytes give
    // the empty text.
    void SetValueData(const void* data, int64_t size, bool deflate);
    // Writes the value's bytes (a block as stored, inflated when it was stored deflated; a text
    // decoded from hexadecimal digits or "$" and base 64, then inflated when asked), then rewinds
    // the stream, ignoring a stream that cannot. An empty value writes nothing; a number throws
    // "Not a buffer variant.".
    void WriteValueToStream(YStream& stream, bool inflate) const;
    // Reads up to size bytes of the value into the buffer, as WriteValueToStream gives them.
    // Mode 0 is strict: fewer bytes throw "Value doesn't have correct format.", a failure passes
    // on, an empty value returns 0 and leaves the buffer. Modes 1 and 2 zero the whole buffer for
    // an empty value or a failure and return 0; on a shortfall mode 1 leaves the rest of the
    // buffer, mode 2 zeroes it. Returns the number of bytes read.
    int64_t ReadValueData(void* buffer, int32_t size, bool inflate, int32_t mode) const;

    // --- Sub-items ---

    // Sets the sub-item cache to the first direct sub-item of the name, or empties it.
    bool HasSubItem(const YString& name);
    // The same over the whole subtree in document order. The caches of the item and of every item
    // on the way down hold the find; every other item searched has its cache emptied.
    bool HasSubItemRecursive(const YString& name);
    // Throws "There is no subitem in the cache. Previous call to HasSubItem probably did not
    // succeed." when the cache is empty.
    YXMLItem& GetCachedSubItem() const;
    YXMLItem* FindSubItem(const YString& name) const;
    // Throws "Could not find required subitem ({0})." when there is none.
    YXMLItem& GetRequiredSubItem(const YString& name) const;
    YXMLItem& GetOrAddSubItem(const YString& name);
    // The first direct sub-item of the name whose attribute compares equal to the value (a number
    // against a text through their text forms). Each same-named sub-item examined has its
    // attribute cache set to that attribute or emptied.
    YXMLItem* FindSubItemWithAttribute(const YString& name, const YString& attributeName,
                                       const YVariant& value);
    // The same; when there is none, appends a new sub-item with that attribute.
    YXMLItem& GetOrAddSubItemWithAttribute(const YString& name, const YString& attributeName,
                                           const YVariant& value);
    // The first direct sub-item of the name whose value compares equal to the text.
    YXMLItem* FindSubItemWithValue(const YString& name, const YString& text) const;
    // The number of items of the name anywhere below the item (the item itself not counted).
    int32_t CountSubItems(const YString& name) const;
    // Appends a new sub-item of the name at the end and returns it.
    YXMLItem& AppendSubItem(const YString& name);
    YXMLItem& AppendSubItem(const YXMLSharedName& name);
    // Unlinks one of the item's sub-items (its parent link stays). Unless kept it is destroyed
    // with its subtree; a kept item belongs to the caller, who destroys it with Destroy.
    void RemoveSubItem(YXMLItem* subItem, bool keep);
    // Takes a sub-item of another item (or of this one) out of its list and appends it as this
    // item's last sub-item, with its whole subtree.
    void AdoptSubItem(YXMLItem* subItem);
    // Moves the sub-item at from so that it stands at to in the list without it: first for 0 or
    // less, last at or past the end. Nothing for an index outside the list or fewer than 2 items.
    void MoveSubItem(int32_t from, int32_t to);
    // Puts the sub-items in order of their element names (case and accents ignored), stably.
    void SortSubItemsByName();
    void RemoveAllSubItems();

    // --- Stored documents ---

    // Loads a document of any stored form from the stream's position: YBX, zlib-compressed YBX,
    // XML text, zlib-compressed XML text, or a line of "$" and base 64 of any of them. Throws
    // "Could not read the required data from stream." (code 256) when the stream is empty; data
    // in no known form leave the item as the last attempt left it, without an error.
    void LoadFromStream(YStream& stream);
    void LoadFromFile(const YString& path);
    // zlib-compressed YBX, else plain YBX, from the stream's position.
    void LoadBinary(YStream& stream);
    // Plain YBX from the stream's position; "Not an YBX file." without the magic.
    void ReadBinary(YStream& stream);
    // zlib-compressed XML text, else plain XML text from the same position.
    void LoadXMLText(YStream& stream);
    // One XML text document from the stream's position (UTF-8 unless its declaration names
    // another encoding). The stream is read in blocks, so bytes after the root element's end may
    // be consumed. Value and attributes are read as texts, element text with its white space
    // collapsed. Throws "Error parsing a XML file." for input without any markup, "The XML does
    // not contain any elements." when no element opens, and "Invalid file contents. ..."
    // (code 256) for malformed markup.
    void LoadFromText(YStream& stream);

    // YBX (compressed as a whole with zlib when asked), or XML text while YBX output is disabled.
    void SaveToStream(YStream& stream, bool compress) const;
    // The same into a file, replacing it only once the whole document has been written, so a
    // failure leaves the old file as it was.
    void SaveToFile(const YString& path, bool compress) const;
    // "$" and the base 64 of the compressed document.
    YString& SaveToText(YString& out) const;
    // The YBX records of the item and its subtree; depth 0 marks the top item.
    void WriteBinary(YStreamWriteBuffer& out, int32_t depth) const;
    // The item as text on the system clipboard: compact is "$" and the base 64 of the compressed
    // YBX on one line, otherwise indented XML text.
    void CopyToClipboard(bool compact) const;
    // The item read from the clipboard's text in any stored form; an empty clipboard clears it.
    void PasteFromClipboard();
    // A complete XML text document in UTF-8: the declaration line, then the item in the indented
    // form, or in the compact form (always when compressed with zlib).
    void WriteXML(YStream& stream, bool compress, bool compact) const;
    // The item and its subtree indented by depth tabs (at most 32 for the sub-items), one element
    // per line, long values wrapped at spaces.
    void WriteXMLIndented(YTextStreamWriter& writer, const YXMLEntityTable& entities, int32_t depth) const;
    // The item and its subtree without indentation; the elements of depths 0 and 1 end their
    // lines. Throws "XML entity cannot have empty name." for an item without a name.
    void WriteXMLCompact(YTextStreamWriter& writer, const YXMLEntityTable& entities, int32_t depth) const;

    // --- Whole-tree operations ---

    // Appends every item of the name below the item, in document order.
    void FindAllByName(const YString& name, YPointerArray& out);
    // The number of items of the name below the item whose search text (the texts of the two
    // attributes joined by one blank) the filter accepts.
    uint32_t CountSubItemsMatching(const YString& name, const YString& firstAttribute,
                                   const YString& secondAttribute, const YTextFilter& filter) const;
    void SortSubItemsByAttribute(const YString& attributeName);
    // Mixes the source into the item at random, drawing from the program-wide random state;
    // consumes the source's sub-items that it pairs with the item's. Trees that overlap are
    // merged from a copy of the source, which then keeps all it had.
    void RandomMerge(YXMLItem& source, bool recursive);

private:
    friend class YXMLItemList;

    // A new pool item with a copy of the source's name, value and attributes, appended.
    YXMLItem& AppendShallowCopy(const YXMLItem& source);
    void AppendDeepCopiesOf(const YXMLItem& source);
    // Empties every cache of the item and its ancestors that refers to an item about to be
    // destroyed: the removed item itself (when not null) or one below the given ancestor.
    void ForgetCachedItems(const YXMLItem* removed, const YXMLItem* below) noexcept;
    void ReleaseOwnParts() noexcept;

    // The empty name is no name at all, so nameless items take no shared text.
    static YXMLSharedName SharedName(const YString& name) {
        return name.IsEmpty() ? YXMLSharedName() : YXMLSharedName(name);
    }
    static const YString& NoName() {
        static const YString none;
        return none;
    }

    YXMLSharedName m_name;
    YXMLCompactValue m_value;
    YXMLAttributeList m_attributes;
    YXMLAttributeNode* m_attributeCache = nullptr;
    YXMLItem* m_subItemCache = nullptr;
    uint8_t m_marks = 0;
    YLazyTaggedSlot m_itemObject;
};

// The order of two items by the text of one attribute (missing: the empty text), ignoring case
// and accents: negative, 0 or positive.
int32_t CompareItemsByAttribute(const YXMLItem& first, const YXMLItem& second, const YHashedString& key);
