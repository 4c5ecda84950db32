#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "core/Forward.h"

#include <cstdint>

// The security info of a downloadable file: the text file "<file>.md5" beside it. Line 1 holds the
// MD5 of the whole file, line 2 its size in bytes, line 3 is not interpreted, and from line 4 on
// there is one MD5 per block of 1 MiB, in block order, up to the end or the first empty line.
class YSecurityInfo {
public:
    static constexpr int64_t kBlockSize = 1048576;

    // What reading found.
    static constexpr int32_t kValid = 0;
    static constexpr int32_t kZeroSize = 1;   // line 2 reads as 0
    static constexpr int32_t kUnreadable = 2; // fewer than three lines, or too few block digests

    // Reads the security info from the stream (Latin-1, one value per line).
    int32_t Read(YStream& stream);
    // Reads the file; a file that cannot be opened counts as unreadable.
    int32_t ReadFile(const YString& path);

    int64_t GetSize() const { return m_size; }
    const YString& GetFileDigest() const { return m_fileDigest; }
    int32_t GetBlockCount() const { return m_blockDigests.GetCount(); }
    // Whether the bytes are block number index of the file (they must be its whole length).
    bool VerifyBlock(int64_t index, const void* data, int64_t count) const;
    // Verifies count blocks of the file at once, block number firstIndex + i at blocks[i] with
    // sizes[i] bytes, each result in verified[i]: whole blocks are hashed side by side, several
    // times faster than one after another.
    void VerifyBlocks(int64_t firstIndex, const uint8_t* const* blocks, const int64_t* sizes, int32_t count,
                      bool* verified) const;
    // Reads the stream from its position to its end and verifies every block and the size; the
    // stream must stand at the start of the file.
    bool VerifyStream(YStream& stream, void* buffer) const;
    // Whether the file on disk is complete and every block matches.
    bool VerifyFile(const YString& path) const;

    // The number of blocks a file of the size has.
    static int64_t BlockCountFor(int64_t size) { return size / kBlockSize + (size % kBlockSize > 0 ? 1 : 0); }
    // The upper-case hexadecimal MD5 of the bytes.
    static YString DigestText(const void* data, int64_t count);
    // The size on line 2: an optional "-" and decimal digits read up to the first other
    // character; nothing is skipped before the number. False when the number does not fit in
    // 63 bits (the size is then left as it was).
    static bool ReadSizeLine(const YString& line, int64_t& size);

private:
    YString m_fileDigest;
    int64_t m_size = 0;
    YStringArray m_blockDigests;
};
