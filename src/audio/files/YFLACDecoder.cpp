#include "audio/buffer/YSampleBuffer.h"

#include "audio/files/AudioFileErrors.h"
#include "core/streams/YMemoryStream.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Decoding stops once the decoded samples, at 4 bytes each, pass this many times the stream's size
// (plus a fixed allowance for small streams): a few bytes of constant subframes could otherwise
// describe gigabytes of samples.
constexpr int64_t kExpansionLimit = 4096;
constexpr int64_t kExpansionAllowance = int64_t{16} << 20;

struct YFLACDecodeContext {
    YStream* stream = nullptr;
    std::vector<std::unique_ptr<YMemoryStream>> channelStreams;
    int32_t totalSamples = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t scaleFactor = 0;
    int32_t maximumSamples = 0;
    int64_t decodedBytes = 0;
    int64_t decodedByteLimit = 0;
    bool malformed = false;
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
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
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

FLAC__StreamDecoderLengthStatus FLACLengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data) {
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
    std::vector<int32_t> scaled(blockSize);
    try {
        for (int32_t c = 0; c < context.channels; ++c) {
            const FLAC__int32* samples = buffer[c];
            if (context.scaleFactor == 1) {
                context.channelStreams[c]->Write(samples, int64_t{4} * blockSize);
                continue;
            }
            for (uint32_t i = 0; i < blockSize; ++i) {
                const int64_t value = int64_t{samples[i]} * context.scaleFactor;
                scaled[i] = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
            }
            context.channelStreams[c]->Write(scaled.data(), int64_t{4} * blockSize);
        }
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return context.channelStreams[0]->GetSize() / 4 >= context.maximumSamples
               ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
               : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FLACMetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    YFLACDecodeContext& context = ContextOf(data);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    if (info.total_samples != 0) context.totalSamples = static_cast<int32_t>(info.total_samples);
    if (info.sample_rate != 0) context.sampleRate = static_cast<int32_t>(info.sample_rate);
    if (info.channels != 0) context.channels = static_cast<int32_t>(info.channels);
    if (info.bits_per_sample != 0) context.bitsPerSample = static_cast<int32_t>(info.bits_per_sample);
    context.channelStreams.resize(static_cast<size_t>(context.channels));
    for (auto& stream : context.channelStreams)
        if (!stream) stream = std::make_unique<YMemoryStream>();
    context.scaleFactor = ScaleFactorOf(context.bitsPerSample);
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
    context.decodedByteLimit =
        present >= 0 ? present * kExpansionLimit + kExpansionAllowance : std::numeric_limits<int64_t>::max();
    std::unique_ptr<FLAC__StreamDecoder, DecoderDelete> decoder(FLAC__stream_decoder_new());
    if (!decoder) throw YException("Error allocating FLAC decoder.", YErrorCode::General);
    FLAC__stream_decoder_set_md5_checking(decoder.get(), true);
    if (FLAC__stream_decoder_init_stream(decoder.get(), FLACReadCallback, FLACSeekCallback, FLACTellCallback,
                                         FLACLengthCallback, FLACEofCallback, FLACWriteCallback,
                                         FLACMetadataCallback, FLACErrorCallback,
                                         &context) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw YException("Error initializing FLAC decoder.", YErrorCode::General);
    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    // Finishing compares the decoded audio with the stream's MD5 signature (when it has one): a
    // damaged stream whose frames were replaced by silence fails here rather than loading.
    const bool signatureMatches = !processed || FLAC__stream_decoder_finish(decoder.get());
    decoder.reset();
    if (!processed || !signatureMatches || context.malformed || context.bitsPerSample < 8 ||
        context.bitsPerSample > 64 || context.sampleRate < 11000 || context.sampleRate > 9999999 ||
        context.channels < 1 || context.channels > 8)
        throw YException("Could not load FLAC file.", YErrorCode::General);
    m_bitsPerSample = context.bitsPerSample;
    const int32_t length = static_cast<int32_t>(context.channelStreams[0]->GetSize() / 4);
    const double rate = context.sampleRate;
    if (m_channelCount != context.channels || m_length != length || !(std::fabs(m_sampleRate - rate) < 1e-10)) {
        Free();
        m_sampleRate = rate;
        SetSize(context.channels, length);
    }
    constexpr double kScale = 1.0 / 2147483647.0;
    for (int32_t c = 0; c < context.channels; ++c) {
        YMemoryStream& channelStream = *context.channelStreams[static_cast<size_t>(c)];
        if (channelStream.GetSize() < 4) continue;
        const int64_t count = std::min<int64_t>(channelStream.GetSize() / 4, length);
        const uint8_t* bytes = channelStream.GetData();
        float* out = m_samples[c];
        for (int64_t i = 0; i < count; ++i) {
            int32_t value;
            std::memcpy(&value, bytes + 4 * i, 4);
            out[i] = static_cast<float>(value * kScale);
        }
        channelStream.Clear();
    }
}
