/*
 * Keeps one value in 24 bytes, the last of which names the form and so decides how the rest are
 * read. Assign, AssignText and AssignUnits change a full variant in place if one is held;
 * otherwise the old contents are let go and StoreText, StoreUnits or Store lays down the new ones
 * and sets the form. Readers switch on the form, and FillVariant is the shared way from the stored
 * bytes to a variant for ToVariant and GetFull. A pooled record or full variant belongs to one
 * value, while a long text's block is counted and may be shared.
 */
#include "xml/YXMLCompactValue.h"

#include "xml/YXMLRecordPool.h"

#include "core/text/YNumberText.h"
#include "core/text/YUnitNarrowing.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Copies the bytes out instead of casting the pointer, so a pointer, number or kind can be read
// from the byte array without breaking the aliasing rules. T must be the type that was stored at
// this offset.
template <class T> T YXMLCompactValue::Load(int offset) const {
    T value;
    std::memcpy(&value, m_bytes + offset, sizeof(T));
    return value;
}

// T must be trivially copyable, and offset plus its size must stay below the form byte at 23.
template <class T> void YXMLCompactValue::Store(int offset, T value) {
    std::memcpy(m_bytes + offset, &value, sizeof(T));
}

// Gives back whatever the form owns and leaves the empty narrow text, so a second call frees
// nothing. The form must match the bytes at 0, because it alone decides whether they are taken as
// a pointer to free.
void YXMLCompactValue::Release() noexcept {
    switch (GetForm()) {
    case kWide: ytext::ReleaseBlock(Load<char16_t*>(0)); break;
    case kFull: GetXMLVariantPool().Delete(Load<YVariant*>(0)); break;
    case kPooled: GetXMLTextPool().Delete(Load<YXMLTextRecord*>(0)); break;
    // These three own nothing outside the record: a borrowed text is only pointed to.
    case kNarrow:
    case kBorrowed:
    case kNumber: break;
    }
    m_bytes[kLengthAt] = 0;
    SetForm(kNarrow);
}

void YXMLCompactValue::StoreText(const YString& text) {
    const int32_t length = text.GetLength();
    // Only the pointer is kept, so the constant has to outlive this value and its copies.
    if (const char* narrow = text.GetNarrowText()) {
        // A constant the string only borrows stays borrowed, as a variant's copy keeps it.
        Store<const char*>(0, narrow);
        Store<int32_t>(8, length);
        SetForm(kBorrowed);
        return;
    }
    const char16_t* chars = text.GetWideText();
    // At 64 units or fewer even a heap text goes on to StoreUnits, which can keep it a byte per
    // character. Longer texts held in any other kind of storage are copied there into a block.
    if (text.GetStorageKind() == YString::kHeap && length > kPooledCapacity) {
        // A long text shares the string's block.
        auto* block = const_cast<char16_t*>(chars);
        ytext::AddReference(block);
        Store<char16_t*>(0, block);
        Store<int32_t>(8, length);
        SetForm(kWide);
        return;
    }
    StoreUnits(chars, length);
}

// Tries the smallest form the count allows: up to 22 units in the record, up to 64 in a pooled
// record, else a block of UTF-16 units. Whatever was held before must already be released, as its
// pointer is overwritten here.
void YXMLCompactValue::StoreUnits(const char16_t* units, int32_t count) {
    // Latin-1 texts, nearly all, are copied narrow at once; a wider one is copied again below.
    if (count <= kInlineCapacity) {
        // A result above 0xFF means that some unit does not fit a byte, and the narrowed copy is
        // then abandoned. With 22 units the characters fill bytes 0 to 21, just short of the
        // length at 22 and the form at 23.
        if (NarrowUnits(units, count, m_bytes) <= 0xFF) {
            m_bytes[kLengthAt] = static_cast<unsigned char>(count);
            SetForm(kNarrow);
            return;
        }
    } else if (count <= kPooledCapacity) {
        auto* record = static_cast<YXMLTextRecord*>(GetXMLTextPool().Allocate());
        if (NarrowUnits(units, count, reinterpret_cast<unsigned char*>(record->characters)) <= 0xFF) {
            Store<YXMLTextRecord*>(0, record);
            Store<int32_t>(8, count);
            SetForm(kPooled);
            return;
        }
        // The record is not yet stored in the value, so it has to go back here; the text then
        // takes a block although it is short.
        GetXMLTextPool().Free(record);
    }
    char16_t* block = ytext::AllocateBlock(count);
    ytext::CopyUnits(block, units, count);
    // The terminator sits at index count, beyond the stored length.
    block[count] = 0;
    Store<char16_t*>(0, block);
    Store<int32_t>(8, count);
    SetForm(kWide);
}

