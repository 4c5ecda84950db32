/*
 * Parses the digest list that accompanies a download and checks data against it block by block.
 * Read fills the size and the block digests that the verify methods compare with, so their answers
 * count only after it has returned kValid. VerifyFile opens a file and hands it to VerifyStream,
 * which cuts it into blocks for VerifyBlock; VerifyBlocks takes blocks that are already in memory.
 * ReadFile and VerifyFile turn a YException into a plain result, while VerifyStream lets one from
 * its stream pass.
 */
#include "delivery/YSecurityInfo.h"

#include "core/YException.h"
#include "core/streams/YStream.h"
#include "system/streams/YFileStream.h"
#include "system/streams/YMD5Stream.h"
#include "core/streams/YMemoryStream.h"
#include "kernels/hash/DigestKernels.h"

#include <memory>
#include <vector>

// Stops at the first character that is no digit: "2500000 x" gives 2500000 and "-5" gives -5. A
// line without a leading number gives 0, which Read then reports as kZeroSize.
bool YSecurityInfo::ReadSizeLine(const YString& line, int64_t& size) {
    const int32_t length = line.GetLength();
    int32_t at = 0;
    const bool negative = length > 0 && line.GetAt(0) == u'-';
    if (negative) ++at;
    // Checked: a size beyond 63 bits comes from a broken or hostile file and is refused.
    int64_t value = 0;
    for (; at < length && line.GetAt(at) >= u'0' && line.GetAt(at) <= u'9'; ++at) {
        if (__builtin_mul_overflow(value, int64_t(10), &value) ||
            __builtin_add_overflow(value, int64_t(line.GetAt(at) - u'0'), &value))
            return false;
    }
    size = negative ? -value : value;
    return true;
}

// The old contents go first, so an object used again cannot mix two files. A result other than
// kValid may still leave some fields filled.
int32_t YSecurityInfo::Read(YStream& stream) {
    m_fileDigest = YString();
    m_size = 0;
    m_blockDigests = YStringArray();
    try {
        YString line;
        stream.ReadLine(m_fileDigest);
        m_fileDigest.TrimLeft();
        m_fileDigest.TrimRight();
        stream.ReadLine(line);
        if (!ReadSizeLine(line, m_size)) return kUnreadable;
        if (m_size == 0) return kZeroSize;
        stream.ReadLine(line);
        while (stream.TryReadLine(line)) {
            line.TrimLeft();
            line.TrimRight();
            if (line.GetLength() == 0) break;
            m_blockDigests.Add(line);
        }
    } catch (const YException&) {
        return kUnreadable;
    }
    // A negative size or a digest list that ends before the file does cannot vouch for every
    // block; such a file is as good as unreadable and is fetched again.
    if (m_size < 0 || BlockCountFor(m_size) > m_blockDigests.GetCount()) return kUnreadable;
    // A size of 2500000 needs three digests to get here: two whole blocks and one of 402848 bytes.
    // Surplus digests are accepted.
    return kValid;
}

int32_t YSecurityInfo::ReadFile(const YString& path) {
    try {
        YFileStream file(path, YFileStream::kRead);
        return Read(file);
    } catch (const YException&) {
        return kUnreadable;
    }
}

YString YSecurityInfo::DigestText(const void* data, int64_t count) {
    YMD5Stream md5;
    md5.Write(data, count);
    md5.Finish();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    YString text;
    digest.ReadAllAsHex(text, true);
    return text;
}

bool YSecurityInfo::VerifyBlock(int64_t index, const void* data, int64_t count) const {
    if (index < 0 || index >= m_blockDigests.GetCount()) return false;
    // Case is ignored because DigestText gives upper-case digits while the list may hold
    // lower-case ones.
    return DigestText(data, count).CompareNoCase(m_blockDigests[static_cast<int32_t>(index)]) == 0;
}

void YSecurityInfo::VerifyBlocks(int64_t firstIndex, const uint8_t* const* blocks, const int64_t* sizes, int32_t count,
                                 bool* verified) const {
    // The whole blocks go to the kernel together; a last, shorter one is hashed alone.
    std::vector<const uint8_t*> whole;
    // Maps a place in the kernel's batch back to the caller's index: if only blocks 0 and 2 of
    // three are whole, this holds 0 and 2, and the second digest belongs to verified[2].
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < count; ++i) {
        if (sizes[i] == kBlockSize) {
            whole.push_back(blocks[i]);
            positions.push_back(i);
        } else {
            verified[i] = VerifyBlock(firstIndex + i, blocks[i], sizes[i]);
        }
    }
    if (whole.empty()) return;
    std::vector<uint8_t> digests(whole.size() * YMD5Stream::kDigestSize);
    MD5OfMessages(whole.data(), static_cast<int32_t>(whole.size()), kBlockSize, digests.data());
    for (size_t k = 0; k < whole.size(); ++k) {
        const int32_t i = positions[k];
        const int64_t index = firstIndex + i;
        if (index < 0 || index >= m_blockDigests.GetCount()) {
            verified[i] = false;
            continue;
        }
        YMemoryStream digest;
        digest.Write(digests.data() + k * YMD5Stream::kDigestSize, YMD5Stream::kDigestSize);
        YString text;
        digest.ReadAllAsHex(text, true);
        verified[i] = text.CompareNoCase(m_blockDigests[static_cast<int32_t>(index)]) == 0;
    }
}

// The buffer must hold kBlockSize bytes. The first block that fails ends the reading, as does data
// beyond the listed digests.
bool YSecurityInfo::VerifyStream(YStream& stream, void* buffer) const {
    int64_t position = 0;
    for (int64_t index = 0;; ++index) {
        const int64_t read = ReadFully(stream, buffer, kBlockSize);
        if (read <= 0) break;
        if (!VerifyBlock(index, buffer, read)) return false;
        position += read;
        if (read < kBlockSize) break;
    }
    // Matching blocks alone do not prove completeness: a file cut off exactly at a block boundary
    // passes each block check and is caught only by its length.
    return m_size > 0 && position == m_size;
}

bool YSecurityInfo::VerifyFile(const YString& path) const {
    try {
        YFileStream file(path, YFileStream::kRead);
        // Comparing lengths first spares hashing a file that cannot match.
        if (file.GetSize() != m_size) return false;
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBlockSize]);
        return VerifyStream(file, buffer.get());
    } catch (const YException&) {
        return false;
    }
}
