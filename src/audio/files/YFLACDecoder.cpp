#include "audio/buffer/YSampleBuffer.h"

#include "audio/files/AudioFileSupport.h"
#include "audio/files/YDecodedChannel.h"
#include "audio/files/YFLACSignature.h"
#include "core/streams/YStream.h"

#include <FLAC/stream_decoder.h>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

// Decoding stops once the decoded samples, at 4 bytes each, pass this many times the stream's size
// (plus a fixed allowance for small streams): a few bytes of constant subframes could otherwise
// describe gigabytes of samples.
constexpr int64_t kExpansionLimit = 4096;
constexpr int64_t kExpansionAllowance = int64_t{16} << 20;

// The floats of a stream announcing at least this many samples per channel are stored past the
// caches: channels of several megabytes would not stay there anyway, and such stores need not read
// each line of the fresh memory before writing it.
constexpr int64_t kStreamedSamples = int64_t{1} << 20;

// The decoded channels are kept as floats right away, in blocks the buffer takes over: the same
// values as 32-bit integers scaled to the full range and divided by 2^31 - 1 afterwards, without the
// integer copy in between.
struct YFLACDecodeContext {
    YStream* stream = nullptr;
    std::vector<std::unique_ptr<YDecodedChannel>> channelStreams;
    int32_t totalSamples = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t scaleFactor = 0;
    bool streamStores = false;
    int32_t maximumSamples = 0;
    int64_t decodedBytes = 0;
    int64_t decodedByteLimit = 0;
    int64_t bytesPresent = -1;
    bool malformed = false;
    // The digest of the decoded audio, when the stream records one to compare it with.
    uint8_t recordedSignature[16] = {};
    std::optional<YFLACSignature> signature;
    // Backs the pages of long channels ahead of the decoding; declared last, so that it stops
    // before the channels' blocks go.
    platform::LargeBlockPopulator populator;
};

YFLACDecodeContext& ContextOf(void* data) { return *static_cast<YFLACDecodeContext*>(data); }

int32_t ScaleFactorOf(int32_t bits) {
    switch (bits) {
    case 8: return 16777216;
    case 16: return 65536;
    case 24: return 256;
    default: return 1;
    }
}

