// The compact binary form of a value inside YBX documents: one letter that says what follows,
// then the payload, every number little-endian. Integers take the smallest width that holds them.

#include "core/values/YVariant.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/streams/YStreamWriteBuffer.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the binary form is stored as it lies in memory");

namespace {

constexpr uint8_t kLetterInt8 = '1';
constexpr uint8_t kLetterInt16 = '2';
constexpr uint8_t kLetterInt32 = '4';
constexpr uint8_t kLetterInt64 = '8';
constexpr uint8_t kLetterFloat = 'f';
constexpr uint8_t kLetterDouble = 'd';
constexpr uint8_t kLetterLatin1 = 's';
constexpr uint8_t kLetterUTF8 = 'u';
constexpr uint8_t kLetterBlock = 'b';
constexpr uint8_t kLetterPackedBlock = 'z';
constexpr uint8_t kLetterLargeBlock = 'B';
constexpr uint8_t kLetterLargePackedBlock = 'Z';
constexpr uint8_t kLetterUnknown = '!';

template <class T> void AppendValue(YStreamWriteBuffer& out, uint8_t letter, T value) {
    uint8_t bytes[1 + sizeof(T)];
    bytes[0] = letter;
    std::memcpy(bytes + 1, &value, sizeof(T));
    out.Append(bytes, sizeof(bytes));
}

void WriteInteger(YStreamWriteBuffer& out, int64_t value) {
    if (value == static_cast<int8_t>(value))
        AppendValue(out, kLetterInt8, static_cast<int8_t>(value));
    else if (value == static_cast<int16_t>(value))
        AppendValue(out, kLetterInt16, static_cast<int16_t>(value));
    else if (value == static_cast<int32_t>(value))
        AppendValue(out, kLetterInt32, static_cast<int32_t>(value));
    else
        AppendValue(out, kLetterInt64, value);
}

// Whether the text can take the zero-terminated one-byte form. A zero character would end that
// form early and leave the rest of the text to be read as document commands, so such a text takes
// the counted form.
template <int32_t InlineCapacity> bool FitsLatin1(const YTextStorage<InlineCapacity>& text) {
    return text.VisitText([](const auto* chars, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            if (chars[i] == 0) return false;
            if constexpr (sizeof(*chars) > 1) {
                if (chars[i] >= 256) return false;
            }
        }
        return true;
    });
}

template <int32_t InlineCapacity>
void WriteText(YStreamWriteBuffer& out, const YTextStorage<InlineCapacity>& text) {
    if (FitsLatin1(text)) {
        out.AppendByte(kLetterLatin1);
        text.VisitText([&](const auto* chars, int32_t length) {
            uint8_t chunk[256];
            for (int32_t done = 0; done < length;) {
                int32_t count = 0;
                for (; count < 256 && done + count < length; ++count)
                    chunk[count] = static_cast<uint8_t>(chars[done + count]);
                out.Append(chunk, count);
                done += count;
            }
        });
        out.AppendByte(0);
        return;
    }
    // A text is at most 2^29 characters, so its UTF-8 form always fits the signed 32-bit count.
    const YBuffer utf8 = EncodeUTF8(text, false);
    AppendValue(out, kLetterUTF8, static_cast<int32_t>(utf8.GetSize()));
    out.Append(utf8.GetData(), utf8.GetSize());
}

void WriteBlock(YStreamWriteBuffer& out, const YBuffer* block, bool packed) {
    const int64_t size = block ? block->GetSize() : 0;
    if (size <= INT32_MAX)
        AppendValue(out, packed ? kLetterPackedBlock : kLetterBlock, static_cast<int32_t>(size));
    else
        AppendValue(out, packed ? kLetterLargePackedBlock : kLetterLargeBlock, size);
    if (size > 0) out.Append(block->GetData(), size);
}

template <class T> T ReadValue(const YBuffer& data, int64_t position) {
    data.CheckRange(position, sizeof(T));
    T value;
    std::memcpy(&value, data.GetData() + position, sizeof(T));
    return value;
}

