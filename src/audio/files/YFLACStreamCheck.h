#pragma once

#include "audio/files/YChunkQueue.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

// Decodes a FLAC stream while its encoder writes it, on a thread of its own, and compares every
// decoded sample with the code the encoder was given, so that a written stream that does not decode
// to its input is caught without the encoding thread decoding each frame itself. The bytes arrive
// in the order the encoder writes them, from its signature on; they are copied into chunks, and the
// writer waits while a few filled chunks wait for the decoder, which bounds the memory. The thread is
// stopped and joined when the object goes, on every path.
class YFLACStreamCheck {
public:
    // Writes the codes the stream must decode to: count samples of one channel, from sample first on.
    using Source = std::function<void(int32_t channel, int64_t first, uint32_t count, FLAC__int32* codes)>;

    // A stream of length samples per channel; a frame reaching past them is a mismatch.
    YFLACStreamCheck(int32_t channels, int64_t length, Source source);
    YFLACStreamCheck(const YFLACStreamCheck&) = delete;
    YFLACStreamCheck& operator=(const YFLACStreamCheck&) = delete;
    ~YFLACStreamCheck();

    // Starts the decoding thread; false where the system refuses the thread.
    bool Start();
    // Hands on the next bytes of the stream.
    void Add(const uint8_t* bytes, size_t count);
    // Whether a failure has been found so far; any thread may ask.
    bool HasFailed() const { return m_failed.load(std::memory_order_acquire); }
    // Ends the stream, waits for the decoder and gives the encoder state that names the first
    // failure, or FLAC__STREAM_ENCODER_OK when the stream decoded to writtenSamples samples per
    // channel that all matched. Once only, after a successful Start.
    FLAC__StreamEncoderState Finish(int64_t writtenSamples);
    // The first sample of the frame where the first failure was found.
    int64_t GetFailurePosition() const { return m_failurePosition; }

private:
    static constexpr size_t kChunkBytes = size_t{64} << 10;
    static constexpr size_t kChunksInFlight = 8;

    static FLAC__StreamDecoderReadStatus ReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                      size_t* bytes, void* data);
    static FLAC__StreamDecoderWriteStatus WriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                        const FLAC__int32* const channels[], void* data);
    static void MetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*);
    static void ErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data);

    void Run(std::stop_token stop);
    // Takes the next filled chunk for the decoder; false at the end of the stream.
    bool Take(const std::stop_token& stop);
    bool FrameMatches(const FLAC__Frame& frame, const FLAC__int32* const channels[]);
    void Fail(FLAC__StreamEncoderState state);

    int32_t m_channels;
    int64_t m_length;
    Source m_source;
    YChunkQueue m_chunks;

    // Only the decoding thread uses these while it runs.
    const std::stop_token* m_stop = nullptr;
    YChunkQueue::Chunk m_reading;
    size_t m_readFrom = 0;
    int64_t m_decodedSamples = 0;
    std::vector<FLAC__int32> m_expected;
    bool m_decoderError = false;
    bool m_mismatch = false;
    int64_t m_failurePosition = -1;

    std::atomic<bool> m_failed{false};
    // Declared last: stopped and joined before the chunks go.
    std::jthread m_thread;
};
