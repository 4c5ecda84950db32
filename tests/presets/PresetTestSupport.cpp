#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace presettest {

namespace {

// Every data folder of the program points into one private folder per test process, set before
// the folders are first resolved.
const std::filesystem::path& Root() {
    static const YTempFolder folder("kw-presets");
    static const std::filesystem::path root = [] {
        std::filesystem::path path = folder.Path();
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
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new RootEnvironment);

} // namespace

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
