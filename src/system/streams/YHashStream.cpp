#include "system/streams/YHashStream.h"

#include "core/YException.h"

#include <algorithm>
#include <cstring>

YHashStream::YHashStream() = default;

YHashStream::~YHashStream() = default;

void YHashStream::SetBlockSize(int64_t size) {
    m_block = size > 0 ? std::make_unique<uint8_t[]>(static_cast<std::size_t>(size)) : nullptr;
    m_blockSize = size > 0 ? size : 0;
    m_buffered = 0;
}

namespace {

// The kernel's read-ahead window, and small enough to stay in the second-level cache between the
// copy out of the page cache and the digest; a piece of 1 MiB leaves the cache before it is read.
constexpr int64_t kReadPiece = 128 * 1024;

} // namespace

int64_t YHashStream::WriteFromStream(YStream& source) {
    const auto piece = std::make_unique<uint8_t[]>(static_cast<std::size_t>(kReadPiece));
    int64_t total = 0;
    for (;;) {
        const int64_t read = source.Read(piece.get(), kReadPiece);
        if (read <= 0) break;
        Write(piece.get(), read);
        total += read;
    }
    return total;
}

void YHashStream::Write(const void* data, int64_t count) {
    if (m_blockSize <= 0)
        throw YException("Cryptographic hash stream has not been initialized.", YErrorCode::General);
    if (count <= 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (m_buffered + count >= m_blockSize) {
        const int64_t take = m_blockSize - m_buffered;
        std::memcpy(m_block.get() + m_buffered, bytes, static_cast<std::size_t>(take));
        ProcessBlock(m_block.get());
        m_buffered = 0;
        bytes += take;
        count -= take;
    }
    std::memcpy(m_block.get() + m_buffered, bytes, static_cast<std::size_t>(count));
    m_buffered += count;
}

void YHashStream::Reset() { m_buffered = 0; }

void YHashStream::Finish() {
    if (m_buffered <= 0) return;
    std::fill(m_block.get() + m_buffered, m_block.get() + m_blockSize, uint8_t{0});
    ProcessBlock(m_block.get());
    m_buffered = 0;
}

void YHashStream::ProcessBlock(const uint8_t* /*block*/) {}
