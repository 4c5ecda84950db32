#pragma once

#include "core/YException.h"
#include "core/codecs/YUTF8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A folder of the test's own under the test temporary directory, removed with its contents.
class YTempFolder {
public:
    YTempFolder() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string("kw-") + test->test_suite_name() + "-" + test->name() + "-" +
                                 std::to_string(std::random_device()());
        m_path = fs::path(testing::TempDir()) / name;
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~YTempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    YTempFolder(const YTempFolder&) = delete;
    YTempFolder& operator=(const YTempFolder&) = delete;

    // The host path of an entry of the folder.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// The framework text of a UTF-8 host path.
inline YString PathText(const std::string& path) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(path.data()), static_cast<int64_t>(path.size()));
}

inline std::string Utf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    return bytes.GetData() ? std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize())
                           : std::string();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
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
