/*
 * Feeds the bytes an encoder writes to a libFLAC decoder on a second thread and compares what
 * comes out with the encoder's input. Add fills chunks on the writer's side; Run drives the
 * decoder, which pulls them through ReadCallback and delivers frames to WriteCallback. Fail
 * records the verdict in plain fields and publishes only m_failed atomically, so the writer can
 * poll it, while Finish reads the rest after joining the thread.
 */
#include "audio/files/YFLACStreamCheck.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {

struct CheckDecoderDelete {
    void operator()(FLAC__StreamDecoder* decoder) const noexcept { FLAC__stream_decoder_delete(decoder); }
};

} // namespace

// The source is called on the decoding thread, so what it reads must stay alive and unchanged
// until that thread is joined.
YFLACStreamCheck::YFLACStreamCheck(int32_t channels, int64_t length, Source source)
    : m_channels(channels), m_length(length), m_source(std::move(source)),
      m_chunks(kChunkBytes, kChunksInFlight) {}

YFLACStreamCheck::~YFLACStreamCheck() = default;

// After false there is no thread to join, so Finish must not be called.
bool YFLACStreamCheck::Start() {
    try {
        m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void YFLACStreamCheck::Add(const uint8_t* bytes, size_t count) {
    // Once a failure is known, the rest of the stream cannot change the verdict.
    if (HasFailed()) return;
    // Splits the bytes at chunk borders: with 65500 of 65536 bytes used, 100 new ones go as 36 and
    // 64. Handing a chunk on as soon as it is full keeps step above zero.
    while (count > 0) {
        YChunkQueue::Chunk& chunk = m_chunks.Filling();
        const size_t step = std::min(count, kChunkBytes - chunk.used);
        std::memcpy(chunk.bytes.get() + chunk.used, bytes, step);
        chunk.used += step;
        bytes += step;
        count -= step;
        if (chunk.used == kChunkBytes) m_chunks.Hand();
    }
}

bool YFLACStreamCheck::Take(const std::stop_token& stop) {
    // The offset belongs to the chunk that is being replaced.
    m_readFrom = 0;
    return m_chunks.Take(stop, m_reading);
}

void YFLACStreamCheck::Run(std::stop_token stop) {
    // Points at this call's own parameter, which is enough because the callbacks run only inside
    // Run.
    m_stop = &stop;
    std::unique_ptr<FLAC__StreamDecoder, CheckDecoderDelete> decoder(FLAC__stream_decoder_new());
    // The four null callbacks are seek, tell, length and end-of-file: the decoder can only read
    // forward.
    if (!decoder || FLAC__stream_decoder_init_stream(decoder.get(), ReadCallback, nullptr, nullptr, nullptr,
                                                     nullptr, WriteCallback, MetadataCallback, ErrorCallback,
                                                     this) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        Fail(FLAC__STREAM_ENCODER_VERIFY_DECODER_ERROR);
    } else {
        // The result is not looked at: failures arrive through the callbacks, and a decoder that
        // stops early shows in Finish as missing samples.
        FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
        FLAC__stream_decoder_finish(decoder.get());
    }
    // The writer goes on handing chunks after a failure until it learns of it: they are dropped.
    while (Take(stop)) {
    }
}

FLAC__StreamDecoderReadStatus YFLACStreamCheck::ReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                             size_t* bytes, void* data) {
    auto& check = *static_cast<YFLACStreamCheck*>(data);
    if (check.HasFailed()) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    while (!check.m_reading.bytes || check.m_readFrom == check.m_reading.used) {
        if (!check.Take(*check.m_stop)) {
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }
    }
    // May give less than was asked for; the decoder then calls again, and the next chunk is taken
    // once this one is used up.
    const size_t step = std::min(*bytes, check.m_reading.used - check.m_readFrom);
    std::memcpy(buffer, check.m_reading.bytes.get() + check.m_readFrom, step);
    check.m_readFrom += step;
    *bytes = step;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus YFLACStreamCheck::WriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                               const FLAC__int32* const channels[], void* data) {
    auto& check = *static_cast<YFLACStreamCheck*>(data);
    if (!check.FrameMatches(*frame, channels)) {
        check.Fail(FLAC__STREAM_ENCODER_VERIFY_MISMATCH_IN_AUDIO_DATA);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Advances only after a match, so that on a mismatch Fail still sees the frame's first sample.
    check.m_decodedSamples += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void YFLACStreamCheck::MetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*) {}

// Does not stop the decoder itself: the next ReadCallback aborts. Frames from bytes already
// buffered may still be compared before that, so a mismatch can follow a decoder error.
void YFLACStreamCheck::ErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    static_cast<YFLACStreamCheck*>(data)->Fail(FLAC__STREAM_ENCODER_VERIFY_DECODER_ERROR);
}

bool YFLACStreamCheck::FrameMatches(const FLAC__Frame& frame, const FLAC__int32* const channels[]) {
    const uint32_t count = frame.header.blocksize;
    // Checked before the source is asked, so it is never read past its end: with 10000 samples and
    // 8192 decoded, 1808 remain and a frame of 4096 is refused.
    if (static_cast<int32_t>(frame.header.channels) != m_channels || m_length - m_decodedSamples < count)
        return false;
    m_expected.resize(count);
    for (int32_t c = 0; c < m_channels; ++c) {
        m_source(c, m_decodedSamples, count, m_expected.data());
        if (std::memcmp(m_expected.data(), channels[c], count * sizeof(FLAC__int32)) != 0) return false;
    }
    return true;
}

void YFLACStreamCheck::Fail(FLAC__StreamEncoderState state) {
    // Only the first failure sets the position; later ones can still add their flag.
    if (!HasFailed()) m_failurePosition = m_decodedSamples;
    if (state == FLAC__STREAM_ENCODER_VERIFY_MISMATCH_IN_AUDIO_DATA) {
        m_mismatch = true;
    } else {
        m_decoderError = true;
    }
    m_failed.store(true, std::memory_order_release);
}

FLAC__StreamEncoderState YFLACStreamCheck::Finish(int64_t writtenSamples) {
    if (m_chunks.Filling().used > 0) m_chunks.Hand();
    m_chunks.Close();
    // From here on the decoding thread's plain fields can be read without a lock.
    m_thread.join();
    // A frame that fails to decode and then decodes to the wrong samples names the samples.
    if (m_mismatch) return FLAC__STREAM_ENCODER_VERIFY_MISMATCH_IN_AUDIO_DATA;
    if (m_decoderError) return FLAC__STREAM_ENCODER_VERIFY_DECODER_ERROR;
    // Catches a stream that ended early without an error: 4096 decoded of 8192 written fails at
    // position 4096.
    if (m_decodedSamples != writtenSamples) {
        m_failurePosition = m_decodedSamples;
        return FLAC__STREAM_ENCODER_VERIFY_DECODER_ERROR;
    }
    return FLAC__STREAM_ENCODER_OK;
}
