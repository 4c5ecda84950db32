// Byte blocks held by variants: storing them (optionally deflated) and writing them out again,
// also from a text that holds a block text.

#include "core/values/YVariant.h"

#include "core/values/YBlockText.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"

#include <algorithm>

namespace {

constexpr int64_t kChunkSize = 65536;
constexpr int32_t kBestQuality = 100; // zlib level 9

// Inflates up to maxCount bytes from the source into the target in chunks, stopping at an empty or
// short read; returns the number written.
int64_t InflateInto(YStream& source, YStream& target, int64_t maxCount) {
    YZLIBStream inflater;
    inflater.Init(&source, false, kBestQuality);
    uint8_t chunk[kChunkSize];
    int64_t total = 0;
    while (total < maxCount) {
        const int64_t asked = std::min(kChunkSize, maxCount - total);
        const int64_t read = inflater.Read(chunk, asked);
        if (read > 0) {
            target.Write(chunk, read);
            total += read;
        }
        if (read < kChunkSize) break;
    }
    inflater.End();
    return total;
}

} // namespace

void YVariant::SetData(const void* data, int64_t size, bool packed) {
    Clear();
    if (size <= 0) return;
    YMemoryStream bytes;
    if (packed) {
        YZLIBStream deflater;
        deflater.Init(&bytes, true, kBestQuality);
        deflater.Write(data, size);
        deflater.FinishDeflate();
        deflater.End();
    } else {
        bytes.Write(data, size);
    }
    YBufferRecordPtr record(TakeBufferRecord());
    bytes.DetachBuffer(*record);
    AdoptBlock(std::move(record), packed);
}

int64_t YVariant::ReadData(YStream& target, bool inflate, bool dollar, int64_t maxCount) const {
    maxCount = std::max<int64_t>(maxCount, 0);
    if (m_kind == kBlock) {
        const int64_t size = m_block ? m_block->GetSize() : 0;
        if (!IsPacked()) {
            const int64_t count = std::min(size, maxCount);
            if (count > 0) target.Write(m_block->GetData(), count);
            return count;
        }
        YMemoryStream packedBytes;
        if (m_block) packedBytes.AttachBuffer(m_block->GetData(), size);
        return InflateInto(packedBytes, target, maxCount);
    }
    if (m_kind != kText) throw YException("Not a buffer variant.", YErrorCode::General);

    YMemoryStream decoded;
    DecodeTextToStream(decoded, YString(m_text), dollar ? YBlockTextMark::Dollar : YBlockTextMark::Plain);
    decoded.Seek(0, YStream::kFromStart);
    if (!inflate) return CopyStream(decoded, target, maxCount);
    try {
        YMemoryStream inflated;
        InflateInto(decoded, inflated, maxCount);
        inflated.Seek(0, YStream::kFromStart);
        return CopyStream(inflated, target, inflated.GetSize());
    } catch (const YException&) {
        // Not zlib data after all: the text held the bytes themselves.
        decoded.Seek(0, YStream::kFromStart);
        return CopyStream(decoded, target, maxCount);
    }
}
