#include "audio/buffer/YSampleBuffer.h"
#include "audio/files/PCMFrames.h"

#include "core/YException.h"
#include "kernels/arrays/ArrayKernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// One sample width and kind: its size in bytes and its value as a float. The scale factors are the
// system's full scale of each integer width: the largest positive code, and an 8-bit offset of 127.
struct Unsigned8 {
    static constexpr int kBytes = 1;
    static float Decode(const uint8_t* p) {
        return static_cast<float>(static_cast<int32_t>(p[0]) - 127) * (1.0F / 127.0F);
    }
};
// The stored samples are little-endian, as is every processor this code runs on, so whole values
// are loaded at once, which lets the compiler turn the frame loops into vector code.
static_assert(std::endian::native == std::endian::little);

struct Signed16 {
    static constexpr int kBytes = 2;
    static float Decode(const uint8_t* p) {
        int16_t value;
        std::memcpy(&value, p, 2);
        return static_cast<float>(value) * (1.0F / 32767.0F);
    }
};
struct Signed24 {
    static constexpr int kBytes = 3;
    static float Decode(const uint8_t* p) {
        // The high byte goes to the top of a 32-bit word, so the arithmetic shift extends its sign.
        const uint32_t raw = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                             static_cast<uint32_t>(p[2]) << 24;
        return static_cast<float>(static_cast<int32_t>(raw) >> 8) * (1.0F / 8388607.0F);
    }
};
struct Signed32 {
    static constexpr int kBytes = 4;
    static float Decode(const uint8_t* p) {
        int32_t value;
        std::memcpy(&value, p, 4);
        return static_cast<float>(static_cast<double>(value) * (1.0 / 2147483647.0));
    }
};
struct Float32 {
    static constexpr int kBytes = 4;
    static float Decode(const uint8_t* p) {
        float value;
        std::memcpy(&value, p, 4);
        return value;
    }
};
struct Signed64 {
    static constexpr int kBytes = 8;
    static float Decode(const uint8_t* p) {
        int64_t value;
        std::memcpy(&value, p, 8);
        return static_cast<float>(static_cast<double>(value) * 0x1p-63);
    }
};
struct Float64 {
    static constexpr int kBytes = 8;
    static float Decode(const uint8_t* p) {
        double value;
        std::memcpy(&value, p, 8);
        return static_cast<float>(value);
    }
};

// The frame loop, specialised for mono and stereo without skipped samples (kChannels 1 or 2) and
// general otherwise (kChannels 0), so the inner loops carry no per-sample branch.
template <class Kind, int kChannels>
void ConvertFrames(float* const* destination, const uint8_t* source, int64_t frames, int32_t channels,
                   int32_t frameBytes) {
    if constexpr (kChannels == 1) {
        float* out = destination[0];
        for (int64_t f = 0; f < frames; ++f) out[f] = Kind::Decode(source + f * Kind::kBytes);
    } else if constexpr (kChannels == 2) {
        float* left = destination[0];
        float* right = destination[1];
        for (int64_t f = 0; f < frames; ++f) {
            const uint8_t* frame = source + f * 2 * Kind::kBytes;
            left[f] = Kind::Decode(frame);
            right[f] = Kind::Decode(frame + Kind::kBytes);
        }
    } else {
        for (int64_t f = 0; f < frames; ++f) {
            const uint8_t* frame = source + f * frameBytes;
            for (int32_t c = 0; c < channels; ++c) destination[c][f] = Kind::Decode(frame + c * Kind::kBytes);
        }
    }
}

template <class Kind>
void ConvertKind(float* const* destination, const uint8_t* source, int64_t frames, int32_t channels,
                 int32_t skipped) {
    const int32_t frameBytes = Kind::kBytes * (channels + skipped);
    if (skipped == 0 && channels == 1) {
        ConvertFrames<Kind, 1>(destination, source, frames, channels, frameBytes);
    } else if (skipped == 0 && channels == 2) {
        ConvertFrames<Kind, 2>(destination, source, frames, channels, frameBytes);
    } else {
        ConvertFrames<Kind, 0>(destination, source, frames, channels, frameBytes);
    }
}

} // namespace

void ConvertPCMFrames(float* const* out, int32_t channels, const uint8_t* source, int64_t frames,
                      int32_t bitsPerSample, bool isFloat, int32_t skippedChannels) {
    if (frames <= 0 || channels < 1) return;
    switch (bitsPerSample) {
    case 8: ConvertKind<Unsigned8>(out, source, frames, channels, skippedChannels); break;
    case 16: ConvertKind<Signed16>(out, source, frames, channels, skippedChannels); break;
    case 24: ConvertKind<Signed24>(out, source, frames, channels, skippedChannels); break;
    case 32:
        if (isFloat && skippedChannels == 0 && channels == 2) {
            DeinterleavePairsF(out[0], out[1], reinterpret_cast<const float*>(source),
                               static_cast<int32_t>(frames * 2));
        } else if (isFloat) {
            ConvertKind<Float32>(out, source, frames, channels, skippedChannels);
        } else {
            ConvertKind<Signed32>(out, source, frames, channels, skippedChannels);
        }
        break;
    case 64:
        if (!isFloat) {
            ConvertKind<Signed64>(out, source, frames, channels, skippedChannels);
            break;
        }
        ConvertKind<Float64>(out, source, frames, channels, skippedChannels);
        for (int32_t c = 0; c < channels; ++c)
            ClampF(out[c], out[c], static_cast<int32_t>(frames), -100.0F, 100.0F);
        break;
    default: throw YException("Invalid source bitrate.", YErrorCode::General);
    }
}

bool IsConvertibleSampleWidth(int32_t bitsPerSample) {
    return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32 ||
           bitsPerSample == 64;
}

void YSampleBuffer::ConvertPCM(const uint8_t* source, int64_t byteCount, int32_t bitsPerSample,
                               int32_t channels, bool isFloat, int32_t skippedChannels,
                               int32_t destinationOffset) {
    if (!IsConvertibleSampleWidth(bitsPerSample))
        throw YException("Invalid source bitrate.", YErrorCode::General);
    const int64_t frameBytes = static_cast<int64_t>(bitsPerSample / 8) * (channels + skippedChannels);
    if (channels < 1 || skippedChannels < 0) return;
    const int64_t frames = byteCount / frameBytes;
    if (destinationOffset == 0) SetSize(channels, static_cast<int32_t>(frames));
    if (frames <= 0) return;
    // A buffer with fewer channels than asked gets only its own; the rest are passed over.
    const int32_t kept = std::min(channels, m_channelCount);
    skippedChannels += channels - kept;
    channels = kept;
    YChannelPointerArray destination;
    destination.Reserve(channels);
    for (int32_t c = 0; c < channels; ++c) destination.Add(m_samples[c] + destinationOffset);
    ConvertPCMFrames(destination.GetItems(), channels, source, frames, bitsPerSample, isFloat,
                     skippedChannels);
}
