/*
 * Keeps named byte blocks, plain or zlib-compressed, in one data block described by an XML
 * definition, and hands them out by name. Loading reads a 12-byte header, the definition and the
 * data, then ReadDefinition turns each "resource" item into a YResource that points into the data
 * block instead of owning bytes. Adding a resource grows the block and runs the same step again,
 * so both paths share its range checks. One process-wide library is filled on demand from the
 * system's built-in resources and emptied at shutdown.
 */
#include "resources/YResourceLibrary.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YStringCompare.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YFileStream.h"
#include "system/module/YSystem.h"
#include "system/module/YFrameworkGlobals.h"
#include "xml/YXMLIterator.h"

#include <cstring>

namespace {

constexpr int32_t kHeaderSize = 12;

// Assembles the value lowest byte first, whatever the byte order of the machine: 34 12 00 00 gives
// 0x1234. WriteWord is its mirror.
uint32_t ReadWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteWord(YStream& stream, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    stream.Write(bytes, 4);
}

struct Header {
    uint32_t definitionSize;
    uint32_t dataSize;
};

Header ReadHeader(YStream& stream) {
    uint8_t bytes[kHeaderSize];
    if (ReadFully(stream, bytes, kHeaderSize) != kHeaderSize) ThrowStreamReadError();
    // The first word is skipped unchecked; Save writes 0 there.
    return {ReadWord(bytes + 4), ReadWord(bytes + 8)};
}

// The bytes the stream still holds after its position, or -1 when it cannot tell.
int64_t Remaining(YStream& stream) {
    try {
        return stream.GetSize() - stream.GetPosition();
    } catch (const YException&) {
        return -1;
    }
}

// Refuses sizes larger than what follows the header before Load allocates buffers for them. The
// sum is taken in 64 bits, since 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and pass. Bytes left
// over after the data are accepted, and a stream that cannot tell its size skips the check,
// leaving Load to notice a short read.
void CheckSizes(YStream& stream, const Header& header) {
    const int64_t remaining = Remaining(stream);
    if (remaining >= 0 && static_cast<int64_t>(header.definitionSize) + header.dataSize > remaining)
        YLargeResourceLibrary::ThrowCorrupt();
}

} // namespace

YResource::YResource(const YString& name, const uint8_t* bytes, int64_t size, bool compressed, YXMLItem* item)
    : m_name(name), m_compressed(compressed), m_item(item) {
    m_memory.AttachBuffer(bytes, size);
}

// Every call starts again at the first byte, and the returned stream belongs to the resource, so
// two readers of one resource disturb each other. For compressed data the memory stream must be
// rewound before Init, because the inflater takes its input from there.
YStream& YResource::GetStream() {
    if (!m_compressed) {
        m_memory.Seek(0, YStream::kFromStart);
        return m_memory;
    }
    m_inflater.End();
    m_memory.Seek(0, YStream::kFromStart);
    m_inflater.Init(&m_memory, false, 100);
    return m_inflater;
}

YMemoryStream& YResource::GetMemoryStream() {
    if (m_compressed)
        throw YException("Attempt to attach compressed resource using memory-stream.", YErrorCode::General);
    m_memory.Seek(0, YStream::kFromStart);
    return m_memory;
}

// Resources go first because they hold pointers into both the definition's items and the data
// block.
void YResourceLibrary::Clear() {
    m_resources.clear();
    m_definition.Clear();
    m_data.Free();
}

void YResourceLibrary::TakeBlock(const uint8_t* data, int64_t size, bool borrowed) {
    if (borrowed)
        m_data.AttachBorrowed(data, size);
    else
        m_data.AssignCopy(data, size);
}

void YResourceLibrary::Load(YStream& stream) {
    Clear();
    const Header header = ReadHeader(stream);
    CheckSizes(stream, header);
    YBuffer definitionBytes;
    definitionBytes.Resize(header.definitionSize);
    if (ReadFully(stream, definitionBytes.GetData(), header.definitionSize) != header.definitionSize)
        YLargeResourceLibrary::ThrowCorrupt();
    YMemoryStream definition;
    definition.AttachBuffer(definitionBytes.GetData(), header.definitionSize);
    m_definition.LoadFromStream(definition);
    m_data.Resize(header.dataSize);
    if (ReadFully(stream, m_data.GetData(), header.dataSize) != header.dataSize)
        YLargeResourceLibrary::ThrowCorrupt();
    ReadDefinition();
}

void YResourceLibrary::LoadFromFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    Load(file);
}

// Unlike Load, this leaves the data where it is and borrows it, so the stream's memory must stay
// alive and unmoved while the library uses it. The position must be at the header on entry.
void YResourceLibrary::LoadFromMemoryStream(YMemoryStream& stream) {
    Clear();
    const Header header = ReadHeader(stream);
    CheckSizes(stream, header);
    YMemoryStream definition;
    definition.AttachBuffer(stream.GetData() + stream.GetPosition(), header.definitionSize);
    m_definition.LoadFromStream(definition);
    stream.Seek(header.definitionSize, YStream::kFromCurrent);
    TakeBlock(stream.GetData() + stream.GetPosition(), header.dataSize, true);
    ReadDefinition();
}

