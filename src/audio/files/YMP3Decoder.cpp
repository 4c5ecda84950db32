#include "audio/buffer/YSampleBuffer.h"
#include "audio/files/YDecodedChannel.h"

#include "core/YException.h"
#include "core/streams/YStream.h"
#include "kernels/arrays/ArrayKernels.h"
#include "platform/LargeBlocks.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace {

// The decoder asks for a frame's few hundred bytes at a time; they come out of a window of the
// stream read in large pieces.
constexpr int64_t kWindowBytes = 65536;

// Channels reserved for at least this many samples have their pages backed on another thread while
// the frames decode: the system clears each fresh page as it backs it, close to a tenth of the
// decoding's time. The reservation comes from the first frame's bit rate and may be far more than the
// stream holds, so the pages are backed a window at a time, the next one started when the filling is
// half-way into the last.
constexpr int64_t kBackedReservation = int64_t{1} << 20;
constexpr int64_t kBackingWindow = int64_t{1} << 22;

struct YMP3DecodeContext {
    YStream* stream = nullptr;
    int64_t start = 0;      // where the MPEG data begins in the stream
    int64_t inputSize = -1; // the bytes from there on, when the stream can tell
    int64_t position = 0;   // the decoder's read position, from the start
    std::unique_ptr<uint8_t[]> window;
    int64_t windowAt = 0; // the position of the window's first byte
    int64_t windowBytes = 0;
    int32_t sampleRate = 0; // of the frames taken
    int32_t channels = 0;
    int32_t outputRate = 0; // of the decoder's output, which a frame taken for one may have set
    int32_t outputChannels = 0;
    YDecodedChannel channel[2]{YDecodedChannel(YDecodedChannel::Pages::kPlain),
                               YDecodedChannel(YDecodedChannel::Pages::kPlain)};
    // Declared after the channels, so that it stops before their blocks go.
    platform::LargeBlockPopulator populator;
    // The channels whose reserved blocks are backed ahead (0 for none, or once a block has moved),
    // the samples of each whose backing has been started, and the samples reserved.
    int32_t backedChannels = 0;
    int64_t backedTo = 0;
    int64_t backedEnd = 0;
};

// The stream's failures end the decoding as the end of the data would: they cannot cross the
// decoder's C frames as exceptions.
mpg123_ssize_t MP3ReadCallback(void* data, void* target, size_t bytes) {
    auto& context = *static_cast<YMP3DecodeContext*>(data);
    auto* out = static_cast<uint8_t*>(target);
    int64_t done = 0;
    try {
        while (done < static_cast<int64_t>(bytes)) {
            const int64_t offset = context.position - context.windowAt;
            if (offset >= context.windowBytes) {
                context.windowAt = context.position;
                context.windowBytes = context.stream->Read(context.window.get(), kWindowBytes);
                if (context.windowBytes <= 0) break;
                continue;
            }
            const int64_t count = std::min(static_cast<int64_t>(bytes) - done, context.windowBytes - offset);
            std::memcpy(out + done, context.window.get() + offset, static_cast<size_t>(count));
            done += count;
            context.position += count;
        }
    } catch (const YException&) {
        context.windowBytes = 0;
    }
    return static_cast<mpg123_ssize_t>(done);
}

// Seeking is asked for only to look at a trailing tag and to come back; a stream that cannot seek
// says so, and the decoder reads on without.
off_t MP3SeekCallback(void* data, off_t offset, int whence) {
    auto& context = *static_cast<YMP3DecodeContext*>(data);
    if (context.inputSize < 0) return -1;
    int64_t base = 0;
    if (whence == SEEK_CUR) base = context.position;
    if (whence == SEEK_END) base = context.inputSize;
    const int64_t target = base + offset;
    if (target < 0 || target > context.inputSize) return -1;
    if (target >= context.windowAt && target < context.windowAt + context.windowBytes) {
        context.position = target;
        return static_cast<off_t>(target);
    }
    try {
        context.stream->Seek(context.start + target, YStream::kFromStart);
    } catch (const YException&) {
        return -1;
    }
    context.position = context.windowAt = target;
    context.windowBytes = 0;
    return static_cast<off_t>(target);
}

