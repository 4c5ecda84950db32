#include "audio/buffer/YSampleBuffer.h"

#include "audio/files/AudioFileSupport.h"
#include "audio/files/YFLACStreamCheck.h"
#include "core/streams/YStream.h"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr int32_t kBlockValues = 4096;

// Where the encoder's bytes go: the stream, and the check that decodes them beside the encoding
// while the frames are written (not the header the encoder rewrites at the end).
struct YFLACWriteTarget {
    YStream* stream = nullptr;
    YFLACStreamCheck* check = nullptr;
    int64_t writtenSamples = 0;
    // The first sample of the frames written while the encoder finishes.
    int64_t finishingFrom = INT64_MAX;
};

YFLACWriteTarget& TargetOf(void* data) { return *static_cast<YFLACWriteTarget*>(data); }

FLAC__StreamEncoderWriteStatus FLACEncoderWriteCallback(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                        size_t bytes, uint32_t samples, uint32_t, void* data) {
    if (bytes == 0) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    YFLACWriteTarget& target = TargetOf(data);
    // The check sees each frame before the stream does, so that a frame which fails both to decode
    // and to be written is reported for its samples.
    try {
        if (target.check) target.check->Add(buffer, bytes);
        target.writtenSamples += samples;
        target.stream->Write(buffer, static_cast<int64_t>(bytes));
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    } catch (const std::bad_alloc&) {
        // Nothing may unwind through the encoder's C frames.
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
}

FLAC__StreamEncoderSeekStatus FLACEncoderSeekCallback(const FLAC__StreamEncoder*, FLAC__uint64 offset,
                                                      void* data) {
    YFLACWriteTarget& target = TargetOf(data);
    // The encoder seeks only once every frame is written, to rewrite the header.
    target.check = nullptr;
    try {
        target.stream->Seek(static_cast<int64_t>(offset), YStream::kFromStart);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    }
}

FLAC__StreamEncoderTellStatus FLACEncoderTellCallback(const FLAC__StreamEncoder*, FLAC__uint64* offset,
                                                      void* data) {
    try {
        *offset = static_cast<FLAC__uint64>(TargetOf(data).stream->GetPosition());
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    }
}

void FLACEncoderMetadataCallback(const FLAC__StreamEncoder*, const FLAC__StreamMetadata*, void*) {}

struct EncoderDelete {
    void operator()(FLAC__StreamEncoder* encoder) const noexcept { FLAC__stream_encoder_delete(encoder); }
};

constexpr const char* kEncodingFailed = "Error encoding FLAC stream.";
constexpr const char* kFinishingFailed = "Error finishing FLAC stream.";

[[noreturn]] void ThrowState(const char* message, FLAC__StreamEncoderState state) {
    throw YException(JoinTexts(message, FLAC__StreamEncoderStateString[state]), YErrorCode::General);
}

// A failure of the check comes first: the encoder that decodes each frame itself would have stopped
// at that frame, while encoding or while finishing, whichever wrote it. Only then the encoder's own.
void ThrowCheckFailure(YFLACWriteTarget& target, YFLACStreamCheck* check) {
    if (!check) return;
    const FLAC__StreamEncoderState state = check->Finish(target.writtenSamples);
    if (state == FLAC__STREAM_ENCODER_OK) return;
    ThrowState(check->GetFailurePosition() >= target.finishingFrom ? kFinishingFailed : kEncodingFailed, state);
}

[[noreturn]] void ThrowEncoderState(const char* message, FLAC__StreamEncoder* encoder, YFLACWriteTarget& target,
                                    YFLACStreamCheck* check) {
    ThrowCheckFailure(target, check);
    ThrowState(message, FLAC__stream_encoder_get_state(encoder));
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

template <class Code>
void EncodeFrames(FLAC__StreamEncoder* encoder, const YSampleBuffer& buffer, YFLACWriteTarget& target,
                  YFLACStreamCheck* check) {
    const int32_t framesPerBlock = kBlockValues / buffer.GetChannelCount();
    FLAC__int32 block[kBlockValues];
    for (int32_t frame = 0; frame < buffer.GetLength(); frame += framesPerBlock) {
        const int32_t frames = std::min(framesPerBlock, buffer.GetLength() - frame);
        FillBlock<Code>(block, buffer, frame, frames);
        if (!FLAC__stream_encoder_process_interleaved(encoder, block, static_cast<uint32_t>(frames)))
            ThrowEncoderState(kEncodingFailed, encoder, target, check);
        // Encoding stops soon after a frame that does not decode to its samples.
        if (check && check->HasFailed()) ThrowCheckFailure(target, check);
    }
}

// The codes of one channel as the block loop hands them to the encoder, for the check.
template <class Code> YFLACStreamCheck::Source CodesOf(const YSampleBuffer& buffer) {
    return [&buffer](int32_t channel, int64_t first, uint32_t count, FLAC__int32* codes) {
        const float* samples = buffer.GetChannel(channel) + first;
        for (uint32_t i = 0; i < count; ++i) codes[i] = Code::Of(samples[i]);
    };
}

} // namespace

void YSampleBuffer::SaveFLAC(YStream& stream) const {
    const uint32_t bits = m_bitsPerSample >= 24 ? 24 : 16;
    const uint32_t channels = static_cast<uint32_t>(std::max(m_channelCount, 0));
    const double rate = std::nearbyint(m_sampleRate);
    const uint32_t sampleRate = rate > 0.0 && rate < 4294967295.0 ? static_cast<uint32_t>(rate) : 0;
    // The written stream is decoded beside the encoding, on a thread of its own; where the system
    // refuses the thread, the encoder decodes each frame itself.
    YFLACStreamCheck check(static_cast<int32_t>(channels), std::max(m_length, 0),
                           bits == 24 ? CodesOf<Code24>(*this) : CodesOf<Code16>(*this));
    YFLACStreamCheck* beside = check.Start() ? &check : nullptr;
    YFLACWriteTarget target{&stream, beside};
    // Declared after the check and the target, which its callbacks reach, so that it goes first.
    std::unique_ptr<FLAC__StreamEncoder, EncoderDelete> encoder(FLAC__stream_encoder_new());
    if (!encoder) throw YException("Error allocating FLAC encoder.", YErrorCode::General);
    FLAC__StreamEncoder* e = encoder.get();
    if (!FLAC__stream_encoder_set_verify(e, beside == nullptr) ||
        !FLAC__stream_encoder_set_compression_level(e, 8) || !FLAC__stream_encoder_set_channels(e, channels) ||
        !FLAC__stream_encoder_set_bits_per_sample(e, bits) ||
        !FLAC__stream_encoder_set_sample_rate(e, sampleRate) ||
        !FLAC__stream_encoder_set_total_samples_estimate(e, static_cast<FLAC__uint64>(std::max(m_length, 0))))
        throw YException("Error initializing FLAC encoder.", YErrorCode::General);
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(e, FLACEncoderWriteCallback, FLACEncoderSeekCallback,
                                         FLACEncoderTellCallback, FLACEncoderMetadataCallback, &target);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        throw YException(
            JoinTexts("Error initializing FLAC encoder.", FLAC__StreamEncoderInitStatusString[status]),
            YErrorCode::General);
    if (bits == 24) {
        EncodeFrames<Code24>(e, *this, target, beside);
    } else {
        EncodeFrames<Code16>(e, *this, target, beside);
    }
    target.finishingFrom = target.writtenSamples;
    if (!FLAC__stream_encoder_finish(e)) ThrowEncoderState(kFinishingFailed, e, target, beside);
    ThrowCheckFailure(target, beside);
}
