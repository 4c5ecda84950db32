#pragma once

#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"
#include "core/text/YString.h"
#include "system/streams/YBZIP2Stream.h"
#include "system/streams/YMappedFileStream.h"
#include "system/streams/YSizeStream.h"
#include "xml/YXMLItem.h"

#include <cstdint>
#include <memory>

// One packed file of a large library being read: a window of exactly the file's size over the
// mapped bytes, raw (and then seekable) or through a decompressor.
class YLargeResourceEntry {
public:
    YLargeResourceEntry() = default;
    YLargeResourceEntry(const YLargeResourceEntry&) = delete;
    YLargeResourceEntry& operator=(const YLargeResourceEntry&) = delete;
    ~YLargeResourceEntry() { Close(); }

    // The file's bytes: GetSize is the file's size, reads end there.
    YSizeStream& GetStream() { return m_window; }
    // The bytes of a file kept without compression, in place in the library's memory (as many as
    // the stream's size), so that a writer needs no copy of them; null for a compressed file.
    const uint8_t* GetStoredBytes() const { return m_stored; }
    void Close();

private:
    friend class YLargeResourceLibrary;

    YMemoryStream m_memory;
    // Made only for a compressed file: with their buffers they are tens of kilobytes, which a
    // stored file of an extraction of thousands need not allocate and clear.
    std::unique_ptr<YBZIP2Stream> m_bzip2;
    std::unique_ptr<YZLIBStream> m_zlib;
    YSizeStream m_window;
    const uint8_t* m_stored = nullptr;
};

class YThreadPool;

// Where the writer reads each packed file from.
class YPackFileOpener {
public:
    virtual ~YPackFileOpener() = default;
    // A readable stream for an item that is a packed file, null for any other item. The default
    // opens "srcpath", else the required "path", under the base folder for sub-items named "file".
    virtual std::unique_ptr<YStream> OpenSource(const YString& baseFolder, YXMLItem& item);
};

// A large resource library: packed files one after another, then the definition block and a
// 28-byte trailer (MD5 of the definition as saved, the stored definition size, the flags).
//
// Reading checks the trailer, every offset and size against the file and the digest before
// anything is handed out, and decompresses a definition only up to a bound. Writing refuses what
// reading would refuse, fails when any packing task failed, and packs in parallel with the same
// bytes as on one thread, except that a zlib file, or a saved definition, larger than one block
// is compressed in blocks side by side: still one zlib stream with the same contents, read the
// same way.
class YLargeResourceLibrary {
public:
    // Flags.
    static constexpr int32_t kCompressFiles = 1;
    static constexpr int32_t kCompressDefinition = 2;
    static constexpr int32_t kBZip2 = 4;
    static constexpr int32_t kSerial = 8;
    static constexpr int32_t kScramble = 16;

    static constexpr int64_t kTrailerSize = 28;
    static constexpr int64_t kMaxDefinitionSize = 0x200000;
    // A definition that inflates beyond this is taken for a damaged or hostile file.
    static constexpr int64_t kMaxInflatedDefinition = 256 << 20;
    // The most packing tasks queued or running at once (each holds its source open). Small files
    // take the workers tens of microseconds each: half a window of them still keeps the workers
    // busy while the writing thread waits for a processor.
    static constexpr int32_t kTaskWindow = 257;
    // Parallel packing splits a zlib file larger than this into blocks of this size.
    static constexpr int64_t kPackBlockSize = int64_t{1} << 20;

    YLargeResourceLibrary() = default;
    YLargeResourceLibrary(const YLargeResourceLibrary&) = delete;
    YLargeResourceLibrary& operator=(const YLargeResourceLibrary&) = delete;

    YXMLItem& GetDefinition() { return m_definition; }
    int32_t GetFlags() const { return m_flags; }
    // The format's own error: "Resource library file is corrupt." For its users too, when a
    // size or count of a definition is out of range.
    [[noreturn]] static void ThrowCorrupt();

    void OpenFile(const YString& path);
    void ReadDefinition(YStream& stream);
    // A new entry for a "file" item; the caller deletes it before the library. Throws "Resource
    // library file is corrupt." for a position outside the packed files.
    std::unique_ptr<YLargeResourceEntry> OpenEntry(YXMLItem& fileItem);

    // Writes the packed file of a "file" item to its "path" under the folder, creating the folders
    // on the way; returns the written path. A path that would lead outside the folder throws
    // "Resource library file is corrupt." and writes nothing.
    YString ExtractFile(YXMLItem& fileItem, const YString& folder);

    // Packs every item's source into the target (positioned at the start of the file) and
    // appends definition and trailer.
    static void Write(const YString& baseFolder, YXMLItem& definition, YStream& target,
                      YPackFileOpener& opener, int32_t flags);
    static void WriteDefinition(const YXMLItem& definition, YStream& target, int32_t flags);
    // Appends an item "dir" for an existing folder, "file" otherwise, with "path".
    static void AddPathItem(const YString& path, YXMLItem& parent);
    static void AddPathItems(const YStringArray& paths, YXMLItem& parent);

    // The target of a packed file's path under the folder it is unpacked into; false for a path
    // that would lead outside it (absolute, a drive, a ".." step, an empty name).
    static bool ResolveInsideFolder(const YString& folder, const YString& path, YString& out);

private:
    // With a pool, a large definition is compressed on its workers.
    static void WriteDefinition(const YXMLItem& definition, YStream& target, int32_t flags,
                                YThreadPool* pool);

    YXMLItem m_definition;
    YMappedFileStream m_file;
    YStream* m_stream = nullptr;
    int32_t m_flags = 0;
    int64_t m_packedEnd = 0; // where the definition block begins
};
