#pragma once

// The framework's hash maps: a table of (normally) 32 buckets made on the first insertion, each
// bucket a small key-sorted array with room for four entries inside it, so a map of about a
// hundred entries lives in the one allocation of its bucket table. A map that takes more entries
// splits its buckets for storage (see YHashTable) and still iterates as 32 buckets. Text keys
// match ignoring case (the bucket hash folds 'A' to 'Z', the order inside a bucket also folds
// accents).
//
// Insertion never looks for an equal key: adding a key twice stores two entries, and a look-up
// then finds one of them. Callers that want one entry per key test first (or use Set).
// None of the maps takes a lock; the owner guards them.

#include "core/Forward.h"
#include "core/containers/YInlineArray.h"
#include "core/text/YString.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace ymap {

inline constexpr int32_t kDefaultBucketCount = 32;
inline constexpr int32_t kBucketInlineEntries = 4;

// Keys that are texts: bucket by the case-insensitive name hash, order ignoring case and accents.
struct YTextKeyTraits {
    using Key = YString;
    static uint32_t Hash(const YString& key) { return HashTextNoCase(key); }
    struct Order {
        int32_t operator()(const YString& a, const YString& b) const { return a.CompareNoCase(b); }
    };
};

// 64-bit keys: the low word with its bits from 7 up folded down, so that keys that are multiples
// of a power of two (addresses, packed identifiers) still spread over the buckets.
struct YNumberKeyTraits {
    using Key = int64_t;
    static uint32_t Hash(int64_t key) {
        const uint32_t w = static_cast<uint32_t>(key);
        return w ^ (w >> 7);
    }
    using Order = YNumericKeyOrder;
};

template <class Value> struct YTextKeyEntry {
    YString key;
    Value value;
};

template <class Value> struct YNumberKeyEntry {
    int64_t key;
    Value value;
};

