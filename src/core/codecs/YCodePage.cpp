#include "core/codecs/YCodePage.h"

#include "core/values/YBuffer.h"
#include "core/codecs/YCodecLoops.h"
#include "core/YUndestroyed.h"

#include <array>
#include <mutex>
#include <utility>

namespace {

// Building a reverse map is rare (once per page), so one lock serves every page.
constinit std::mutex g_reverseMapLock;

// The reverse maps and the name table are freed by ReleaseCodecRegistry at the registry's fixed
// place in the framework's exit order, and stay valid (empty) for whatever runs after it.
constinit YUndestroyed<YCodePageReverseMap[ycodec::kCodePageCount]> g_reverseMaps;

template <std::size_t... Index>
constexpr std::array<YCodePageCodec, sizeof...(Index)> MakeCodecs(std::index_sequence<Index...>) {
    return {YCodePageCodec(ycodec::kCodePages[Index], g_reverseMaps.value[Index])...};
}

constinit const std::array<YCodePageCodec, ycodec::kCodePageCount> g_codecs =
    MakeCodecs(std::make_index_sequence<ycodec::kCodePageCount>());

// Every name and alias of every page to its codec. The codecs are not the table's to delete.
constinit YUndestroyed<YStringObjectMap<const YCodePageCodec, YMapOwnership::Borrowed>> g_nameTableStorage;
auto& g_nameTable = g_nameTableStorage.value;
std::once_flag g_nameTableFilled;

void FillNameTable() {
    for (const YCodePageCodec& codec : g_codecs) {
        for (const char* const* name = codec.GetPage().names; *name; ++name)
            g_nameTable.Insert(YString::FromLiteral(*name), &codec);
    }
}

// The byte of a character, or -1 when the page has none.
int32_t ByteOf(const YCharByteMap& map, char16_t character) {
    if (character < 0x80) return character;
    const YCharByteEntry* entry = map.Find(character);
    return entry ? entry->byte : -1;
}

} // namespace

namespace ycodec {

const YCodePageCodec& GetCodePageCodec(int32_t index) { return g_codecs[static_cast<std::size_t>(index)]; }

const YCodePageCodec* FindCodePageCodec(const YString& name) {
    std::call_once(g_nameTableFilled, FillNameTable);
    return g_nameTable.Find(name);
}

void ReleaseCodecRegistry() noexcept {
    g_nameTable.RemoveAll(true);
    for (const YCodePageCodec& codec : g_codecs) codec.ReleaseReverseMap();
}

} // namespace ycodec

const YCharByteMap& YCodePageCodec::GetReverseMap() const {
    YCodePageReverseMap& reverse = *m_reverse;
    if (!reverse.built.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_reverseMapLock);
        if (!reverse.built.load(std::memory_order_relaxed)) {
            try {
                for (int32_t i = 0; i < 128; ++i)
                    reverse.map.Insert({m_page->characters[i], static_cast<uint8_t>(128 + i)});
            } catch (...) {
                // A half-built map would be built again on top of its first half.
                reverse.map.RemoveAll(true);
                throw;
            }
            reverse.built.store(true, std::memory_order_release);
        }
    }
    return reverse.map;
}

void YCodePageCodec::ReleaseReverseMap() const noexcept {
    m_reverse->built.store(false, std::memory_order_release);
    m_reverse->map.RemoveAll(true);
}

YString YCodePageCodec::GetName() const { return YString::FromLiteral(m_page->names[0]); }

YString YCodePageCodec::DecodeBuffer(const YBuffer& block) const {
    return ycodec::DecodeBlock(block.GetData(), block.GetSize(), ycodec::YTableStep{m_page->characters});
}

YBuffer YCodePageCodec::EncodeBuffer(const YString& text, bool terminator) const {
    const YCharByteMap& map = GetReverseMap();
    YBuffer block;
    block.Resize(static_cast<int64_t>(text.GetLength()) + (terminator ? 1 : 0));
    uint8_t* out = block.GetData();
    int64_t size = 0;
    text.VisitText([&](const auto* chars, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            const int32_t byte = ByteOf(map, chars[i]);
            if (byte >= 0) out[size++] = static_cast<uint8_t>(byte);
        }
    });
    if (terminator) out[size++] = 0;
    block.Resize(size);
    return block;
}

void YCodePageCodec::ReadHeader(YStream&) const {}

void YCodePageCodec::WriteHeader(YStream&) const {}

bool YCodePageCodec::ReadText(YTextStreamBuffer& buffer, YString& text) const {
    return ycodec::ReadLine(buffer, text, ycodec::YTableStep{m_page->characters});
}

void YCodePageCodec::WriteText(YTextStreamBuffer& buffer, const YString& text) const {
    const YCharByteMap& map = GetReverseMap();
    text.VisitText([&](const auto* chars, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            const int32_t byte = ByteOf(map, chars[i]);
            if (byte >= 0) ycodec::PutByte(buffer, static_cast<uint8_t>(byte));
        }
    });
}
