#include "audio/files/YWAVReader.h"

#include "audio/buffer/YSampleBuffer.h"
#include "audio/files/AudioFileSupport.h"
#include "audio/files/PCMFrames.h"
#include "core/streams/YStream.h"
#include "kernels/arrays/ArrayKernels.h"
#include "platform/LargeBlocks.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

int32_t ReadInt16LE(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// A chunk length rounded up to even, in 64 bits so that the largest length does not wrap.
int64_t EvenLength(int32_t length) { return (static_cast<int64_t>(length) + 1) & ~int64_t{1}; }

// Reads of the sample data go through a block of this many bytes at most, converted piece by piece.
constexpr int64_t kConversionPiece = 1 << 20;

// Channels of at least this many samples have their pages backed on another thread while they are
// read: the system clears each fresh page as it backs it, a large part of reading such a file.
constexpr int32_t kBackedSamples = int32_t{1} << 20;

void StartBacking(platform::LargeBlockPopulator& populator, const YSampleBuffer& buffer) {
    if (buffer.GetLength() < kBackedSamples) return;
    platform::LargeBlockRange ranges[8] = {};
    const size_t count = static_cast<size_t>(std::min(buffer.GetChannelCount(), 8));
    for (size_t c = 0; c < count; ++c)
        ranges[c] = {buffer.GetChannel(static_cast<int32_t>(c)), static_cast<size_t>(buffer.GetLength()) * 4};
    populator.Start(std::span<const platform::LargeBlockRange>(ranges, count));
}

} // namespace

void YWAVReader::ReadFormat(YStream& stream) {
    uint8_t format[20];
    if (stream.Read(format, 20) < 20) ThrowInvalidAudioFile("No format chunk found.");
    const int32_t length = ReadInt32LE(format);
    const uint32_t tag = static_cast<uint32_t>(format[4] | format[5] << 8);
    if (tag != 1 && tag != 0xFFFE && tag != 3)
        ThrowInvalidAudioFile("Invalid WAVe file format tag contents.");
    // A negative length would step back before the chunk and read it again for ever.
    if (length < 0) ThrowInvalidAudioFile("Invalid format chunk length.");
    m_isFloat = tag == 3 ? 1 : 0;
    m_channels = ReadInt16LE(format + 6);
    m_sampleRate = static_cast<uint32_t>(ReadInt32LE(format + 8));
    m_bitsPerSample = ReadInt16LE(format + 18);
    m_formatSeen = true;
    // A body shorter than 16 bytes steps back into what was read, never before the chunk.
    stream.Seek(EvenLength(length) - 16, YStream::kFromCurrent);
}

void YWAVReader::ReadHeader(YStream& stream) {
    ReadRIFFHeader(stream);
    if (stream.IsEnd()) return;
    for (;;) {
        uint8_t id[4];
        if (stream.Read(id, 4) < 4) ThrowInvalidAudioFile("No chunk identifier found.");
        if (IsId(id, "fmt ")) {
            ReadFormat(stream);
        } else {
            uint8_t lengthBytes[4];
            const bool isData = IsId(id, "data");
            if (stream.Read(lengthBytes, 4) < 4)
                ThrowInvalidAudioFile(isData ? "No data chunk length found."
                                             : "No unknown chunk length found.");
            const int32_t length = ReadInt32LE(lengthBytes);
            if (isData) {
                if (length <= 0) ThrowInvalidAudioFile("Invalid data chunk length.");
                // Without a usable format there is no frame size to read the samples by.
                if (!m_formatSeen || m_channels < 1 || m_bitsPerSample < 8)
                    ThrowInvalidAudioFile("No usable format chunk before the data chunk.");
                if (m_sampleRate == 0) ThrowInvalidAudioFile("Invalid sample rate.");
                m_dataLength = length;
                m_bytesRemaining = length;
                m_stream = &stream;
                return;
            }
            if (length <= -3) ThrowInvalidAudioFile("Invalid unknown chunk length.");
            if (length > 0) stream.Seek(EvenLength(length), YStream::kFromCurrent);
        }
        if (stream.IsEnd()) return;
    }
}

