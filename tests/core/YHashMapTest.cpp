/*
 * Exercises the hash maps with text keys, matched without regard to case, and with 64-bit integer
 * keys. A key's hash picks a bucket, whose entries are kept in key order. As a map fills, its
 * table splits buckets in storage, while GetBucketCount and the order of ForEach still follow the
 * count that was set, 32 by default. Tests that own objects pass a shared deletions counter to
 * Counted, which shows when the map deletes them. Several tests recompute the bucket number
 * themselves, so they depend on the maps' hash functions.
 */
#include "core/containers/YHashMap.h"

#include "support/TextTestSupport.h"

#include "CountedObject.h"
#include "TextConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Texts whose bucket in a 32-bucket map is the given one.
std::vector<YString> KeysOfBucket(uint32_t bucket, int32_t count) {
    std::vector<YString> keys;
    // The number of texts tried has no limit; the loop ends once enough of them hash to the
    // bucket. The changing number keeps the keys distinct, as Add would store a repeated key
    // twice.
    for (int32_t i = 0; static_cast<int32_t>(keys.size()) < count; ++i) {
        YString key = FromAscii("key" + std::to_string(i));
        if ((HashTextNoCase(key) & 31u) == bucket) keys.push_back(key);
    }
    return keys;
}

TEST(YStringHashMap, EmptyMapFindsNothingAndAllocatesNothing) {
    YStringHashMap<uint8_t> map;
    EXPECT_FALSE(map.Contains("Volume"));
    EXPECT_EQ(map.Lookup("Volume"), nullptr);
    EXPECT_EQ(map.GetTable().GetBucketCapacity(), 0);
    YStringObjectMap<Counted> objects;
    EXPECT_EQ(objects.Find("Volume"), nullptr);
}

TEST(YStringHashMap, KeysMatchIgnoringCase) {
    YStringHashMap<int32_t> map;
    map.Add("Volume", 7);
    EXPECT_EQ(map.GetTable().GetBucketCount(), 32);
    EXPECT_TRUE(map.Contains("VOLUME"));
    int32_t* slot = map.Lookup("volume");
    ASSERT_NE(slot, nullptr);
    // Both spellings lead to the same address, the place of the value inside the one entry.
    EXPECT_EQ(slot, map.Lookup("Volume"));
    EXPECT_EQ(*slot, 7);
    EXPECT_FALSE(map.Contains("Volumes"));
    EXPECT_FALSE(map.Contains(""));
}

TEST(YStringHashMap, AddingAKeyTwiceStoresTwoEntriesSetReplaces) {
    YStringHashMap<int32_t> map;
    map.Add("Gain", 1);
    map.Add("GAIN", 2);
    EXPECT_EQ(map.GetCount(), 2);
    ASSERT_NE(map.Lookup("gain"), nullptr);
    // Which of two equal keys a lookup meets is left open, so either value passes.
    EXPECT_TRUE(*map.Lookup("gain") == 1 || *map.Lookup("gain") == 2);

    // The first Set finds no such key and adds an entry, taking the count from 2 to 3; the second
    // changes the value in place.
    map.Set("Pan", 3);
    map.Set("pan", 4);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(*map.Lookup("PAN"), 4);
}

