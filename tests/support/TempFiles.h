#pragma once

// The temporary file and folder of a test, under the test temporary directory and removed with
// their contents when the object goes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// A fresh name under the test temporary directory: the running test's names, a count and a random
// number, so that tests run side by side never share one.
inline std::filesystem::path UniqueTempPath(const std::string& prefix) {
    static std::atomic<uint32_t> count{0};
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix;
    if (test) name += std::string("-") + test->test_suite_name() + "-" + test->name();
    name += "-" + std::to_string(count++) + "-" + std::to_string(std::random_device()());
    return std::filesystem::path(testing::TempDir()) / name;
}

// A folder of the test's own, removed with its contents.
class YTempFolder {
public:
    explicit YTempFolder(const std::string& prefix = "kw") : m_path(UniqueTempPath(prefix)) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~YTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    YTempFolder(const YTempFolder&) = delete;
    YTempFolder& operator=(const YTempFolder&) = delete;

    std::string Path() const { return m_path.string(); }
    // The host path of an entry of the folder.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// An empty file of the test's own, deleted with the object.
class YTempFile {
public:
    YTempFile() : m_path(UniqueTempPath("kw-file").string()) { std::ofstream(m_path, std::ios::binary); }
    explicit YTempFile(const std::vector<uint8_t>& bytes) : YTempFile() { Write(bytes); }
    ~YTempFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    YTempFile(const YTempFile&) = delete;
    YTempFile& operator=(const YTempFile&) = delete;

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
