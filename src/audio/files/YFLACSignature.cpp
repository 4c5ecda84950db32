/*
 * Packs decoded samples into the bytes a FLAC signature covers and compares their MD5 with the
 * recorded one. AddFrame cuts a frame into pieces that fit the chunk being filled, Pack writes
 * them, and Hand passes a full chunk to Run, or digests it in place when the thread was refused.
 * Nothing locks m_md5: while the thread runs only Run writes to it, and Matches joins the thread
 * before touching it.
 */
#include "audio/files/YFLACSignature.h"

#include <algorithm>
#include <cstring>
#include <system_error>

// Rounds up to whole bytes: 12 bits give 19 / 8 = 2, 20 bits give 27 / 8 = 3. The clamp keeps to
// the widths AddFrame can pack.
YFLACSignature::YFLACSignature(int32_t bitsPerSample)
    : m_bytesPerSample(std::clamp((bitsPerSample + 7) / 8, 1, 4)),
      m_chunks(kChunkBytes, kChunksInFlight) {}

YFLACSignature::~YFLACSignature() = default;

// Does not check for room: count must be small enough for its bytes to fit the chunk.
template <int Width>
void YFLACSignature::Pack(const FLAC__int32* const channels[], int32_t channelCount, uint32_t first,
                          uint32_t count) {
    YChunkQueue::Chunk& chunk = m_chunks.Filling();
    uint8_t* out = chunk.bytes.get() + chunk.used;
    chunk.used += size_t{count} * Width * static_cast<size_t>(channelCount);
    if constexpr (Width == 2) {
        // The common stereo case as one word per frame, which the compiler vectorises.
        if (channelCount == 2) {
            const FLAC__int32* left = channels[0] + first;
            const FLAC__int32* right = channels[1] + first;
            for (uint32_t i = 0; i < count; ++i) {
                // Without the mask a negative left sample would spill its sign bits into the right
                // one's half: left -2 and right 1 give 0x0001FFFE, written as FE FF 01 00.
                const uint32_t word =
                    (static_cast<uint32_t>(left[i]) & 0xFFFFU) | (static_cast<uint32_t>(right[i]) << 16);
                for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
            }
            return;
        }
    }
    for (uint32_t i = first; i < first + count; ++i)
        for (int32_t c = 0; c < channelCount; ++c) {
            const auto value = static_cast<uint32_t>(channels[c][i]);
            for (int b = 0; b < Width; ++b) *out++ = static_cast<uint8_t>(value >> (8 * b));
        }
}

void YFLACSignature::AddFrame(const FLAC__int32* const channels[], int32_t channelCount, uint32_t count) {
    if (channelCount <= 0) return;
    const size_t frameBytes = static_cast<size_t>(m_bytesPerSample) * static_cast<size_t>(channelCount);
    uint32_t done = 0;
    while (done < count) {
        // Whole frames only, so a chunk may go out slightly short: at 6 bytes a frame, 174762 fit
        // and 4 bytes stay unused.
        const size_t room = (kChunkBytes - m_chunks.Filling().used) / frameBytes;
        if (room == 0) {
            Hand();
            continue;
        }
        const auto step = static_cast<uint32_t>(std::min<size_t>(room, count - done));
        switch (m_bytesPerSample) {
        case 1: Pack<1>(channels, channelCount, done, step); break;
        case 2: Pack<2>(channels, channelCount, done, step); break;
        case 3: Pack<3>(channels, channelCount, done, step); break;
        default: Pack<4>(channels, channelCount, done, step); break;
        }
        done += step;
    }
}

void YFLACSignature::StartThread() {
    try {
        m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    } catch (const std::system_error&) {
        m_threadRefused = true;
    }
}

void YFLACSignature::Hand() {
    if (!m_thread.joinable() && !m_threadRefused) StartThread();
    if (!m_threadRefused) {
        m_chunks.Hand();
        return;
    }
    YChunkQueue::Chunk& chunk = m_chunks.Filling();
    m_md5.Write(chunk.bytes.get(), static_cast<int64_t>(chunk.used));
    chunk.used = 0;
}

void YFLACSignature::Run(std::stop_token stop) {
    YChunkQueue::Chunk chunk;
    while (m_chunks.Take(stop, chunk)) m_md5.Write(chunk.bytes.get(), static_cast<int64_t>(chunk.used));
}

bool YFLACSignature::Matches(const uint8_t (&signature)[16]) {
    YChunkQueue::Chunk& last = m_chunks.Filling();
    if (m_thread.joinable()) {
        // The partly filled chunk must go before Close, or the digest would miss the tail.
        if (last.used > 0) m_chunks.Hand();
        m_chunks.Close();
        m_thread.join();
    } else {
        m_md5.Write(last.bytes.get(), static_cast<int64_t>(last.used));
    }
    m_chunks.Filling().used = 0;
    m_md5.Finish();
    uint8_t digest[16];
    // MD5 gives its state words low byte first: 0x67452301 becomes 01 23 45 67.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) digest[4 * w + b] = static_cast<uint8_t>(m_md5.GetState()[w] >> (8 * b));
    return std::memcmp(digest, signature, sizeof(digest)) == 0;
}
