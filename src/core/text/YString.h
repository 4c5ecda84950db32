#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

class YShortString;
class YVariant;
class YBuffer;
struct YTextStreamBuffer;

namespace ytext {

// The one empty 8-bit text that every empty string refers to.
inline constexpr char kEmptyText[1] = {0};

// Heap blocks are {int32 block size, int32 reference count, characters, 0}; a string points at the
// characters. These helpers are shared by YString and YShortString, which share blocks.
int32_t BlockSizeFor(int32_t length);
char16_t* AllocateBlock(int32_t length);
char16_t* GrowBlock(char16_t* chars, int32_t length);
void AddReference(char16_t* chars) noexcept;
void ReleaseBlock(char16_t* chars) noexcept;

inline int32_t* HeaderFieldsOf(const char16_t* chars) noexcept {
    // The 8-byte header {block size, reference count} sits right before the characters.
    return reinterpret_cast<int32_t*>(const_cast<char16_t*>(chars)) - 2;
}
inline int32_t BlockSizeOf(const char16_t* chars) noexcept { return HeaderFieldsOf(chars)[0]; }
inline int32_t ReferenceCountOf(const char16_t* chars) noexcept {
    return std::atomic_ref<int32_t>(HeaderFieldsOf(chars)[1]).load(std::memory_order_acquire);
}

inline void Widen(char16_t* out, const char* text, int32_t count) {
    // Borrowed 8-bit texts are Latin-1: every byte is the character of the same code.
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(text[i]);
}

inline void CopyUnits(char16_t* out, const char16_t* chars, int32_t count) {
    if (count > 0) std::memcpy(out, chars, static_cast<std::size_t>(count) * sizeof(char16_t));
}

constexpr int32_t LengthOf(const char* text) {
    return text ? static_cast<int32_t>(std::char_traits<char>::length(text)) : 0;
}

int32_t LengthOf(const char16_t* text);

} // namespace ytext

