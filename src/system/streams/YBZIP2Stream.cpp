/*
 * Fits bzlib's piecewise calls to the stream interface, in one direction per Init. Write hands the
 * caller's bytes straight to bzlib and sends what comes out to the target through m_output; Read
 * refills m_input from the source and lets bzlib write straight into the caller's buffer. A
 * compressor goes through Init, Write, Finish and End, a decompressor through Init, Read and End.
 * The bzlib state lives only from Init to Finish or End, and State() throws outside that span.
 */
#include "system/streams/YBZIP2Stream.h"

#include "core/YException.h"
#include "core/streams/YZLIBStream.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>

struct YBZIP2Stream::BzipState {
    // Allocated on the heap so that its address stays fixed: bzlib's internal state points back to
    // the bz_stream it was started with. The empty braces null the allocator pointers, which
    // selects malloc and free.
    bz_stream stream{};
};

namespace {

// bzip2 counts in 32-bit units; longer calls are fed in chunks of this size.
constexpr int64_t kLargestBzipChunk = INT_MAX;
constexpr int kWorkFactor = 30;

[[noreturn]] void ThrowInvalidContent(YErrorCode code) {
    throw YException("Source compressed stream has invalid content.", code);
}

[[noreturn]] void ThrowCompressionFailed(YErrorCode code) {
    throw YException("Data could not be compressed.", code);
}

} // namespace

YBZIP2Stream::YBZIP2Stream() = default;

YBZIP2Stream::~YBZIP2Stream() { ReleaseState(); }

// m_compress must still describe the state being freed, so Init calls this before it stores the
// new direction.
void YBZIP2Stream::ReleaseState() noexcept {
    if (!m_state) return;
    if (m_compress)
        BZ2_bzCompressEnd(&m_state->stream);
    else
        BZ2_bzDecompressEnd(&m_state->stream);
    m_state.reset();
}

YBZIP2Stream::BzipState& YBZIP2Stream::State() {
    if (!m_state)
        throw YException("BZIP2 stream has not been initialized.", YErrorCode::StreamNotInitialised);
    return *m_state;
}

void YBZIP2Stream::Init(YStream* target, bool compress, int32_t quality) {
    End();
    ReleaseState();
    m_compress = compress;
    m_target = target;
    m_total = 0;
    m_ended = false;
    if (!target) return;

    // Kept local until bzlib accepts it: after a failed start m_state stays empty, so no end
    // function runs on it.
    auto state = std::make_unique<BzipState>();
    if (compress) {
        if (BZ2_bzCompressInit(&state->stream, CompressionLevelForQuality(quality), 0, kWorkFactor) != BZ_OK)
            throw YException("Could not initialize deflating.", YErrorCode::Open);
    } else if (BZ2_bzDecompressInit(&state->stream, 0, 0) != BZ_OK) {
        throw YException("Could not initialize inflating.", YErrorCode::Open);
    }
    m_state = std::move(state);
}

void YBZIP2Stream::End() {
    if (!m_target) return;
    if (m_compress && m_state)
        throw YException("BZIP2 stream has not been terminated.", YErrorCode::ReadWrite);
    m_target = nullptr;
    if (!m_state) return;
    // An unfinished compressor has thrown above, so a state still present here belongs to a
    // decompressor.
    const int result = BZ2_bzDecompressEnd(&m_state->stream);
    m_state.reset();
    if (result != BZ_OK) ThrowInvalidContent(YErrorCode::ReadWrite);
}