void YResourceLibrary::Save(YStream& stream) const {
    // The definition is serialised to memory first because its size has to be written ahead of it.
    YMemoryStream definition;
    m_definition.SaveToStream(definition, true);
    WriteWord(stream, 0);
    WriteWord(stream, static_cast<uint32_t>(definition.GetSize()));
    WriteWord(stream, static_cast<uint32_t>(m_data.GetSize()));
    stream.Write(definition.GetData(), definition.GetSize());
    if (m_data.GetSize() > 0) stream.Write(m_data.GetData(), m_data.GetSize());
}

// Rebuilds the resource list from the definition and the current data block. Earlier YResource
// pointers are invalid afterwards. A definition without a "resources" item gets an empty one and
// yields no resources.
void YResourceLibrary::ReadDefinition() {
    m_resources.clear();
    YXMLItem& list = m_definition.GetOrAddSubItem("resources");
    for (YXMLSubItemIterator it(list, "resource"); it.Next();) {
        YXMLItem& item = *it.GetCurrent();
        const YString name = item.GetRequiredAttribute("id").ToText();
        const int64_t offset = item.GetRequiredAttribute("offset").ToInt32();
        const int64_t size = item.GetRequiredAttribute("size").ToInt32();
        const bool compressed = item.HasAttribute("compressed") && item.GetCachedAttribute().ToInt32() != 0;
        // Both numbers come from 32-bit values widened to 64, so the sum cannot overflow. In a
        // block of 100 bytes, offset 90 with size 20 gives 110 and is refused, while offset 100
        // with size 0 passes.
        if (offset < 0 || size < 0 || offset + size > m_data.GetSize()) YLargeResourceLibrary::ThrowCorrupt();
        m_resources.push_back(
            std::make_unique<YResource>(name, m_data.GetData() + offset, size, compressed, &item));
    }
}

void YResourceLibrary::AddResource(const YString& name, const void* data, int64_t size, bool compress) {
    YMemoryStream bytes;
    if (compress) {
        YZLIBStream deflater;
        deflater.Init(&bytes, true, 100);
        deflater.Write(data, size);
        // Pending output must be flushed into the memory stream before its size is taken below as
        // the stored size.
        deflater.FinishDeflate();
        deflater.End();
    } else {
        bytes.Write(data, size);
    }
    const int64_t offset = m_data.GetSize();
    const int64_t stored = bytes.GetSize();
    // Offsets and sizes are kept as 32-bit attributes, so the block may not grow past INT32_MAX.
    // The check comes before the block or the definition is touched, so a refusal leaves the
    // library unchanged.
    if (offset + stored > INT32_MAX)
        throw YException("Resource library file is corrupt.", YErrorCode::General);
    m_data.Resize(offset + stored);
    if (stored > 0) std::memcpy(m_data.GetData() + offset, bytes.GetData(), static_cast<size_t>(stored));
    YXMLItem& item = m_definition.GetOrAddSubItem("resources").AppendSubItem("resource");
    YVariant value;
    value.SetText(name);
    item.SetAttribute("id", value);
    value.SetInt32(static_cast<int32_t>(offset));
    item.SetAttribute("offset", value);
    // This is the size within the block, so for a compressed resource it is the packed size, not
    // the original one.
    value.SetInt32(static_cast<int32_t>(stored));
    item.SetAttribute("size", value);
    if (compress) {
        value.SetInt32(1);
        item.SetAttribute("compressed", value);
    }
    // The block may have moved: every resource points into it again.
    ReadDefinition();
}

// Ignores case and returns the first match in definition order, so a later resource with the same
// name stays hidden behind the earlier one. The pointer is valid until the list is next rebuilt or
// cleared.
YResource* YResourceLibrary::Find(const YString& name) const {
    for (const auto& resource : m_resources)
        if (resource->GetName().CompareNoCase(name) == 0) return resource.get();
    return nullptr;
}

YResource& YResourceLibrary::GetResource(const YString& name) {
    YResource* resource = Find(name);
    if (!resource)
        throw YException(YFormatter("Cannot find requested resource ({0}).").AddText(name),
                         YErrorCode::General);
    resource->Rewind();
    return *resource;
}

bool YResourceLibrary::HasResource(const YString& name) const { return Find(name) != nullptr; }

namespace {

YResourceLibrary& BuiltInLibrary() {
    static YResourceLibrary library;
    return library;
}

bool g_builtInAttached = false;

// Resetting the flag as well lets a later call attach the resources again once the system is
// started.
void ForgetBuiltIn() {
    BuiltInLibrary().Clear();
    g_builtInAttached = false;
}

} // namespace

YResourceLibrary& GetBuiltInResources() {
    YResourceLibrary& library = BuiltInLibrary();
    YSystem& system = GetSystem();
    // Before the system has started, the caller gets the library as it is and the flag stays
    // unset, so a later call can still attach the resources.
    if (g_builtInAttached || !system.IsStarted()) return library;
    g_builtInAttached = true;
    system.AddShutdownStep(&ForgetBuiltIn);
    YMemoryStream& block = system.GetBuiltInResourceStream();
    // A block in memory takes precedence over a file. With neither, the library stays empty and
    // lookups find nothing.
    if (block.GetSize() > 0) {
        block.Seek(0, YStream::kFromStart);
        library.LoadFromMemoryStream(block);
    } else if (!system.GetBuiltInResourceFile().IsEmpty()) {
        library.LoadFromFile(system.GetBuiltInResourceFile());
    }
    return library;
}