// Storage shared by YString (59 inline characters) and YShortString (23): a borrowed 8-bit text
// (kind 0), characters inside the object (kind 1) or a reference-counted heap block (kind 2).
// The object holds no pointer into itself, so containers may move it by a plain byte copy.
template <int32_t InlineCapacity> class YTextStorage {
public:
    static constexpr int32_t kBorrowed = 0;
    static constexpr int32_t kInline = 1;
    static constexpr int32_t kHeap = 2;
    static constexpr int32_t kInlineCapacity = InlineCapacity;

    constexpr YTextStorage() noexcept : m_narrow(ytext::kEmptyText) {}
    YTextStorage(const YTextStorage& other) { CopyFrom(other); }
    template <int32_t OtherCapacity> explicit YTextStorage(const YTextStorage<OtherCapacity>& other) {
        CopyFrom(other);
    }
    YTextStorage(YTextStorage&& other) noexcept { TakeFrom(other); }
    YTextStorage& operator=(const YTextStorage& other) {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    YTextStorage& operator=(YTextStorage&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    constexpr ~YTextStorage() { Release(); }

    int32_t GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    int32_t GetStorageKind() const { return m_kind; }
    // The heap block's reference count and size in bytes; 0 for texts that have no block.
    int32_t GetReferenceCount() const { return m_kind == kHeap ? ytext::ReferenceCountOf(m_heap) : 0; }
    int32_t GetBlockSize() const { return m_kind == kHeap ? ytext::BlockSizeOf(m_heap) : 0; }
    // How many characters fit without a growth step once the text is writable.
    int32_t GetCapacity() const;

    // The character at index (0 to length; the terminator is 0). 8-bit texts read as Latin-1.
    char16_t GetAt(int32_t index) const {
        return m_kind == kBorrowed ? static_cast<unsigned char>(m_narrow[index]) : Units()[index];
    }
    // The borrowed 8-bit text, or null when the text is stored as UTF-16.
    const char* GetNarrowText() const { return m_kind == kBorrowed ? m_narrow : nullptr; }
    // The UTF-16 characters, or null when the text is a borrowed 8-bit text.
    const char16_t* GetWideText() const { return m_kind == kBorrowed ? nullptr : Units(); }

    // Calls visitor(chars, length) with the stored characters, as const unsigned char* for a borrowed
    // 8-bit text and as const char16_t* otherwise, so loops over the text are chosen once.
    template <class Visitor> decltype(auto) VisitText(Visitor&& visitor) const {
        if (m_kind == kBorrowed) return visitor(reinterpret_cast<const unsigned char*>(m_narrow), m_length);
        return visitor(Units(), m_length);
    }

    // Refers to a constant 8-bit text without copying it; the text must outlive the string.
    void AssignLiteral(const char* constant);
    // A copy of an 8-bit (Latin-1) text widened to UTF-16.
    void InitFromCString(const char* text);
    // A copy of count UTF-16 units (they may lie inside this string).
    void AssignUnits(const char16_t* chars, int32_t count);
    // Back to the empty text, giving up any heap reference.
    void Clear() noexcept {
        Release();
        SetEmpty();
    }

    // Makes the text the string's own and writable (copy on write, widening of 8-bit texts).
    void MakeWritable() {
        if (m_kind == kInline || (m_kind == kHeap && ytext::ReferenceCountOf(m_heap) < 2)) return;
        Unshare(m_length);
    }
    // Makes the text writable with room for count characters; the length is kept.
    void Reserve(int32_t count) {
        if (!IsWritableWithRoomFor(count)) Grow(count);
    }
    // The writable characters; valid after MakeWritable or Reserve until the next change of storage.
    char16_t* GetWritableText() { return Units(); }
    // Sets the length of a writable text (within its capacity) and writes the terminator.
    void SetLength(int32_t length) {
        m_length = length;
        Units()[length] = 0;
    }

protected:
    constexpr YTextStorage(const char* constant, int32_t length) noexcept
        : m_length(length), m_narrow(constant) {}

    template <int32_t OtherCapacity> void CopyFrom(const YTextStorage<OtherCapacity>& source);

private:
    template <int32_t> friend class YTextStorage;

    const char16_t* Units() const { return m_kind == kHeap ? m_heap : m_inline; }
    char16_t* Units() { return m_kind == kHeap ? m_heap : m_inline; }
    constexpr void Release() noexcept {
        if (m_kind == kHeap) ytext::ReleaseBlock(m_heap);
    }
    void SetEmpty() noexcept {
        m_length = 0;
        m_kind = kBorrowed;
        m_narrow = ytext::kEmptyText;
    }
    void TakeFrom(YTextStorage& other) noexcept;
    bool IsWritableWithRoomFor(int32_t count) const {
        if (m_kind == kInline) return count <= InlineCapacity;
        return m_kind == kHeap && 2 * static_cast<int64_t>(count) + 10 <= ytext::BlockSizeOf(m_heap) &&
               ytext::ReferenceCountOf(m_heap) < 2;
    }
    void Grow(int32_t count);
    // Moves the current characters into private storage with room for count characters.
    void Unshare(int32_t count);

    int32_t m_length = 0;
    int32_t m_kind = kBorrowed;
    union {
        const char* m_narrow;
        char16_t* m_heap;
        char16_t m_inline[InlineCapacity + 1];
    };
};

template <int32_t InlineCapacity>
template <int32_t OtherCapacity>
void YTextStorage<InlineCapacity>::CopyFrom(const YTextStorage<OtherCapacity>& source) {
    m_length = source.m_length;
    if (source.m_kind == kBorrowed) {
        m_kind = kBorrowed;
        m_narrow = source.m_narrow;
    } else if (source.m_length <= InlineCapacity) {
        m_kind = kInline;
        ytext::CopyUnits(m_inline, source.Units(), source.m_length + 1);
    } else if (source.m_kind == kHeap) {
        m_kind = kHeap;
        m_heap = source.m_heap;
        ytext::AddReference(m_heap);
    } else {
        // Only a long inline YString copied into a YShortString gets here.
        char16_t* block = ytext::AllocateBlock(source.m_length);
        ytext::CopyUnits(block, source.m_inline, source.m_length + 1);
        m_kind = kHeap;
        m_heap = block;
    }
}

template <int32_t InlineCapacity> void YTextStorage<InlineCapacity>::TakeFrom(YTextStorage& other) noexcept {
    m_length = other.m_length;
    m_kind = other.m_kind;
    if (m_kind == kBorrowed)
        m_narrow = other.m_narrow;
    else if (m_kind == kHeap)
        m_heap = other.m_heap;
    else
        ytext::CopyUnits(m_inline, other.m_inline, m_length + 1);
    other.SetEmpty();
}

extern template class YTextStorage<23>;
extern template class YTextStorage<59>;

class YString;
class YStringAppender;
class YStringArray;

// A text value with 23 characters inside the object, used where space counts (variants, keys).
class YShortString : public YTextStorage<23> {
public:
    constexpr YShortString() noexcept = default;
    template <std::size_t N>
    constexpr YShortString(const char (&literal)[N]) noexcept
        : YTextStorage(literal, ytext::LengthOf(literal)) {}
    template <std::size_t N>
    YShortString(char (&)[N]) = delete; // a writable buffer is not a constant; use InitFromCString
    YShortString(const YString& text);

    // Refers to a constant 8-bit text (not copied; it must outlive every copy of the string).
    static constexpr YShortString FromLiteral(const char* constant) noexcept {
        return YShortString(BorrowTag{}, constant);
    }

private:
    struct BorrowTag {};
    constexpr YShortString(BorrowTag, const char* constant) noexcept
        : YTextStorage(constant, ytext::LengthOf(constant)) {}
};

// The framework's text value: copy on write, 59 characters inside the object, longer texts in a
// shared heap block, string literals borrowed without copying.
class YString : public YTextStorage<59> {
public:
    constexpr YString() noexcept = default;
    // A string literal or another constant array is borrowed, never copied.
    template <std::size_t N>
    constexpr YString(const char (&literal)[N]) noexcept : YTextStorage(literal, ytext::LengthOf(literal)) {}
    template <std::size_t N>
    YString(char (&)[N]) = delete; // a writable buffer is not a constant; use FromCString
    YString(const YShortString& text) : YTextStorage(text) {}
    // A copy of the UTF-16 text up to its first zero unit (null gives the empty text).
    YString(const char16_t* text);
    // A copy of count UTF-16 units.
    YString(const char16_t* chars, int32_t count);
    // The text form of a variant (YVariant::ToText).
    YString& operator=(const YVariant& value);

    // Refers to a constant 8-bit text (not copied; it must outlive every copy of the string).
    static constexpr YString FromLiteral(const char* constant) noexcept {
        return YString(BorrowTag{}, constant);
    }
    // A copy of an 8-bit (Latin-1) text.
    static YString FromCString(const char* text);

    // Substrings, insertion, deletion. Positions and counts are UTF-16 units; out-of-range
    // positions are clamped.
    YString Mid(int32_t start, int32_t count) const;
    void Append(const YString& text);
    void Append(const char16_t* chars, int32_t count);
    void Append(char16_t character) { AppendRepeated(character, 1); }
    void AppendRepeated(char16_t character, int32_t count);
    // Appends the bytes, each as the character of the same code (Latin-1); count 0 does nothing.
    void AppendLatin1(const char* bytes, uint32_t count);
    void Insert(int32_t position, const YString& text);
    void Delete(int32_t start, int32_t count);

    // Search: the position of the needle, or -1. An empty needle is never found.
    int32_t Find(const YString& needle, int32_t start = 0) const;
    int32_t FindNoCase(const YString& needle, int32_t start = 0) const;
    int32_t FindLastNoCase(const YString& needle, int32_t start = INT32_MAX) const;

    // Comparison ignoring the case of 'A' to 'Z' and accents (see YStringCompare.h) of up to
    // maxCount characters from the two start positions: negative, 0 or positive. A maxCount of 0
    // or less gives 0; start positions are clamped to the texts.
    int32_t CompareNoCase(int32_t start, const YString& other, int32_t otherStart,
                          int32_t maxCount) const noexcept;
    int32_t CompareNoCase(const YString& other) const noexcept {
        return CompareNoCase(0, other, 0, INT32_MAX);
    }

    // Appends to pieces the parts of the text between occurrences of separator (found ignoring
    // ASCII case), empty parts included, except an empty last part. An empty text gives no
    // pieces; an empty separator cuts nothing, so the whole text is the one piece.
    void Split(const YString& separator, YStringArray& pieces) const;
    // The same with a one-character separator compared exactly; each empty part but the last is
    // appended as filler.
    void SplitKeepEmpty(char16_t separator, YStringArray& pieces, const YString& filler) const;

    // Replacement: the number of replacements made. An empty needle replaces nothing.
    int32_t Replace(const YString& needle, const YString& replacement, bool caseSensitive);
    int32_t ReplaceCharacterWithText(char16_t character, const YString& replacement);
    int32_t ReplaceCharacter(char16_t from, char16_t to);

    // Cleaning in place. A blank is any character of code 32 or below.
    void TrimLeft();
    void TrimRight();
    void RemoveWhitespace();
    void RemoveControlCharacters();
    void KeepAlphanumeric();
    // Keeps the characters that filter.IsAccepted answers true for; the filter may take the
    // character or a pointer to it.
    template <class Filter> void KeepAccepted(const Filter& filter);
    void MakeLowerCase();
    // Accented letters become their base letters (every character from code 192 on that the accent
    // fold table lists: 'Résumé' becomes 'Resume', 'Ǻ' 'A'); case and every other character kept.
    void FoldAccents();

    // Number texts, independent of the process locale.
    static YString FromInteger(int64_t value, int32_t radix = 10, int32_t minDigits = 0,
                               char16_t fill = u' ');
    static YString FromDouble(double value, int32_t digits);
    int64_t ToInteger(int32_t radix = 10, int32_t* count = nullptr) const;

    // Byte forms (see YCodec.h). To8Bit: one byte per character in an owned block, a character
    // above 255 giving the base letter of an accented one, else its low 8 bits; a zero byte follows
    // with the terminator. WriteUTF8: appends the UTF-8 bytes to a buffered stream, copying them
    // into the buffer when they fit and writing them straight to the stream otherwise.
    YBuffer To8Bit(bool terminator) const;
    void WriteUTF8(YTextStreamBuffer& buffer, bool terminator) const;

private:
    struct BorrowTag {};
    constexpr YString(BorrowTag, const char* constant) noexcept
        : YTextStorage(constant, ytext::LengthOf(constant)) {}

    template <class Keep> void KeepIf(Keep keep);
    template <class Predicate> void RemoveIf(Predicate remove) {
        KeepIf([&](char16_t c) { return !remove(c); });
    }
};

template <class Keep> void YString::KeepIf(Keep keep) {
    MakeWritable();
    char16_t* text = GetWritableText();
    int32_t kept = 0;
    for (int32_t i = 0; i < GetLength(); ++i) {
        if (keep(text[i])) text[kept++] = text[i];
    }
    SetLength(kept);
}

template <class Filter> void YString::KeepAccepted(const Filter& filter) {
    KeepIf([&filter](char16_t c) {
        if constexpr (requires { filter.IsAccepted(static_cast<const char16_t*>(nullptr)); })
            return static_cast<bool>(filter.IsAccepted(&c));
        else
            return static_cast<bool>(filter.IsAccepted(c));
    });
}

// Builds a text from many single characters with one growth step per 255 of them. Call Flush
// once at the end; characters still buffered are not in the target before that.
class YStringAppender {
public:
    explicit YStringAppender(YString& target) : m_target(target) {}
    YStringAppender(const YStringAppender&) = delete;
    YStringAppender& operator=(const YStringAppender&) = delete;

    void Add(char16_t character) {
        m_buffer[m_count++] = character;
        if (m_count == kFlushCount) Flush();
    }
    void Flush();

private:
    static constexpr int32_t kFlushCount = 255;

    YString& m_target;
    char16_t m_buffer[256];
    int32_t m_count = 0;
};

// The case-insensitive hash of names: one-at-a-time over UTF-16 units (8-bit texts as Latin-1),
// with only 'A' to 'Z' folded, so a name hashes alike in either width and either case.
template <class Unit> constexpr uint32_t HashTextNoCase(const Unit* chars, int32_t length) {
    uint32_t hash = 0;
    for (int32_t i = 0; i < length; ++i) {
        uint32_t c = static_cast<std::make_unsigned_t<Unit>>(chars[i]);
        if (c >= 'A' && c <= 'Z') c += 32;
        hash += c;
        hash *= 1025u;
        hash ^= hash >> 6;
    }
    hash *= 9u;
    hash ^= hash >> 11;
    hash *= 32769u;
    return hash;
}

template <int32_t InlineCapacity> uint32_t HashTextNoCase(const YTextStorage<InlineCapacity>& text) {
    return text.VisitText([](const auto* chars, int32_t length) { return HashTextNoCase(chars, length); });
}

// A name key: a short text with its case-insensitive hash, kept in step with the text.
class YHashedString {
public:
    constexpr YHashedString() noexcept = default;
    // Refers to a constant name (not copied); the hash may be computed at compile time.
    constexpr YHashedString(const char* constant) noexcept
        : m_hash(HashTextNoCase(constant, ytext::LengthOf(constant))),
          m_text(YShortString::FromLiteral(constant)) {}
    YHashedString(const YString& text) : m_hash(HashTextNoCase(text)), m_text(text) {}

    void Assign(const YString& text) {
        m_text = YShortString(text);
        m_hash = HashTextNoCase(m_text);
    }
    constexpr uint32_t GetHash() const { return m_hash; }
    const YShortString& GetText() const { return m_text; }
    // 0 when the keys are equal (same hash, texts equal ignoring case and accents), non-zero
    // otherwise; the sign orders by hash first and means nothing more.
    int32_t Compare(const YHashedString& other) const noexcept;

private:
    uint32_t m_hash = 0;
    YShortString m_text;
};
