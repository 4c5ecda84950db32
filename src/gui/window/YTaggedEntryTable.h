#pragma once

#include <cstdint>

// The base of objects that the framework hangs on a control or a picture by a four-character tag.
// Only the virtual destructor matters: the table deletes what it owns without knowing its type.
class YTaggedObject {
public:
    virtual ~YTaggedObject() = default;

protected:
    YTaggedObject() = default;
    YTaggedObject(const YTaggedObject&) = default;
    YTaggedObject& operator=(const YTaggedObject&) = default;
};

// Four characters as a tag, the first in the lowest byte.
constexpr int32_t MakeTag(const char (&text)[5]) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24));
}

// A small table of tagged entries {tag (-1 free), kind (2 = owned object), object, owned}. A look-up
// starts at the slot given by the exclusive-or of the tag's four bytes masked to the size and probes
// the following slots cyclically through the whole table.
template <int N> class YTaggedEntryTable {
    static_assert(N > 0 && (N & (N - 1)) == 0, "the size is a power of two");

public:
    static constexpr int32_t kFree = -1;
    static constexpr int32_t kObject = 2;

    struct Entry {
        int32_t tag = kFree;
        int32_t kind = 0;
        YTaggedObject* object = nullptr;
        bool owned = false;
    };

    YTaggedEntryTable() = default;
    YTaggedEntryTable(const YTaggedEntryTable&) = delete;
    YTaggedEntryTable& operator=(const YTaggedEntryTable&) = delete;
    ~YTaggedEntryTable() {
        for (Entry& entry : m_entries) Empty(entry);
    }

    static int32_t StartSlot(int32_t tag) {
        const auto t = static_cast<uint32_t>(tag);
        return static_cast<int32_t>(((t ^ (t >> 8) ^ (t >> 16) ^ (t >> 24)) & 0xFF) & (N - 1));
    }

    YTaggedObject* Find(int32_t tag) const {
        const int32_t slot = FindSlot(tag);
        return slot < 0 ? nullptr : m_entries[slot].object;
    }

    // Puts an object under the tag: into the entry that has the tag already, else the first free
    // one from the start slot; an owned object still held there is deleted first. False when the
    // table is full.
    bool Set(int32_t tag, YTaggedObject* object, bool owned) {
        int32_t slot = FindSlot(tag);
        if (slot < 0) {
            const int32_t start = StartSlot(tag);
            for (int32_t i = 0; i < N && slot < 0; ++i)
                if (m_entries[(start + i) & (N - 1)].tag == kFree) slot = (start + i) & (N - 1);
        }
        if (slot < 0) return false;
        Entry& entry = m_entries[slot];
        if (entry.object != object) Empty(entry);
        entry = {tag, kObject, object, owned};
        return true;
    }

    // Empties the tag's entry, deleting an owned object; false when the tag is absent.
    bool Remove(int32_t tag) {
        const int32_t slot = FindSlot(tag);
        if (slot < 0) return false;
        Empty(m_entries[slot]);
        return true;
    }

    const Entry& GetEntry(int32_t slot) const { return m_entries[slot]; }

private:
    int32_t FindSlot(int32_t tag) const {
        const int32_t start = StartSlot(tag);
        for (int32_t i = 0; i < N; ++i)
            if (m_entries[(start + i) & (N - 1)].tag == tag) return (start + i) & (N - 1);
        return -1;
    }
    static void Empty(Entry& entry) {
        if (entry.kind == kObject && entry.owned) delete entry.object;
        entry = {};
    }

    Entry m_entries[N];
};
