#include "core/streams/YZLIBStream.h"

#include "core/YException.h"
#include "kernels/signal/ScramblerKernel.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

struct YZLIBStream::ZlibState {
    z_stream stream{};
};

namespace {

// zlib counts in 32-bit units; longer calls are fed in chunks of this size.
constexpr int64_t kLargestZlibChunk = INT_MAX;

[[noreturn]] void ThrowInvalidContent(YErrorCode code) {
    throw YException("Source compressed stream has invalid content.", code);
}

[[noreturn]] void ThrowCompressionFailed() {
    throw YException("Data could not be compressed.", YErrorCode::ReadWrite);
}

} // namespace

int32_t CompressionLevelForQuality(int32_t quality) {
    // In 64 bits, so that the lowest quality does not overflow.
    return static_cast<int32_t>(std::clamp<int64_t>((int64_t{quality} - 1) / 10, 0, 9));
}

YZLIBStream::YZLIBStream() = default;

YZLIBStream::~YZLIBStream() { ReleaseState(); }

void YZLIBStream::ReleaseState() noexcept {
    if (!m_state) return;
    if (m_deflate)
        deflateEnd(&m_state->stream);
    else
        inflateEnd(&m_state->stream);
    m_state.reset();
}

z_stream_s& YZLIBStream::State() {
    if (!m_state) throw YException("ZLIB stream has not been initialized.", YErrorCode::StreamNotInitialised);
    return m_state->stream;
}

void YZLIBStream::Init(YStream* target, bool deflate, int32_t quality) {
    End();
    ReleaseState();
    m_deflate = deflate;
    m_target = target;
    m_total = 0;
    m_ended = false;
    m_key = kInitialScrambleKey;
    if (!target) return;

    auto state = std::make_unique<ZlibState>();
    if (deflate) {
        if (deflateInit(&state->stream, CompressionLevelForQuality(quality)) != Z_OK)
            throw YException("Could not initialize deflating.", YErrorCode::Open);
    } else if (inflateInit(&state->stream) != Z_OK) {
        throw YException("Could not initialize inflating.", YErrorCode::Open);
    }
    m_state = std::move(state);
}

void YZLIBStream::End() {
    if (!m_target) return;
    if (m_deflate && m_state) throw YException("ZLIB stream has not been terminated.", YErrorCode::ReadWrite);
    m_target = nullptr;
    if (!m_state) return;
    const int result = inflateEnd(&m_state->stream);
    m_state.reset();
    if (result != Z_OK) ThrowInvalidContent(YErrorCode::ReadWrite);
}

void YZLIBStream::ScrambleInPlace(uint8_t* bytes, int64_t count) {
    if (m_scrambled) ScrambleBytes(bytes, static_cast<int32_t>(count), &m_key);
}

int YZLIBStream::DeflatePieces(z_stream_s& stream, int flush) {
    int result;
    do {
        stream.next_out = m_output;
        stream.avail_out = kChunkSize;
        result = deflate(&stream, flush);
        // A buffer error only says that nothing was left to do.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) ThrowCompressionFailed();
        const int64_t produced = kChunkSize - static_cast<int64_t>(stream.avail_out);
        if (produced > 0) {
            ScrambleInPlace(m_output, produced);
            m_target->Write(m_output, produced);
        }
    } while (stream.avail_out == 0);
    return result;
}

void YZLIBStream::Write(const void* data, int64_t count) {
    if (!m_deflate) return YStream::Write(data, count);
    if (count <= 0) return;
    z_stream& stream = State();
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int64_t done = 0; done < count;) {
        const int64_t chunk = std::min(count - done, kLargestZlibChunk);
        stream.next_in = const_cast<Bytef*>(bytes + done);
        stream.avail_in = static_cast<uInt>(chunk);
        DeflatePieces(stream, Z_NO_FLUSH);
        // deflate takes all of its input once it leaves room in the output; input left over
        // would be lost silently.
        if (stream.avail_in != 0) ThrowCompressionFailed();
        done += chunk;
    }
    m_total += count;
}

void YZLIBStream::FinishDeflate() {
    if (!m_deflate) return;
    z_stream& stream = State();
    stream.next_in = nullptr;
    stream.avail_in = 0;
    // Anything but the end of the stream means the trailer was not written: the data would not
    // read back, so it is an error and the state stays for End to report.
    if (DeflatePieces(stream, Z_FINISH) != Z_STREAM_END) ThrowCompressionFailed();
    const int result = deflateEnd(&stream);
    m_state.reset();
    if (result != Z_OK) ThrowCompressionFailed();
}

void YZLIBStream::FillInput(z_stream_s& stream) {
    const int64_t read = m_target->Read(m_input, kChunkSize);
    // The source ended before the compressed data did.
    if (read <= 0) ThrowInvalidContent(YErrorCode::General);
    ScrambleInPlace(m_input, read);
    stream.next_in = m_input;
    stream.avail_in = static_cast<uInt>(read);
}

int64_t YZLIBStream::Read(void* buffer, int64_t count) {
    if (m_deflate) return YStream::Read(buffer, count);
    if (count <= 0 || m_ended) return 0;
    z_stream& stream = State();
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t delivered = 0;
    while (true) {
        if (stream.avail_in == 0) FillInput(stream);
        const int64_t room = std::min(count - delivered, kLargestZlibChunk);
        stream.next_out = out + delivered;
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        delivered += room - static_cast<int64_t>(stream.avail_out);
        if (result == Z_STREAM_END) {
            m_total += delivered;
            m_ended = true;
            return delivered;
        }
        // Besides damaged data, a preset dictionary and lack of memory, this catches a call that
        // made no progress with input and room at hand, which would otherwise repeat for ever.
        if (result != Z_OK) ThrowInvalidContent(YErrorCode::ReadWrite);
        if (delivered == count) {
            m_total += count;
            return count;
        }
    }
}

void YZLIBStream::Seek(int64_t offset, YSeekOrigin origin) {
    if (!m_deflate && offset == 0 && origin == kFromStart && m_target) {
        YStream* source = m_target;
        source->Seek(0, kFromStart);
        Init(source, false, 100);
        return;
    }
    YStream::Seek(offset, origin);
}

void YZLIBStream::Flush() {
    if (!m_target) return;
    m_target->Flush();
}
