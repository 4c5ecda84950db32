#include "audio/buffer/YSampleBuffer.h"

#include "audio/files/AudioFileSupport.h"
#include "audio/files/PCMFrames.h"
#include "core/containers/YInlineArray.h"
#include "core/streams/YStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr int64_t kPieceBytes = 1 << 20;

uint32_t ReadUInt32BE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}
int32_t ReadInt32BE(const uint8_t* p) { return static_cast<int32_t>(ReadUInt32BE(p)); }
int32_t ReadInt16BE(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
}

void ReadExactly(YStream& stream, void* buffer, int64_t count) {
    if (ReadFully(stream, buffer, count) < count) ThrowStreamReadError();
}

struct AlignedFree {
    void operator()(uint8_t* block) const noexcept { std::free(block); }
};

// Swaps the samples of each width to little-endian order in place. AIFF keeps 8-bit samples signed
// where the conversion reads offset bytes as WAV stores them, so their top bit is flipped: silence
// stays silence instead of becoming full scale.
void SwapToLittleEndian(uint8_t* data, int64_t length, int32_t bytesPerSample) {
    if (bytesPerSample == 8) {
        for (int64_t i = 0; i + 7 < length; i += 8) std::reverse(data + i, data + i + 8);
    } else if (bytesPerSample == 1) {
        for (int64_t i = 0; i < length; ++i) data[i] ^= 0x80;
    } else if (bytesPerSample == 2) {
        for (int64_t i = 0; i + 1 < length; i += 2) std::swap(data[i], data[i + 1]);
    } else if (bytesPerSample == 4) {
        for (int64_t i = 0; i + 3 < length; i += 4) {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    } else if (bytesPerSample == 3) {
        for (int64_t i = 0; i + 2 < length; i += 3) std::swap(data[i], data[i + 2]);
    }
}

} // namespace

// The 80-bit extended sample rate, rounded to the nearest integer (ties to even); a value that is
// not a number, infinite or outside the 32-bit range gives 0.
double ExtendedToSampleRate(const uint8_t* bytes) {
    const bool negative = (bytes[0] & 0x80) != 0;
    const int32_t exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
    const uint32_t hi = ReadUInt32BE(bytes + 2);
    const uint32_t lo = ReadUInt32BE(bytes + 6);
    if (exponent == 0 && hi == 0 && lo == 0) return 0.0;
    if (exponent == 0x7FFF) return 0.0;
    double value = std::ldexp(static_cast<double>(hi), exponent - 16383 - 31) +
                   std::ldexp(static_cast<double>(lo), exponent - 16383 - 63);
    if (negative) value = -value;
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0) return 0.0;
    return rounded;
}

