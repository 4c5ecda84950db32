// libFuzzer targets for the audio readers, one binary per reader chosen by KW_FUZZ_READER when built
// (wav, aiff, yaf, mp3, flac). A read may fail only with a YException; a buffer it fills must have
// every sample and guard sample readable. Built by scripts/fuzz only.

#include "audio/buffer/YSampleBuffer.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef KW_FUZZ_READER
#error "KW_FUZZ_READER names the reader"
#endif

namespace {

constexpr const char* kReader = KW_FUZZ_READER;

bool Is(const char* name) { return std::strcmp(kReader, name) == 0; }

void Read(YSampleBuffer& buffer, YStream& stream) {
    if (Is("wav")) {
        buffer.LoadWAV(stream);
        stream.Seek(0, YStream::kFromStart);
        buffer.ReadCustomChunks(stream);
    }
    if (Is("aiff")) buffer.LoadAIFF(stream);
    if (Is("yaf")) buffer.LoadYAF(stream);
    if (Is("mp3")) buffer.LoadMP3(stream);
    if (Is("flac")) buffer.LoadFLAC(stream, 2147483647);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YMemoryStream stream;
    stream.AttachBuffer(data, static_cast<int64_t>(size));
    YSampleBuffer buffer;
    try {
        Read(buffer, stream);
    } catch (const YException&) {
        return 0;
    }
    float sum = 0;
    for (int32_t c = 0; c < buffer.GetChannelCount() && buffer.GetLength() > 0; ++c) {
        const float* samples = buffer.GetChannel(c);
        for (int32_t i = -1; i < buffer.GetLength() + 3; ++i) sum += samples[i];
    }
    return sum == 12345.0F ? 0 : 0;
}
