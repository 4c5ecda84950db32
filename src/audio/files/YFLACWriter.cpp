#include "audio/buffer/YSampleBuffer.h"

#include "audio/files/AudioFileSupport.h"
#include "core/streams/YStream.h"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr int32_t kBlockValues = 4096;

FLAC__StreamEncoderWriteStatus FLACEncoderWriteCallback(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                        size_t bytes, uint32_t, uint32_t, void* data) {
    if (bytes == 0) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    try {
        static_cast<YStream*>(data)->Write(buffer, static_cast<int64_t>(bytes));
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
}

FLAC__StreamEncoderSeekStatus FLACEncoderSeekCallback(const FLAC__StreamEncoder*, FLAC__uint64 offset,
                                                      void* data) {
    try {
        static_cast<YStream*>(data)->Seek(static_cast<int64_t>(offset), YStream::kFromStart);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    }
}

FLAC__StreamEncoderTellStatus FLACEncoderTellCallback(const FLAC__StreamEncoder*, FLAC__uint64* offset,
                                                      void* data) {
    try {
        *offset = static_cast<FLAC__uint64>(static_cast<YStream*>(data)->GetPosition());
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    }
}

void FLACEncoderMetadataCallback(const FLAC__StreamEncoder*, const FLAC__StreamMetadata*, void*) {}

struct EncoderDelete {
    void operator()(FLAC__StreamEncoder* encoder) const noexcept { FLAC__stream_encoder_delete(encoder); }
};

[[noreturn]] void ThrowEncoderState(const char* message, FLAC__StreamEncoder* encoder) {
    const char* state = FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder)];
    throw YException(JoinTexts(message, state), YErrorCode::General);
}

// A float sample as a code of the output width. Full scale is two below the largest code (32765 or
// 8388605), so samples slightly above 1.0 still fit. A 16-bit code keeps the low 16 bits of the
// truncated product (sign-extended), so it wraps beyond the range; a 24-bit code is the truncated
// product itself, which the encoder refuses beyond 24 bits. Only what a 32-bit integer cannot hold
// (and NaN) is pinned, where the conversion would be undefined.
int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    return value <= -2147483648.0 ? INT32_MIN : value >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(value);
}

template <int kBits> int32_t ToCode(float sample) {
    if constexpr (kBits == 24) {
        return TruncateToInt32(static_cast<double>(sample) * 8388605.0);
    } else {
        const uint32_t code = static_cast<uint32_t>(TruncateToInt32(sample * 32765.0F));
        return static_cast<int16_t>(static_cast<uint16_t>(code & 0xFFFFu));
    }
}

template <int kBits> void EncodeFrames(FLAC__StreamEncoder* encoder, const YSampleBuffer& buffer) {
    const int32_t channels = buffer.GetChannelCount();
    const int32_t framesPerBlock = kBlockValues / channels;
    FLAC__int32 block[kBlockValues];
    for (int32_t frame = 0; frame < buffer.GetLength(); frame += framesPerBlock) {
        const int32_t frames = std::min(framesPerBlock, buffer.GetLength() - frame);
        FLAC__int32* out = block;
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t c = 0; c < channels; ++c) *out++ = ToCode<kBits>(buffer.GetChannel(c)[frame + f]);
        if (!FLAC__stream_encoder_process_interleaved(encoder, block, static_cast<uint32_t>(frames)))
            ThrowEncoderState("Error encoding FLAC stream.", encoder);
    }
}

} // namespace

void YSampleBuffer::SaveFLAC(YStream& stream) const {
    std::unique_ptr<FLAC__StreamEncoder, EncoderDelete> encoder(FLAC__stream_encoder_new());
    if (!encoder) throw YException("Error allocating FLAC encoder.", YErrorCode::General);
    const uint32_t bits = m_bitsPerSample >= 24 ? 24 : 16;
    const uint32_t channels = static_cast<uint32_t>(std::max(m_channelCount, 0));
    const double rate = std::nearbyint(m_sampleRate);
    const uint32_t sampleRate = rate > 0.0 && rate < 4294967295.0 ? static_cast<uint32_t>(rate) : 0;
    FLAC__StreamEncoder* e = encoder.get();
    if (!FLAC__stream_encoder_set_verify(e, true) || !FLAC__stream_encoder_set_compression_level(e, 8) ||
        !FLAC__stream_encoder_set_channels(e, channels) ||
        !FLAC__stream_encoder_set_bits_per_sample(e, bits) ||
        !FLAC__stream_encoder_set_sample_rate(e, sampleRate) ||
        !FLAC__stream_encoder_set_total_samples_estimate(e, static_cast<FLAC__uint64>(std::max(m_length, 0))))
        throw YException("Error initializing FLAC encoder.", YErrorCode::General);
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(e, FLACEncoderWriteCallback, FLACEncoderSeekCallback,
                                         FLACEncoderTellCallback, FLACEncoderMetadataCallback, &stream);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        throw YException(
            JoinTexts("Error initializing FLAC encoder.", FLAC__StreamEncoderInitStatusString[status]),
            YErrorCode::General);
    if (bits == 24) {
        EncodeFrames<24>(e, *this);
    } else {
        EncodeFrames<16>(e, *this);
    }
    if (!FLAC__stream_encoder_finish(e)) ThrowEncoderState("Error finishing FLAC stream.", e);
}
