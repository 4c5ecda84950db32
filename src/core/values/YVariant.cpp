// The variant's life cycle, its conversions to numbers and text, and its ordering. None of them
// throws for a value it cannot read: texts without digits and unknown kinds give 0, false or the
// empty text. Nothing here reads the process locale.

#include "core/values/YVariant.h"

#include "core/values/YBlockText.h"
#include "core/format/YFormatScanner.h"
#include "core/text/YNumberText.h"
#include "core/text/YStringCompare.h"
#include "core/streams/YMemoryStream.h"

#include <cmath>

namespace {

YBufferRecordPtr CopyRecord(const YBuffer& source) {
    YBufferRecordPtr record(TakeBufferRecord());
    record->AssignCopy(source.GetData(), source.GetSize());
    return record;
}

// The digit run of the integer conversions: an optional "-", then decimal digits up to the first
// other character, accumulated with wrap-around. Cut to a narrower width, the result is what the
// same run accumulated in that width gives.
int64_t ReadDigitRun(const YShortString& text) { return YString(text).ToInteger(10); }

template <int32_t A, int32_t B>
int32_t CompareTexts(const YTextStorage<A>& first, const YTextStorage<B>& second) {
    // The comparison of text values folds accents but keeps letter case.
    return first.VisitText([&](const auto* a, int32_t) {
        return second.VisitText([&](const auto* b, int32_t) {
            auto raw = [](const auto* chars) {
                if constexpr (sizeof(*chars) == 1)
                    return reinterpret_cast<const char*>(chars);
                else
                    return chars;
            };
            return CompareTextAccent(raw(a), raw(b), INT32_MAX);
        });
    });
}

// The difference is taken in the kind's precision; the tolerance stays a double, since the float
// nearest 1e-10 lies above it.
template <class T> int32_t CompareWithTolerance(T first, T second) {
    const double difference = static_cast<T>(first - second);
    if (difference < -1e-10) return -1;
    if (difference > 1e-10) return 1;
    return 0;
}

} // namespace

double ParseDoubleText(const YShortString& text) { return TextToDouble(YString(text)); }

YVariant::YVariant(const YVariant& other) : m_kind(other.m_kind), m_text(other.m_text) {
    std::memcpy(m_value, other.m_value, sizeof(m_value));
    if (other.m_block) m_block = CopyRecord(*other.m_block);
}

YVariant& YVariant::operator=(const YVariant& other) {
    if (this == &other) return *this;
    // The copies are made first, so that a failing allocation leaves this variant as it was.
    YBufferRecordPtr block;
    if (other.m_kind == kBlock && other.m_block) block = CopyRecord(*other.m_block);
    YShortString text;
    if (other.m_kind == kText) text = other.m_text;
    Clear();
    m_kind = other.m_kind;
    std::memcpy(m_value, other.m_value, sizeof(m_value));
    m_block = std::move(block);
    m_text = std::move(text);
    return *this;
}

void YVariant::SetText(const YString& text) {
    YShortString copy(text);
    Clear();
    m_text = std::move(copy);
}

void YVariant::Clear() {
    m_kind = kText;
    m_text.Clear();
    m_block.reset();
}

bool YVariant::IsEmpty() const {
    if (m_kind == kText) return m_text.IsEmpty();
    if (m_kind == kBlock) return !m_block || m_block->GetSize() == 0;
    return false;
}

void YVariant::AppendText(const YString& text) {
    if (m_kind != kText) {
        SetText(text);
        return;
    }
    YString joined(m_text);
    joined.Append(text);
    m_text = YShortString(joined);
}

void YVariant::AdoptBlock(YBufferRecordPtr record, bool packed) {
    Clear();
    m_kind = kBlock;
    m_value[0] = packed ? 1 : 0;
    m_block = std::move(record);
}

namespace {

bool IsNumberKind(YVariantKind kind) { return kind >= YVariant::kInt64 && kind <= YVariant::kDouble; }

} // namespace