TEST(YStringHashMap, FifthEntryOfABucketMovesToAHeapBlockOfEight) {
    YStringHashMap<int32_t> map;
    const std::vector<YString> keys = KeysOfBucket(9, 9);
    // Four entries fit inside the bucket itself. The fifth moves them to a block of 8, and the
    // ninth, added in the loop further down, doubles that to 16.
    for (int32_t i = 0; i < 4; ++i) map.Add(keys[i], i);
    EXPECT_EQ(map.GetTable().GetBucket(9).GetCapacity(), 4);
    EXPECT_TRUE(map.GetTable().GetBucket(9).IsInline());
    map.Add(keys[4], 4);
    EXPECT_EQ(map.GetTable().GetBucket(9).GetCapacity(), 8);
    EXPECT_FALSE(map.GetTable().GetBucket(9).IsInline());
    for (int32_t i = 5; i < 9; ++i) map.Add(keys[i], i);
    EXPECT_EQ(map.GetTable().GetBucket(9).GetCapacity(), 16);
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(*map.Lookup(keys[i]), i);

    // Without an argument RemoveAll empties the buckets but keeps the table, so the bucket can
    // still be read here although the bucket count is 0. Passing true, as at the end of the test,
    // frees the table too.
    map.RemoveAll();
    EXPECT_EQ(map.GetTable().GetBucketCount(), 0);
    EXPECT_EQ(map.GetTable().GetBucket(9).GetCapacity(), 0);
    EXPECT_EQ(map.GetTable().GetBucket(9).GetItems(), nullptr);
    EXPECT_FALSE(map.Contains(keys[0]));
    EXPECT_EQ(map.GetCount(), 0);

    // The kept table gets its 32 buckets back without a new allocation.
    const auto* firstBucket = &map.GetTable().GetBucket(0);
    map.Add("again", 1);
    EXPECT_EQ(&map.GetTable().GetBucket(0), firstBucket);
    EXPECT_EQ(map.GetTable().GetBucketCount(), 32);
    map.RemoveAll(true);
    EXPECT_EQ(map.GetTable().GetBucketCapacity(), 0);
}

// Many keys in mixed case, checked against a std::map keyed by the lower-case text; iteration
// walks the buckets in order and each bucket in key order.
TEST(YStringHashMap, ManyKeysAreFoundAndIteratedBucketByBucket) {
    YStringHashMap<int32_t> map;
    std::map<std::string, int32_t> expected;
    std::mt19937 random(5);
    for (int32_t i = 0; i < 3000; ++i) {
        std::string key = "Param" + std::to_string(random() % 5000);
        std::string lower = key;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (random() % 2) key = lower;
        // Add does not replace, so a number drawn twice has to be skipped or the map would hold
        // more entries than expected.
        if (expected.count(lower)) continue;
        expected[lower] = i;
        map.Add(FromAscii(key), i);
    }
    EXPECT_EQ(map.GetCount(), static_cast<int32_t>(expected.size()));
    for (const auto& [key, value] : expected) {
        std::string upper = key;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const int32_t* slot = map.Lookup(FromAscii(upper));
        ASSERT_NE(slot, nullptr) << key;
        EXPECT_EQ(*slot, value);
    }
    EXPECT_FALSE(map.Contains("Param5000"));

    int32_t visited = 0;
    // Starts below the lowest bucket number, so the first entry passes and is not compared with a
    // previous key that is still null.
    int64_t lastBucket = -1;
    const YString* previous = nullptr;
    map.ForEach([&](const YString& key, int32_t&) {
        const int64_t bucket = HashTextNoCase(key) & 31u;
        ASSERT_GE(bucket, lastBucket);
        if (bucket == lastBucket) {
            // Strictly less, because no two keys here are equal when case is ignored.
            ASSERT_LT(previous->CompareNoCase(key), 0);
        }
        lastBucket = bucket;
        // The pointer is used in the next callback, so it relies on ForEach passing the stored key
        // and on the map staying unchanged during the walk.
        previous = &key;
        ++visited;
    });
    EXPECT_EQ(visited, map.GetCount());
}

