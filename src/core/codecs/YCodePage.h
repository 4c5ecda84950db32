#pragma once

#include "core/codecs/YCodec.h"
#include "core/containers/YHashMap.h"

#include <atomic>
#include <cstdint>

// A single-byte code page: bytes below 128 are ASCII, the others come from the table.
struct YCodePage {
    // The page's own name, then its aliases, ended by a null pointer.
    const char* names[7];
    // The character of byte 128 + i; U+FFFD where the page leaves the byte undefined.
    char16_t characters[128];
};

// One pair of a code page's reverse map: a character and the byte that gives it.
struct YCharByteEntry {
    char16_t key;
    uint8_t byte;
};

struct YCharKeyTraits {
    using Key = char16_t;
    static uint32_t Hash(char16_t character) { return character; }
    using Order = YNumericKeyOrder;
};

// Character to byte: 32 buckets chosen by the character's low five bits, each in character order
// with four entries inside the bucket, so the 128 characters of a page rarely allocate beyond
// the bucket table.
using YCharByteMap = ymap::YHashTable<YCharByteEntry, YCharKeyTraits>;

namespace ycodec {

inline constexpr int32_t kCodePageCount = 28;
// In registry order.
extern const YCodePage kCodePages[kCodePageCount];

} // namespace ycodec

// A code page's reverse map and whether it is complete. Built by the first encoding with the
// page, kept until the registry is released.
struct YCodePageReverseMap {
    YCharByteMap map;
    std::atomic<bool> built{false};
};

// A codec over one code page: bytes below 128 are ASCII, the others go through the page's table
// (undefined bytes give U+FFFD); a zero byte ends the text or the line. Encoding goes through the
// reverse map and drops the characters that the page cannot represent.
class YCodePageCodec final : public YCodec {
public:
    constexpr YCodePageCodec(const YCodePage& page, YCodePageReverseMap& reverse)
        : m_page(&page), m_reverse(&reverse) {}

    // The page's own name.
    YString GetName() const override;
    YString DecodeBuffer(const YBuffer& block) const override;
    YBuffer EncodeBuffer(const YString& text, bool terminator) const override;
    void ReadHeader(YStream& stream) const override;
    void WriteHeader(YStream& stream) const override;
    bool ReadText(YTextStreamBuffer& buffer, YString& text) const override;
    void WriteText(YTextStreamBuffer& buffer, const YString& text) const override;

    const YCodePage& GetPage() const { return *m_page; }
    // The reverse map, built on first use; threads that need it first at the same time build it
    // once between them.
    const YCharByteMap& GetReverseMap() const;
    // True while the reverse map is built.
    bool HasReverseMap() const { return m_reverse->built.load(std::memory_order_acquire); }

    // Frees the reverse map; the next encoding builds it again. Only while no thread uses it.
    void ReleaseReverseMap() const noexcept;

private:
    const YCodePage* m_page;
    YCodePageReverseMap* m_reverse;
};

namespace ycodec {

// The codec of the page at index (registry order).
const YCodePageCodec& GetCodePageCodec(int32_t index);
// The code-page codec with this name or alias (case ignored), or null. The name table is filled
// on the first call, once, whichever threads call first.
const YCodePageCodec* FindCodePageCodec(const YString& name);
// Empties the name table and frees every reverse map, at the framework's shut-down. The table
// is not filled again, so code-page names are no longer found afterwards; a later encoding with
// a codec already found builds its map again.
void ReleaseCodecRegistry() noexcept;

} // namespace ycodec