int64_t YVariant::GetInteger() const {
    switch (m_kind) {
    case kInt64: return Get<int64_t>();
    case kInt32: return Get<int32_t>();
    case kInt16: return Get<int16_t>();
    case kInt8: return Get<int8_t>();
    case kFloat:
    case kDouble:
    case kText:
    case kBlock: break;
    }
    return 0;
}

bool YVariant::ToBool() const {
    switch (m_kind) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8: return GetInteger() != 0;
    case kFloat: return !(std::fabs(static_cast<double>(Get<float>())) < 1e-10);
    case kDouble: return !(std::fabs(Get<double>()) < 1e-10);
    case kText:
        // Read in 8 bits, so "256" is false.
        return static_cast<uint8_t>(ReadDigitRun(m_text)) != 0;
    case kBlock: break;
    }
    return false;
}

int64_t YVariant::ToInt64() const {
    switch (m_kind) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8: return GetInteger();
    case kFloat: return RoundToInt32(Get<float>());
    case kDouble:
        // The same 32-bit rounding as the narrower conversions: 1e10 gives 0.
        return RoundToInt32(Get<double>());
    case kText: return static_cast<int64_t>(ReadDigitRun(m_text));
    case kBlock: break;
    }
    return 0;
}

int32_t YVariant::ToInt32() const { return static_cast<int32_t>(ToInt64()); }

int16_t YVariant::ToInt16() const { return static_cast<int16_t>(ToInt64()); }

double YVariant::ToDouble() const {
    switch (m_kind) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8: return static_cast<double>(GetInteger());
    case kFloat: return Get<float>();
    case kDouble: return Get<double>();
    case kText: return ParseDoubleText(m_text);
    case kBlock: break;
    }
    return 0.0;
}

float YVariant::ToFloat() const {
    switch (m_kind) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8: return static_cast<float>(GetInteger());
    case kFloat: return Get<float>();
    case kDouble:
    case kText:
    case kBlock: break;
    }
    return static_cast<float>(ToDouble());
}

YString YVariant::ToText() const {
    switch (m_kind) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8: return YString::FromInteger(GetInteger());
    case kFloat: return YString::FromDouble(Get<float>(), 6);
    case kDouble: return YString::FromDouble(Get<double>(), 12);
    case kText: return YString(m_text);
    case kBlock: {
        YMemoryStream bytes;
        if (m_block) bytes.AttachBuffer(m_block->GetData(), m_block->GetSize());
        YString text;
        StreamToBase64Text(bytes, text, YStreamFrom::Start, YBlockTextMark::Dollar);
        return text;
    }
    }
    return YString();
}

int32_t YVariant::Compare(const YVariant& other) const {
    if (m_kind == other.m_kind) {
        switch (m_kind) {
        case kInt64: {
            const int64_t a = Get<int64_t>();
            const int64_t b = other.Get<int64_t>();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case kInt32:
        case kInt16:
        case kInt8: {
            // Widened before subtracting: the difference of two 32-bit values can overflow
            // 32 bits, which would give the wrong sign.
            const int64_t difference = GetInteger() - other.GetInteger();
            if (difference > INT32_MAX) return 1;
            if (difference < INT32_MIN) return -1;
            return static_cast<int32_t>(difference);
        }
        case kFloat: return CompareWithTolerance(Get<float>(), other.Get<float>());
        case kDouble: return CompareWithTolerance(Get<double>(), other.Get<double>());
        case kText: return CompareTexts(m_text, other.m_text);
        case kBlock: {
            const int64_t size = m_block ? m_block->GetSize() : 0;
            const int64_t otherSize = other.m_block ? other.m_block->GetSize() : 0;
            if (size != otherSize) return size < otherSize ? -1 : 1;
            if (size == 0) return 0;
            return std::memcmp(m_block->GetData(), other.m_block->GetData(), static_cast<std::size_t>(size));
        }
        }
        return 0;
    }
    if (!IsNumberKind(m_kind) || !IsNumberKind(other.m_kind)) return CompareTexts(ToText(), other.ToText());
    return CompareWithTolerance(ToDouble(), other.ToDouble());
}

YString& YString::operator=(const YVariant& value) { return *this = value.ToText(); }
