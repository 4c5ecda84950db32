#pragma once

// Helpers of the compression and digest tests: exception checks and the command-line tools that
// check our results a second way.

#include "core/YException.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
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

// The standard output of a shell command, or nothing when it failed. The commands are the tests'
// own, over temporary file names of their own.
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
    YTempFile file(input);
    std::string line = command;
    line.replace(line.find("{}"), 2, file.Path());
    return RunTool(line);
}
