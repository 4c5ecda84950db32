/*
 * Helpers for the file tests: they convert between framework text and UTF-8, read and write whole
 * files with the standard streams, and check the exceptions a call throws. ExpectFailure compares
 * messages through Utf8, so expected texts can be plain literals.
 */
#pragma once

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The framework text of a UTF-8 host path.
inline YString PathText(const std::string& path) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(path.data()), static_cast<int64_t>(path.size()));
}

inline std::string Utf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    // A null data pointer must not reach the std::string constructor, so it gives an empty string.
    return bytes.GetData() ? std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize())
                           : std::string();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the function returns; earlier content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the call and checks that it throws the message (as UTF-8) with the code.
inline void ExpectFailure(const std::function<void()>& call, const std::string& message, int32_t code) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), message);
        EXPECT_EQ(e.GetCode(), code);
    }
}