// The four bytes at the position (from where the MPEG data begins); false when they cannot be
// looked at.
bool PeekHeader(YMP3DecodeContext& context, int64_t position, uint8_t (&bytes)[4]) {
    const int64_t offset = position - context.windowAt;
    if (offset >= 0 && offset + 4 <= context.windowBytes) {
        std::memcpy(bytes, context.window.get() + offset, 4);
        return true;
    }
    if (context.inputSize < 0) return false;
    // The stream stands at the end of the window; it goes back there after the look.
    try {
        context.stream->Seek(context.start + position, YStream::kFromStart);
        const int64_t got = context.stream->Read(bytes, 4);
        context.stream->Seek(context.start + context.windowAt + context.windowBytes, YStream::kFromStart);
        return got == 4;
    } catch (const YException&) {
        return false;
    }
}

// A frame header: the sync word, and a version, layer, bit rate and sample rate that exist.
bool IsFrameHeader(const uint8_t (&b)[4]) {
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x18) != 0x08 && (b[1] & 0x06) != 0 &&
           (b[2] & 0xF0) != 0xF0 && (b[2] & 0x0C) != 0x0C;
}

// Whether the frame from at to next is followed by the header of a frame of its version, layer and
// sample rate. The end of the input counts as such, and so do a closing ID3 tag ("TAG") and a place
// that cannot be looked at.
bool StreamGoesOnAfter(YMP3DecodeContext& context, int64_t at, int64_t next) {
    if (context.inputSize >= 0 && next + 4 > context.inputSize) return true;
    uint8_t own[4] = {};
    uint8_t following[4] = {};
    if (!PeekHeader(context, at, own) || !PeekHeader(context, next, following)) return true;
    if (std::memcmp(following, "TAG", 3) == 0) return true;
    return IsFrameHeader(following) && (following[1] & 0x1E) == (own[1] & 0x1E) &&
           (following[2] & 0x0C) == (own[2] & 0x0C);
}

// The size of the rest of the stream, or -1 for a stream that cannot tell or seek back.
int64_t RemainingBytes(YStream& stream, int64_t start) {
    try {
        const int64_t size = stream.GetSize();
        stream.Seek(start, YStream::kFromStart);
        return size >= start ? size - start : -1;
    } catch (const YException&) {
        return -1;
    }
}

struct MP3HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using MP3Handle = std::unique_ptr<mpg123_handle, MP3HandleDeleter>;

// Every frame as it is: no gapless trimming (the info frame, when there is one, decodes as the silent
// frame it is, and the encoder's delay and padding stay), float samples at the stream's own rate and
// channel count, and no limit on how far the decoder searches for the next frame after damage.
MP3Handle OpenDecoder(YMP3DecodeContext& context) {
    MP3Handle handle(mpg123_new(nullptr, nullptr));
    if (!handle) throw std::bad_alloc();
    mpg123_handle* h = handle.get();
    mpg123_param(h, MPG123_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME | MPG123_IGNORE_STREAMLENGTH, 0);
    mpg123_param(h, MPG123_RESYNC_LIMIT, -1, 0);
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_replace_reader_handle(h, MP3ReadCallback, MP3SeekCallback, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, &context) != MPG123_OK)
        return nullptr;
    return handle;
}

// The samples a stream of the first frame's bit rate holds, with a margin, bounded by a generous
// number of samples per byte so that a forged rate cannot ask for much more than the file can give.
int64_t EstimatedSamples(const YMP3DecodeContext& context, mpg123_handle* handle) {
    mpg123_frameinfo info{};
    if (context.inputSize < 0 || mpg123_info(handle, &info) != MPG123_OK || info.bitrate <= 0) return 0;
    const double seconds = static_cast<double>(context.inputSize) * 8.0 / (info.bitrate * 1000.0);
    const int64_t estimate = static_cast<int64_t>(seconds * static_cast<double>(info.rate) * 1.02) + 4608;
    return std::min<int64_t>(estimate, context.inputSize * 16 + 4608);
}

// Starts backing the next window of the reserved blocks once the filling is half-way into the last
// one, up to the blocks' end.
void BackAhead(YMP3DecodeContext& context) {
    if (context.backedChannels == 0 || context.backedTo >= context.backedEnd ||
        context.channel[0].GetLength() < context.backedTo - kBackingWindow / 2)
        return;
    const int64_t end = std::min(context.backedTo + kBackingWindow, context.backedEnd);
    platform::LargeBlockRange ranges[2] = {};
    for (int32_t c = 0; c < context.backedChannels; ++c) {
        auto* block = static_cast<uint8_t*>(context.channel[c].GetReservedRange().block);
        ranges[c] = {block + context.backedTo * int64_t{sizeof(float)},
                     static_cast<size_t>(end - context.backedTo) * sizeof(float)};
    }
    context.backedTo = end;
    context.populator.Start(std::span<const platform::LargeBlockRange>(ranges, context.backedChannels));
}