FLAC__StreamDecoderReadStatus FLACReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                               void* data) {
    if (*bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    try {
        *bytes = static_cast<size_t>(ContextOf(data).stream->Read(buffer, static_cast<int64_t>(*bytes)));
    } catch (const YException&) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                       : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus FLACSeekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
    try {
        ContextOf(data).stream->Seek(static_cast<int64_t>(offset), YStream::kFromStart);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
}

FLAC__StreamDecoderTellStatus FLACTellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
    try {
        *offset = static_cast<FLAC__uint64>(ContextOf(data).stream->GetPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
}

FLAC__StreamDecoderLengthStatus FLACLengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                   void* data) {
    try {
        *length = static_cast<FLAC__uint64>(ContextOf(data).stream->GetSize());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
    }
}

FLAC__bool FLACEofCallback(const FLAC__StreamDecoder*, void* data) {
    try {
        return ContextOf(data).stream->IsEnd();
    } catch (const YException&) {
        return true;
    }
}

// A sample of a width without a scale factor: the 32-bit value divided by 2^31 - 1 in double
// precision.
void ConvertUnscaled(float* out, const FLAC__int32* samples, uint32_t count) {
    constexpr double kScale = 1.0 / 2147483647.0;
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<float>(samples[i] * kScale);
}

// A sample scaled to the 32-bit range (clamped there) and divided by 2^31 - 1 in double precision,
// computed in single precision: the scaled sample over 2^31 is a float with at most 24 significant
// bits, and dividing by 2^31 - 1 instead moves it by a relative 4.7e-10, far less than half a step
// of a float, so the double result rounds back to it. Past the 32-bit range the clamp gives +-1.0
// either way. The single-precision loop converts whole vectors at a time.
inline float ScaledSample(FLAC__int32 sample, float scale) {
    return std::min(std::max(static_cast<float>(sample) * scale, -1.0F), 1.0F);
}

void ConvertScaled(float* out, const FLAC__int32* samples, uint32_t count, int32_t scaleFactor,
                   bool streamed) {
    const float scale = static_cast<float>(scaleFactor) * 0x1p-31F;
    uint32_t i = 0;
#if defined(__SSE2__)
    if (streamed) {
        for (; i < count && (reinterpret_cast<uintptr_t>(out + i) & 15) != 0; ++i)
            out[i] = ScaledSample(samples[i], scale);
        const __m128 factor = _mm_set1_ps(scale);
        const __m128 low = _mm_set1_ps(-1.0F);
        const __m128 high = _mm_set1_ps(1.0F);
        for (; i + 4 <= count; i += 4) {
            const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
            const __m128 value = _mm_mul_ps(_mm_cvtepi32_ps(group), factor);
            _mm_stream_ps(out + i, _mm_min_ps(_mm_max_ps(value, low), high));
        }
    }
#endif
    for (; i < count; ++i) out[i] = ScaledSample(samples[i], scale);
}

FLAC__StreamDecoderWriteStatus FLACWriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* data) {
    YFLACDecodeContext& context = ContextOf(data);
    // The channels and width are those of the frame; a frame that disagrees with the stream's
    // header would read past the decoder's arrays or scale its samples out of range.
    if (static_cast<int32_t>(frame->header.channels) != context.channels ||
        static_cast<int32_t>(frame->header.bits_per_sample) != context.bitsPerSample ||
        static_cast<int32_t>(context.channelStreams.size()) != context.channels) {
        context.malformed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const uint32_t blockSize = frame->header.blocksize;
    context.decodedBytes += int64_t{4} * blockSize * context.channels;
    if (context.decodedBytes > context.decodedByteLimit) {
        context.malformed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    try {
        for (int32_t c = 0; c < context.channels; ++c) {
            YDecodedChannel& channel = *context.channelStreams[static_cast<size_t>(c)];
            // A stream longer than it announced moves the block that is being backed.
            if (!channel.HasRoomFor(static_cast<int32_t>(blockSize))) context.populator.Finish();
            float* out = channel.Append(static_cast<int32_t>(blockSize));
            if (context.scaleFactor == 1) {
                ConvertUnscaled(out, buffer[c], blockSize);
            } else {
                ConvertScaled(out, buffer[c], blockSize, context.scaleFactor, context.streamStores);
            }
            channel.Commit(static_cast<int32_t>(blockSize));
        }
        if (context.signature) context.signature->AddFrame(buffer, context.channels, blockSize);
    } catch (const std::bad_alloc&) {
        context.malformed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return context.channelStreams[0]->GetLength() >= context.maximumSamples
               ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
               : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// The system clears each fresh page of a long channel as it is first touched, a tenth of the time of
// the decoding; backing the reserved blocks on another thread takes that off the decoding.
void StartBacking(YFLACDecodeContext& context) {
    platform::LargeBlockRange ranges[8] = {};
    size_t count = 0;
    for (const auto& stream : context.channelStreams) ranges[count++] = stream->GetReservedRange();
    context.populator.Start(std::span<const platform::LargeBlockRange>(ranges, count));
}

void FLACMetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    YFLACDecodeContext& context = ContextOf(data);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    if (info.total_samples != 0) context.totalSamples = static_cast<int32_t>(info.total_samples);
    if (info.sample_rate != 0) context.sampleRate = static_cast<int32_t>(info.sample_rate);
    if (info.channels != 0) context.channels = static_cast<int32_t>(info.channels);
    if (info.bits_per_sample != 0) context.bitsPerSample = static_cast<int32_t>(info.bits_per_sample);
    if (context.channels < 0 || context.channels > 8) return; // refused after decoding
    context.channelStreams.resize(static_cast<size_t>(context.channels));
    // Room for the announced length, but never for more than two samples per byte of the stream: a
    // header may claim far more than its frames hold.
    int64_t reserve = std::min<int64_t>(info.total_samples, context.maximumSamples);
    if (context.bytesPresent >= 0) reserve = std::min(reserve, context.bytesPresent * 2);
    context.streamStores = reserve >= kStreamedSamples;
    context.populator.Finish();
    for (auto& stream : context.channelStreams) {
        if (!stream) stream = std::make_unique<YDecodedChannel>();
        try {
            stream->Reserve(reserve);
        } catch (const std::bad_alloc&) {
            // Growing as the frames arrive still works with less.
        }
    }
    context.scaleFactor = ScaleFactorOf(context.bitsPerSample);
    if (context.streamStores) StartBacking(context);
    // A signature of zeros records none.
    std::memcpy(context.recordedSignature, info.md5sum, sizeof(context.recordedSignature));
    const bool recorded =
        std::any_of(std::begin(info.md5sum), std::end(info.md5sum), [](FLAC__byte b) { return b != 0; });
    context.signature.reset();
    try {
        if (recorded) context.signature.emplace(context.bitsPerSample);
    } catch (const std::bad_alloc&) {
        context.malformed = true;
    }
}

void FLACErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

struct DecoderDelete {
    void operator()(FLAC__StreamDecoder* decoder) const noexcept { FLAC__stream_decoder_delete(decoder); }
};

} // namespace

void YSampleBuffer::LoadFLAC(YStream& stream, int32_t maximumSamples) {
    YFLACDecodeContext context;
    context.stream = &stream;
    context.maximumSamples = maximumSamples;
    const int64_t present = BytesLeftInStream(stream);
    context.bytesPresent = present;
    context.decodedByteLimit =
        present >= 0 ? present * kExpansionLimit + kExpansionAllowance : std::numeric_limits<int64_t>::max();
    std::unique_ptr<FLAC__StreamDecoder, DecoderDelete> decoder(FLAC__stream_decoder_new());
    if (!decoder) throw YException("Error allocating FLAC decoder.", YErrorCode::General);
    if (FLAC__stream_decoder_init_stream(decoder.get(), FLACReadCallback, FLACSeekCallback, FLACTellCallback,
                                         FLACLengthCallback, FLACEofCallback, FLACWriteCallback,
                                         FLACMetadataCallback, FLACErrorCallback,
                                         &context) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw YException("Error initializing FLAC decoder.", YErrorCode::General);
    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    context.populator.Finish();
#if defined(__SSE2__)
    // Stores past the caches are ordered with later ones only by a fence.
    _mm_sfence();
#endif
    decoder.reset();
    // The decoded audio must give the stream's MD5 signature (when it has one): a damaged stream
    // whose frames were replaced by silence fails here rather than loading.
    const bool signatureMatches =
        !processed || !context.signature || context.signature->Matches(context.recordedSignature);
    if (!processed || !signatureMatches || context.malformed || context.bitsPerSample < 8 ||
        context.bitsPerSample > 64 || context.sampleRate < 11000 || context.sampleRate > 9999999 ||
        context.channels < 1 || context.channels > 8)
        throw YException("Could not load FLAC file.", YErrorCode::General);
    m_bitsPerSample = context.bitsPerSample;
    const int32_t length = context.channelStreams[0]->GetLength();
    Free();
    m_sampleRate = context.sampleRate;
    if (length == 0) {
        SetSize(context.channels, 0);
        return;
    }
    float* blocks[8] = {};
    for (int32_t c = 0; c < context.channels; ++c)
        blocks[c] = context.channelStreams[static_cast<size_t>(c)]->Release(length);
    AdoptChannels(blocks, context.channels, length);
}
