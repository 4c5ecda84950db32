#include "audio/buffer/YSampleBuffer.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YBlockText.h"

#include <mad.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct YMP3DecodeContext {
    const uint8_t* input = nullptr;
    uint32_t inputSize = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::vector<float> channel0;
    std::vector<float> channel1;
};

// Grows the array to count floats, new ones zero (a second channel that starts after the first
// two-channel frame is silent before it).
void GrowTo(std::vector<float>& array, int32_t count) {
    if (static_cast<int32_t>(array.size()) < count) array.resize(static_cast<size_t>(count), 0.0F);
}

mad_flow MP3InputCallback(void* data, mad_stream* stream) {
    auto& context = *static_cast<YMP3DecodeContext*>(data);
    if (context.inputSize == 0) return MAD_FLOW_STOP;
    mad_stream_buffer(stream, context.input, context.inputSize);
    context.inputSize = 0;
    return MAD_FLOW_CONTINUE;
}

mad_flow MP3OutputCallback(void* data, const mad_header* header, mad_pcm* pcm) {
    auto& context = *static_cast<YMP3DecodeContext*>(data);
    context.channels = pcm->channels;
    context.sampleRate = static_cast<int32_t>(header ? header->samplerate : pcm->samplerate);
    const int32_t start = static_cast<int32_t>(context.channel0.size());
    const int32_t length = pcm->length;
    for (int32_t c = 0; c < std::min<int32_t>(pcm->channels, 2); ++c) {
        std::vector<float>& array = c == 0 ? context.channel0 : context.channel1;
        GrowTo(array, start);
        array.resize(static_cast<size_t>(start + length));
        float* out = array.data() + start;
        const mad_fixed_t* samples = pcm->samples[c];
        for (int32_t i = 0; i < length; ++i)
            out[i] = std::clamp(static_cast<float>(static_cast<double>(samples[i]) * 0x1p-28), -1.0F, 1.0F);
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
    mad_decoder decoder;
    mad_decoder_init(&decoder, &context, MP3InputCallback, nullptr, nullptr, MP3OutputCallback, MP3ErrorCallback,
                     nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    const int32_t length = static_cast<int32_t>(context.channel0.size());
    const int32_t channels = std::clamp(context.channels, 0, 2);
    const double rate = context.sampleRate;
    if (m_channelCount != channels || m_length != length || !(std::fabs(m_sampleRate - rate) < 1e-10)) {
        Free();
        m_sampleRate = rate;
        SetSize(channels, length);
    }
    for (int32_t c = 0; c < channels && length > 0; ++c) {
        const std::vector<float>& array = c == 0 ? context.channel0 : context.channel1;
        const int32_t copied = std::min(static_cast<int32_t>(array.size()), length);
        if (copied > 0) std::memcpy(m_samples[c], array.data(), static_cast<size_t>(copied) * sizeof(float));
        std::fill(m_samples[c] + copied, m_samples[c] + length, 0.0F);
    }
}