// Backs the first window of channels whose reservation is long.
void BackFirstWindow(YMP3DecodeContext& context, int64_t reserved) {
    if (reserved < kBackedReservation) return;
    context.backedChannels = context.channels;
    context.backedTo = 0;
    context.backedEnd = reserved;
    BackAhead(context);
}

// Whether the frame fits the channels' blocks as they are (channel 1 padded up to channel 0 first).
bool FitsReservation(const YMP3DecodeContext& context, int32_t frames) {
    const int32_t start = context.channel[0].GetLength();
    return context.channel[0].HasRoomFor(frames) &&
           (context.channels == 1 ||
            context.channel[1].HasRoomFor(start - context.channel[1].GetLength() + frames));
}

// One decoded frame of interleaved floats, split into the channels and clamped to [-1, 1] there. A
// stream that changes its channel count continues at channel 0's length; channel 1 is filled with
// silence up to there.
void AppendFrame(YMP3DecodeContext& context, const float* samples, int32_t frames) {
    const int32_t start = context.channel[0].GetLength();
    // A stream longer than its reservation moves the blocks that are being backed.
    if (context.backedChannels > 0 && !FitsReservation(context, frames)) {
        context.populator.Finish();
        context.backedChannels = 0;
    }
    if (context.channels == 1) {
        float* out = context.channel[0].Append(frames);
        ClampF(out, samples, frames, -1.0F, 1.0F);
        context.channel[0].Commit(frames);
    } else {
        context.channel[1].PadTo(start);
        float* left = context.channel[0].Append(frames);
        float* right = context.channel[1].Append(frames);
        DeinterleavePairsF(left, right, samples, 2 * frames);
        ClampF(left, left, frames, -1.0F, 1.0F);
        ClampF(right, right, frames, -1.0F, 1.0F);
        context.channel[0].Commit(frames);
        context.channel[1].Commit(frames);
    }
    BackAhead(context);
}

// Where the frames taken so far leave the stream: where the next frame begins, and the version, layer
// and rate of the last one.
struct FrameStep {
    int64_t next = -1;
    int version = -1;
    int layer = -1;
    long rate = -1;
};

// Damaged frames are skipped inside the decoder, which goes on with the next intact one; only the end
// of the input or a failure it cannot get past ends the decoding.
void DecodeFrames(YMP3DecodeContext& context, mpg123_handle* handle) {
    bool reserved = false;
    FrameStep step;
    for (;;) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(handle, &frameNumber, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            context.outputRate = static_cast<int32_t>(rate);
            context.outputChannels = std::clamp(channels, 1, 2);
            continue;
        }
        if (result != MPG123_OK) return;
        if (bytes == 0 || context.outputChannels == 0) continue;
        // A frame found by searching (the first one, or one after damage), or one that changes the
        // stream's version, layer or rate, counts only when a frame like it follows: damaged data
        // often holds a header-like pattern, whose "frame" would be noise of another format.
        const int64_t at = mpg123_framepos(handle);
        mpg123_frameinfo info{};
        const int64_t next =
            mpg123_info(handle, &info) == MPG123_OK && info.framesize > 0 ? at + info.framesize : -1;
        const bool inStep = at == step.next && info.version == step.version && info.layer == step.layer &&
                            info.rate == step.rate;
        if (!inStep && next > at && !StreamGoesOnAfter(context, at, next)) continue;
        step = FrameStep{next, info.version, info.layer, info.rate};
        context.sampleRate = context.outputRate;
        context.channels = context.outputChannels;
        const int32_t frames =
            static_cast<int32_t>(bytes / sizeof(float) / static_cast<size_t>(context.channels));
        try {
            if (!reserved) {
                const int64_t estimate = EstimatedSamples(context, handle);
                for (int32_t c = 0; c < context.channels; ++c) context.channel[c].Reserve(estimate);
                reserved = true;
                BackFirstWindow(context, estimate);
            }
            AppendFrame(context, reinterpret_cast<const float*>(audio), frames);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

} // namespace

void YSampleBuffer::LoadMP3(YStream& stream) {
    Free();
    YMP3DecodeContext context;
    context.stream = &stream;
    context.start = stream.GetPosition();
    context.inputSize = RemainingBytes(stream, context.start);
    context.window = std::make_unique<uint8_t[]>(kWindowBytes);
    if (MP3Handle handle = OpenDecoder(context)) DecodeFrames(context, handle.get());
    context.populator.Finish();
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
