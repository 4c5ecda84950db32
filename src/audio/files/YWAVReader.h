#pragma once

#include "audio/Forward.h"
#include "core/values/YBuffer.h"

#include <cstdint>

class YStream;

// The state of one RIFF/WAVE read: the format found in the "fmt " chunk and the stream positioned
// at the first byte of the "data" chunk.
class YWAVReader {
public:
    // Checks the RIFF/WAVE header and walks the chunks up to the sample data; returns with a null
    // stream when the file ends first. Throws "Invalid file contents. ..." (code 256).
    void ReadHeader(YStream& stream);
    // Reads the sample data into a buffer already sized for it; a short read shortens the buffer
    // to the whole frames that arrived.
    void ReadSamples(YSampleBuffer& buffer);

    // Bytes per frame; 0 before a usable format was read.
    int32_t GetFrameSize() const { return m_channels * (m_bitsPerSample / 8); }
    int32_t GetChannels() const { return m_channels; }
    int32_t GetBitsPerSample() const { return m_bitsPerSample; }
    uint32_t GetSampleRate() const { return m_sampleRate; }
    int32_t GetDataLength() const { return m_dataLength; }
    bool HasData() const { return m_stream != nullptr; }

private:
    void ReadFormat(YStream& stream);
    void ReadFloatStereo(YSampleBuffer& buffer, int64_t bytes);
    int64_t ReadConverted(YSampleBuffer& buffer, int64_t bytes);

    int32_t m_isFloat = 0;
    YStream* m_stream = nullptr;
    int32_t m_channels = 0;
    int32_t m_bitsPerSample = 0;
    int32_t m_dataLength = 0;
    int32_t m_bytesRemaining = 0;
    uint32_t m_sampleRate = 0;
    bool m_formatSeen = false;
    YBuffer m_conversionBlock;
};