// Entries of one key keep their order while the map splits its buckets under them, and a key
// added again after the split is found beside them.
TEST(YStringHashMap, GrowingKeepsTheOrderOfEqualKeys) {
    YStringHashMap<int32_t> map;
    for (int32_t value : {1, 2, 3}) map.Add("Same", value);
    auto sameValues = [&map] {
        std::vector<int32_t> values;
        map.ForEach([&](const YString& key, int32_t& value) {
            if (key.CompareNoCase("same") == 0) values.push_back(value);
        });
        return values;
    };
    // The order is taken from the map rather than assumed to be 1, 2, 3, since a small bucket may
    // put a new entry before its equals.
    const std::vector<int32_t> before = sameValues();
    for (int32_t i = 0; i < 1000; ++i) map.Add(FromAscii("Other" + std::to_string(i)), i);
    // Growth shows in the storage count alone; the count that iteration follows stays at 32.
    EXPECT_GT(map.GetTable().GetStorageBucketCount(), 32);
    EXPECT_EQ(map.GetTable().GetBucketCount(), 32);
    EXPECT_EQ(sameValues(), before);
    map.Add("SAME", 4);
    std::vector<int32_t> after = sameValues();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NE(map.Lookup("same"), nullptr);
    // Where the fourth entry lands among its equals is not fixed, so the values are sorted before
    // comparing.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, (std::vector<int32_t>{1, 2, 3, 4}));
}

// A large cache keeps finding every object as it grows, and owns each exactly once.
TEST(YPointerMap, ManyEntriesAreFoundAsTheMapGrows) {
    // Declared outside the block so that it outlives the map and can count what the destructor
    // deletes.
    int32_t deletions = 0;
    {
        YPointerMap<Counted> map;
        std::mt19937_64 random(23);
        std::vector<int64_t> keys;
        for (int32_t i = 0; i < 20000; ++i) {
            // Addresses and packed identifiers: multiples of a power of two, and random words.
            const int64_t key = i % 2 ? static_cast<int64_t>(random()) : int64_t{i} * 64;
            keys.push_back(key);
            map.Insert(key, new Counted(&deletions, i));
            // Looking up a sample of keys at intervals catches entries lost in an early split
            // without checking the whole map after each insert.
            if (i % 997 == 0) {
                for (int32_t k = 0; k <= i; k += 101) ASSERT_EQ(map.Find(keys[k])->GetId(), k) << i;
            }
        }
        // The table must have grown enough to hold two entries or fewer per storage bucket on
        // average.
        EXPECT_GE(map.GetTable().GetStorageBucketCount() * 2, map.GetCount());
        for (int32_t k = 0; k < 20000; ++k) ASSERT_EQ(map.Find(keys[k])->GetId(), k);
        EXPECT_EQ(map.Find(1), nullptr);
        int32_t visited = 0;
        int64_t lastBucket = -1;
        int64_t lastKey = 0;
        map.ForEach([&](int64_t key, Counted*) {
            // Iteration stays as 32 buckets, each in signed key order.
            const uint32_t w = static_cast<uint32_t>(key);
            // Folding in the higher bits spreads multiples of a power of two. Key 128 has five
            // zero low bits, yet 128 ^ 1 = 129 gives bucket 1.
            const int64_t bucket = (w ^ (w >> 7)) & 31u;
            ASSERT_GE(bucket, lastBucket);
            if (bucket == lastBucket) {
                ASSERT_LE(lastKey, key);
            }
            lastBucket = bucket;
            lastKey = key;
            ++visited;
        });
        EXPECT_EQ(visited, 20000);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 20000);
}

TEST(YStringObjectMap, ClearDeletesEachObjectOnceRemoveAllNone) {
    int32_t deletions = 0;
    {
        YStringObjectMap<Counted> map;
        for (int32_t i = 0; i < 100; ++i)
            map.Insert(FromAscii("module" + std::to_string(i)), new Counted(&deletions, i));
        ASSERT_NE(map.Find("MODULE42"), nullptr);
        EXPECT_EQ(map.Find("MODULE42")->GetId(), 42);

        std::vector<Counted*> taken;
        map.ForEach([&](const YString&, Counted* object) { taken.push_back(object); });
        map.Clear(true); // keep: the objects are the caller's now
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(map.Find("module42"), nullptr);
        for (Counted* object : taken) delete object;
        // The deletes just above counted 100; starting again at 0 lets the checks below expect 10
        // and then 11.
        deletions = 0;

        for (int32_t i = 0; i < 10; ++i)
            map.Insert(FromAscii("icon" + std::to_string(i)), new Counted(&deletions));
        map.Clear();
        EXPECT_EQ(deletions, 10);
        map.Insert("left over", new Counted(&deletions));
    }
    EXPECT_EQ(deletions, 11); // the destructor deletes what is still there
}

