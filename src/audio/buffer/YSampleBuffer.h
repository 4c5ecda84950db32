#pragma once

#include "audio/Forward.h"
#include "core/containers/YInlineArray.h"
#include "core/text/YString.h"

#include <cstdint>
#include <memory>

class YEnvelopeSegments;
class YStream;

// The pointer arrays of a sample buffer: two entries inside the object, 32-byte-aligned heap
// storage (a power of two) from three on.
using YChannelPointerArray = YInlineArray<float*, 2, 32>;

// Multi-channel audio in memory: one array of 32-bit floats per channel, with the sample rate, the
// bit depth of the source, the source's file name and the custom chunks a WAV source carried.
// A buffer owns its channel memory or is a borrowed view over arrays that belong to somebody else.
//
// An owned channel is one 32-byte-aligned block of length x 4 + 16 bytes whose sample 0 lies one
// float in: samples -1, length, length + 1 and length + 2 are zero guard samples, so the cubic
// interpolator may read one sample before and two after the channel without a test. Samples 0 to
// length - 1 are not initialised by the allocation.
//
// The buffer has no lock; its owner serialises access to it.
class YSampleBuffer {
public:
    static constexpr double kDefaultSampleRate = 48000.0;

    YSampleBuffer();
    YSampleBuffer(const YSampleBuffer&) = delete;
    YSampleBuffer& operator=(const YSampleBuffer&) = delete;
    ~YSampleBuffer();

    // Releases the owned samples, both pointer arrays and the chunk list; length 0, not borrowed.
    // Channel count, sample rate, bits per sample and file name keep their values.
    void Free() noexcept;
    // Re-allocates for that shape unless it is the current one (then the samples stay). Throws
    // "Out of memory." when a channel block cannot be allocated; the blocks allocated before it
    // belong to the buffer.
    void SetSize(int32_t channels, int32_t length);
    // Allocates one channel's block and writes its guard samples (SetSize's helper).
    void AllocateChannel(int32_t channel, int32_t length);
    // That shape and rate, re-allocating only when something changed; clear zeroes every sample.
    void SetFormat(int32_t channels, double sampleRate, int32_t length, bool clear);
    // A borrowed view over the caller's arrays, each holding start + length samples.
    void Attach(float* const* arrays, int32_t channels, int32_t length, int32_t start);
    // A borrowed view over a region of the source (its length limited to what the source holds).
    void SetView(const YSampleBuffer& source, int32_t length, int32_t start);
    // Forgets the channel pointers without releasing sample memory.
    void Detach() noexcept;
    // Takes over channel blocks that a decoder filled in the buffer's own layout (32-byte-aligned
    // blocks of at least length x 4 + 16 bytes, sample 0 one float in, the four guards zero), after
    // freeing what the buffer held; the buffer owns and frees them from then on.
    void AdoptChannels(float* const* blocks, int32_t channels, int32_t length);
    // Shortens the buffer to the samples that were filled (a reader that met the end of its file
    // early); an owned buffer's guard samples after the new end are zeroed again.
    void TruncateLength(int32_t length) noexcept;

    int32_t GetChannelCount() const { return m_channelCount; }
    int32_t GetLength() const { return m_length; }
    double GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(double rate) { m_sampleRate = rate; }
    int32_t GetBitsPerSample() const { return m_bitsPerSample; }
    void SetBitsPerSample(int32_t bits) { m_bitsPerSample = bits; }
    bool IsBorrowed() const { return m_borrowed; }
    const YString& GetFileName() const { return m_fileName; }
    void SetFileName(const YString& name) { m_fileName = name; }
    // Sample 0 of the channel; an index in [0, channel count).
    float* GetChannel(int32_t channel) const { return m_samples[channel]; }
    const YChannelPointerArray& GetChannelPointers() const { return m_samples; }
    const YChannelPointerArray& GetBlockPointers() const { return m_blocks; }
    // The chunks other than "fmt " and "data" of the last WAV source; null when there are none.
    const YCustomChunkList* GetCustomChunks() const { return m_customChunks.get(); }

    // --- Loading (YSampleBufferFiles.cpp) ---

    // Picks the reader by the extension, or tries them one after another for one it does not know.
    void LoadFile(const YString& path);
    void LoadWAVFile(const YString& path);
    void LoadAIFFFile(const YString& path);
    void LoadYAFFile(const YString& path);
    void LoadMP3File(const YString& path);
    void LoadFLACFile(const YString& path, int32_t maximumSamples);

    // The stream readers. Each throws YException and leaves the buffer freed or partly filled on
    // failure.
    void LoadWAV(YStream& stream);
    void LoadAIFF(YStream& stream);
    void LoadYAF(YStream& stream);
    void LoadMP3(YStream& stream);
    // Stops with "Could not load FLAC file." once a channel holds maximumSamples samples.
    void LoadFLAC(YStream& stream, int32_t maximumSamples);
    // Reads the custom chunks of a RIFF/WAVE stream from its start into a new chunk list.
    void ReadCustomChunks(YStream& stream);

    // Encodes every channel as one FLAC stream at the stream's position.
    void SaveFLAC(YStream& stream) const;

    // Interleaved little-endian frames of (channels + skipped) samples into channels 0 to
    // channels - 1 from the destination offset; an offset of 0 first sizes the buffer to the whole
    // frames of the block. Throws "Invalid source bitrate." for widths other than 8, 16, 24, 32, 64.
    void ConvertPCM(const uint8_t* source, int64_t byteCount, int32_t bitsPerSample, int32_t channels,
                    bool isFloat, int32_t skippedChannels, int32_t destinationOffset);

    // --- Sample-rate conversion (YResampling.cpp) ---

    // Replaces every channel by its version stretched to the new length: the windowed-sinc
    // interpolator with highQuality, else the cubic renderer. scaleGain multiplies by the step.
    void Resample(int32_t newLength, bool highQuality, bool scaleGain);
    // Renders count samples from the destination start, reading the source at position, position +
    // step, ... with the cubic interpolator, with a gain and, into two channels, a pan and width;
    // an envelope, when given, is a gain curve over source positions that multiplies the gain per
    // sample. add mixes into the destination instead of replacing it. Returns the source position
    // after the last rendered sample.
    double RenderResampled(int32_t start, int32_t count, const YSampleBuffer& source, double position,
                           double step, float gain, float pan, float width, const YEnvelopeSegments* envelope,
                           bool add);

private:
    void ResizePointerArrays(int32_t channels);
    void ReleaseChunkList() noexcept;

    YChannelPointerArray m_samples;
    YChannelPointerArray m_blocks;
    int32_t m_length = 0;
    double m_sampleRate = kDefaultSampleRate;
    int32_t m_channelCount = 0;
    std::unique_ptr<YCustomChunkList> m_customChunks;
    int32_t m_bitsPerSample = 32;
    bool m_borrowed = false;
    YString m_fileName;
};