void YXMLCompactValue::Assign(const YVariant& value) {
    if (GetForm() == kFull) {
        *Load<YVariant*>(0) = value;
        return;
    }
    switch (value.GetKind()) {
    case YVariant::kText: {
        // The text is held in a string of its own before Release, so a block shared with the old
        // contents survives until StoreText has taken its reference.
        const YString text = value.ToText();
        Release();
        StoreText(text);
        return;
    }
    case YVariant::kInt64:
    case YVariant::kInt32:
    case YVariant::kInt16:
    case YVariant::kInt8:
        Release();
        // Integers of every width are stored widened to 64 bits, and the kind written below
        // remembers the width: an 8-bit -5 becomes the 64-bit -5 with kInt8 at 8.
        Store<int64_t>(0, value.ToInt64());
        break;
    case YVariant::kFloat:
        Release();
        Store<float>(0, value.ToFloat());
        break;
    case YVariant::kDouble:
        Release();
        Store<double>(0, value.ToDouble());
        break;
    case YVariant::kBlock: {
        // The variant is made before Adopt releases the old contents, so if making it throws, the
        // value is unchanged.
        YRecordPool<YVariant>::Owned full = GetXMLVariantPool().Make(value);
        Adopt(full.release());
        return;
    }
    }
    // Only the number kinds get here; text and block have returned. FillVariant and ToInteger rely
    // on that.
    Store<YVariantKind>(8, value.GetKind());
    SetForm(kNumber);
}

void YXMLCompactValue::AssignText(const YString& text) {
    if (GetForm() == kFull) {
        Load<YVariant*>(0)->SetText(text);
        return;
    }
    Release();
    StoreText(text);
}

void YXMLCompactValue::AssignInt8(int8_t value) {
    if (GetForm() == kFull) {
        // The variant becomes the number in place: no second variant is made and copied in.
        Load<YVariant*>(0)->SetInt8(value);
        return;
    }
    Release();
    Store<int64_t>(0, value);
    Store<YVariantKind>(8, YVariant::kInt8);
    SetForm(kNumber);
}

void YXMLCompactValue::AssignUnits(const char16_t* units, int32_t count) {
    if (GetForm() == kFull) {
        Load<YVariant*>(0)->SetText(YString(units, count));
        return;
    }
    // A new node's empty text, the usual case, holds nothing to release.
    if (GetForm() != kNarrow) Release();
    StoreUnits(units, count);
}

void YXMLCompactValue::AssignCopy(const YXMLCompactValue& other) {
    if (this == &other) return;
    const Form form = other.GetForm();
    // A full value on either side goes through a variant; a full value of its own stays, so
    // references to it stay valid.
    if (form == kFull || GetForm() == kFull) {
        switch (form) {
        // A full other does not make this value full by itself: Assign looks at the kind, so a
        // full variant holding a short text can end up here as a narrow text.
        case kFull: Assign(*other.Load<YVariant*>(0)); return;
        case kNarrow:
        case kBorrowed:
        case kWide:
        case kPooled: AssignText(other.ToText()); return;
        case kNumber: Assign(other.ToVariant()); return;
        }
    }
    // The other forms are copied as they are stored: the record's bytes, the long text's block
    // shared (its count is atomic, and neither side ever writes into it), the pooled text's
    // characters in a record of its own.
    YXMLTextRecord* record = nullptr;
    // Allocated before Release, so that a failed allocation leaves the old value intact.
    if (form == kPooled) {
        record = static_cast<YXMLTextRecord*>(GetXMLTextPool().Allocate());
        std::memcpy(record->characters, other.Load<YXMLTextRecord*>(0)->characters,
                    static_cast<size_t>(other.Load<int32_t>(8)));
    }
    // If both values share one block, this drops only our reference; the other's keeps the block
    // alive until the count is raised again below.
    Release();
    std::memcpy(m_bytes, other.m_bytes, sizeof(m_bytes));
    if (form == kWide) ytext::AddReference(Load<char16_t*>(0));
    // The copied bytes still point to the other's record. Without this replacement both values
    // would delete the same one.
    if (record) Store<YXMLTextRecord*>(0, record);
}