// The table shared by every map: buckets, bucket capacity, bucket count (0 before the first
// insertion and after a clear), mask, entry count.
//
// The bucket count is the map's outward shape: iteration walks that many buckets in index order,
// each in key order. So that look-ups stay short however many entries a map takes, every one of
// those buckets is split into 2^growth buckets of storage once the entries outnumber twice the
// buckets: a key's storage bucket is its bucket (hash AND mask) followed by the next growth bits
// of its hash. Iteration merges the pieces of a bucket back into key order, so a map that grew
// walks its entries exactly as one that kept its buckets whole. A table made without Grows keeps
// its buckets whole (a fixed set of entries laid out for its buckets, as the code pages' reverse
// maps are).
template <class Entry, class Traits, bool Grows = false> class YHashTable {
public:
    using Key = typename Traits::Key;
    using Bucket = YSortedBucket<Entry, kBucketInlineEntries, typename Traits::Order>;

    YHashTable() noexcept = default;
    YHashTable(const YHashTable&) = delete;
    YHashTable& operator=(const YHashTable&) = delete;

    int32_t GetCount() const { return m_entryCount; }
    int32_t GetBucketCount() const { return m_bucketCount; }
    // Buckets of storage: the bucket count times 2^growth.
    int32_t GetStorageBucketCount() const { return m_bucketCount << m_growth; }
    int32_t GetGrowth() const { return m_growth; }
    int32_t GetBucketCapacity() const { return m_bucketCapacity; }
    // A bucket of storage by its index (the bucket itself while the map has not grown).
    const Bucket& GetBucket(int32_t index) const { return m_buckets[index]; }

    // An entry with an equal key, or null; a table without buckets allocates nothing here.
    Entry* Find(const Key& key) const {
        if (m_bucketCount <= 0) return nullptr;
        Bucket& bucket = BucketOf(Traits::Hash(key));
        const int32_t index = bucket.Find(key);
        return index < 0 ? nullptr : &bucket[index];
    }

    // Inserts in key order without looking for an equal key; makes the buckets when there are none
    // and splits them when the entries outnumber them twice.
    Entry& Insert(Entry entry) {
        if (m_bucketCount <= 0) MakeDefaultBuckets();
        if (Grows && m_entryCount >= 2 * GetStorageBucketCount() &&
            GetStorageBucketCount() < kMaxStorageBuckets)
            Grow();
        Bucket& bucket = BucketOf(Traits::Hash(entry.key));
        const int32_t position = bucket.Insert(std::move(entry));
        ++m_entryCount;
        return bucket[position];
    }

    // Buckets in index order, entries in bucket order (key order). A bucket split by growth is
    // merged back into key order on the way, which takes a little memory; ForEachStored does not.
    template <class Visit> void ForEach(Visit&& visit) const {
        if (m_growth == 0) {
            ForEachStored(visit);
            return;
        }
        const int32_t pieces = 1 << m_growth;
        std::vector<Entry*> merged;
        for (int32_t b = 0; b < m_bucketCount; ++b) {
            merged.clear();
            for (int32_t piece = 0; piece < pieces; ++piece)
                for (Entry& entry : m_buckets[(b << m_growth) | piece]) merged.push_back(&entry);
            std::stable_sort(merged.begin(), merged.end(), [](const Entry* first, const Entry* second) {
                return typename Traits::Order()(first->key, second->key) < 0;
            });
            for (Entry* entry : merged) visit(*entry);
        }
    }

    // Every entry in the order of storage: the same as ForEach until the map grows. Allocates
    // nothing, so it serves where order does not matter and nothing may fail.
    template <class Visit> void ForEachStored(Visit&& visit) const {
        const int32_t count = GetStorageBucketCount();
        for (int32_t b = 0; b < count; ++b)
            for (Entry& entry : m_buckets[b]) visit(entry);
    }

    // Destroys every entry and frees the buckets' own storage; with freeTable the bucket table too.
    void RemoveAll(bool freeTable) noexcept {
        for (int32_t b = 0; b < m_bucketCapacity; ++b) m_buckets[b].Clear();
        if (freeTable) {
            m_buckets.reset();
            m_bucketCapacity = 0;
        }
        m_bucketCount = 0;
        m_bucketBits = 0;
        m_growth = 0;
        m_mask = 0;
        m_entryCount = 0;
    }

    // Sets the number of buckets (a count above 2 rounded up to a power of two, at least 1) and
    // moves every entry into the bucket its key now selects.
    void SetBucketCount(int32_t count);

private:
    // 2^26 buckets of storage: far beyond any map of the program, and the hash keeps enough bits.
    static constexpr int32_t kMaxStorageBuckets = 1 << 26;

    int32_t StorageIndex(uint32_t hash) const {
        const uint32_t bucket = hash & static_cast<uint32_t>(m_mask);
        const uint32_t piece = (hash >> m_bucketBits) & ((1u << m_growth) - 1u);
        return static_cast<int32_t>((bucket << m_growth) | piece);
    }
    Bucket& BucketOf(uint32_t hash) const { return m_buckets[StorageIndex(hash)]; }

    void MakeDefaultBuckets() {
        // Every bucket is already empty: clearing empties them, and a table is never left with
        // entries in buckets beyond the count.
        if (m_bucketCapacity < kDefaultBucketCount) {
            m_buckets = std::make_unique<Bucket[]>(kDefaultBucketCount);
            m_bucketCapacity = kDefaultBucketCount;
        }
        m_bucketCount = kDefaultBucketCount;
        m_bucketBits = std::countr_zero(static_cast<uint32_t>(kDefaultBucketCount));
        m_growth = 0;
        m_mask = kDefaultBucketCount - 1;
    }

    // Splits every bucket of storage in two. Everything that can fail (the new table, the room in
    // each new bucket) is done before the first entry moves, so a failure leaves the map as it was.
    void Grow();

    std::unique_ptr<Bucket[]> m_buckets;
    int32_t m_bucketCapacity = 0;
    int32_t m_bucketCount = 0;
    int32_t m_mask = 0;
    int32_t m_entryCount = 0;
    int32_t m_bucketBits = 0; // log2 of the bucket count
    int32_t m_growth = 0;     // each bucket is stored as 2^growth buckets
};

