#pragma once

// What the file-reading fuzz targets share: a scratch folder per process that stands in for every
// host folder the framework resolves (so a target never reads or writes the real home) and is
// removed when the process ends, the input cut into parts, and text helpers.

#include "core/codecs/YUTF8.h"
#include "core/text/YString.h"
#include "core/values/YBuffer.h"
#include "support/HostFolderSandbox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace fuzzsupport {

namespace fs = std::filesystem;

// <tmp>/kw-fuzz-<pid>, with the host folders below it. Created on first use, before any special
// folder is resolved; removed at exit (libFuzzer ends a bounded run through exit).
class Scratch {
public:
    static Scratch& Get() {
        static Scratch scratch;
        return scratch;
    }
    const fs::path& Root() const { return m_root; }
    fs::path Folder(const char* relative) const { return m_root / relative; }
    // Empties a folder below the root and creates it again.
    fs::path Fresh(const char* relative) const {
        const fs::path folder = m_root / relative;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        return folder;
    }
    ~Scratch() { Remove(); }

private:
    Scratch() : m_root(fs::temp_directory_path() / ("kw-fuzz-" + std::to_string(getpid()))) {
        Remove();
        for (const auto& [variable, folder] : kwtest::kHostFolders) {
            fs::create_directories(m_root / folder);
            setenv(variable, (m_root / folder).c_str(), 1);
        }
    }
    void Remove() const {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path m_root;
};

// The input cut at each "\n%%\n" into at most count parts; missing parts are empty, so a seed
// names its documents in order and a mutation may drop or move the cuts.
inline std::vector<std::string_view> Parts(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kCut = "\n%%\n";
    while (parts.size() + 1 < count) {
        const size_t at = rest.find(kCut);
        if (at == std::string_view::npos) break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + kCut.size());
    }
    parts.push_back(rest);
    parts.resize(count);
    return parts;
}

inline YString Text(std::string_view bytes) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
}

inline YString PathText(const fs::path& path) { return Text(path.string()); }

inline std::string Utf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads every character of a text, so that a text built from damaged input is touched whole.
inline uint32_t Touch(const YString& text) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) sum += text.GetAt(i);
    return sum;
}

} // namespace fuzzsupport
