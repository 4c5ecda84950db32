/*
 * Manages the per-channel float memory of a sample buffer, either allocated here or belonging to
 * somebody else. Two parallel arrays describe it: m_blocks holds the addresses that free needs,
 * m_samples the places where sample 0 starts. Filling them anew goes through Free first, and
 * m_borrowed decides whether Free releases the blocks or just forgets them.
 */
#include "audio/buffer/YSampleBuffer.h"

#include "audio/buffer/YCustomChunkList.h"
#include "core/YException.h"
#include "platform/LargeBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kChannelAlignment = 32;

// One guard float before sample 0 and three after the last.
std::size_t ChannelBlockBytes(int32_t length) {
    const std::size_t bytes = static_cast<std::size_t>(length) * 4 + 16;
    // Five samples need 36 bytes and get 64, because aligned_alloc wants a size that is a multiple
    // of the alignment.
    return (bytes + kChannelAlignment - 1) / kChannelAlignment * kChannelAlignment;
}

} // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// YCustomChunkList to delete it.
YSampleBuffer::YSampleBuffer() = default;

YSampleBuffer::~YSampleBuffer() { Free(); }

void YSampleBuffer::ReleaseChunkList() noexcept { m_customChunks.reset(); }

void YSampleBuffer::Free() noexcept {
    if (!m_borrowed) {
        for (float* block : m_blocks) std::free(block);
    }
    m_samples.Clear();
    m_blocks.Clear();
    m_length = 0;
    m_borrowed = false;
    ReleaseChunkList();
}

void YSampleBuffer::ResizePointerArrays(int32_t channels) {
    m_samples.Clear();
    m_blocks.Clear();
    channels = std::max(channels, 0);
    m_samples.Reserve(channels);
    m_blocks.Reserve(channels);
    // Null entries keep a later Free harmless when a channel's allocation throws halfway, since
    // free ignores null.
    for (int32_t c = 0; c < channels; ++c) {
        m_samples.Add(nullptr);
        m_blocks.Add(nullptr);
    }
    m_channelCount = channels;
}

void YSampleBuffer::SetSize(int32_t channels, int32_t length) {
    // The same shape keeps the samples, and also the empty pointer arrays that Free leaves behind.
    if (channels == m_channelCount && length == m_length) return;
    Free();
    m_length = length;
    ResizePointerArrays(channels);
    for (int32_t c = 0; c < channels; ++c) AllocateChannel(c, length);
}

void YSampleBuffer::AllocateChannel(int32_t channel, int32_t length) {
    const std::size_t bytes = ChannelBlockBytes(length);
    float* block = static_cast<float*>(std::aligned_alloc(kChannelAlignment, bytes));
    m_blocks[channel] = block;
    if (!block) throw YException("Out of memory.", YErrorCode::General);
    platform::AdviseLargeBlock(block, bytes);
    float* samples = block + 1;
    m_samples[channel] = samples;
    samples[-1] = 0.0F;
    samples[length] = 0.0F;
    samples[length + 1] = 0.0F;
    samples[length + 2] = 0.0F;
}

void YSampleBuffer::SetFormat(int32_t channels, double sampleRate, int32_t length, bool clear) {
    // The negated test also counts a NaN rate as a change. A new rate alone re-allocates a
    // non-empty buffer, because Free has zeroed the length by the time SetSize compares the
    // shapes.
    if (channels != m_channelCount || length != m_length || !(std::fabs(m_sampleRate - sampleRate) < 1e-10)) {
        Free();
        m_sampleRate = sampleRate;
        SetSize(channels, length);
    }
    if (!clear) return;
    for (float* samples : m_samples)
        std::memset(samples, 0, static_cast<std::size_t>(length) * sizeof(float));
}

void YSampleBuffer::Attach(float* const* arrays, int32_t channels, int32_t length, int32_t start) {
    Free();
    m_length = length;
    m_borrowed = true;
    ResizePointerArrays(channels);
    for (int32_t c = 0; c < channels; ++c) {
        // Kept without the offset: AdoptChannels passes start 1 and relies on finding the address
        // for free here.
        m_blocks[c] = arrays[c];
        m_samples[c] = arrays[c] + start;
    }
}

// The source must be another buffer, as Free runs before its fields are read. With start 0 the
// block pointers equal the source's, so Resample can take them over by clearing m_borrowed and
// detaching the source.
void YSampleBuffer::SetView(const YSampleBuffer& source, int32_t length, int32_t start) {
    Free();
    m_sampleRate = source.m_sampleRate;
    m_length = std::min(source.m_length, length);
    m_fileName = source.m_fileName;
    m_borrowed = true;
    ResizePointerArrays(source.m_channelCount);
    for (int32_t c = 0; c < m_channelCount; ++c) {
        m_blocks[c] = source.m_blocks[c] + start;
        m_samples[c] = source.m_samples[c] + start;
    }
}

void YSampleBuffer::AdoptChannels(float* const* blocks, int32_t channels, int32_t length) {
    Attach(blocks, channels, length, 1);
    m_borrowed = false;
}

// The blocks of an owning buffer must already have another owner, or they leak. Channel count and
// chunk list stay.
void YSampleBuffer::Detach() noexcept {
    m_samples.Clear();
    m_blocks.Clear();
    m_length = 0;
    m_borrowed = false;
}

void YSampleBuffer::TruncateLength(int32_t length) noexcept {
    if (length < 0 || length >= m_length) return;
    m_length = length;
    if (m_borrowed) return;
    for (float* samples : m_samples) {
        // Cutting 10 samples to 9 zeroes 9, 10 and 11, which lie inside the old block, whose last
        // guard was 12.
        samples[length] = 0.0F;
        samples[length + 1] = 0.0F;
        samples[length + 2] = 0.0F;
    }
}