void YWAVReader::ReadFloatStereo(YSampleBuffer& buffer, int64_t bytes) {
    constexpr int32_t kBlockFrames = 512;
    float block[kBlockFrames * 2];
    int64_t frame = 0;
    const int64_t frames = bytes / 8;
    while (frame < frames) {
        const int64_t want = std::min<int64_t>(kBlockFrames, frames - frame);
        const int64_t got = ReadFully(*m_stream, block, want * 8) / 8;
        DeinterleavePairsF(buffer.GetChannel(0) + frame, buffer.GetChannel(1) + frame, block,
                           static_cast<int32_t>(got * 2));
        frame += got;
        if (got < want) break;
    }
    m_bytesRemaining =
        static_cast<int32_t>(m_bytesRemaining - std::min<int64_t>(m_bytesRemaining, frame * 8));
    if (frame < frames) {
        m_bytesRemaining = 0;
        buffer.TruncateLength(static_cast<int32_t>(frame));
    }
}

// Reads and converts in pieces of whole frames, so that no copy of the whole data is held at once.
int64_t YWAVReader::ReadConverted(YSampleBuffer& buffer, int64_t bytes) {
    const int32_t frameSize = GetFrameSize();
    const int32_t channels = buffer.GetChannelCount();
    const int64_t pieceFrames = std::max<int64_t>(1, kConversionPiece / frameSize);
    const int64_t pieceBytes = std::min(bytes, pieceFrames * frameSize);
    if (m_conversionBlock.GetSize() < pieceBytes) m_conversionBlock.Resize(pieceBytes);
    YChannelPointerArray targets;
    targets.Reserve(channels);
    for (int32_t c = 0; c < channels; ++c) targets.Add(buffer.GetChannel(c));
    int64_t done = 0;
    while (done < bytes) {
        const int64_t want = std::min(pieceBytes, bytes - done);
        const int64_t got = ReadFully(*m_stream, m_conversionBlock.GetData(), want);
        const int64_t frames = got / frameSize;
        ConvertPCMFrames(targets.GetItems(), channels, m_conversionBlock.GetData(), frames, m_bitsPerSample,
                         m_isFloat != 0, m_channels - channels);
        for (float*& target : targets) target += frames;
        done += got;
        if (got < want) break;
    }
    return done;
}

void YWAVReader::ReadSamples(YSampleBuffer& buffer) {
    if (!m_stream || m_bytesRemaining == 0) {
        buffer.Free();
        return;
    }
    if (!IsConvertibleSampleWidth(m_bitsPerSample))
        throw YException("Invalid source bitrate.", YErrorCode::General);
    const int32_t frameSize = GetFrameSize();
    const int64_t bytes =
        std::min<int64_t>(static_cast<int64_t>(frameSize) * buffer.GetLength(), m_bytesRemaining);
    // No whole frame to read: a buffer of that shape may hold no channel pointers at all.
    if (bytes < frameSize) return;
    platform::LargeBlockPopulator populator;
    StartBacking(populator, buffer);
    if (m_isFloat && m_bitsPerSample == 32 && buffer.GetChannelCount() == 2 && m_channels == 2) {
        ReadFloatStereo(buffer, bytes);
        return;
    }
    int64_t got;
    if (m_isFloat && m_bitsPerSample == 32 && m_channels == 1 && buffer.GetChannelCount() == 1) {
        got = ReadFully(*m_stream, buffer.GetChannel(0), bytes);
    } else {
        got = ReadConverted(buffer, bytes);
    }
    if (got >= bytes) {
        m_bytesRemaining = static_cast<int32_t>(m_bytesRemaining - bytes);
        return;
    }
    m_bytesRemaining = 0;
    buffer.TruncateLength(static_cast<int32_t>(got / frameSize));
}