// The variant must come from the variant pool, since Release deletes it there, and must not be the
// one already held, which is deleted first.
void YXMLCompactValue::Adopt(YVariant* full) noexcept {
    Release();
    Store<YVariant*>(0, full);
    SetForm(kFull);
}

void YXMLCompactValue::Take(YVariant* full) {
    if (GetForm() != kFull) {
        Adopt(full);
        return;
    }
    // Owned before the copy, so the given variant returns to the pool even if the assignment
    // throws.
    YXMLVariantPool::Owned given(full, {&GetXMLVariantPool()});
    *Load<YVariant*>(0) = *given;
}

void YXMLCompactValue::Clear() noexcept {
    if (GetForm() == kFull)
        Load<YVariant*>(0)->Clear();
    else
        Release();
}

void YXMLCompactValue::AppendText(const YString& text) {
    switch (GetForm()) {
    case kFull: Load<YVariant*>(0)->AppendText(text); return;
    case kNumber: AssignText(text); return;
    case kNarrow:
    case kBorrowed:
    case kWide:
    case kPooled: break;
    }
    // The joined text is placed afresh, so the form can change: 20 narrow characters plus 5 more
    // make 25, which no longer fit the record and move to a pooled one if all are Latin-1.
    YString joined = ToText();
    joined.Append(text);
    AssignText(joined);
}

bool YXMLCompactValue::IsEmpty() const {
    switch (GetForm()) {
    case kNarrow: return m_bytes[kLengthAt] == 0;
    case kBorrowed:
    case kWide:
    case kPooled: return Load<int32_t>(8) == 0;
    // A number counts as a value even when it is zero.
    case kNumber: return false;
    case kFull: return Load<YVariant*>(0)->IsEmpty();
    }
    return true;
}

const YVariant* YXMLCompactValue::FindFull() const { return GetForm() == kFull ? Load<YVariant*>(0) : nullptr; }

YVariant& YXMLCompactValue::GetFull() {
    if (GetForm() != kFull) {
        YRecordPool<YVariant>::Owned full = GetXMLVariantPool().Make();
        // Filled while the old bytes are still in place, as FillVariant reads them; Adopt releases
        // them only afterwards. If filling throws, the new variant goes back to the pool and the
        // value is unchanged.
        FillVariant(*full);
        Adopt(full.release());
    }
    return *Load<YVariant*>(0);
}

YVariant YXMLCompactValue::ToVariant() const {
    YVariant value;
    FillVariant(value);
    return value;
}

void YXMLCompactValue::FillVariant(YVariant& out) const {
    switch (GetForm()) {
    case kFull: out = *Load<YVariant*>(0); return;
    case kNarrow:
    case kBorrowed:
    case kWide:
    case kPooled: out.SetText(ToText()); return;
    case kNumber: break;
    }
    // Each kind is read back with the type it was stored with: integers as 64 bits and then
    // narrowed, a float from its own four bytes.
    switch (Load<YVariantKind>(8)) {
    case YVariant::kInt64: out.SetInt64(Load<int64_t>(0)); break;
    case YVariant::kInt32: out.SetInt32(static_cast<int32_t>(Load<int64_t>(0))); break;
    case YVariant::kInt16: out.SetInt16(static_cast<int16_t>(Load<int64_t>(0))); break;
    case YVariant::kInt8: out.SetInt8(static_cast<int8_t>(Load<int64_t>(0))); break;
    case YVariant::kFloat: out.SetFloat(Load<float>(0)); break;
    case YVariant::kDouble: out.SetDouble(Load<double>(0)); break;
    case YVariant::kText:
    case YVariant::kBlock: break;
    }
}

