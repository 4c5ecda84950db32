#pragma once

#include "core/text/YString.h"
#include "core/values/YVariant.h"

#include <cstdint>

// An item's or an attribute's value in 24 bytes instead of a variant's 80: a document holds
// hundreds of thousands of attributes and items, nearly all with short texts, numbers or nothing
// as values, and the variants were most of its memory. Short Latin-1 texts sit in the record
// itself, longer texts share their string's block, numbers keep their kind and bytes; blocks of
// bytes, and any value a caller has asked for as a variant, live in a full variant of the
// program-wide pool. Latin-1 texts too long for the record but of the length of a checksum or a
// path (up to 64 characters) are kept a byte per character in a record of their own from a pool:
// half the room of a text block and no heap allocation. A full variant stays until the value is
// destroyed, so a reference to it stays valid.
class YXMLCompactValue {
public:
    // The empty text.
    YXMLCompactValue() noexcept {
        m_bytes[kLengthAt] = 0;
        m_bytes[kFormAt] = kNarrow;
    }
    YXMLCompactValue(const YXMLCompactValue&) = delete;
    YXMLCompactValue& operator=(const YXMLCompactValue&) = delete;
    ~YXMLCompactValue() { Release(); }

    // Takes the variant's value; a full variant takes a copy in place, so references stay valid.
    void Assign(const YVariant& value);
    // Takes the text as a text value.
    void AssignText(const YString& text);
    // Takes the value as the variant of an 8-bit integer would give it.
    void AssignInt8(int8_t value);
    // Takes count UTF-16 units as a text value.
    void AssignUnits(const char16_t* units, int32_t count);
    // Takes the other's value (a full other is copied as a variant).
    void AssignCopy(const YXMLCompactValue& other);
    // Owns a variant of the variant pool as its value; the former value is released.
    void Adopt(YVariant* full) noexcept;
    // The same, except that a full value already held takes a copy of the variant in place (and the
    // given one goes back to the pool), so references to it stay valid.
    void Take(YVariant* full);
    // Back to the empty text; a full value is cleared in place and stays.
    void Clear() noexcept;
    // Appends the text to a text value; a number becomes a text equal to it, as a variant does.
    void AppendText(const YString& text);

    // True for the empty text and the empty block, as for a variant.
    bool IsEmpty() const;
    // The full variant when the value has one, else null.
    const YVariant* FindFull() const;

    // The value as a variant of its own, made on first use and kept.
    YVariant& GetFull();
    // A copy of the value as a variant, without making a full one.
    YVariant ToVariant() const;
    // The text form of the value, without making a full one.
    YString ToText() const;
    // The value as the variant's ToInt64 gives it, without making a variant.
    int64_t ToInteger() const;

private:
    enum Form : uint8_t { kNarrow, kWide, kBorrowed, kNumber, kFull, kPooled };
    static constexpr int kInlineCapacity = 22;
    static constexpr int kPooledCapacity = 64;
    static constexpr int kLengthAt = 22;
    static constexpr int kFormAt = 23;

    Form GetForm() const { return static_cast<Form>(m_bytes[kFormAt]); }
    template <class T> T Load(int offset) const;
    template <class T> void Store(int offset, T value);
    void Release() noexcept;
    void SetForm(Form form) { m_bytes[kFormAt] = form; }
    // Build the text value in place; the value must hold nothing that needs releasing.
    void StoreText(const YString& text);
    void StoreUnits(const char16_t* units, int32_t count);
    void FillVariant(YVariant& out) const;

    // Narrow: characters, then the length at kLengthAt. Wide, borrowed and pooled: the text
    // pointer at 0 and its length at 8. Number: the bytes at 0 and the kind at 8. Full: the variant at 0.
    alignas(8) unsigned char m_bytes[24];
};

static_assert(sizeof(YXMLCompactValue) == 24);

// The record of a pooled text's characters.
struct YXMLTextRecord {
    char characters[64];
};
