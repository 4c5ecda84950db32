#include "audio/buffer/YSampleBuffer.h"
#include "audio/files/YDecodedChannel.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YBlockText.h"

#include <mad.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

struct YMP3DecodeContext {
    const uint8_t* input = nullptr;
    uint32_t inputSize = 0;
    uint32_t inputBytes = 0; // the size handed over, for the first reservation
    int32_t sampleRate = 0;
    int32_t channels = 0;
    YDecodedChannel channel[2];
};

mad_flow MP3InputCallback(void* data, mad_stream* stream) {
    auto& context = *static_cast<YMP3DecodeContext*>(data);
    if (context.inputSize == 0) return MAD_FLOW_STOP;
    mad_stream_buffer(stream, context.input, context.inputSize);
    context.inputSize = 0;
    return MAD_FLOW_CONTINUE;
}

// The samples a stream of the first frame's bit rate holds, with a margin, bounded by a generous
// number of samples per byte so that a forged rate cannot ask for much more than the file can give.
int64_t EstimatedSamples(const YMP3DecodeContext& context, const mad_header& header) {
    if (header.bitrate == 0) return 0;
    const double seconds = context.inputBytes * 8.0 / header.bitrate;
    const int64_t estimate = static_cast<int64_t>(seconds * header.samplerate * 1.02) + 4608;
    return std::min<int64_t>(estimate, int64_t{context.inputBytes} * 16 + 4608);
}

mad_flow MP3OutputCallback(void* data, const mad_header* header, mad_pcm* pcm) {
    auto& context = *static_cast<YMP3DecodeContext*>(data);
    try {
        if (context.channel[0].GetLength() == 0 && header) {
            const int64_t estimate = EstimatedSamples(context, *header);
            for (int32_t c = 0; c < std::min<int32_t>(pcm->channels, 2); ++c)
                context.channel[c].Reserve(estimate);
        }
        context.channels = pcm->channels;
        context.sampleRate = static_cast<int32_t>(pcm->samplerate);
        const int32_t start = context.channel[0].GetLength();
        const int32_t length = pcm->length;
        for (int32_t c = 0; c < std::min<int32_t>(pcm->channels, 2); ++c) {
            YDecodedChannel& channel = context.channel[c];
            channel.PadTo(start);
            float* out = channel.Append(length);
            const mad_fixed_t* samples = pcm->samples[c];
            for (int32_t i = 0; i < length; ++i)
                out[i] =
                    std::clamp(static_cast<float>(static_cast<double>(samples[i]) * 0x1p-28), -1.0F, 1.0F);
            channel.Commit(length);
        }
    } catch (const std::bad_alloc&) {
        return MAD_FLOW_BREAK;
    }
    return MAD_FLOW_CONTINUE;
}

// Damaged frames are skipped: the decoding goes on with the next one.
mad_flow MP3ErrorCallback(void*, mad_stream*, mad_frame*) { return MAD_FLOW_CONTINUE; }

} // namespace

void YSampleBuffer::LoadMP3(YStream& stream) {
    Free();
    YMemoryStream whole;
    CopyStream(stream, whole, std::numeric_limits<int64_t>::max());
    // The decoder needs a few zero bytes after the last frame to decode that frame too.
    const uint8_t guard[MAD_BUFFER_GUARD] = {};
    whole.Write(guard, MAD_BUFFER_GUARD);
    YMP3DecodeContext context;
    context.input = whole.GetData();
    context.inputSize = static_cast<uint32_t>(std::min<int64_t>(whole.GetSize(), UINT32_MAX));
    context.inputBytes = context.inputSize;
    mad_decoder decoder;
    mad_decoder_init(&decoder, &context, MP3InputCallback, nullptr, nullptr, MP3OutputCallback,
                     MP3ErrorCallback, nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    whole.Clear();
    const int32_t length = context.channel[0].GetLength();
    const int32_t channels = std::clamp(context.channels, 0, 2);
    Free();
    m_sampleRate = context.sampleRate;
    if (channels == 0 || length == 0) {
        SetSize(channels, 0);
        return;
    }
    // The second channel may still need room for its silent tail; the first is released only then.
    if (channels == 2) context.channel[1].PadTo(length);
    float* blocks[2] = {nullptr, nullptr};
    for (int32_t c = 0; c < channels; ++c) blocks[c] = context.channel[c].Release(length);
    AdoptChannels(blocks, channels, length);
}
