#include "system/streams/YMD5Stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// The additive constants: the integer part of 2^32 × |sin(i + 1)|.
constexpr uint32_t kSineTable[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// The rotation of each step, four per round.
constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The message word each step adds.
constexpr int WordIndex(int step) {
    switch (step / 16) {
    case 0: return step;
    case 1: return (5 * step + 1) % 16;
    case 2: return (3 * step + 5) % 16;
    default: return (7 * step) % 16;
    }
}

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
    const uint32_t sum = AddMix<Step / 16>(v[a] + x[WordIndex(Step)] + kSineTable[Step], v[b], v[c], v[d]);
    v[a] = v[b] + std::rotl(sum, kRotations[Step / 16][Step % 4]);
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
