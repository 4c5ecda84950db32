#include "system/streams/YMD5Stream.h"

#include "kernels/hash/MD5Rounds.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// a + f(b, c, d) for the round functions F, G, H and I, in forms with fewer operations than their
// definitions. b is the word the step before produced; G adds its two disjoint halves separately
// so that the half without b need not wait for it.
template <int Round> inline uint32_t AddMix(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if constexpr (Round == 0) return a + (d ^ (b & (c ^ d)));
    if constexpr (Round == 1) return (a + (c & ~d)) + (b & d);
    if constexpr (Round == 2) return a + (b ^ c ^ d);
    if constexpr (Round == 3) return a + (c ^ (b | ~d));
}

// One step. The roles of the four words turn by one place per step, so the words never move.
template <int Step> inline void MD5Step(uint32_t (&v)[4], const uint32_t (&x)[16]) {
    constexpr int a = (4 - Step % 4) % 4;
    constexpr int b = (a + 1) % 4;
    constexpr int c = (a + 2) % 4;
    constexpr int d = (a + 3) % 4;
    const uint32_t sum =
        AddMix<Step / 16>(v[a] + x[md5rounds::WordIndex(Step)] + md5rounds::kSines[Step], v[b], v[c], v[d]);
    v[a] = v[b] + std::rotl(sum, md5rounds::kRotations[Step / 16][Step % 4]);
}

template <std::size_t... Steps>
inline void MD5Steps(uint32_t (&v)[4], const uint32_t (&x)[16], std::index_sequence<Steps...>) {
    (MD5Step<static_cast<int>(Steps)>(v, x), ...);
}

void StoreLittleEndian32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

YMD5Stream::YMD5Stream() { Reset(); }

void YMD5Stream::Reset() {
    YHashStream::Reset();
    m_bitCount = 0;
    m_state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
}

void YMD5Stream::Transform(const uint8_t* block) {
    uint32_t x[16];
    std::memcpy(x, block, sizeof(x));
    if constexpr (std::endian::native == std::endian::big)
        for (uint32_t& word : x) word = __builtin_bswap32(word);
    uint32_t v[4] = {m_state[0], m_state[1], m_state[2], m_state[3]};
    MD5Steps(v, x, std::make_index_sequence<64>());
    for (int i = 0; i < 4; ++i) m_state[i] += v[i];
}

void YMD5Stream::Write(const void* data, int64_t count) {
    if (count <= 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int64_t used = static_cast<int64_t>((m_bitCount >> 3) % kBlockSize);
    // The length is kept modulo 2^64 bits, as MD5 defines it.
    m_bitCount += static_cast<uint64_t>(count) << 3;
    if (used > 0) {
        const int64_t take = std::min<int64_t>(kBlockSize - used, count);
        std::memcpy(m_block + used, bytes, static_cast<std::size_t>(take));
        if (used + take < kBlockSize) return;
        Transform(m_block);
        bytes += take;
        count -= take;
    }
    // Whole blocks are digested where they lie.
    for (; count >= kBlockSize; count -= kBlockSize, bytes += kBlockSize) Transform(bytes);
    std::memcpy(m_block, bytes, static_cast<std::size_t>(count));
}

void YMD5Stream::Finish() {
    static constexpr uint8_t kPadding[kBlockSize] = {0x80};
    const uint64_t bitCount = m_bitCount;
    const int64_t used = static_cast<int64_t>((bitCount >> 3) % kBlockSize);
    Write(kPadding, used < 56 ? 56 - used : 120 - used);
    for (int i = 0; i < 8; ++i) m_block[56 + i] = static_cast<uint8_t>(bitCount >> (8 * i));
    Transform(m_block);
}

void YMD5Stream::WriteDigest(YStream& target) {
    uint8_t digest[kDigestSize];
    for (int i = 0; i < 4; ++i) StoreLittleEndian32(digest + 4 * i, m_state[i]);
    target.Write(digest, kDigestSize);
}
