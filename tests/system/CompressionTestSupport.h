#pragma once

// Helpers of the compression and digest tests: exception checks and the command-line tools that
// check our results a second way.

#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

inline std::u16string MessageText(const YException& e) {
    std::u16string text;
    for (int32_t i = 0; i < e.GetMessage().GetLength(); ++i) text.push_back(e.GetMessage().GetAt(i));
    return text;
}

inline void ExpectYException(const std::function<void()>& call, const std::u16string& message, int32_t code) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(MessageText(e), message);
        EXPECT_EQ(e.GetCode(), code);
    }
}

inline bool HasTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A file in /tmp that is deleted with the object.
class ScopedTempFile {
public:
    ScopedTempFile() {
        char path[] = "/tmp/kw_system_test_XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) close(fd);
        m_path = path;
    }
    explicit ScopedTempFile(const std::vector<uint8_t>& bytes) : ScopedTempFile() { Write(bytes); }
    ~ScopedTempFile() { std::remove(m_path.c_str()); }
    ScopedTempFile(const ScopedTempFile&) = delete;
    ScopedTempFile& operator=(const ScopedTempFile&) = delete;

    const std::string& Path() const { return m_path; }
    void Write(const std::vector<uint8_t>& bytes) const {
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> Read() const {
        std::ifstream in(m_path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

// The standard output of a shell command, or nothing when it failed. The commands are the tests'
// own, over file names made by mkstemp.
inline std::optional<std::vector<uint8_t>> RunTool(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
        out.insert(out.end(), chunk, chunk + n);
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

// Runs a tool on the bytes (written to a file, named by {} in the command) and gives its output.
inline std::optional<std::vector<uint8_t>> RunToolOn(const std::string& command,
                                                     const std::vector<uint8_t>& input) {
    ScopedTempFile file(input);
    std::string line = command;
    line.replace(line.find("{}"), 2, file.Path());
    return RunTool(line);
}
