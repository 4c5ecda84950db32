#pragma once

#include "system/streams/YHashStream.h"

#include <array>
#include <cstdint>

// The MD5 message digest of everything written. A new stream is already reset; Reset starts
// another message, Finish ends one (once), and the digest is read with WriteDigest or GetState.
class YMD5Stream : public YHashStream {
public:
    static constexpr int32_t kDigestSize = 16;

    YMD5Stream();

    // Takes any piece sizes; transforms each 64-byte block as it fills.
    void Write(const void* data, int64_t count) override;
    void Reset() override;
    // Pads the message and appends its bit length, then transforms the last block.
    void Finish() override;
    // The 16 digest bytes: the chaining words A, B, C, D, each little-endian.
    void WriteDigest(YStream& target) override;
    int32_t GetDigestSize() const override { return kDigestSize; }

    // The four chaining words A, B, C, D; the digest once Finish has run.
    const std::array<uint32_t, 4>& GetState() const { return m_state; }

private:
    static constexpr int32_t kBlockSize = 64;

    // The 64 steps of the compression function over one block.
    void Transform(const uint8_t* block);

    uint64_t m_bitCount = 0;
    uint8_t m_block[kBlockSize]{};
    std::array<uint32_t, 4> m_state;
};
