/*
 * Checks who owns the sample memory of a buffer at each stage (allocated, borrowed, freed) and how
 * scratch blocks travel between callers and free lists. The buffer tests use local objects: they
 * shape a buffer, write marker samples, then reshape or free it and look at which markers and
 * pointers survived. The scratch tests share process-wide free lists, so what one test releases
 * can be handed to the next. Each of them therefore gives back all it acquires. Reuse is checked
 * by comparing block addresses, which makes the order of releases part of the expected result.
 */
#include "audio/buffer/YSampleBuffer.h"
#include "audio/AudioTestSupport.h"
#include "audio/dsp/YScratchBlocks.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Each channel has one guard sample before its first sample and three after its last. Their
// positions depend on the length: at length 0 the trailing guards start at index 0. A buffer
// without channels passes without a read.
bool GuardsAreZero(const YSampleBuffer& buffer) {
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c) {
        const float* samples = buffer.GetChannel(c);
        const int32_t n = buffer.GetLength();
        if (samples[-1] != 0.0F || samples[n] != 0.0F || samples[n + 1] != 0.0F || samples[n + 2] != 0.0F)
            return false;
    }
    return true;
}

TEST(YSampleBuffer, FreshBufferIsEmptyWithTheDefaults) {
    YSampleBuffer buffer;
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetChannelCount(), 0);
    EXPECT_EQ(buffer.GetSampleRate(), 48000.0);
    EXPECT_EQ(buffer.GetBitsPerSample(), 32);
    EXPECT_FALSE(buffer.IsBorrowed());
    EXPECT_EQ(buffer.GetCustomChunks(), nullptr);
}

TEST(YSampleBuffer, SetSizeAllocatesGuardedAlignedChannelsAndKeepsThemForTheSameShape) {
    YSampleBuffer buffer;
    buffer.SetSize(2, 1000);
    ASSERT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_TRUE(GuardsAreZero(buffer));
    for (int32_t c = 0; c < 2; ++c) {
        // The 32-byte alignment belongs to the block, not to the samples: the leading guard takes
        // the first float, so sample 0 lies 4 bytes past the aligned address.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetBlockPointers()[c]) % 32, 0u);
        EXPECT_EQ(buffer.GetChannel(c), buffer.GetBlockPointers()[c] + 1);
    }
    // The marker and the saved pointer show together that an equal shape neither moves nor clears
    // the samples.
    buffer.GetChannel(1)[500] = 0.25F;
    float* kept = buffer.GetChannel(1);
    buffer.SetSize(2, 1000);
    EXPECT_EQ(buffer.GetChannel(1), kept);
    EXPECT_EQ(buffer.GetChannel(1)[500], 0.25F);
    // At 999 samples, index 999 turns from an ordinary sample into the first trailing guard, so
    // the guards have to be checked again for the new length.
    buffer.SetSize(2, 999);
    EXPECT_EQ(buffer.GetLength(), 999);
    EXPECT_TRUE(GuardsAreZero(buffer));
}

TEST(YSampleBuffer, ZeroLengthShapeAfterFreeAllocatesNothing) {
    YSampleBuffer fresh;
    // Two channels of no samples differ from the fresh shape of 0 channels, so the pointers are
    // set up and even the guards can be read.
    fresh.SetSize(2, 0);
    EXPECT_EQ(fresh.GetChannelPointers().GetCount(), 2);
    EXPECT_TRUE(GuardsAreZero(fresh));
    fresh.Free();
    // Free keeps the channel count and sets the length to 0, so this request equals the shape the
    // buffer already has and the pointer list stays empty.
    fresh.SetSize(2, 0);
    EXPECT_EQ(fresh.GetChannelPointers().GetCount(), 0);
}

TEST(YSampleBuffer, SetFormatReallocatesOnlyForAnotherShapeOrRate) {
    YSampleBuffer buffer;
    buffer.SetFormat(1, 44100.0, 10, true);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(buffer.GetChannel(0)[i], 0.0F);
    buffer.GetChannel(0)[3] = 1.0F;
    // A difference of 5e-11 counts as the same rate: the marker survives and the stored rate stays
    // exactly 44100. The 1e-9 further down is past the tolerance and gives cleared samples.
    buffer.SetFormat(1, 44100.0 + 5e-11, 10, false);
    EXPECT_EQ(buffer.GetChannel(0)[3], 1.0F);
    EXPECT_EQ(buffer.GetSampleRate(), 44100.0);
    buffer.SetFormat(1, 44100.0 + 1e-9, 10, true);
    EXPECT_EQ(buffer.GetChannel(0)[3], 0.0F);
    EXPECT_EQ(buffer.GetSampleRate(), 44100.0 + 1e-9);
}

