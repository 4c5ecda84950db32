#pragma once

#include "core/streams/YMemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The valid bytes of a memory stream.
inline std::vector<uint8_t> BytesOf(const YMemoryStream& stream, int64_t size) {
    const uint8_t* data = stream.GetData();
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

inline std::vector<uint8_t> BytesOf(YMemoryStream& stream) { return BytesOf(stream, stream.GetSize()); }

// Bytes that deflate poorly and are the same on every run.
inline std::vector<uint8_t> NoisyBytes(std::size_t count, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// A stream over fixed bytes that hands out at most a few bytes per read, as a network stream
// may, so that callers that assume full reads show it.
class YTrickleStream : public YStream {
public:
    YTrickleStream(std::vector<uint8_t> bytes, int64_t chunk) : m_bytes(std::move(bytes)), m_chunk(chunk) {}
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t n = std::min({count, m_chunk, static_cast<int64_t>(m_bytes.size()) - m_position});
        if (n <= 0) return 0;
        std::copy_n(m_bytes.begin() + m_position, n, static_cast<uint8_t*>(buffer));
        m_position += n;
        return n;
    }
    int64_t GetPosition() override { return m_position; }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_chunk;
    int64_t m_position = 0;
};