TEST(YStringObjectMap, BorrowingMapNeverDeletesItsObjects) {
    int32_t deletions = 0;
    Counted utf8(&deletions), latin(&deletions);
    {
        YStringObjectMap<Counted, YMapOwnership::Borrowed> names;
        names.Insert("utf-8", &utf8);
        names.Insert("ISO-8859-1", &latin);
        // One object stands under two keys, which an owning map would delete twice.
        names.Insert("windows-1252", &latin);
        EXPECT_EQ(names.Find("UTF-8"), &utf8);
        EXPECT_EQ(names.Find("iso-8859-1"), &latin);
        names.RemoveAll();
        EXPECT_EQ(names.Find("utf-8"), nullptr);
        // Leaves an entry for the destructor, which must not delete it either.
        names.Insert("utf8", &utf8);
    }
    EXPECT_EQ(deletions, 0);
}

TEST(YStringTextMap, FindGivesTheValueOfTheKey) {
    YStringTextMap texts;
    EXPECT_EQ(texts.Find("Product"), nullptr);
    texts.Insert("Product", "Kestrawin");
    texts.Insert("Long", Letters(200));
    ASSERT_NE(texts.Find("PRODUCT"), nullptr);
    EXPECT_EQ(Text(*texts.Find("PRODUCT")), u"Kestrawin");
    EXPECT_EQ(texts.Find("long")->GetLength(), 200);
    EXPECT_EQ(texts.Find("Products"), nullptr);
}

TEST(YPointerMap, KeysAreFoundAgainAndShareBucketsByTheirLowWord) {
    int32_t deletions = 0;
    YPointerMap<Counted> map;
    EXPECT_EQ(map.Find(1), nullptr);
    const int64_t keys[] = {
        1, 129, -1, 0, INT64_MIN, INT64_MAX, 5 + (int64_t{1} << 32), 5 - (int64_t{3} << 40), 5};
    // The high word serves as the object's id, so keys with the same low word can be told apart: 5
    // gives 0, 5 + 2^32 gives 1 and 5 - 3 * 2^40 gives -768.
    for (int64_t key : keys) map.Insert(key, new Counted(&deletions, static_cast<int32_t>(key >> 32)));
    for (int64_t key : keys) {
        ASSERT_NE(map.Find(key), nullptr) << key;
        EXPECT_EQ(map.Find(key)->GetId(), static_cast<int32_t>(key >> 32));
    }
    EXPECT_EQ(map.Find(2), nullptr);

    // 5, 5 + 2^32 and 5 - 3 * 2^40 have the same low word: one bucket, ordered as signed numbers.
    const auto& bucket = map.GetTable().GetBucket(5 ^ (5 >> 7));
    // No other key joins them: 1 goes to bucket 1, and the rest to bucket 0, such as 129, where
    // 129 ^ 1 = 128 has five zero low bits.
    ASSERT_EQ(bucket.GetCount(), 3);
    EXPECT_EQ(bucket[0].key, 5 - (int64_t{3} << 40));
    EXPECT_EQ(bucket[1].key, 5);
    EXPECT_EQ(bucket[2].key, 5 + (int64_t{1} << 32));
    map.Clear();
    EXPECT_EQ(deletions, 9);
}

