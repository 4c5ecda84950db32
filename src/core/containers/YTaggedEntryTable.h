#pragma once

#include <cstdint>

// The base of objects that the framework hangs on an item, a control or a picture by a tag or in a
// slot. Only its virtual destructor matters: a holder deletes what it owns without knowing its type.
class YSlotObject {
public:
    virtual ~YSlotObject();

protected:
    YSlotObject() = default;
    YSlotObject(const YSlotObject&) = default;
    YSlotObject& operator=(const YSlotObject&) = default;
};

// One entry of a small tagged table: {tag (-1 free), kind (0 none, 1 plain value, 2 object),
// pointer, owned}. Objects are YSlotObject so that an owned one can be deleted without its type.
struct YTaggedEntry {
    static constexpr int32_t kFree = -1;
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kValue = 1;
    static constexpr int32_t kObject = 2;

    int32_t tag = kFree;
    int32_t kind = kNone;
    void* pointer = nullptr;
    uint8_t owned = 0;

    void Release() noexcept {
        if (kind == kObject && pointer && owned) delete static_cast<YSlotObject*>(pointer);
        tag = kFree;
        kind = kNone;
        pointer = nullptr;
        owned = 0;
    }
};

// A four-character tag as the 32-bit number of its bytes in memory order: "Scri" = 0x69726353.
constexpr int32_t MakeTag(const char (&text)[5]) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
                                static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24);
}

// A fixed table of Count tagged entries (Count a power of two). A tag is looked for from the slot
// given by the XOR of its four bytes, moving forward with wrap-around, so that the few tags a
// holder uses are found at their first probe.
template <int32_t Count> class YTaggedEntryTable {
    static_assert(Count > 0 && (Count & (Count - 1)) == 0);

public:
    YTaggedEntryTable() = default;
    YTaggedEntryTable(const YTaggedEntryTable&) = delete;
    YTaggedEntryTable& operator=(const YTaggedEntryTable&) = delete;
    ~YTaggedEntryTable() { Clear(); }

    static int32_t StartSlot(int32_t tag) {
        const auto bits = static_cast<uint32_t>(tag);
        return static_cast<int32_t>((bits ^ bits >> 8 ^ bits >> 16 ^ bits >> 24) & (Count - 1));
    }

    // The entry holding the tag, or null.
    YTaggedEntry* Find(int32_t tag) {
        const int32_t start = StartSlot(tag);
        for (int32_t i = 0; i < Count; ++i) {
            YTaggedEntry& entry = m_entries[(start + i) & (Count - 1)];
            if (entry.tag == tag) return &entry;
        }
        return nullptr;
    }

    // The entry for the tag: the one holding it, else the first free one along the probe; null when
    // the table is full. A previous owned object in it is deleted first.
    YTaggedEntry* Claim(int32_t tag) {
        YTaggedEntry* entry = Find(tag);
        if (!entry) {
            const int32_t start = StartSlot(tag);
            for (int32_t i = 0; i < Count && !entry; ++i) {
                YTaggedEntry& candidate = m_entries[(start + i) & (Count - 1)];
                if (candidate.tag == YTaggedEntry::kFree) entry = &candidate;
            }
        }
        if (entry) {
            entry->Release();
            entry->tag = tag;
        }
        return entry;
    }

    bool StoreObject(int32_t tag, YSlotObject* object, bool owned) {
        YTaggedEntry* entry = Claim(tag);
        if (!entry) {
            if (owned) delete object;
            return false;
        }
        entry->kind = YTaggedEntry::kObject;
        entry->pointer = object;
        entry->owned = owned ? 1 : 0;
        return true;
    }

    bool StoreValue(int32_t tag, void* value) {
        YTaggedEntry* entry = Claim(tag);
        if (!entry) return false;
        entry->kind = YTaggedEntry::kValue;
        entry->pointer = value;
        return true;
    }

    // The object under the tag, or null when the tag is absent or holds a plain value.
    YSlotObject* FindObject(int32_t tag) {
        YTaggedEntry* entry = Find(tag);
        return entry && entry->kind == YTaggedEntry::kObject ? static_cast<YSlotObject*>(entry->pointer)
                                                             : nullptr;
    }

    // Puts an object under the tag like StoreObject, but a full table leaves the object with the
    // caller (false) instead of deleting it.
    bool Set(int32_t tag, YSlotObject* object, bool owned) {
        if (!Find(tag) && IsFull()) return false;
        return StoreObject(tag, object, owned);
    }

    // Frees the tag's entry, deleting an owned object.
    void Remove(int32_t tag) {
        if (YTaggedEntry* entry = Find(tag)) entry->Release();
    }

    void Clear() noexcept {
        for (YTaggedEntry& entry : m_entries) entry.Release();
    }

    const YTaggedEntry& GetEntry(int32_t index) const { return m_entries[index]; }

private:
    bool IsFull() const {
        for (const YTaggedEntry& entry : m_entries)
            if (entry.tag == YTaggedEntry::kFree) return false;
        return true;
    }

    YTaggedEntry m_entries[Count];
};