namespace {

// Latin-1 characters widened into UTF-16 units: eight at a time where there are eight, the last
// group overlapping the one before it; nothing outside the characters is read or written.
void WidenUnits(char16_t* out, const char* characters, int32_t count) {
#if defined(__SSE2__)
    // Below eight characters a group load would read past the end, so those go to ytext::Widen.
    if (count >= 8) {
        const __m128i zero = _mm_setzero_si128();
        const auto widenGroup = [&](int32_t at) {
            const __m128i group = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(characters + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(group, zero));
        };
        for (int32_t at = 0; at + 8 <= count; at += 8) widenGroup(at);
        // For 13 characters the loop widens 0 to 7 and this group 5 to 12; units 5 to 7 are simply
        // written twice with the same values.
        if (count % 8 != 0) widenGroup(count - 8);
        return;
    }
#endif
    ytext::Widen(out, characters, count);
}

YString Widened(const char* characters, int32_t length) {
    YString text;
    if (length == 0) return text;
    // Room must be reserved before the units are written, and the length is set once they are
    // there.
    text.Reserve(length);
    WidenUnits(text.GetWritableText(), characters, length);
    text.SetLength(length);
    return text;
}

} // namespace

namespace {

// A text's value as YString::ToInteger reads it in base 10: an optional "-", then the digits up to
// the first other character, accumulated in unsigned arithmetic (an overlong run wraps).
template <class Unit> int64_t DecimalValue(const Unit* chars, int32_t length) {
    int32_t read = 0;
    const bool negative = length > 0 && chars[0] == '-';
    if (negative) read = 1;
    uint64_t value = 0;
    for (; read < length; ++read) {
        const uint32_t c = chars[read];
        if (c < '0' || c > '9') break;
        value = value * 10u + (c - '0');
    }
    return static_cast<int64_t>(negative ? 0 - value : value);
}

} // namespace

int64_t YXMLCompactValue::ToInteger() const {
    switch (GetForm()) {
    case kNumber: break;
    case kFull: return Load<YVariant*>(0)->ToInt64();
    // The characters are parsed where they lie, without building a string.
    case kNarrow: return DecimalValue(m_bytes, m_bytes[kLengthAt]);
    case kPooled:
        return DecimalValue(reinterpret_cast<const unsigned char*>(Load<YXMLTextRecord*>(0)->characters),
                            Load<int32_t>(8));
    case kBorrowed: {
        // Read as ToText reads a borrowed constant: up to its end.
        const char* constant = Load<const char*>(0);
        return DecimalValue(reinterpret_cast<const unsigned char*>(constant), ytext::LengthOf(constant));
    }
    case kWide: return DecimalValue(Load<char16_t*>(0), Load<int32_t>(8));
    }
    // As the variant of the kind would give it.
    const int64_t stored = Load<int64_t>(0);
    switch (Load<YVariantKind>(8)) {
    case YVariant::kInt64: return stored;
    case YVariant::kInt32: return static_cast<int32_t>(stored);
    case YVariant::kInt16: return static_cast<int16_t>(stored);
    case YVariant::kInt8: return static_cast<int8_t>(stored);
    // Floating-point values are rounded to a 32-bit integer, not a 64-bit one, before they are
    // widened to the result.
    case YVariant::kFloat: return RoundToInt32(Load<float>(0));
    case YVariant::kDouble: return RoundToInt32(Load<double>(0));
    case YVariant::kText:
    case YVariant::kBlock: break;
    }
    return 0;
}

YString YXMLCompactValue::ToText() const {
    switch (GetForm()) {
    case kNarrow: return Widened(reinterpret_cast<const char*>(m_bytes), m_bytes[kLengthAt]);
    case kPooled: return Widened(Load<YXMLTextRecord*>(0)->characters, Load<int32_t>(8));
    case kBorrowed: return YString::FromLiteral(Load<const char*>(0));
    case kWide: return YString(Load<char16_t*>(0), Load<int32_t>(8));
    // A number is formatted by a temporary variant, so the text matches what a full variant would
    // give.
    case kNumber: return ToVariant().ToText();
    case kFull: return Load<YVariant*>(0)->ToText();
    }
    return YString();
}
