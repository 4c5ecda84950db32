// YBX, the framework's binary XML: the magic (a zero byte and "YBX"), then the top item's record.
// An item record is "X", the name and a zero byte; per attribute "A", the name, a zero byte and a
// typed value; "V" and a typed value when the value is not empty; the sub-items' records; and "/"
// ("~" after the top item). Typed values are YVariant's binary form.
//
// The loaders here take any stored form of a document from a stream: YBX, zlib-compressed YBX,
// XML text, zlib-compressed XML text, or a line of "$" and base 64 of any of these.

#include "core/values/YBlockText.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/codecs/YUTF8.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YStream.h"
#include "core/streams/YZLIBStream.h"
#include "core/streams/YStreamWriteBuffer.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLNameCache.h"
#include "xml/YXMLRecordPool.h"
#include "xml/YXMLTreeWalk.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

constexpr uint8_t kMagic[4] = {0, 'Y', 'B', 'X'};
constexpr uint8_t kCommandItem = 'X';
constexpr uint8_t kCommandAttribute = 'A';
constexpr uint8_t kCommandValue = 'V';
constexpr uint8_t kCommandEnd = '/';
constexpr uint8_t kCommandDocumentEnd = '~';
constexpr int32_t kWriteBufferSize = 1024;
constexpr int64_t kReadChunk = 65536;

std::atomic<bool> g_ybxDisabled{false};
std::atomic<int64_t> g_maxInflatedBytes{YXMLDocumentLimits().maxInflatedBytes};
std::atomic<int64_t> g_maxElements{YXMLDocumentLimits().maxElements};

// A fault of the document's records: its message with code 0, as the buffer's and the values' own
// checks give theirs.
[[noreturn]] void ThrowContentError(const YString& message) { throw YException(message, YErrorCode::General); }

// --- Names ---
// Names are written as UTF-8 and read as UTF-8 when their bytes are well-formed UTF-8, else one
// character per byte, so that names of documents written elsewhere one byte per character still
// read as they were meant. ASCII names are the same either way.

