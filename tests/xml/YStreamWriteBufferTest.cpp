#include "core/streams/YStreamWriteBuffer.h"

#include "core/streams/YMemoryStream.h"

#include "support/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the target's writes, to see when the buffer sends its bytes.
class YCountingStream : public YMemoryStream {
public:
    void Write(const void* data, int64_t count) override {
        writes.push_back(count);
        YMemoryStream::Write(data, count);
    }
    std::vector<int64_t> writes;
};

TEST(YStreamWriteBuffer, SendsTheBufferBeforeItFillsAndLargeChunksDirectly) {
    YCountingStream target;
    const std::vector<uint8_t> bytes = NoisyBytes(40);
    {
        YStreamWriteBuffer buffer(&target, 4);
        buffer.Append(bytes.data(), 3); // pending 3
        EXPECT_TRUE(target.writes.empty());
        buffer.AppendByte(bytes[3]); // would reach the capacity: the three go first
        EXPECT_EQ(target.writes, (std::vector<int64_t>{3}));
        EXPECT_EQ(buffer.GetPendingCount(), 1);
        buffer.Append(bytes.data() + 4, 10); // larger than the buffer: after the waiting byte, directly
        EXPECT_EQ(target.writes, (std::vector<int64_t>{3, 1, 10}));
        buffer.Append(bytes.data() + 14, 26);
        buffer.Flush();
        buffer.Flush();
        EXPECT_EQ(target.writes, (std::vector<int64_t>{3, 1, 10, 26}));
    }
    EXPECT_EQ(BytesOf(target), bytes);
}

TEST(YStreamWriteBuffer, DestructionWritesTheWaitingBytes) {
    YMemoryStream target;
    {
        YStreamWriteBuffer buffer(&target, 1024);
        buffer.Append("YBX", 3);
    }
    EXPECT_EQ(BytesOf(target), (std::vector<uint8_t>{'Y', 'B', 'X'}));
}

} // namespace
