#include "platform/CurrentDirectory.h"

#include "support/CurrentDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CurrentDirectory, LongUtf8PathComesBackWhole) {
    // Longer than the first buffer, and not ASCII, so both the retry and the byte-exact copy are shown.
    fs::path dir = fs::temp_directory_path() / "kw-cwd-\xC3\xA9t\xC3\xA9";
    for (int i = 0; i < 6; ++i) dir /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(dir);
    const fs::path canonical = fs::canonical(dir);
    {
        ScopedCurrentDirectory inside(dir);
        EXPECT_EQ(platform::CurrentDirectory(), canonical.string());
    }
    fs::remove_all(fs::temp_directory_path() / "kw-cwd-\xC3\xA9t\xC3\xA9");
}

} // namespace