void YBZIP2Stream::Write(const void* data, int64_t count) {
    if (!m_compress) return YStream::Write(data, count);
    if (count <= 0) return;
    bz_stream& stream = State().stream;
    const auto* bytes = static_cast<const char*>(data);
    for (int64_t done = 0; done < count;) {
        // A count of 3,000,000,000 goes in as 2,147,483,647 bytes, then 852,516,353.
        const int64_t chunk = std::min(count - done, kLargestBzipChunk);
        stream.next_in = const_cast<char*>(bytes + done);
        stream.avail_in = static_cast<unsigned int>(chunk);
        // Runs until the chunk is taken in, not until all output is out: bzlib may hold data back
        // until a later call or Finish.
        do {
            stream.next_out = reinterpret_cast<char*>(m_output);
            stream.avail_out = kOutputSize;
            // bzip2 reports a call without progress as an error, so this loop always ends.
            if (BZ2_bzCompress(&stream, BZ_RUN) != BZ_RUN_OK) ThrowCompressionFailed(YErrorCode::ReadWrite);
            const int64_t produced = kOutputSize - static_cast<int64_t>(stream.avail_out);
            if (produced > 0) m_target->Write(m_output, produced);
        } while (stream.avail_in > 0);
        done += chunk;
    }
    m_total += count;
}

void YBZIP2Stream::Finish() {
    if (!m_compress) return;
    bz_stream& stream = State().stream;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    int result;
    // Only the end of the stream ends the loop: stopping at a piece that was not filled while
    // bzip2 still holds output would cut the data off.
    do {
        // With 40,000 bytes still held, the target gets pieces of 16384, 16384 and 7232.
        stream.next_out = reinterpret_cast<char*>(m_output);
        stream.avail_out = kOutputSize;
        result = BZ2_bzCompress(&stream, BZ_FINISH);
        if (result != BZ_FINISH_OK && result != BZ_STREAM_END) ThrowCompressionFailed(YErrorCode::General);
        const int64_t produced = kOutputSize - static_cast<int64_t>(stream.avail_out);
        if (produced > 0) m_target->Write(m_output, produced);
    } while (result != BZ_STREAM_END);
    result = BZ2_bzCompressEnd(&stream);
    // Dropped before the result is checked, so the destructor cannot end the same state twice.
    m_state.reset();
    if (result != BZ_OK) ThrowCompressionFailed(YErrorCode::General);
}

void YBZIP2Stream::FillInput(BzipState& state) {
    // This may take bytes that follow the compressed data; they are not given back, so the source
    // can end up past it.
    const int64_t read = m_target->Read(m_input, kInputSize);
    // The source ended before the compressed data did.
    if (read <= 0) ThrowInvalidContent(YErrorCode::General);
    state.stream.next_in = reinterpret_cast<char*>(m_input);
    state.stream.avail_in = static_cast<unsigned int>(read);
}

// Returns less than count only at the end of the compressed data: 10,000 bytes read in blocks of
// 8192 give 8192, 1808, then 0.
int64_t YBZIP2Stream::Read(void* buffer, int64_t count) {
    if (m_compress) return YStream::Read(buffer, count);
    if (count <= 0 || m_ended) return 0;
    BzipState& state = State();
    bz_stream& stream = state.stream;
    auto* out = static_cast<char*>(buffer);
    int64_t delivered = 0;
    while (true) {
        if (stream.avail_in == 0) FillInput(state);
        const int64_t room = std::min(count - delivered, kLargestBzipChunk);
        const unsigned int pending = stream.avail_in;
        stream.next_out = out + delivered;
        stream.avail_out = static_cast<unsigned int>(room);
        const int result = BZ2_bzDecompress(&stream);
        const int64_t produced = room - static_cast<int64_t>(stream.avail_out);
        delivered += produced;
        if (result == BZ_STREAM_END) {
            m_total += delivered;
            m_ended = true;
            return delivered;
        }
        // A call that neither took input nor gave output would repeat for ever.
        if (result != BZ_OK || (produced == 0 && stream.avail_in == pending))
            ThrowInvalidContent(YErrorCode::ReadWrite);
        if (delivered == count) {
            m_total += count;
            return count;
        }
    }
}

void YBZIP2Stream::Flush() {
    if (!m_target) return;
    m_target->Flush();
}
