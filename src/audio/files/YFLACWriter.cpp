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
// 8388605), so samples slightly above 1.0 still fit. A 24-bit code is the product truncated toward
// zero, which the encoder refuses beyond 24 bits; a 16-bit code keeps the low 16 bits of the
// truncated product (sign-extended), so it wraps beyond the range. Only what a 32-bit integer
// cannot hold (and NaN) is pinned, where the conversion would be undefined: NaN to 0, the rest to
// the nearest 32-bit value. Both are written without branches, as selects, so that the block loop
// becomes vector code.
struct Code24 {
    static int32_t Of(float sample) {
        const double product = static_cast<double>(sample) * 8388605.0;
        const bool inRange = product > -2147483649.0 && product < 2147483648.0;
        const int32_t truncated = static_cast<int32_t>(inRange ? product : 0.0);
        const int32_t pinned = product > 0.0 ? INT32_MAX : product < 0.0 ? INT32_MIN : 0;
        return inRange ? truncated : pinned;
    }
};

struct Code16 {
    static int32_t Of(float sample) {
        const float product = sample * 32765.0F;
        // Beyond the 32-bit range the pinned values' low 16 bits are 0xFFFF above and 0 below, and
        // NaN gives 0 too.
        const bool inRange = product > -2147483648.0F && product < 2147483648.0F;
        const int32_t truncated = static_cast<int32_t>(inRange ? product : 0.0F);
        const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(truncated) << 16) >> 16;
        return product >= 2147483648.0F ? -1 : low;
    }
};

// One block of frames, interleaved; mono and stereo have loops of their own without the channel loop.
template <class Code>
void FillBlock(FLAC__int32* out, const YSampleBuffer& buffer, int32_t frame, int32_t frames) {
    const int32_t channels = buffer.GetChannelCount();
    if (channels == 1) {
        const float* mono = buffer.GetChannel(0) + frame;
        for (int32_t f = 0; f < frames; ++f) out[f] = Code::Of(mono[f]);
    } else if (channels == 2) {
        const float* left = buffer.GetChannel(0) + frame;
        const float* right = buffer.GetChannel(1) + frame;
        for (int32_t f = 0; f < frames; ++f) {
            out[2 * f] = Code::Of(left[f]);
            out[2 * f + 1] = Code::Of(right[f]);
        }
    } else {
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t c = 0; c < channels; ++c) *out++ = Code::Of(buffer.GetChannel(c)[frame + f]);
    }
}

template <class Code> void EncodeFrames(FLAC__StreamEncoder* encoder, const YSampleBuffer& buffer) {
    const int32_t framesPerBlock = kBlockValues / buffer.GetChannelCount();
    FLAC__int32 block[kBlockValues];
    for (int32_t frame = 0; frame < buffer.GetLength(); frame += framesPerBlock) {
        const int32_t frames = std::min(framesPerBlock, buffer.GetLength() - frame);
        FillBlock<Code>(block, buffer, frame, frames);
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
        EncodeFrames<Code24>(e, *this);
    } else {
        EncodeFrames<Code16>(e, *this);
    }
    if (!FLAC__stream_encoder_finish(e)) ThrowEncoderState("Error finishing FLAC stream.", e);
}
