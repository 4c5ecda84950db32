#pragma once

#include <cstdint>
#include <vector>

// One zlib stream compressed in independent blocks, so that the blocks of a large file can be
// compressed on several threads at once. Each block is raw deflate data primed with the last
// 32 KiB before it as its dictionary and ended with a full flush (the last block ends the
// deflate data instead); laid end to end behind the zlib header and followed by the Adler-32 of
// all the data, they are one ordinary zlib stream that any inflater reads.
namespace zlibblocks {

// The dictionary a block is primed with: the last bytes before it, at most this many.
constexpr int64_t kDictionarySize = 32768;

// The two header bytes of a zlib stream at the compression level of the quality (as YZLIBStream
// writes them).
void Header(int32_t quality, uint8_t out[2]);

// Appends the block's compressed bytes to `out` at the compression level of the quality.
void DeflateBlock(const uint8_t* dictionary, int64_t dictionarySize, const uint8_t* data, int64_t size, bool last,
                  int32_t quality, std::vector<uint8_t>& out);

// The Adler-32 of the bytes, and of two runs of bytes laid end to end from theirs.
uint32_t Adler32(const uint8_t* data, int64_t size);
uint32_t CombineAdler32(uint32_t first, uint32_t second, int64_t secondSize);

// The four trailer bytes of a zlib stream whose data has the Adler-32.
void Trailer(uint32_t adler, uint8_t out[4]);

} // namespace zlibblocks
