/*
 * Manages the storage behind both string classes, moving a text between its borrowed, inline and
 * heap forms as it is assigned or made writable. Reserve and MakeWritable in the header come here
 * through Grow and Unshare when the present storage is borrowed, shared or too small. Code that
 * copies characters ends with SetLength, which writes the terminator the copy left out. The three
 * forms share one union, so a pointer still needed must be read into a local before another form
 * is written.
 */
#include "core/text/YString.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace ytext {

namespace {

struct BlockHeader {
    int32_t blockSize;
    int32_t referenceCount;
};
// HeaderFieldsOf in the header steps back two int32 fields from the characters, so padding here
// would break it.
static_assert(sizeof(BlockHeader) == 8);

// The block size is a signed 32-bit field, so the largest block is 2^30 bytes.
constexpr uint32_t kLargestBlock = 1u << 30;

BlockHeader* HeaderOf(const char16_t* chars) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(reinterpret_cast<const char*>(chars)) -
                                          sizeof(BlockHeader));
}

char16_t* CharsOf(void* block) {
    return reinterpret_cast<char16_t*>(static_cast<char*>(block) + sizeof(BlockHeader));
}

std::atomic_ref<int32_t> CountOf(const char16_t* chars) {
    return std::atomic_ref<int32_t>(HeaderOf(chars)->referenceCount);
}

} // namespace

int32_t BlockSizeFor(int32_t length) {
    if (length < 0) length = 0;
    // Header, characters and terminator, rounded up to a power of two by filling every bit below
    // the highest one.
    uint64_t size = 2 * static_cast<uint64_t>(length) + 9;
    // Starting one below the needed 2 * length + 10 keeps exact powers: length 59 gives 127, then
    // 128; length 60 gives 129, then 255, then 256.
    size |= size >> 1;
    size |= size >> 2;
    size |= size >> 4;
    size |= size >> 8;
    size |= size >> 16;
    size |= size >> 32;
    size += 1;
    if (size > kLargestBlock) throw std::bad_alloc();
    return static_cast<int32_t>(size);
}

// The new block has one reference and unset characters; the caller writes the text and terminator.
char16_t* AllocateBlock(int32_t length) {
    const int32_t size = BlockSizeFor(length);
    void* block = std::malloc(static_cast<std::size_t>(size));
    if (!block) throw std::bad_alloc();
    auto* header = static_cast<BlockHeader*>(block);
    header->blockSize = size;
    char16_t* chars = CharsOf(block);
    CountOf(chars).store(1, std::memory_order_release);
    return chars;
}

// Only for a sole owner, since realloc may move the block under other strings. It never shrinks,
// and on failure the old block stays valid.
char16_t* GrowBlock(char16_t* chars, int32_t length) {
    const int32_t size = BlockSizeFor(length);
    BlockHeader* header = HeaderOf(chars);
    if (header->blockSize >= size) return chars;
    void* block = std::realloc(header, static_cast<std::size_t>(size));
    if (!block) throw std::bad_alloc();
    static_cast<BlockHeader*>(block)->blockSize = size;
    return CharsOf(block);
}

void AddReference(char16_t* chars) noexcept { CountOf(chars).fetch_add(1, std::memory_order_relaxed); }