void YSampleBuffer::LoadAIFF(YStream& stream) {
    Free();
    uint8_t header[12];
    ReadExactly(stream, header, 4);
    if (std::memcmp(header, "FORM", 4) != 0)
        ThrowInvalidAudioFile("The stream is not an AIFF standard file.");
    ReadExactly(stream, header + 4, 8);
    if (std::memcmp(header + 8, "AIFF", 4) != 0 && std::memcmp(header + 8, "AIFC", 4) != 0)
        ThrowInvalidAudioFile("The stream is not an AIFF standard file.");
    bool swap = true;
    bool commonSeen = false;
    bool isFloat = false;
    int32_t ssndLength = 0;
    for (;;) {
        uint8_t chunk[8];
        ReadExactly(stream, chunk, 8);
        const int32_t length = ReadInt32BE(chunk + 4);
        if (std::memcmp(chunk, "SSND", 4) == 0) {
            ssndLength = length;
            break;
        }
        // A negative length would walk backwards through the file for ever.
        if (length < 0) ThrowInvalidAudioFile("Invalid chunk length.");
        if (std::memcmp(chunk, "COMM", 4) == 0) {
            uint8_t common[22];
            ReadExactly(stream, common, 22);
            m_channelCount = ReadInt16BE(common);
            m_bitsPerSample = ReadInt16BE(common + 6);
            m_sampleRate = ExtendedToSampleRate(common + 8);
            if (std::memcmp(common + 18, "sowt", 4) == 0) swap = false;
            // Only the float compression types hold floats; 32-bit samples of any other file are
            // integers and would read as noise through the float path.
            isFloat = std::memcmp(common + 18, "fl32", 4) == 0 || std::memcmp(common + 18, "FL32", 4) == 0 ||
                      std::memcmp(common + 18, "fl64", 4) == 0 || std::memcmp(common + 18, "FL64", 4) == 0;
            commonSeen = true;
            stream.Seek(static_cast<int64_t>(length) - 22, YStream::kFromCurrent);
        } else {
            stream.Seek((static_cast<int64_t>(length) + 1) & ~int64_t{1}, YStream::kFromCurrent);
        }
    }
    // Without a usable "COMM" chunk there is no frame layout to read the samples by.
    if (!commonSeen || m_channelCount < 1 || m_bitsPerSample < 8)
        ThrowInvalidAudioFile("No usable common chunk before the sound data.");
    if (m_sampleRate <= 0.0) ThrowInvalidAudioFile("Invalid sample rate.");
    uint8_t soundHeader[8];
    ReadExactly(stream, soundHeader, 8);
    const uint32_t offset = ReadUInt32BE(soundHeader);
    stream.Seek(offset, YStream::kFromCurrent);
    const int64_t dataLength = static_cast<int64_t>(ssndLength) - offset - 8;
    if (dataLength < 0) ThrowInvalidAudioFile("Could not load AIFF samples.");
    const int32_t channels = m_channelCount;
    const int32_t bits = m_bitsPerSample;
    if (dataLength == 0) {
        ConvertPCM(nullptr, 0, bits, channels, isFloat, 0, 0);
        return;
    }
    if (!IsConvertibleSampleWidth(bits)) throw YException("Invalid source bitrate.", YErrorCode::General);
    // The data must be in the file before memory is taken for it.
    const int64_t present = BytesLeftInStream(stream);
    if (present >= 0 && present < dataLength) ThrowInvalidAudioFile("Could not load AIFF samples.");
    const int32_t sampleBytes = bits / 8;
    const int64_t frameBytes = int64_t{sampleBytes} * channels;
    const int64_t frames = dataLength / frameBytes;
    SetSize(channels, static_cast<int32_t>(frames));
    // Read, swapped and converted in pieces of whole frames, so no copy of the whole data is held.
    const int64_t pieceFrames = std::max<int64_t>(1, std::min(frames, kPieceBytes / frameBytes));
    const int64_t pieceBytes = std::max(pieceFrames * frameBytes, dataLength - frames * frameBytes);
    std::unique_ptr<uint8_t, AlignedFree> block(
        static_cast<uint8_t*>(std::aligned_alloc(32, static_cast<std::size_t>((pieceBytes + 31) / 32 * 32))));
    if (!block) throw YException("Out of memory.", YErrorCode::General);
    YChannelPointerArray targets;
    targets.Reserve(channels);
    for (int32_t c = 0; c < channels && frames > 0; ++c) targets.Add(m_samples[c]);
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min(pieceFrames, frames - done);
        const int64_t bytes = count * frameBytes;
        if (ReadFully(stream, block.get(), bytes) < bytes)
            ThrowInvalidAudioFile("Could not load AIFF samples.");
        if (swap || sampleBytes == 1) SwapToLittleEndian(block.get(), bytes, sampleBytes);
        ConvertPCMFrames(targets.GetItems(), channels, block.get(), count, bits, isFloat, 0);
        for (float*& target : targets) target += count;
        done += count;
    }
    // The bytes of a last partial frame must be there too, though they make no sample.
    const int64_t rest = dataLength - frames * frameBytes;
    if (ReadFully(stream, block.get(), rest) < rest) ThrowInvalidAudioFile("Could not load AIFF samples.");
}

void YSampleBuffer::LoadYAF(YStream& stream) {
    Free();
    uint8_t header[60];
    if (ReadFully(stream, header, 60) < 60) ThrowInvalidAudioFile("No YAF header found.");
    int32_t rate, channels, length;
    float scale;
    std::memcpy(&rate, header + 36, 4);
    std::memcpy(&channels, header + 40, 4);
    std::memcpy(&length, header + 44, 4);
    std::memcpy(&scale, header + 48, 4);
    if (std::memcmp(header, "YAF1", 4) != 0 || rate <= 0 || channels <= 0 || length <= 0)
        ThrowInvalidAudioFile("Invalid YAF header.");
    // The samples must be in the file before memory is taken for them.
    const int64_t present = BytesLeftInStream(stream);
    if (present >= 0 && present / 4 / channels < length) ThrowInvalidAudioFile("Could not load samples.");
    m_sampleRate = rate;
    m_bitsPerSample = 32;
    SetSize(channels, length);
    const double factor = static_cast<double>(scale) / 2147483647.0;
    constexpr int32_t kPiece = 4096;
    int32_t values[kPiece];
    for (int32_t c = 0; c < channels; ++c) {
        float* out = m_samples[c];
        for (int32_t i = 0; i < length; i += kPiece) {
            const int32_t count = std::min(kPiece, length - i);
            if (ReadFully(stream, values, int64_t{4} * count) < int64_t{4} * count)
                ThrowInvalidAudioFile("Could not load samples.");
            for (int32_t k = 0; k < count; ++k) out[i + k] = static_cast<float>(values[k] * factor);
        }
    }
}
