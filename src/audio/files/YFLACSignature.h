#pragma once

#include "audio/files/YChunkQueue.h"
#include "system/streams/YMD5Stream.h"

#include <FLAC/ordinals.h>

#include <cstdint>
#include <stop_token>
#include <thread>

// The MD5 signature of a FLAC stream's decoded audio, as the stream's header records it: the
// samples of each frame interleaved by channel, each as (bits per sample + 7) / 8 bytes,
// little-endian, two's complement truncated to those bytes. The decoding thread only packs the
// samples into chunks; the digest runs on a thread of its own once the first chunk fills, so a
// short stream never starts one. A system that refuses the thread has the chunks digested where
// they fill. The thread is stopped and joined when the object goes, on every path.
class YFLACSignature {
public:
    static constexpr size_t kChunkBytes = size_t{1} << 20;

    explicit YFLACSignature(int32_t bitsPerSample);
    YFLACSignature(const YFLACSignature&) = delete;
    YFLACSignature& operator=(const YFLACSignature&) = delete;
    ~YFLACSignature();

    // Appends one frame: channels arrays of count samples each.
    void AddFrame(const FLAC__int32* const channels[], int32_t channelCount, uint32_t count);
    // Digests what is left, waits for the thread and compares with the 16 recorded digest bytes.
    // Once only.
    bool Matches(const uint8_t (&signature)[16]);

private:
    // The decoding waits when this many filled chunks wait for the digest, which bounds the memory.
    static constexpr size_t kChunksInFlight = 4;

    template <int Width>
    void Pack(const FLAC__int32* const channels[], int32_t channelCount, uint32_t first, uint32_t count);
    // Hands the filled chunk on and takes an empty one in its place.
    void Hand();
    void StartThread();
    void Run(std::stop_token stop);

    int32_t m_bytesPerSample;
    YChunkQueue m_chunks;
    YMD5Stream m_md5;
    bool m_threadRefused = false;
    // Declared last: stopped and joined before the chunks and the digest go.
    std::jthread m_thread;
};
