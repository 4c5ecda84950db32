#pragma once

#include "core/values/YBuffer.h"
#include "core/codecs/YCodec.h"
#include "core/streams/YStream.h"

#include "support/TextTestSupport.h"

#include "ByteTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// An owned block of exactly the bytes' size, so that reading past its end shows up under the
// address sanitizer.
inline YBuffer BlockOf(const Bytes& bytes) {
    YBuffer block;
    block.AssignCopy(bytes.data(), static_cast<int64_t>(bytes.size()));
    return block;
}

inline Bytes BytesOf(const YBuffer& block) {
    return block.GetSize() > 0 ? Bytes(block.GetData(), block.GetData() + block.GetSize()) : Bytes();
}

inline YString TextOf(const std::u16string& chars) {
    return YString(chars.data(), static_cast<int32_t>(chars.size()));
}

// Hands out its input at most piece bytes per read and records every write.
class ScriptedStream : public YStream {
public:
    explicit ScriptedStream(Bytes input = {}, int64_t piece = INT64_MAX)
        : m_input(std::move(input)), m_piece(piece) {}

    int64_t Read(void* buffer, int64_t count) override {
        const int64_t left = static_cast<int64_t>(m_input.size()) - m_position;
        const int64_t n = std::min({count, m_piece, left});
        if (n <= 0) return 0;
        std::memcpy(buffer, m_input.data() + m_position, static_cast<std::size_t>(n));
        m_position += n;
        return n;
    }
    void Write(const void* data, int64_t count) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        writes.emplace_back(bytes, bytes + count);
    }

    // Every written byte in order.
    Bytes Written() const {
        Bytes all;
        for (const Bytes& piece : writes) all.insert(all.end(), piece.begin(), piece.end());
        return all;
    }

    std::vector<Bytes> writes;

private:
    Bytes m_input;
    int64_t m_piece;
    int64_t m_position = 0;
};

// A buffered view of a stream over storage of the given capacity.
struct BufferedStream {
    BufferedStream(YStream& stream, int32_t capacity)
        : storage(static_cast<std::size_t>(std::max(capacity, 0))) {
        buffer.stream = &stream;
        buffer.data = storage.empty() ? nullptr : storage.data();
        buffer.capacity = capacity;
        buffer.borrowed = true;
    }
    // The bytes waiting in the buffer.
    Bytes Pending() const { return Bytes(storage.begin(), storage.begin() + buffer.count); }

    Bytes storage;
    YTextStreamBuffer buffer;
};

// Every line the codec reads from the bytes, until ReadText answers false.
inline std::vector<std::u16string> ReadLines(const YCodec& codec, const Bytes& input, int32_t capacity,
                                             int64_t piece = INT64_MAX) {
    ScriptedStream stream(input, piece);
    BufferedStream buffered(stream, capacity);
    std::vector<std::u16string> lines;
    YString line = "stale";
    while (codec.ReadText(buffered.buffer, line) && lines.size() < 1000) lines.push_back(Text(line));
    if (!line.IsEmpty()) lines.push_back(u"<text left after false>");
    return lines;
}