// The length of the zero-terminated text at the position; a text whose zero byte is missing
// reaches past the document.
int64_t LengthOfTerminatedText(const YBuffer& data, int64_t position) {
    data.CheckRange(position, 0);
    const int64_t available = data.GetSize() - position;
    const void* zero = available > 0
                           ? std::memchr(data.GetData() + position, 0, static_cast<std::size_t>(available))
                           : nullptr;
    if (!zero) throw YException("Data range not available.", YErrorCode::General);
    return static_cast<const uint8_t*>(zero) - (data.GetData() + position);
}

// The text of Latin-1 bytes, one character per byte, built in the text type that keeps it (a
// stored value goes straight into the variant's own text, without a text in between).
template <class Text> void WidenLatin1Into(Text& text, const uint8_t* bytes, int64_t length) {
    if (length <= 0) {
        // Texts read back are always UTF-16, also the empty one.
        text.Reserve(0);
        return;
    }
    if (length >= INT32_MAX) throw YException("Data range not available.", YErrorCode::General);
    text.Reserve(static_cast<int32_t>(length));
    ytext::Widen(text.GetWritableText(), reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length));
    text.SetLength(static_cast<int32_t>(length));
}

} // namespace

void YVariant::WriteBinary(YStreamWriteBuffer& out) const {
    switch (m_kind) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8: WriteInteger(out, GetInteger()); return;
    case kFloat: AppendValue(out, kLetterFloat, Get<float>()); return;
    case kDouble: AppendValue(out, kLetterDouble, Get<double>()); return;
    case kText: WriteText(out, m_text); return;
    case kBlock: WriteBlock(out, m_block.get(), IsPacked()); return;
    }
    out.AppendByte(kLetterUnknown);
}

int64_t YVariant::ReadBinary(const YBuffer& data, int64_t position) {
    const uint8_t letter = ReadValue<uint8_t>(data, position);
    const int64_t payload = position + 1;
    // A number replaces the kind and the value; the text and block are left as they were.
    auto readNumber = [&](YVariantKind kind, auto value) {
        m_kind = kind;
        Put(value);
        return payload + static_cast<int64_t>(sizeof(value));
    };
    switch (letter) {
    case kLetterInt8: return readNumber(kInt8, ReadValue<int8_t>(data, payload));
    case kLetterInt16: return readNumber(kInt16, ReadValue<int16_t>(data, payload));
    case kLetterInt32: return readNumber(kInt32, ReadValue<int32_t>(data, payload));
    case kLetterInt64: return readNumber(kInt64, ReadValue<int64_t>(data, payload));
    case kLetterFloat: return readNumber(kFloat, ReadValue<float>(data, payload));
    case kLetterDouble: return readNumber(kDouble, ReadValue<double>(data, payload));
    case kLetterLatin1: {
        const int64_t length = LengthOfTerminatedText(data, payload);
        YShortString text;
        WidenLatin1Into(text, data.GetData() + payload, length);
        Clear();
        m_text = std::move(text);
        return payload + length + 1;
    }
    case kLetterUTF8: {
        const int32_t count = ReadValue<int32_t>(data, payload);
        data.CheckRange(payload + 4, count);
        YString text = DecodeUTF8(data.GetData() + payload + 4, count);
        if (text.GetStorageKind() == YString::kBorrowed) text.Reserve(0);
        SetText(text);
        return payload + 4 + count;
    }
    case kLetterBlock:
    case kLetterPackedBlock:
    case kLetterLargeBlock:
    case kLetterLargePackedBlock: {
        const bool large = letter == kLetterLargeBlock || letter == kLetterLargePackedBlock;
        const int64_t count = large ? ReadValue<int64_t>(data, payload) : ReadValue<int32_t>(data, payload);
        const int64_t bytes = payload + (large ? 8 : 4);
        data.CheckRange(bytes, count);
        YBufferRecordPtr record(TakeBufferRecord());
        record->AssignCopy(data.GetData() + bytes, count);
        AdoptBlock(std::move(record), letter == kLetterPackedBlock || letter == kLetterLargePackedBlock);
        return bytes + count;
    }
    default: throw YException("Unknown variant type.", YErrorCode::General);
    }
}
