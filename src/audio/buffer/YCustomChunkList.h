#pragma once

#include "core/values/YBuffer.h"

#include <cstdint>
#include <vector>

class YStream;

// The chunks of a WAV file other than "fmt " and "data", kept with the samples loaded from it.
// Each chunk is one record of the program-wide YBuffer pool holding the 4-byte identifier, the
// body length rounded up to even (32-bit little-endian) and that many body bytes. The first bytes
// of the "inst" and "smpl" chunks and the first loop of "smpl" are kept apart as well.
class YCustomChunkList {
public:
    YCustomChunkList() = default;
    YCustomChunkList(const YCustomChunkList&) = delete;
    YCustomChunkList& operator=(const YCustomChunkList&) = delete;
    ~YCustomChunkList() { Clear(); }

    // Walks the chunks of a RIFF/WAVE stream from its current position (its start) and keeps them;
    // a chunk above 1 MiB ends the walk. The chunks kept before a failure stay.
    void Read(YStream& stream);
    // Returns every chunk record to the pool and zeroes the fields.
    void Clear() noexcept;

    int32_t GetCount() const { return static_cast<int32_t>(m_chunks.size()); }
    const YBuffer& GetChunk(int32_t index) const { return *m_chunks[static_cast<size_t>(index)]; }

    bool instSeen = false;
    bool smplSeen = false;
    bool loopSeen = false;
    uint8_t inst[7] = {};
    uint8_t smpl[36] = {};
    uint8_t firstLoop[24] = {};

private:
    std::vector<YBufferRecordPtr> m_chunks;
};
