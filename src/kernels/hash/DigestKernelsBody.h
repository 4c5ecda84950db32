#pragma once

#include "kernels/hash/DigestKernels.h"
#include "kernels/hash/MD5Rounds.h"

#include <cstdint>
#include <cstring>

namespace {

// One step over all lanes; the roles of the four words turn by one place per step.
template <class Lanes, int Step>
inline void MD5LaneStep(typename Lanes::V (&v)[4], const typename Lanes::V (&x)[16]) {
    using V = typename Lanes::V;
    constexpr int a = (4 - Step % 4) % 4, b = (a + 1) % 4, c = (a + 2) % 4, d = (a + 3) % 4;
    V sum = Lanes::Add(Lanes::Add(v[a], x[md5rounds::WordIndex(Step)]), Lanes::Set(md5rounds::kSines[Step]));
    if constexpr (Step / 16 == 0) {
        sum = Lanes::Add(sum, Lanes::Xor(v[d], Lanes::And(v[b], Lanes::Xor(v[c], v[d]))));
    } else if constexpr (Step / 16 == 1) {
        sum = Lanes::Add(Lanes::Add(sum, Lanes::AndNot(v[d], v[c])), Lanes::And(v[b], v[d]));
    } else if constexpr (Step / 16 == 2) {
        sum = Lanes::Add(sum, Lanes::Xor(Lanes::Xor(v[b], v[c]), v[d]));
    } else {
        sum = Lanes::Add(sum, Lanes::Xor(v[c], Lanes::Or(v[b], Lanes::Not(v[d]))));
    }
    v[a] = Lanes::Add(v[b], Lanes::template Rotl<md5rounds::kRotations[Step / 16][Step % 4]>(sum));
}

template <class Lanes, int... Steps>
inline void MD5LaneSteps(typename Lanes::V (&v)[4], const typename Lanes::V (&x)[16],
                         std::integer_sequence<int, Steps...>) {
    (MD5LaneStep<Lanes, Steps>(v, x), ...);
}

template <class Lanes>
inline void MD5LaneTransform(typename Lanes::V (&state)[4], const typename Lanes::V (&x)[16]) {
    typename Lanes::V v[4] = {state[0], state[1], state[2], state[3]};
    MD5LaneSteps<Lanes>(v, x, std::make_integer_sequence<int, 64>());
    for (int i = 0; i < 4; ++i) state[i] = Lanes::Add(state[i], v[i]);
}

inline uint32_t LoadLittle32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Lanes::kCount messages at a time; a last group that is not full hashes its first message in the
// free lanes and keeps only the digests it was asked for.
template <class Lanes>
void MD5OfMessagesBody(const uint8_t* const* messages, int32_t count, int64_t length, uint8_t* digests) {
    using V = typename Lanes::V;
    constexpr int kCount = Lanes::kCount;
    for (int32_t first = 0; first < count; first += kCount) {
        const uint8_t* lane[kCount];
        for (int i = 0; i < kCount; ++i) lane[i] = messages[first + i < count ? first + i : first];
        V state[4] = {Lanes::Set(0x67452301), Lanes::Set(0xEFCDAB89), Lanes::Set(0x98BADCFE),
                      Lanes::Set(0x10325476)};
        V x[16];
        for (int64_t offset = 0; offset < length; offset += 64) {
            for (int w = 0; w < 16; ++w) {
                uint32_t words[kCount];
                for (int i = 0; i < kCount; ++i) words[i] = LoadLittle32(lane[i] + offset + 4 * w);
                x[w] = Lanes::Load(words);
            }
            MD5LaneTransform<Lanes>(state, x);
        }
        // The padding of a length that fills whole blocks is one block of its own, the same for
        // every lane: the end mark, zeros and the length in bits modulo 2^64.
        const uint64_t bits = uint64_t(length) << 3;
        for (int w = 0; w < 16; ++w) x[w] = Lanes::Set(0);
        x[0] = Lanes::Set(0x80);
        x[14] = Lanes::Set(uint32_t(bits));
        x[15] = Lanes::Set(uint32_t(bits >> 32));
        MD5LaneTransform<Lanes>(state, x);
        uint32_t words[4][kCount];
        for (int s = 0; s < 4; ++s) Lanes::Store(state[s], words[s]);
        for (int i = 0; i < kCount && first + i < count; ++i) {
            uint8_t* out = digests + 16 * int64_t(first + i);
            for (int s = 0; s < 4; ++s)
                for (int byte = 0; byte < 4; ++byte) out[4 * s + byte] = uint8_t(words[s][i] >> (8 * byte));
        }
    }
}

// Adler-32's modulus, and the most bytes that can be summed before the two 32-bit sums must be
// reduced (255 n (n + 1) / 2 + (n + 1) (kAdlerBase - 1) stays below 2^32).
constexpr uint32_t kAdlerBase = 65521;
constexpr int64_t kAdlerMostBeforeReduce = 5552;

// Bytes one at a time, for the tail of a run and runs shorter than a vector.
inline void Adler32Bytes(uint32_t& a, uint32_t& b, const uint8_t* data, int64_t length) {
    for (int64_t i = 0; i < length; ++i) {
        a += data[i];
        b += a;
    }
}

// Adler-32 over whole vectors of Chunk::kBytes, as many between reductions as the sums allow, and
// the last bytes one at a time. Chunk::Sum(data, chunks, a, b) adds that many vectors to the sums.
template <class Chunk> inline uint32_t Adler32Body(uint32_t adler, const uint8_t* data, int64_t length) {
    uint32_t a = (adler & 0xFFFF) % kAdlerBase, b = (adler >> 16) % kAdlerBase;
    constexpr int64_t kChunksBeforeReduce = kAdlerMostBeforeReduce / Chunk::kBytes;
    while (length >= Chunk::kBytes) {
        // No std::min: a wide unit must not define the weak copy of a shared template.
        const int64_t whole = length / Chunk::kBytes;
        const int64_t chunks = whole < kChunksBeforeReduce ? whole : kChunksBeforeReduce;
        Chunk::Sum(data, chunks, a, b);
        data += chunks * Chunk::kBytes;
        length -= chunks * Chunk::kBytes;
        a %= kAdlerBase;
        b %= kAdlerBase;
    }
    if (length > 0) {
        Adler32Bytes(a, b, data, length);
        a %= kAdlerBase;
        b %= kAdlerBase;
    }
    return b << 16 | a;
}

// CRC-32 over the reflected polynomial 0xEDB88320. The routines below work on the register, the
// checksum inverted, as zlib does between taking a value and giving one back.
struct Crc32Tables {
    uint32_t entries[8][256];
};

constexpr Crc32Tables MakeCrc32Tables() {
    Crc32Tables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables.entries[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (int t = 1; t < 8; ++t)
            tables.entries[t][n] = tables.entries[0][tables.entries[t - 1][n] & 0xFF] ^ (tables.entries[t - 1][n] >> 8);
    return tables;
}

constexpr Crc32Tables kCrc32Tables = MakeCrc32Tables();

// The register over the bytes, eight a step (entry t of a byte is its value shifted over t
// more bytes), then one at a time.
inline uint32_t Crc32Table(uint32_t c, const uint8_t* data, int64_t length) {
    const auto& e = kCrc32Tables.entries;
    for (; length >= 8; length -= 8, data += 8) {
        const uint32_t low = c ^ LoadLittle32(data);
        const uint32_t high = LoadLittle32(data + 4);
        c = e[7][low & 0xFF] ^ e[6][(low >> 8) & 0xFF] ^ e[5][(low >> 16) & 0xFF] ^ e[4][low >> 24] ^
            e[3][high & 0xFF] ^ e[2][(high >> 8) & 0xFF] ^ e[1][(high >> 16) & 0xFF] ^ e[0][high >> 24];
    }
    for (int64_t i = 0; i < length; ++i) c = e[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c;
}

} // namespace
