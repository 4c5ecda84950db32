/*
 * Tests a byte block that either owns its bytes or borrows them, and the pool that hands out
 * records of that type. The block tests cover range checks, the search for a terminator and the
 * change from borrowed to owned bytes. The pool tests follow records through Take and Free: fresh
 * ones are carved from blocks, returned ones are reused first and come back empty. The last test
 * does this from four threads sharing one pool.
 */
#include "core/values/YBuffer.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string MessageOf(const YException& e) {
    std::string text;
    for (int32_t i = 0; i < e.GetMessage().GetLength(); ++i)
        text.push_back(static_cast<char>(e.GetMessage().GetAt(i)));
    return text;
}

// Returning a text when nothing was thrown lets the caller's comparison fail with a readable
// message. Exceptions of other types pass through to the test framework.
template <class Call> std::string ThrownMessage(Call call) {
    try {
        call();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetCode(), 0);
        return MessageOf(e);
    }
    return "no exception";
}

YBuffer BufferOf(const std::string& text) {
    YBuffer buffer;
    // The size leaves out the zero that std::string keeps behind its characters, so a buffer made
    // from "ab" has no terminator.
    buffer.AssignCopy(text.data(), static_cast<int64_t>(text.size()));
    return buffer;
}

TEST(YBuffer, CheckRangeRejectsRangesOutsideWithoutOverflow) {
    const YBuffer buffer = BufferOf("0123456789");
    // An empty range may start right at the end, offset 10, but not beyond it.
    const struct {
        int64_t offset, size;
        bool inside;
    } cases[] = {
        {0, 10, true},
        {10, 0, true},
        {3, 7, true},
        {0, 0, true},
        {3, 8, false},
        {11, 0, false},
        {-1, 1, false},
        {0, -1, false},
        // offset + size wraps around to a small number; the check must still fail.
        {5, INT64_MAX, false},
        {INT64_MAX, 1, false},
        {INT64_MAX, INT64_MAX, false},
        {1, INT64_MAX, false},
    };
    for (const auto& c : cases) {
        if (c.inside)
            EXPECT_NO_THROW(buffer.CheckRange(c.offset, c.size)) << c.offset << " " << c.size;
        else
            EXPECT_EQ(ThrownMessage([&] { buffer.CheckRange(c.offset, c.size); }),
                      "Data range not available.")
                << c.offset << " " << c.size;
    }
}

TEST(YBuffer, GetStringLengthStopsAtTheEndOfTheBytes) {
    // The explicit length is needed to keep the zero byte, as a plain literal would be cut off
    // before it.
    const YBuffer terminated = BufferOf(std::string("ab\0", 3));
    EXPECT_EQ(terminated.GetStringLength(0), 2);
    // Offset 2 is the zero itself, an empty string; offset 3 is already past the last byte and is
    // refused.
    EXPECT_EQ(terminated.GetStringLength(2), 0);
    EXPECT_EQ(ThrownMessage([&] { terminated.GetStringLength(3); }), "Invalid buffer GetStringLength call.");
    EXPECT_EQ(ThrownMessage([&] { terminated.GetStringLength(-1); }), "Invalid buffer GetStringLength call.");
    const YBuffer open = BufferOf("ab");
    EXPECT_EQ(ThrownMessage([&] { open.GetStringLength(0); }),
              "Not a terminated string for GetStringLength.");
}

TEST(YBuffer, CopiesOwnTheirBytesAndBorrowedBytesAreNeverFreed) {
    // The borrowed buffer points into this string, so the string is declared first and destroyed
    // last.
    std::string outside = "borrowed";
    YBuffer borrowed;
    borrowed.AttachBorrowed(outside.data(), static_cast<int64_t>(outside.size()));
    EXPECT_TRUE(borrowed.IsBorrowed());
    const YBuffer copy(borrowed);
    EXPECT_FALSE(copy.IsBorrowed());
    EXPECT_NE(copy.GetData(), borrowed.GetData());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.GetData()), 8), "borrowed");

    // Resizing borrowed bytes moves them into an owned block; the outside bytes stay as they are.
    borrowed.Resize(3);
    EXPECT_FALSE(borrowed.IsBorrowed());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(borrowed.GetData()), 3), "bor");
    borrowed.Resize(5);
    EXPECT_EQ(borrowed.GetSize(), 5);
    EXPECT_EQ(borrowed.GetData()[2], 'r');
    EXPECT_EQ(outside, "borrowed");
}

TEST(YBufferRecordPool, CarvesRecordsFromBlocksAndReusesTheLastReturned) {
    YBufferRecordPool pool;
    std::vector<YBuffer*> records;
    // With records 24 bytes apart from byte 192, the 162nd ends at byte 4080; the next one needs a
    // new block.
    for (int i = 0; i < 162; ++i) records.push_back(pool.Take());
    EXPECT_EQ(pool.GetBlockCount(), 1);
    // Records lie 24 bytes apart from byte 192 of their block.
    const auto* first = reinterpret_cast<const unsigned char*>(records.front());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(records.back()) - first, 161 * 24);
    records.push_back(pool.Take());
    EXPECT_EQ(pool.GetBlockCount(), 2);

    records[5]->AssignCopy("abc", 3); // owned bytes go with the record
    pool.Free(records[5]);
    pool.Free(records[7]);
    // Records come back in reverse order of their return: 7 was freed last, so it is taken before
    // 5.
    EXPECT_EQ(pool.Take(), records[7]);
    YBuffer* reused = pool.Take();
    EXPECT_EQ(reused, records[5]);
    EXPECT_EQ(reused->GetSize(), 0);
    EXPECT_EQ(reused->GetData(), nullptr);
    // All 163 records are held again at this point, so a set of their addresses shrinks if one was
    // handed out twice.
    EXPECT_EQ(std::set<YBuffer*>(records.begin(), records.end()).size(), records.size());
}

TEST(YBufferRecordPool, ProgramWidePoolRecordsComeBack) {
    YBufferRecordPtr record(TakeBufferRecord());
    record->AssignCopy("xyz", 3);
    YBuffer* address = record.get();
    // The reset returns the record to the pool. From here on the saved address is only compared,
    // never followed.
    record.reset();
    YBufferRecordPtr again(TakeBufferRecord());
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(again->GetSize(), 0);
}

// Records are taken and returned from every thread that loads documents; no record may be handed
// to two owners at once.
TEST(YBufferRecordPool, ThreadsNeverShareARecord) {
    YBufferRecordPool pool;
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector is not resized, so the counters need no
    // lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, &failures, t] {
            for (int round = 0; round < 200; ++round) {
                std::vector<YBuffer*> held;
                for (int i = 0; i < 50; ++i) {
                    YBuffer* record = pool.Take();
                    // Marks never repeat: i stays below the step of 100 between rounds, and a
                    // thread's largest offset, 19949, stays below the million between threads.
                    const int64_t mark = t * 1000000 + round * 100 + i;
                    record->AssignCopy(&mark, sizeof(mark));
                    held.push_back(record);
                }
                // Checking starts only when all 50 records are filled, which leaves time for a
                // second owner to overwrite a mark.
                for (int i = 0; i < 50; ++i) {
                    int64_t mark;
                    std::memcpy(&mark, held[static_cast<std::size_t>(i)]->GetData(), sizeof(mark));
                    if (mark != t * 1000000 + round * 100 + i) ++failures[static_cast<std::size_t>(t)];
                    pool.Free(held[static_cast<std::size_t>(i)]);
                }
            }
        });
    }
    // The threads use the pool and the counters by reference, so all must finish before the result
    // is read and the locals are destroyed.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