// A map filled under one bucket count keeps every entry when the count changes either way.
TEST(YPointerMap, SetBucketCountKeepsEveryEntry) {
    int32_t deletions = 0;
    {
        YPointerMap<Counted> map;
        std::mt19937_64 random(17);
        std::set<int64_t> keys;
        while (keys.size() < 500) keys.insert(static_cast<int64_t>(random()));
        for (int64_t key : keys) map.Insert(key, new Counted(&deletions, static_cast<int32_t>(key)));

        // A count of 0 or less gives one bucket.
        for (int32_t count : {64, 8, 1, 100, 3, 0, 32, -5, 16}) {
            map.SetBucketCount(count);
            // Counts are rounded up to a power of two, so 100 becomes 128 and 3 becomes 4.
            const int32_t expectedBuckets = count == 100 ? 128 : (count == 3 ? 4 : std::max(count, 1));
            EXPECT_EQ(map.GetTable().GetBucketCount(), expectedBuckets);
            // The table is rebuilt to exactly the count, also when it shrinks: at a count of 1 the
            // 500 entries share one bucket.
            EXPECT_EQ(map.GetTable().GetBucketCapacity(), expectedBuckets);
            EXPECT_EQ(map.GetCount(), 500);
            for (int64_t key : keys) {
                Counted* object = map.Find(key);
                ASSERT_NE(object, nullptr) << count << " " << key;
                ASSERT_EQ(object->GetId(), static_cast<int32_t>(key));
            }
            EXPECT_EQ(deletions, 0);
        }
        map.Insert(42, new Counted(&deletions));
        EXPECT_NE(map.Find(42), nullptr);
    }
    EXPECT_EQ(deletions, 501);
}

// Setting the count in use keeps the table as it is, unless growth split its buckets; a clear that
// keeps the table leaves no bucket in use, so setting the count the table still has takes them up again.
TEST(YPointerMap, ReSettingTheBucketCount) {
    int32_t deletions = 0;
    YPointerMap<Counted> map;
    map.SetBucketCount(64);
    // With 64 buckets key 63 goes to bucket 63; with the default 32 it would go to 31. That makes
    // the bucket number a sign of which count is in force.
    map.Insert(63, new Counted(&deletions));
    const auto* buckets = &map.GetTable().GetBucket(0);
    map.SetBucketCount(64);
    EXPECT_EQ(&map.GetTable().GetBucket(0), buckets);
    EXPECT_EQ(map.GetTable().GetBucket(63).GetCount(), 1);

    // The first false deletes the objects, and the second keeps the table for later use.
    map.Clear(false, false);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(map.GetTable().GetBucketCount(), 0);
    EXPECT_EQ(map.GetTable().GetBucketCapacity(), 64);
    map.SetBucketCount(64);
    EXPECT_EQ(map.GetTable().GetBucketCount(), 64);
    map.Insert(63, new Counted(&deletions));
    EXPECT_EQ(map.GetTable().GetBucket(63).GetCount(), 1); // not bucket 31 of a default table

    // Two buckets are far too few for 41 entries, so the inserts force the table to split. Setting
    // 2 again must then undo the growth, although the count itself has not changed.
    map.SetBucketCount(2);
    for (int64_t key = 0; key < 40; ++key) map.Insert(1000 + key, new Counted(&deletions));
    ASSERT_GT(map.GetTable().GetGrowth(), 0);
    map.SetBucketCount(2);
    EXPECT_EQ(map.GetTable().GetGrowth(), 0);
    EXPECT_EQ(map.GetTable().GetBucketCapacity(), 2);
    for (int64_t key = 0; key < 40; ++key) EXPECT_NE(map.Find(1000 + key), nullptr) << key;
    EXPECT_NE(map.Find(63), nullptr);
}

TEST(YPointerMap, BucketCountSetOnAnEmptyMapStays) {
    int32_t deletions = 0;
    YPointerMap<Counted> map;
    map.SetBucketCount(64);
    map.Insert(63, new Counted(&deletions));
    // The first insert must not replace the chosen count with the default of 32.
    EXPECT_EQ(map.GetTable().GetBucketCount(), 64);
    EXPECT_EQ(map.GetTable().GetBucket(63).GetCount(), 1);
}

} // namespace