TEST(YSampleBuffer, ViewsBorrowAndFreeLeavesTheCallersArrays) {
    std::vector<float> left(20, 1.5F), right(20, -1.5F);
    float* arrays[] = {left.data(), right.data()};
    YSampleBuffer view;
    // The last argument is an offset into the caller's arrays, so each channel starts at element
    // 5. The ten samples end at element 15 of 20.
    view.Attach(arrays, 2, 10, 5);
    EXPECT_TRUE(view.IsBorrowed());
    EXPECT_EQ(view.GetChannel(1), right.data() + 5);
    // On a borrowed view, Free lets go of the pointers and leaves the arrays to the vectors that
    // own them.
    view.Free();
    EXPECT_EQ(left[0], 1.5F);
    EXPECT_EQ(right[19], -1.5F);

    YSampleBuffer source;
    source.SetFormat(2, 22050.0, 100, true);
    source.SetFileName("a.wav");
    YSampleBuffer whole;
    // The requested length is cut to what the source holds, here 100. The view takes over rate and
    // file name but shares the samples, so the source must outlive it.
    whole.SetView(source, 2147483647, 0);
    EXPECT_EQ(whole.GetLength(), 100);
    EXPECT_EQ(whole.GetSampleRate(), 22050.0);
    EXPECT_EQ(audiotest::Utf8(whole.GetFileName()), "a.wav");
    EXPECT_EQ(whole.GetChannel(0), source.GetChannel(0));
}

TEST(YSampleBuffer, FreeKeepsShapeFieldsButDropsSamples) {
    YSampleBuffer buffer;
    buffer.SetFormat(5, 96000.0, 64, true);
    // Five channel pointers are too many for the list's inline storage, and the separate storage
    // has room for 8.
    EXPECT_FALSE(buffer.GetChannelPointers().IsInline());
    EXPECT_EQ(buffer.GetChannelPointers().GetCapacity(), 8);
    buffer.SetBitsPerSample(24);
    buffer.SetFileName("x");
    buffer.Free();
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetChannelPointers().GetCount(), 0);
    // The channel count still reads 5 although no pointers are left, so the count alone does not
    // show that samples exist.
    EXPECT_EQ(buffer.GetChannelCount(), 5);
    EXPECT_EQ(buffer.GetSampleRate(), 96000.0);
    EXPECT_EQ(buffer.GetBitsPerSample(), 24);
    EXPECT_EQ(audiotest::Utf8(buffer.GetFileName()), "x");
}

TEST(YScratchBlocks, RequestsMapToTheSmallestClassThatHoldsThem) {
    struct Case {
        int32_t bytes;
        int32_t sizeClass;
        int32_t capacity;
    };
    // Capacities grow by a factor of four from 256 to 65536, so 257 bytes already take a 1024-byte
    // block. Zero and negative requests get the smallest class, and anything above 65536 has class
    // -1.
    for (const Case& c :
         {Case{1, 0, 256}, Case{0, 0, 256}, Case{-5, 0, 256}, Case{256, 0, 256}, Case{257, 1, 1024},
          Case{4096, 2, 4096}, Case{4097, 3, 16384}, Case{65536, 4, 65536}, Case{65537, -1, 65537}}) {
        YScratchBlock* block = AcquireScratchBuffer(c.bytes);
        EXPECT_EQ(block->sizeClass, c.sizeClass) << c.bytes;
        // The large-block list may already hold a bigger block that other signal code gave back.
        if (c.sizeClass < 0)
            EXPECT_GE(block->capacity, c.capacity) << c.bytes;
        else
            EXPECT_EQ(block->capacity, c.capacity) << c.bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block->block) % 32, 0u);
        ReleaseScratchBuffer(&block);
    }
}

