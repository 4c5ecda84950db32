#include "xml/YXMLCompactValue.h"

#include "xml/YXMLRecordPool.h"

#include <cstring>

template <class T> T YXMLCompactValue::Load(int offset) const {
    T value;
    std::memcpy(&value, m_bytes + offset, sizeof(T));
    return value;
}

template <class T> void YXMLCompactValue::Store(int offset, T value) {
    std::memcpy(m_bytes + offset, &value, sizeof(T));
}

void YXMLCompactValue::Release() noexcept {
    switch (GetForm()) {
    case kWide: ytext::ReleaseBlock(Load<char16_t*>(0)); break;
    case kFull: GetXMLVariantPool().Delete(Load<YVariant*>(0)); break;
    case kPooled: GetXMLTextPool().Delete(Load<YXMLTextRecord*>(0)); break;
    case kNarrow:
    case kBorrowed:
    case kNumber: break;
    }
    m_bytes[kLengthAt] = 0;
    SetForm(kNarrow);
}

void YXMLCompactValue::StoreText(const YString& text) {
    const int32_t length = text.GetLength();
    if (const char* narrow = text.GetNarrowText()) {
        // A constant the string only borrows stays borrowed, as a variant's copy keeps it.
        Store<const char*>(0, narrow);
        Store<int32_t>(8, length);
        SetForm(kBorrowed);
        return;
    }
    const char16_t* chars = text.GetWideText();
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

void YXMLCompactValue::StoreUnits(const char16_t* units, int32_t count) {
    char16_t widest = 0;
    if (count <= kPooledCapacity)
        for (int32_t i = 0; i < count; ++i) widest |= units[i];
    if (count <= kInlineCapacity && widest <= 0xFF) {
        for (int32_t i = 0; i < count; ++i) m_bytes[i] = static_cast<unsigned char>(units[i]);
        m_bytes[kLengthAt] = static_cast<unsigned char>(count);
        SetForm(kNarrow);
        return;
    }
    if (count <= kPooledCapacity && widest <= 0xFF) {
        auto* record = static_cast<YXMLTextRecord*>(GetXMLTextPool().Allocate());
        for (int32_t i = 0; i < count; ++i) record->characters[i] = static_cast<char>(units[i]);
        Store<YXMLTextRecord*>(0, record);
        Store<int32_t>(8, count);
        SetForm(kPooled);
        return;
    }
    char16_t* block = ytext::AllocateBlock(count);
    ytext::CopyUnits(block, units, count);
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
        YRecordPool<YVariant>::Owned full = GetXMLVariantPool().Make(value);
        Adopt(full.release());
        return;
    }
    }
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

void YXMLCompactValue::AssignUnits(const char16_t* units, int32_t count) {
    if (GetForm() == kFull) {
        Load<YVariant*>(0)->SetText(YString(units, count));
        return;
    }
    Release();
    StoreUnits(units, count);
}

void YXMLCompactValue::AssignCopy(const YXMLCompactValue& other) {
    if (this == &other) return;
    switch (other.GetForm()) {
    case kFull: Assign(*other.Load<YVariant*>(0)); return;
    case kNarrow:
    case kBorrowed:
    case kWide:
    case kPooled: AssignText(other.ToText()); return;
    case kNumber: Assign(other.ToVariant()); return;
    }
}

void YXMLCompactValue::Adopt(YVariant* full) noexcept {
    Release();
    Store<YVariant*>(0, full);
    SetForm(kFull);
}

YVariant& YXMLCompactValue::GetFull() {
    if (GetForm() != kFull) {
        YRecordPool<YVariant>::Owned full = GetXMLVariantPool().Make();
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

YString Widened(const char* characters, int32_t length) {
    YString text;
    if (length == 0) return text;
    text.Reserve(length);
    ytext::Widen(text.GetWritableText(), characters, length);
    text.SetLength(length);
    return text;
}

} // namespace

YString YXMLCompactValue::ToText() const {
    switch (GetForm()) {
    case kNarrow: return Widened(reinterpret_cast<const char*>(m_bytes), m_bytes[kLengthAt]);
    case kPooled: return Widened(Load<YXMLTextRecord*>(0)->characters, Load<int32_t>(8));
    case kBorrowed: return YString::FromLiteral(Load<const char*>(0));
    case kWide: return YString(Load<char16_t*>(0), Load<int32_t>(8));
    case kNumber: return ToVariant().ToText();
    case kFull: return Load<YVariant*>(0)->ToText();
    }
    return YString();
}
