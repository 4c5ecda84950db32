// libFuzzer target: any bytes taken for a content pack (a large resource library) and extracted
// into a scratch folder of this process, with an install description. Reading may fail only with
// a YException, and nothing may ever be written outside the scratch folder. Built by scripts/fuzz
// only; shipped preset files are never merged here.
//
// Built a second time with KW_FUZZ_FIX_DIGEST: the reader checks the definition's MD5 before
// anything else, so that build sets the digest of whatever definition an input holds before
// reading, and its mutator changes the definition itself (as XML text, through the pack's own
// compression and scrambling) as often as the raw bytes. LLVMFuzzerInitialize writes seed packs
// with every definition form into the folder named by KW_FUZZ_PACK_SEEDS.

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"
#include "core/text/YString.h"
#include "delivery/YContentPacks.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YBZIP2Stream.h"
#include "system/streams/YMD5Stream.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

namespace fs = std::filesystem;
using Library = YLargeResourceLibrary;

// <tmp>/kw-pack-fuzz-<pid>/inside is the destination; anything appearing beside it is an escape.
// The folder goes when the process ends.
struct ScratchFolder {
    fs::path root = fs::temp_directory_path() / ("kw-pack-fuzz-" + std::to_string(getpid()));
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const fs::path& Scratch() {
    static const ScratchFolder folder;
    return folder.root;
}

uint64_t ReadInteger(const uint8_t* bytes, int width) {
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

void PutInteger(std::string& out, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A pack cut into its packed files, its definition as stored and its flags.
struct PackParts {
    std::string files;
    std::string stored;
    int32_t flags = 0;
};

std::optional<PackParts> Split(const uint8_t* data, size_t size) {
    if (size < static_cast<size_t>(Library::kTrailerSize)) return std::nullopt;
    const uint8_t* trailer = data + size - Library::kTrailerSize;
    const uint64_t stored = ReadInteger(trailer + 16, 8);
    if (stored > size - Library::kTrailerSize) return std::nullopt;
    const size_t filesEnd = size - Library::kTrailerSize - stored;
    PackParts parts;
    parts.files.assign(reinterpret_cast<const char*>(data), filesEnd);
    parts.stored.assign(reinterpret_cast<const char*>(data) + filesEnd, stored);
    parts.flags = static_cast<int32_t>(ReadInteger(trailer + 24, 4));
    return parts;
}

// The definition as the reader digests it: inflated when the flags say so (bounded).
std::optional<std::string> Inflate(const PackParts& parts) {
    if (!(parts.flags & Library::kCompressDefinition)) return parts.stored;
    YMemoryStream stored;
    stored.AttachBuffer(reinterpret_cast<const uint8_t*>(parts.stored.data()), static_cast<int64_t>(parts.stored.size()));
    YBZIP2Stream bzip2;
    YZLIBStream zlib;
    YStream* decompressor = &zlib;
    std::string out;
    try {
        if (parts.flags & Library::kBZip2) {
            bzip2.Init(&stored, false, 100);
            decompressor = &bzip2;
        } else {
            zlib.SetScrambled((parts.flags & Library::kScramble) != 0);
            zlib.Init(&stored, false, 100);
        }
        char piece[65536];
        for (;;) {
            const int64_t read = decompressor->Read(piece, sizeof piece);
            if (read <= 0) break;
            out.append(piece, static_cast<size_t>(read));
            if (out.size() > (16u << 20)) return std::nullopt;
            if (read < static_cast<int64_t>(sizeof piece)) break;
        }
    } catch (const YException&) {
        return std::nullopt;
    }
    return out;
}

std::string Deflate(const std::string& bytes, int32_t flags) {
    YMemoryStream target;
    if (flags & Library::kBZip2) {
        YBZIP2Stream compressor;
        compressor.Init(&target, true, 100);
        compressor.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        compressor.Finish();
        compressor.End();
    } else {
        YZLIBStream compressor;
        compressor.SetScrambled((flags & Library::kScramble) != 0);
        compressor.Init(&target, true, 100);
        compressor.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        compressor.FinishDeflate();
        compressor.End();
    }
    return std::string(reinterpret_cast<const char*>(target.GetData()), static_cast<size_t>(target.GetSize()));
}

std::string Digest(const std::string& bytes) {
    YMD5Stream md5;
    md5.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    md5.Finish();
    YMemoryStream out;
    md5.WriteDigest(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), 16);
}

std::string Assemble(const PackParts& parts, const std::string& definition) {
    std::string pack = parts.files + parts.stored + Digest(definition);
    PutInteger(pack, parts.stored.size(), 8);
    PutInteger(pack, static_cast<uint32_t>(parts.flags), 4);
    return pack;
}

// The input with the digest of its definition put right, when the definition can be inflated.
std::string WithDigestFixed(const uint8_t* data, size_t size) {
    const auto parts = Split(data, size);
    if (!parts) return std::string(reinterpret_cast<const char*>(data), size);
    const auto definition = Inflate(*parts);
    if (!definition) return std::string(reinterpret_cast<const char*>(data), size);
    return Assemble(*parts, *definition);
}

// Packs the seeds take their packed files from memory.
class MemoryOpener : public YPackFileOpener {
public:
    std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem& item) override {
        if (!item.GetParent() || item.GetName().CompareNoCase(YString("file")) != 0) return nullptr;
        auto stream = std::make_unique<YMemoryStream>();
        YString content;
        item.GetAttributeText(content, "content", YString());
        const YBuffer bytes = EncodeUTF8(content, false);
        stream->Write(bytes.GetData(), bytes.GetSize());
        stream->Seek(0, YStream::kFromStart);
        return stream;
    }
};

void WriteSeeds(const char* folder) {
    fs::create_directories(folder);
    const char* definitions[] = {
        "<pack><dir path=\"Kits\"/><file path=\"Kits/a.txt\" content=\"abc\"/><file path=\"b.bin\" content=\"0123456789\"/></pack>",
        "<pack name=\"Kit\"><dir path=\"Kits/Deep/er\"/><file path=\"Kits/Deep/er/x.wav\" content=\"RIFF....WAVE\"/>"
        "<file path=\"Kits/Deep/y.presets\" content=\"&lt;Presets/&gt;\"/></pack>",
    };
    const int32_t flagSets[] = {0,
                                Library::kCompressDefinition,
                                Library::kCompressDefinition | Library::kScramble,
                                Library::kCompressDefinition | Library::kBZip2,
                                Library::kCompressFiles | Library::kCompressDefinition | Library::kScramble,
                                Library::kCompressFiles | Library::kBZip2 | Library::kCompressDefinition,
                                Library::kCompressFiles | Library::kSerial};
    int n = 0;
    for (const char* text : definitions) {
        for (const int32_t flags : flagSets) {
            YXMLItem definition;
            YMemoryStream xml;
            xml.Write(text, static_cast<int64_t>(std::strlen(text)));
            xml.Seek(0, YStream::kFromStart);
            definition.LoadFromText(xml);
            YMemoryStream target;
            MemoryOpener opener;
            Library::Write(YString(), definition, target, opener, flags);
            std::ofstream(fs::path(folder) / ("seed" + std::to_string(n++) + ".pack"), std::ios::binary)
                .write(reinterpret_cast<const char*>(target.GetData()), target.GetSize());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("KW_FUZZ_PACK_SEEDS")) WriteSeeds(folder);
    return 0;
}

#ifdef KW_FUZZ_FIX_DIGEST
// Half the mutations change the definition as XML text and pack it again with the pack's flags.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    std::minstd_rand random(seed);
    if (random() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    auto parts = Split(data, size);
    const auto definition = parts ? Inflate(*parts) : std::nullopt;
    if (!definition) return LLVMFuzzerMutate(data, size, maxSize);
    std::string text = *definition;
    // A stored definition (YBX, compressed or not) becomes XML text, which mutations keep readable.
    try {
        YXMLItem item;
        YMemoryStream in;
        in.AttachBuffer(reinterpret_cast<const uint8_t*>(definition->data()), static_cast<int64_t>(definition->size()));
        item.LoadFromStream(in);
        YMemoryStream out;
        item.WriteXML(out, false, false);
        text.assign(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetSize()));
    } catch (const YException&) {
    }
    const size_t room = text.size() + 64;
    text.resize(room);
    text.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(text.data()), room - 64, room));
    parts->stored = (parts->flags & Library::kCompressDefinition) ? Deflate(text, parts->flags) : text;
    const std::string pack = Assemble(*parts, text);
    if (pack.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, pack.data(), pack.size());
    return pack.size();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef KW_FUZZ_FIX_DIGEST
    const std::string fixed = WithDigestFixed(data, size);
    data = reinterpret_cast<const uint8_t*>(fixed.data());
    size = fixed.size();
#endif
    const fs::path inside = Scratch() / "inside";
    fs::remove_all(Scratch());
    fs::create_directories(inside);
    YMemoryStream stream;
    stream.AttachBuffer(data, static_cast<int64_t>(size));
    YLargeResourceLibrary library;
    YXMLItem description("Installation");
    try {
        library.ReadDefinition(stream);
        const std::string folder = inside.string();
        ExtractPack(library, DecodeUTF8(reinterpret_cast<const uint8_t*>(folder.data()), static_cast<int64_t>(folder.size())),
                    YProgressReporter(), nullptr,
                    &description.GetOrAddSubItem("Gullwick"), false);
    } catch (const YException&) {
    }
    for (const auto& entry : fs::directory_iterator(Scratch()))
        if (entry.path() != inside) std::abort();
    return 0;
}
