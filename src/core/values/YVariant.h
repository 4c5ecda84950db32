#pragma once

#include "core/values/YBuffer.h"
#include "core/text/YString.h"
#include "core/Forward.h"

#include <cstdint>
#include <cstring>

class YStreamWriteBuffer;

// The kinds of value a variant holds. The numbers are those the documents' readers and writers have
// always used.
enum class YVariantKind : int32_t { Int64 = 0, Int32, Int16, Int8, Float, Double, Text, Block };

// The framework's one typed value: a number of one of six kinds, a text or a block of bytes. Every
// XML item carries one as its value and one per attribute; readers ask for the form they need, so
// every kind converts to every other. Only the field of the current kind is meaningful.
class YVariant {
public:
    // The kinds by their short names.
    static constexpr YVariantKind kInt64 = YVariantKind::Int64;
    static constexpr YVariantKind kInt32 = YVariantKind::Int32;
    static constexpr YVariantKind kInt16 = YVariantKind::Int16;
    static constexpr YVariantKind kInt8 = YVariantKind::Int8;
    static constexpr YVariantKind kFloat = YVariantKind::Float;
    static constexpr YVariantKind kDouble = YVariantKind::Double;
    static constexpr YVariantKind kText = YVariantKind::Text;
    static constexpr YVariantKind kBlock = YVariantKind::Block;

    // The empty text.
    YVariant() noexcept = default;
    // Copies the kind, the value and the text; a block is copied into bytes of its own.
    YVariant(const YVariant& other);
    YVariant& operator=(const YVariant& other);
    ~YVariant() = default;

    YVariantKind GetKind() const { return m_kind; }

    // Each setter first clears the variant, so no text or block of an earlier kind stays behind.
    void SetInt64(int64_t value) { SetNumber(kInt64, value); }
    void SetInt32(int32_t value) { SetNumber(kInt32, value); }
    void SetInt16(int16_t value) { SetNumber(kInt16, value); }
    void SetInt8(int8_t value) { SetNumber(kInt8, value); }
    void SetFloat(float value) { SetNumber(kFloat, value); }
    void SetDouble(double value) { SetNumber(kDouble, value); }
    void SetText(const YString& text);

    // Back to the empty text; a block's bytes are freed (unless borrowed) and its record returned.
    void Clear();
    // True for the empty text and the empty block; never for a number.
    bool IsEmpty() const;
    // A text gets the argument appended; any other kind becomes a text equal to it.
    void AppendText(const YString& text);

    bool ToBool() const;
    int16_t ToInt16() const;
    int32_t ToInt32() const;
    int64_t ToInt64() const;
    float ToFloat() const;
    double ToDouble() const;
    YString ToText() const;
    void GetAsText(YString& out) const { out = ToText(); }

    // Negative, zero or positive as this orders before, equal to or after the other.
    int32_t Compare(const YVariant& other) const;

    // Byte blocks. A block may be stored deflated (packed); its bytes are then the zlib data.
    // Makes the variant a block holding a copy of the bytes (deflated at level 9 when packed); no
    // bytes leave the empty text.
    void SetData(const void* data, int64_t size, bool packed);
    bool IsPacked() const { return m_kind == kBlock && m_value[0] != 0; }
    // The block's record, null when the variant holds none.
    const YBuffer* GetBlock() const { return m_block.get(); }
    // Writes up to maxCount of the variant's bytes to the target: a block (inflated when stored
    // packed and inflate is set), or a text decoded from its block text. Returns the number
    // written; any other kind throws "Not a buffer variant.".
    int64_t ReadData(YStream& target, bool inflate, bool dollar, int64_t maxCount) const;

    // The compact binary form inside YBX documents: a kind letter, then the payload.
    void WriteBinary(YStreamWriteBuffer& out) const;
    // Decodes the value whose letter stands at the position; returns the position after it.
    // Every read is checked against the bytes present: a short document throws "Data range not
    // available." and an unknown letter "Unknown variant type.", both with code 0.
    int64_t ReadBinary(const YBuffer& data, int64_t position);

private:
    template <class T> T Get() const {
        T value;
        std::memcpy(&value, m_value, sizeof(T));
        return value;
    }
    template <class T> void Put(T value) { std::memcpy(m_value, &value, sizeof(T)); }
    template <class T> void SetNumber(YVariantKind kind, T value) {
        Clear();
        m_kind = kind;
        Put(value);
    }
    // The integer of kinds 0 to 3, sign-extended from its kind's width.
    int64_t GetInteger() const;
    // Makes the variant a block of the given kind and packing that holds the record.
    void AdoptBlock(YBufferRecordPtr record, bool packed);

    YVariantKind m_kind = kText;
    alignas(8) unsigned char m_value[8] = {};
    YShortString m_text;
    YBufferRecordPtr m_block;
};

static_assert(sizeof(YVariant) == 80);

// The number at the start of a text, "," or "." as decimal point, independent of the locale;
// 0 when the text holds none.
double ParseDoubleText(const YShortString& text);