TEST(YScratchBlocks, FreeListsHandOutTheLastReleasedBlockFirst) {
    YScratchBlock* a = AcquireScratchBuffer(3000);
    YScratchBlock* b = AcquireScratchBuffer(3000);
    ReleaseScratchBuffer(&a);
    ReleaseScratchBuffer(&b);
    // Requests of 2000, 3000 and 4000 bytes all fall between 1024 and 4096 and share one free
    // list, where b, released last, is on top.
    YScratchBlock* first = AcquireScratchBuffer(2000);
    YScratchBlock* second = AcquireScratchBuffer(4000);
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    ReleaseScratchBuffer(&first);
    ReleaseScratchBuffer(&second);
    // Both a null block and a null address must be accepted.
    YScratchBlock* none = nullptr;
    ReleaseScratchBuffer(&none);
    ReleaseScratchBuffer(nullptr);
}

TEST(YScratchBlocks, BigRequestsTakeTheFirstFittingBlockOrGrowTheLargest) {
    YScratchBlock* small = AcquireScratchBuffer(100000);
    YScratchBlock* large = AcquireScratchBuffer(300000);
    // Released large first: the list reads small, large.
    ReleaseScratchBuffer(&large);
    ReleaseScratchBuffer(&small);
    // The smaller block comes first in the list but holds only 100000 bytes, so the search passes
    // on to the larger one.
    YScratchBlock* fitting = AcquireScratchBuffer(200000);
    EXPECT_EQ(fitting, large);
    ReleaseScratchBuffer(&fitting);
    // No listed block holds 400000 bytes, so the largest is enlarged. Its holder keeps its address
    // and the capacity becomes exactly the requested size.
    YScratchBlock* grown = AcquireScratchBuffer(400000);
    EXPECT_EQ(grown, large);
    EXPECT_EQ(grown->capacity, 400000);
    YScratchBlock* left = AcquireScratchBuffer(90000);
    EXPECT_EQ(left, small);
    ReleaseScratchBuffer(&grown);
    ReleaseScratchBuffer(&left);
}

TEST(YScratchBlocks, AreaCarvesAlignedArraysAndGivesTheBlockBack) {
    YScratchBlock* held;
    {
        YScratchArea area(1000);
        held = area.GetBlock();
        float* a = area.TakeFloats(10);
        float* b = area.TakeFloats(10);
        // Ten floats are 40 bytes, and the next array starts at the following multiple of 32,
        // which is 64.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) - reinterpret_cast<uintptr_t>(a), 64u);
        // 4000 bytes exceed what the area has left, and the answer is null, not a second block.
        EXPECT_EQ(area.TakeFloats(1000), nullptr);
    }
    // The area's destructor returned the block at the end of the scope, so an equal request finds
    // the same one. Only its address is compared.
    YScratchBlock* again = AcquireScratchBuffer(1000);
    EXPECT_EQ(again, held);
    ReleaseScratchBuffer(&again);
}

} // namespace

#include "system/module/YFrameworkGlobals.h"
#include "system/module/YModule.h"

namespace {

TEST(YScratchBlocks, ModuleShutDownEmptiesEveryFreeList) {
    // 100 bytes go to class 0 and 70000 to the large list, so both kinds of list have something to
    // lose when the module's scope ends.
    YScratchBlock* small = AcquireScratchBuffer(100);
    YScratchBlock* big = AcquireScratchBuffer(70000);
    ReleaseScratchBuffer(&small);
    ReleaseScratchBuffer(&big);
    EXPECT_GT(GetScratchBufferPool().GetList(0).GetFreeCount(), 0);
    EXPECT_GT(GetLargeScratchBufferList().GetFreeCount(), 0);
    { YModule module; }
    for (int32_t c = 0; c < YScratchBufferPool::kClassCount; ++c)
        EXPECT_EQ(GetScratchBufferPool().GetList(c).GetFreeCount(), 0);
    EXPECT_EQ(GetLargeScratchBufferList().GetFreeCount(), 0);
    // After the lists were emptied, the pool must still serve new requests.
    YScratchBlock* again = AcquireScratchBuffer(100);
    EXPECT_NE(again, nullptr);
    ReleaseScratchBuffer(&again);
}

} // namespace