template <class Entry, class Traits, bool Grows> void YHashTable<Entry, Traits, Grows>::Grow() {
    const int32_t oldCount = GetStorageBucketCount();
    const int32_t newCount = oldCount * 2;
    const int32_t newGrowth = m_growth + 1;
    auto buckets = std::make_unique<Bucket[]>(newCount);
    auto indexIn = [&](const Entry& entry) {
        const uint32_t hash = Traits::Hash(entry.key);
        const uint32_t bucket = hash & static_cast<uint32_t>(m_mask);
        const uint32_t piece = (hash >> m_bucketBits) & ((1u << newGrowth) - 1u);
        return static_cast<int32_t>((bucket << newGrowth) | piece);
    };
    {
        std::vector<int32_t> counts(static_cast<std::size_t>(newCount), 0);
        ForEachStored([&](const Entry& entry) { ++counts[static_cast<std::size_t>(indexIn(entry))]; });
        for (int32_t b = 0; b < newCount; ++b) buckets[b].Reserve(counts[static_cast<std::size_t>(b)]);
    }
    // Each new bucket is filled from one old bucket, in that bucket's order.
    for (int32_t b = 0; b < oldCount; ++b) {
        for (Entry& entry : m_buckets[b]) buckets[indexIn(entry)].AppendInOrder(std::move(entry));
        m_buckets[b].Clear();
    }
    m_buckets = std::move(buckets);
    m_bucketCapacity = newCount;
    m_growth = newGrowth;
}

template <class Entry, class Traits, bool Grows>
void YHashTable<Entry, Traits, Grows>::SetBucketCount(int32_t count) {
    count = count > 2 ? static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(std::min(count, 1 << 30))))
                      : std::max(count, 1);
    if (count == m_bucketCount && m_growth == 0 && count == m_bucketCapacity) return;
    // The entries are copied into the new table and the old one dropped only once all are in,
    // so a failed allocation leaves the map as it was.
    auto buckets = std::make_unique<Bucket[]>(count);
    const uint32_t mask = static_cast<uint32_t>(count - 1);
    ForEachStored([&](const Entry& entry) {
        buckets[static_cast<int32_t>(Traits::Hash(entry.key) & mask)].Insert(entry);
    });
    m_buckets = std::move(buckets);
    m_bucketCapacity = count;
    m_bucketCount = count;
    m_bucketBits = std::countr_zero(static_cast<uint32_t>(count));
    m_growth = 0;
    m_mask = count - 1;
}

} // namespace ymap

// A text key to a plain value of up to 8 bytes (a flag, a count, a pointer it does not own).
template <class Value> class YStringHashMap {
    static_assert(sizeof(Value) <= 8 && std::is_trivially_copyable_v<Value>, "an 8-byte value slot");

public:
    YStringHashMap() noexcept = default;

    bool Contains(const YString& key) const { return m_table.Find(key) != nullptr; }
    // The value slot of an entry with an equal key, or null. Valid until the next insertion.
    Value* Lookup(const YString& key) { return ValueOf(m_table.Find(key)); }
    const Value* Lookup(const YString& key) const { return ValueOf(m_table.Find(key)); }
    // Adds an entry even when an equal key is present.
    void Add(const YString& key, Value value) { m_table.Insert({key, value}); }
    // Gives an equal key's entry the value, or adds one.
    void Set(const YString& key, Value value) {
        if (Value* slot = Lookup(key))
            *slot = value;
        else
            Add(key, value);
    }
    // Releases every key and empties the buckets; with freeTable the bucket table is freed too.
    void RemoveAll(bool freeTable = false) noexcept { m_table.RemoveAll(freeTable); }
    int32_t GetCount() const { return m_table.GetCount(); }

    // visit(key, value slot) for every entry: buckets in order, each in key order.
    template <class Visit> void ForEach(Visit&& visit) const {
        m_table.ForEach([&](Entry& entry) { visit(static_cast<const YString&>(entry.key), entry.value); });
    }
    // The same in the order of storage, allocating nothing (see YHashTable::ForEachStored).
    template <class Visit> void ForEachStored(Visit&& visit) const {
        m_table.ForEachStored(
            [&](Entry& entry) { visit(static_cast<const YString&>(entry.key), entry.value); });
    }

    const ymap::YHashTable<ymap::YTextKeyEntry<Value>, ymap::YTextKeyTraits, true>& GetTable() const {
        return m_table;
    }

private:
    using Entry = ymap::YTextKeyEntry<Value>;
    static Value* ValueOf(Entry* entry) { return entry ? &entry->value : nullptr; }

    ymap::YHashTable<Entry, ymap::YTextKeyTraits, true> m_table;
};