bool IsWellFormedUTF8(const uint8_t* bytes, int64_t length) {
    for (int64_t i = 0; i < length;) {
        const uint32_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int32_t trail;
        uint32_t value;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (length - i <= trail) return false;
        for (int32_t k = 1; k <= trail; ++k) {
            const uint32_t b = bytes[i + k];
            if ((b & 0xC0) != 0x80) return false;
            value = (value << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((trail == 2 && value < 0x800) || (trail == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += trail + 1;
    }
    return true;
}

YString DecodeName(const uint8_t* bytes, int64_t length) {
    bool ascii = true;
    for (int64_t i = 0; i < length && ascii; ++i) ascii = bytes[i] < 0x80;
    if (!ascii && IsWellFormedUTF8(bytes, length)) return DecodeUTF8(bytes, length);
    YString name;
    if (length <= 0) return name;
    name.Reserve(static_cast<int32_t>(length));
    ytext::Widen(name.GetWritableText(), reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length));
    name.SetLength(static_cast<int32_t>(length));
    return name;
}

// Reads the zero-terminated name at the position and moves the position past its zero byte.
YString ReadName(const YBuffer& data, int64_t& position) {
    int64_t length;
    try {
        length = data.GetStringLength(position);
    } catch (const YException& e) {
        // A name that runs to the end of the data is a fault of the document.
        ThrowContentError(e.GetMessage());
    }
    // A text holds fewer than 2^31 characters; a longer name can only be corrupt data.
    if (length >= INT32_MAX) ThrowContentError("Data range not available.");
    YString name = DecodeName(data.GetData() + position, length);
    position += length + 1;
    return name;
}

// The name at the position, as ReadName reads it (attribute names without white space), from the
// cache when its bytes were met before; the position moves past its zero byte.
const YXMLNameCache::Entry& CachedName(const YBuffer& data, int64_t& position, YXMLNameCache& cache,
                                       YXMLNameCache::Entry& spare, bool attribute) {
    const uint8_t* start = data.GetData() + position;
    const auto* end = static_cast<const uint8_t*>(
        std::memchr(start, 0, static_cast<std::size_t>(data.GetSize() - position)));
    if (end) {
        const auto size = static_cast<std::size_t>(end - start);
        if (const YXMLNameCache::Entry* entry = cache.Find(start, size)) {
            position += static_cast<int64_t>(size) + 1;
            return *entry;
        }
    }
    const int64_t first = position;
    YString name = ReadName(data, position);
    if (attribute && name.Find(" ") >= 0) name.RemoveWhitespace();
    const auto size = static_cast<std::size_t>(position - first - 1);
    if (const YXMLNameCache::Entry* entry = cache.Add(start, size, name)) return *entry;
    // A name the cache does not keep lives in the reader's spare entry until the next one.
    spare.name = name;
    spare.key = YXMLSharedKey(YHashedString(name));
    spare.shared = YXMLShared<YString>(name);
    return spare;
}

// A name ends at its zero byte in the document, so a zero character inside a name would end it
// early and hand the rest of the name to the reader as commands: the name is cut there instead.
template <int32_t InlineCapacity>
void WriteName(YStreamWriteBuffer& out, const YTextStorage<InlineCapacity>& name) {
    name.VisitText([&out](const auto* chars, int32_t length) {
        int32_t count = 0;
        while (count < length && chars[count] != 0) ++count;
        // Names are short: most fit the buffer on the stack.
        uint8_t local[256];
        std::vector<uint8_t> large;
        const std::size_t needed = static_cast<std::size_t>(count) * 3 + 1;
        if (needed > sizeof(local)) large.resize(needed);
        uint8_t* bytes = large.empty() ? local : large.data();
        int64_t size = 0;
        if constexpr (sizeof(*chars) == 1) {
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t c = chars[i];
                if (c < 0x80) {
                    bytes[size++] = static_cast<uint8_t>(c);
                } else {
                    bytes[size++] = static_cast<uint8_t>(0xC0 | (c >> 6));
                    bytes[size++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                }
            }
        } else {
            size = EncodeUTF8(chars, count, bytes);
        }
        bytes[size++] = 0;
        out.Append(bytes, size);
    });
}

void WriteItemStart(YStreamWriteBuffer& out, const YXMLItem& item) {
    out.AppendByte(kCommandItem);
    WriteName(out, item.GetName());
    for (const YXMLAttributeNode* node = item.GetAttributes().GetFirst(); node; node = node->GetNext()) {
        out.AppendByte(kCommandAttribute);
        WriteName(out, node->GetName());
        node->CopyValue().WriteBinary(out);
    }
    if (!item.IsValueEmpty()) {
        out.AppendByte(kCommandValue);
        item.CopyValue().WriteBinary(out);
    }
}

// --- Reading streams ---

int64_t PositionOf(YStream& stream) {
    try {
        return stream.GetPosition();
    } catch (const YException&) {
        return 0;
    }
}

[[noreturn]] void ThrowLimit(int64_t limit) {
    throw YXMLLimitException(
        YFormatter("Invalid file contents. The document is larger than {0} bytes when decompressed.")
            .AddInteger(limit),
        256);
}

// The rest of the stream in memory. Only a read that gives nothing ends it: a short read may
// come from any stream that hands out what it has at the moment.
YBuffer ReadRest(YStream& stream, int64_t limit) {
    YMemoryStream gathered;
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[kReadChunk]);
    for (;;) {
        const int64_t read = stream.Read(chunk.get(), kReadChunk);
        if (read <= 0) break;
        if (read > limit - gathered.GetSize()) ThrowLimit(limit);
        gathered.Write(chunk.get(), read);
    }
    YBuffer data;
    gathered.DetachBuffer(data);
    return data;
}

// Reads one line as the stream's own line reader does: it ends at a line feed or a zero byte,
// neither of which is kept, and carriage returns are dropped wherever they stand, so that a line
// pasted with CR LF ends decode the same as one with bare line feeds. The stream may be read beyond
// the line; the caller uses nothing after it.
YString ReadTextLine(YStream& stream, int64_t maxLength) {
    std::vector<uint8_t> line;
    uint8_t chunk[4096];
    bool ended = false;
    while (!ended) {
        const int64_t read = stream.Read(chunk, sizeof(chunk));
        if (read <= 0) break;
        for (int64_t i = 0; i < read; ++i) {
            const uint8_t byte = chunk[i];
            if (byte == '\n' || byte == 0) {
                ended = true;
                break;
            }
            if (byte == '\r') continue;
            if (static_cast<int64_t>(line.size()) >= maxLength)
                throw YXMLLimitException(
                    YFormatter("Invalid file contents. The text line is longer than {0} characters.")
                        .AddInteger(maxLength),
                    256);
            line.push_back(byte);
        }
    }
    if (!ended && line.empty()) throw YException("Could not load a line from stream.", 256);
    YString text;
    text.Reserve(static_cast<int32_t>(line.size()));
    ytext::Widen(text.GetWritableText(), reinterpret_cast<const char*>(line.data()),
                 static_cast<int32_t>(line.size()));
    text.SetLength(static_cast<int32_t>(line.size()));
    return text;
}

void ReadBinaryLimited(YXMLItem& item, YStream& stream, int64_t limit) {
    item.Clear();
    uint8_t magic[sizeof(kMagic)];
    if (ReadFully(stream, magic, sizeof(magic)) != sizeof(magic) ||
        std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
        throw YException("Not an YBX file.", 0);
    // Bytes already in memory (a plain memory stream, not one that reads its own way) are read
    // where they are, as if gathered to the end.
    if (typeid(stream) == typeid(YMemoryStream)) {
        auto* memory = static_cast<YMemoryStream*>(&stream);
        const int64_t position = memory->GetPosition();
        const int64_t rest = memory->GetSize() - position;
        if (rest > limit) ThrowLimit(limit);
        YBuffer data;
        data.AttachBorrowed(memory->GetData() + position, rest);
        memory->Seek(0, YStream::kFromEnd);
        ReadYBX(item, data, 0);
        return;
    }
    const YBuffer data = ReadRest(stream, limit);
    ReadYBX(item, data, 0);
}

} // namespace

YXMLLimitException::~YXMLLimitException() = default;

void SetYBXDisabled(bool disabled) { g_ybxDisabled.store(disabled, std::memory_order_relaxed); }

bool IsYBXDisabled() { return g_ybxDisabled.load(std::memory_order_relaxed); }

YXMLDocumentLimits GetXMLDocumentLimits() {
    YXMLDocumentLimits limits;
    limits.maxInflatedBytes = g_maxInflatedBytes.load(std::memory_order_relaxed);
    limits.maxElements = g_maxElements.load(std::memory_order_relaxed);
    return limits;
}

void SetXMLDocumentLimitsForTesting(const YXMLDocumentLimits& limits) {
    g_maxInflatedBytes.store(limits.maxInflatedBytes, std::memory_order_relaxed);
    g_maxElements.store(limits.maxElements, std::memory_order_relaxed);
}

// --- Reading YBX ---

int64_t ReadYBX(YXMLItem& target, const YBuffer& data, int64_t position) {
    const int64_t maxElements = GetXMLDocumentLimits().maxElements;
    int64_t elements = 0;
    auto countElement = [&] {
        if (++elements > maxElements)
            throw YXMLLimitException(
                YFormatter("Invalid file contents. The document has more than {0} elements.")
                    .AddInteger(maxElements),
                256);
    };
    const uint8_t* bytes = data.GetData();
    YXMLNameCache itemNames;
    YXMLNameCache attributeNames;
    YXMLNameCache::Entry spareName;
    // The item whose record is open; none before the first "X". The records are read in one flat
    // pass, so nesting depth costs no stack.
    YXMLItem* current = nullptr;
    for (;;) {
        if (position < 0 || position >= data.GetSize()) ThrowContentError("Data range not available.");
        const uint8_t command = bytes[position++];
        switch (command) {
        case kCommandItem: {
            countElement();
            const YXMLNameCache::Entry& entry = CachedName(data, position, itemNames, spareName, false);
            if (!current) {
                target.SetName(entry.shared);
                current = &target;
            } else {
                current = &current->AppendSubItem(entry.shared);
            }
            break;
        }
        case kCommandAttribute: {
            if (!current) ThrowContentError("Incorrect YBX command identifier.");
            countElement();
            const YXMLSharedKey& key = CachedName(data, position, attributeNames, spareName, true).key;
            YAttributeNodePool::Owned node(YXMLAttributeNode::CreateEmpty(key), {&GetAttributeNodePool()});
            // Texts and numbers are kept compactly; a block's variant is taken over as it stands.
            YXMLVariantPool::Owned value = GetXMLVariantPool().Make();
            position = value->ReadBinary(data, position);
            if (value->GetKind() == YVariant::kBlock)
                node->AdoptValue(value.release());
            else
                node->SetValue(*value);
            current->AppendAttributeNode(node.release());
            break;
        }
        case kCommandValue: {
            if (!current) ThrowContentError("Incorrect YBX command identifier.");
            // As for attributes: texts and numbers are kept compactly, a block's variant is taken.
            YXMLVariantPool::Owned value = GetXMLVariantPool().Make();
            position = value->ReadBinary(data, position);
            if (value->GetKind() == YVariant::kBlock)
                current->AdoptValue(value.release());
            else
                current->SetValue(*value);
            break;
        }
        case kCommandEnd:
            if (!current || current == &target) ThrowContentError("Incorrect YBX ending.");
            current = current->GetParent();
            break;
        case kCommandDocumentEnd:
            if (!current || current != &target) ThrowContentError("Unexpected YBX end.");
            return position;
        default: ThrowContentError("Incorrect YBX command identifier.");
        }
    }
}

void YXMLItem::ReadBinary(YStream& stream) { ReadBinaryLimited(*this, stream, INT64_MAX); }

void YXMLItem::LoadBinary(YStream& stream) {
    const int64_t position = PositionOf(stream);
    try {
        YZLIBStream inflater;
        inflater.Init(&stream, false, 100);
        ReadBinaryLimited(*this, inflater, GetXMLDocumentLimits().maxInflatedBytes);
        inflater.End();
        return;
    } catch (const YXMLLimitException&) {
        throw;
    } catch (const YException&) {
        // Not compressed YBX: try plain YBX from the same place.
    }
    stream.Seek(position, YStream::kFromStart);
    ReadBinary(stream);
}

void YXMLItem::LoadFromStream(YStream& stream) {
    // A "$" line holds another stored document, itself possibly a "$" line: each round decodes
    // one into memory and starts over on it.
    YStream* source = &stream;
    std::unique_ptr<YMemoryStream> decoded;
    for (;;) {
        const int64_t position = PositionOf(*source);
        try {
            LoadBinary(*source);
            return;
        } catch (const YXMLLimitException&) {
            throw;
        } catch (const YException&) {
        }
        source->Seek(position, YStream::kFromStart);
        try {
            LoadXMLText(*source);
            return;
        } catch (const YXMLLimitException&) {
            throw;
        } catch (const YException&) {
        }
        source->Seek(position, YStream::kFromStart);
        uint8_t first;
        if (source->Read(&first, 1) < 1) ThrowStreamReadError();
        if (first != '$') return;
        // Base 64 gives three bytes for four characters.
        const int64_t maxLine = GetXMLDocumentLimits().maxInflatedBytes / 3 * 4 + 4;
        const YString line = ReadTextLine(*source, std::min<int64_t>(maxLine, INT32_MAX / 2));
        auto next = std::make_unique<YMemoryStream>();
        DecodeTextToStream(*next, line, YBlockTextMark::Plain);
        next->Seek(0, YStream::kFromStart);
        decoded = std::move(next);
        source = decoded.get();
    }
}

// --- Writing YBX ---

void YXMLItem::WriteBinary(YStreamWriteBuffer& out, int32_t depth) const {
    WalkTree(
        *this, [&out](const YXMLItem& item, int32_t) { WriteItemStart(out, item); },
        [&out, this, depth](const YXMLItem& item, int32_t) {
            out.AppendByte(&item == this && depth <= 0 ? kCommandDocumentEnd : kCommandEnd);
        });
}

void YXMLItem::SaveToStream(YStream& stream, bool compress) const {
    if (IsYBXDisabled()) {
        WriteXML(stream, compress, false);
        return;
    }
    if (compress) {
        YZLIBStream deflater;
        deflater.Init(&stream, true, 100);
        SaveToStream(deflater, false);
        deflater.FinishDeflate();
        deflater.End();
        return;
    }
    YStreamWriteBuffer out(&stream, kWriteBufferSize);
    out.Append(kMagic, sizeof(kMagic));
    WriteBinary(out, 0);
    out.Flush();
}

YString& YXMLItem::SaveToText(YString& out) const {
    YMemoryStream document;
    SaveToStream(document, true);
    StreamToBase64Text(document, out, YStreamFrom::Start, YBlockTextMark::Dollar);
    return out;
}
