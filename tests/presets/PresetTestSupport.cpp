#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace presettest {

namespace {

// Every data folder of the program points into one private folder per test process, set before
// the folders are first resolved.
std::filesystem::path& Root() {
    static std::filesystem::path root = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("kw_presets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "user");
        std::filesystem::create_directories(path / "common");
        std::filesystem::create_directories(path / "home");
        ::setenv("KW_USER_DATA_DIR", (path / "user").c_str(), 1);
        ::setenv("KW_COMMON_DATA_DIR", (path / "common").c_str(), 1);
        ::setenv("KW_HOME_DIR", (path / "home").c_str(), 1);
        return path;
    }();
    return root;
}

class RootEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Root(); }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(Root(), error);
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new RootEnvironment);

std::atomic<int> g_counter{0};

} // namespace

TempFolder::TempFolder() : m_path(Root() / ("t" + std::to_string(g_counter++))) {
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::string ReadBytes(const YString& path) {
    std::ifstream in(Narrow(path), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteBytes(const YString& path, const std::string& bytes) {
    std::ofstream out(Narrow(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace presettest