// A text key to an object pointer. An owning map deletes its objects through their virtual
// destructor when it is cleared with Clear or destroyed; a borrowing one (the codec registry's
// name table) only forgets them, and has no Clear.
template <class Object, YMapOwnership Ownership> class YStringObjectMap : public YStringHashMap<Object*> {
    static_assert(Ownership == YMapOwnership::Borrowed || std::has_virtual_destructor_v<Object>,
                  "owned objects are deleted through their virtual destructor");

public:
    YStringObjectMap() noexcept = default;
    ~YStringObjectMap() {
        if constexpr (Ownership == YMapOwnership::Owned) Clear(false, true);
    }

    // The object of an entry with an equal key, or null.
    Object* Find(const YString& key) const {
        Object* const* slot = this->Lookup(key);
        return slot ? *slot : nullptr;
    }
    // Adds an entry without looking for an equal key. An owning map owns the object once this
    // returns; when it throws, the object stays the caller's.
    void Insert(const YString& key, Object* object) { this->Add(key, object); }
    // Deletes every object (unless keepObjects: then the caller has taken them over), then
    // empties the map as RemoveAll does.
    void Clear(bool keepObjects = false, bool freeTable = false) noexcept
        requires(Ownership == YMapOwnership::Owned) {
        if (!keepObjects)
            this->ForEachStored([](const YString&, Object*& object) {
                delete object;
                object = nullptr;
            });
        this->RemoveAll(freeTable);
    }
};

// A text key to a text value (the named-text table); the map owns its copies of both.
class YStringTextMap {
public:
    YStringTextMap() noexcept = default;

    // Adds an entry with copies of both texts, in front of an equal key already present.
    void Insert(const YString& key, const YString& value) { m_table.Insert({key, value}); }
    // The value of an entry with an equal key, or null. Valid until the next insertion.
    const YString* Find(const YString& key) const {
        const Entry* entry = m_table.Find(key);
        return entry ? &entry->value : nullptr;
    }
    void RemoveAll(bool freeTable = false) noexcept { m_table.RemoveAll(freeTable); }
    int32_t GetCount() const { return m_table.GetCount(); }

    template <class Visit> void ForEach(Visit&& visit) const {
        m_table.ForEach([&](const Entry& entry) { visit(entry.key, entry.value); });
    }

private:
    using Entry = ymap::YTextKeyEntry<YString>;
    ymap::YHashTable<Entry, ymap::YTextKeyTraits, true> m_table;
};

// A signed 64-bit key to an owned object (icon and drawing caches).
template <class Object> class YPointerMap {
    static_assert(std::has_virtual_destructor_v<Object>,
                  "objects are deleted through their virtual destructor");

public:
    YPointerMap() noexcept = default;
    YPointerMap(const YPointerMap&) = delete;
    YPointerMap& operator=(const YPointerMap&) = delete;
    ~YPointerMap() { Clear(false, true); }

    // The object of the entry with this key, or null.
    Object* Find(int64_t key) const {
        const Entry* entry = m_table.Find(key);
        return entry ? entry->value : nullptr;
    }
    // Adds an entry without looking for an equal key; the map owns the object once this returns.
    void Insert(int64_t key, Object* object) { m_table.Insert({key, object}); }
    // Deletes every object (unless keepObjects) and empties the map; with freeTable the bucket
    // table is freed too.
    void Clear(bool keepObjects = false, bool freeTable = false) noexcept {
        if (!keepObjects)
            m_table.ForEachStored([](Entry& entry) {
                delete entry.value;
                entry.value = nullptr;
            });
        m_table.RemoveAll(freeTable);
    }
    // Sets the bucket count (above 2 rounded up to a power of two); every entry stays in the map.
    void SetBucketCount(int32_t count) { m_table.SetBucketCount(count); }
    int32_t GetCount() const { return m_table.GetCount(); }

    template <class Visit> void ForEach(Visit&& visit) const {
        m_table.ForEach([&](Entry& entry) { visit(entry.key, entry.value); });
    }

    const ymap::YHashTable<ymap::YNumberKeyEntry<Object*>, ymap::YNumberKeyTraits, true>& GetTable() const {
        return m_table;
    }

private:
    using Entry = ymap::YNumberKeyEntry<Object*>;
    ymap::YHashTable<Entry, ymap::YNumberKeyTraits, true> m_table;
};
