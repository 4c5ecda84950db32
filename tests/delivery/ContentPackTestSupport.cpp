/*
 * Builds the files that the delivery tests work on and reads results back as plain strings that
 * tests can compare. Paths come from one sandbox root, packs are written through the shared
 * installer fixtures, and a finished pack can have its definition swapped afterwards. Digests are
 * taken from the bytes on disk, so security info has to be written after the last change to its
 * file.
 */
#include "ContentPackTestSupport.h"

#include "resources/YLargeResourceLibrary.h"
#include "support/HostFolderSandbox.h"
#include "support/InstallerFixtures.h"
#include "system/streams/YFileStream.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace packtest {

namespace {

// Resolved before main, so that nothing resolves a special folder from the real environment.
const bool g_foldersReady = !kwtest::SandboxRoot("delivery").empty();

} // namespace

const fs::path& HostRoot() { return kwtest::SandboxRoot("delivery"); }

std::string UserData(const std::string& relative) {
    return (HostRoot() / "home/.local/share/Tovarine" / relative).string();
}

std::string CommonData(const std::string& relative) { return (HostRoot() / "var/lib/Tovarine" / relative).string(); }

void WritePack(const std::string& path, const std::string& definitionXml, int32_t flags) {
    kwtest::WritePackage(path, definitionXml, flags);
}

void RewritePackDefinition(const std::string& path, const std::function<void(YXMLItem&)>& change) {
    const std::string bytes = ReadFileBytes(path);
    // Reads a little-endian number, highest byte first: bytes 34 12 give 0x1234. The uint8_t cast
    // keeps bytes above 0x7F from sign-extending.
    const auto at = [&](size_t offset, int width) {
        uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
        return value;
    };
    const size_t size = bytes.size();
    const uint64_t storedDefinition = at(size - 12, 8);
    const auto flags = static_cast<int32_t>(at(size - 4, 4));
    // The definition lies between the packed bytes and a 28-byte tail: size 1000 with a stored
    // definition of 200 gives 772.
    const size_t packedEnd = size - 28 - storedDefinition;

    YXMLItem definition;
    {
        // The library is gone before the same path is opened for writing.
        YLargeResourceLibrary library;
        library.OpenFile(kwtest::FromUtf8(path));
        definition.Assign(library.GetDefinition());
    }
    change(definition);
    YFileStream target(kwtest::FromUtf8(path), YFileStream::kWrite | YFileStream::kCreate);
    target.Write(bytes.data(), static_cast<int64_t>(packedEnd));
    YLargeResourceLibrary::WriteDefinition(definition, target, flags);
    target.Close();
}

std::string Md5Hex(const std::string& path) {
    std::string text;
    FILE* pipe = popen(("md5sum '" + path + "'").c_str(), "r");
    char piece[256];
    size_t got;
    while ((got = fread(piece, 1, sizeof(piece), pipe)) > 0) text.append(piece, got);
    pclose(pipe);
    // md5sum prints the 32 digits first, then the file name.
    return text.substr(0, 32);
}

void WriteSecurityInfo(const std::string& path) {
    WriteFileBytes(path + ".md5", Md5Hex(path) + "\n" + std::to_string(fs::file_size(path)) + "\nblocks\n");
}

std::string ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no fixed order; sorting makes listings of two trees comparable.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

} // namespace packtest
