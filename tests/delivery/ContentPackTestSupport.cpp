#include "ContentPackTestSupport.h"

#include "resources/YLargeResourceLibrary.h"
#include "fixtures/InstallerFixtures.h"
#include "system/streams/YFileStream.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace packtest {

namespace {

struct HostFolders {
    fs::path root;
    HostFolders() {
        root = fs::temp_directory_path() / ("kw-delivery-" + std::to_string(getpid()));
        fs::remove_all(root);
        const std::pair<const char*, const char*> folders[] = {
            {"KW_HOME_DIR", "home"},
            {"KW_USER_DATA_DIR", "home/.local/share"},
            {"KW_COMMON_DATA_DIR", "var/lib"},
            {"KW_DOCUMENTS_DIR", "home/Documents"},
            {"KW_PROGRAM_FILES_DIR", "opt"},
            {"KW_COMMON_PROGRAM_FILES_DIR", "usr/local/lib"},
            {"KW_SYSTEM_DIR", "usr"},
        };
        for (const auto& [variable, folder] : folders) {
            fs::create_directories(root / folder);
            setenv(variable, (root / folder).c_str(), 1);
        }
    }
    ~HostFolders() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

HostFolders& Folders() {
    static HostFolders folders;
    return folders;
}

const bool g_foldersReady = !Folders().root.empty();

} // namespace

const fs::path& HostRoot() { return Folders().root; }

std::string UserData(const std::string& relative) {
    return (HostRoot() / "home/.local/share/Tovarine" / relative).string();
}

std::string CommonData(const std::string& relative) { return (HostRoot() / "var/lib/Tovarine" / relative).string(); }

void WritePack(const std::string& path, const std::string& definitionXml, int32_t flags) {
    kwtest::WritePackage(path, definitionXml, flags);
}

void RewritePackDefinition(const std::string& path, const std::function<void(YXMLItem&)>& change) {
    const std::string bytes = ReadFileBytes(path);
    const auto at = [&](size_t offset, int width) {
        uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
        return value;
    };
    const size_t size = bytes.size();
    const uint64_t storedDefinition = at(size - 12, 8);
    const auto flags = static_cast<int32_t>(at(size - 4, 4));
    const size_t packedEnd = size - 28 - storedDefinition;

    YXMLItem definition;
    {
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
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

} // namespace packtest
