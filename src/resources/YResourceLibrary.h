#pragma once

#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"
#include "core/text/YString.h"
#include "core/values/YBuffer.h"
#include "xml/YXMLItem.h"

#include <cstdint>
#include <memory>
#include <vector>

// One named resource of a small library: its bytes in the library's data block, read raw or
// inflated.
class YResource {
public:
    YResource(const YString& name, const uint8_t* bytes, int64_t size, bool compressed, YXMLItem* item);

    const YString& GetName() const { return m_name; }
    bool IsCompressed() const { return m_compressed; }
    YXMLItem* GetItem() const { return m_item; }
    // The resource from its start: the inflating stream of a compressed resource, else the raw
    // bytes. The stream belongs to the resource and serves one reader at a time.
    YStream& GetStream();
    // The raw bytes of an uncompressed resource; a compressed one throws "Attempt to attach
    // compressed resource using memory-stream." (code 0).
    YMemoryStream& GetMemoryStream();
    void Rewind() { m_memory.Seek(0, YStream::kFromStart); }

private:
    YString m_name;
    YMemoryStream m_memory;
    YZLIBStream m_inflater;
    bool m_compressed;
    YXMLItem* m_item;
};

// A small resource library: three little-endian 32-bit words (0, the definition's size, the data
// block's size), the definition document and the data block in which the resources lie side by
// side. The definition's "resources" item holds a "resource" item per resource with "id",
// "offset", "size" and optionally "compressed".
//
// Loading checks what the format leaves open: the sizes against the stream, every resource's
// offset and size against the data block, so a damaged library fails with "Resource library file
// is corrupt." instead of handing out bytes it does not have.
class YResourceLibrary {
public:
    YResourceLibrary() = default;
    YResourceLibrary(const YResourceLibrary&) = delete;
    YResourceLibrary& operator=(const YResourceLibrary&) = delete;

    YXMLItem& GetDefinition() { return m_definition; }
    bool IsEmpty() const { return m_resources.empty() && m_definition.GetSubItems().GetCount() == 0; }
    int32_t GetResourceCount() const { return static_cast<int32_t>(m_resources.size()); }

    // Reads a whole library from the stream's position; the data block is copied.
    void Load(YStream& stream);
    void LoadFromFile(const YString& path);
    // Attaches a library that lies in memory without copying it: the stream's bytes must outlive
    // the library or its next Clear.
    void LoadFromMemoryStream(YMemoryStream& stream);
    // Writes the library, its definition as zlib-compressed YBX.
    void Save(YStream& stream) const;
    // Builds the resource list from the definition and the data block.
    void ReadDefinition();
    void Clear();

    // Appends a resource to the data block and the definition, deflated when asked.
    void AddResource(const YString& name, const void* data, int64_t size, bool compress);

    // The first resource whose name equals the given one, letter case and accents ignored; it
    // starts from its beginning. Throws "Cannot find requested resource ({0})." (code 0).
    YResource& GetResource(const YString& name);
    bool HasResource(const YString& name) const;

private:
    YResource* Find(const YString& name) const;
    void TakeBlock(const uint8_t* data, int64_t size, bool borrowed);

    YXMLItem m_definition;
    std::vector<std::unique_ptr<YResource>> m_resources;
    YBuffer m_data;
};

// The program's built-in resources: attached from the system's built-in block, or loaded from the
// resource file beside the program, on first use after the system has started.
YResourceLibrary& GetBuiltInResources();