void ReleaseBlock(char16_t* chars) noexcept {
    // fetch_sub returns the count before the decrement, so 1 means this was the last owner.
    if (CountOf(chars).fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(HeaderOf(chars));
}

int32_t LengthOf(const char16_t* text) {
    if (!text) return 0;
    int32_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

} // namespace ytext

template <int32_t InlineCapacity> int32_t YTextStorage<InlineCapacity>::GetCapacity() const {
    if (m_kind == kInline) return InlineCapacity;
    // Inverts the size formula: a 256-byte block holds (256 - 10) / 2 = 123 characters.
    if (m_kind == kHeap) return (ytext::BlockSizeOf(m_heap) - 10) / 2;
    return 0;
}

template <int32_t InlineCapacity> void YTextStorage<InlineCapacity>::AssignLiteral(const char* constant) {
    Release();
    m_kind = kBorrowed;
    m_narrow = constant ? constant : ytext::kEmptyText;
    // Set directly, because SetLength would write its terminator into the union that now holds the
    // pointer.
    m_length = ytext::LengthOf(m_narrow);
}

template <int32_t InlineCapacity> void YTextStorage<InlineCapacity>::InitFromCString(const char* text) {
    const int32_t length = ytext::LengthOf(text);
    if (length <= InlineCapacity) {
        Release();
        m_kind = kInline;
        ytext::Widen(m_inline, text, length);
    } else {
        // Allocating before Release leaves the string unchanged if this throws.
        char16_t* block = ytext::AllocateBlock(length);
        ytext::Widen(block, text, length);
        Release();
        m_kind = kHeap;
        m_heap = block;
    }
    SetLength(length);
}

template <int32_t InlineCapacity>
void YTextStorage<InlineCapacity>::AssignUnits(const char16_t* chars, int32_t count) {
    if (count < 0) count = 0;
    // The source may lie inside this string, so the new storage is filled before the old one goes.
    if (count <= InlineCapacity) {
        // The detour through the stack covers a source overlapping m_inline or lying in the block
        // that Release may free.
        char16_t copy[InlineCapacity + 1];
        ytext::CopyUnits(copy, chars, count);
        Release();
        m_kind = kInline;
        ytext::CopyUnits(m_inline, copy, count);
    } else {
        char16_t* block = ytext::AllocateBlock(count);
        ytext::CopyUnits(block, chars, count);
        Release();
        m_kind = kHeap;
        m_heap = block;
    }
    SetLength(count);
}

template <int32_t InlineCapacity> void YTextStorage<InlineCapacity>::Grow(int32_t count) {
    if (count < m_length) count = m_length;
    if (m_kind == kInline) {
        if (count <= InlineCapacity) return;
        char16_t* block = ytext::AllocateBlock(count);
        // Must precede the write to m_heap, which overlays the first inline characters.
        ytext::CopyUnits(block, m_inline, m_length + 1);
        m_kind = kHeap;
        m_heap = block;
        return;
    }
    if (m_kind == kHeap && ytext::ReferenceCountOf(m_heap) < 2) {
        m_heap = ytext::GrowBlock(m_heap, count);
        return;
    }
    Unshare(count);
}

// Expects count to be at least m_length; Grow raises it and MakeWritable passes the length itself.
template <int32_t InlineCapacity> void YTextStorage<InlineCapacity>::Unshare(int32_t count) {
    // A borrowed 8-bit text or a shared block: copy first, then give up the old storage.
    const int32_t length = m_length;
    if (m_kind == kBorrowed) {
        const char* text = m_narrow;
        if (count <= InlineCapacity) {
            m_kind = kInline;
            ytext::Widen(m_inline, text, length);
        } else {
            char16_t* block = ytext::AllocateBlock(count);
            ytext::Widen(block, text, length);
            m_kind = kHeap;
            m_heap = block;
        }
    } else {
        char16_t* shared = m_heap;
        if (count <= InlineCapacity) {
            m_kind = kInline;
            ytext::CopyUnits(m_inline, shared, length);
        } else {
            m_heap = ytext::AllocateBlock(count);
            ytext::CopyUnits(m_heap, shared, length);
        }
        // Frees the block if the other owners let go during the copy.
        ytext::ReleaseBlock(shared);
    }
    SetLength(length);
}

// The member bodies above are visible only here, so another capacity needs its own instantiation.
template class YTextStorage<23>;
template class YTextStorage<59>;

// May allocate: an inline text of 40 characters exceeds 23 and gets a 128-byte block.
YShortString::YShortString(const YString& text) : YTextStorage(text) {}

YString::YString(const char16_t* text) { AssignUnits(text, ytext::LengthOf(text)); }

YString::YString(const char16_t* chars, int32_t count) { AssignUnits(chars, count); }

YString YString::FromCString(const char* text) {
    YString result;
    result.InitFromCString(text);
    return result;
}
