// The pictures beside files and folders: built-in ones by kind, and a folder's own ".directoryicon"
// read only when small enough and decoded through the image readers.

#include "PathText.h"

#include "gui/dialogs/windows/files/YFileIcons.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/text/YPathText.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds small folder trees in a temporary directory and checks which bitmap the icon lookup
// returns for each path. Built-in pictures are compared by pointer, so the lookup must return the
// same shared object as the built-in getter, not a copy. A folder's own icon is written as a PNG
// by the helper here and recognised by its size and drawing mark. A null result is a third
// outcome, distinct from the plain folder picture.
void WritePicture(const fs::path& path, int32_t width, int32_t height) {
    YBitmap bitmap;
    bitmap.SetSize(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap.PixelAt(x, y) = YColor::FromArgb(0xFF204080);
    YBitmap::SaveToPNGFile(bitmap, Y(path));
}

class FileIcons : public ::testing::Test {
protected:
    void SetUp() override {
        kwtest::SandboxRoot("dialogwindows");
        // The process id keeps test processes running at the same time apart. Ids are reused, so a
        // directory left by an earlier run is removed before the new one is made.
        root = fs::temp_directory_path() / ("kw-fileicons-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

} // namespace

TEST_F(FileIcons, FilesGetTheirGroupsPictureAndFoldersTheFolderPicture) {
    // "a.WAV" shows that the extension's case does not matter; a missing or unknown extension
    // falls back to the general file picture.
    const struct {
        const char* name;
        YFileIconRole role;
    } cases[] = {{"a.WAV", YFileIconRole::Audio}, {"b.flac", YFileIconRole::Audio}, {"c.png", YFileIconRole::Image},
                 {"d.txt", YFileIconRole::Text},  {"noext", YFileIconRole::File},   {"e.xyz", YFileIconRole::File}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of these files is created, so the picture follows from the name alone.
        const YBitmap* icon = GetFileIcon(Y(root / c.name));
        EXPECT_EQ(icon, GetBuiltInFileIcon(c.role));
        EXPECT_EQ(icon->GetDrawingMark(), 2);
    }
    // The folder has to exist: "plain" has no extension, just like "noext" above, and what is on
    // disk tells the two apart.
    fs::create_directories(root / "plain");
    EXPECT_EQ(GetFileIcon(Y(root / "plain")), GetBuiltInFileIcon(YFileIconRole::Folder));
}

// The user's own folders get their pictures when the path is that folder; a folder inside one of
// them is a plain folder.
TEST_F(FileIcons, TheUsersFoldersGetTheirPictures) {
    const struct {
        int32_t kind;
        YFileIconRole role;
    } cases[] = {{2, YFileIconRole::Profile},
                 {4, YFileIconRole::Documents},
                 {16, YFileIconRole::Downloads},
                 {12, YFileIconRole::Desktop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const YString folder = YModule::GetSpecialFolder(c.kind);
        ASSERT_FALSE(folder.IsEmpty());
        const YString inner = CombinePaths(folder, YString("inner"));
        // Created for real, so that it is looked up as a folder and not as a file without
        // extension.
        YFile::CreatePath(inner);
        EXPECT_EQ(GetFileIcon(folder), GetBuiltInFileIcon(c.role));
        EXPECT_EQ(GetFileIcon(inner), GetBuiltInFileIcon(YFileIconRole::Folder));
    }
}

TEST_F(FileIcons, AFolderIconServesTheFolderAndThoseBelowButNotFiles) {
    fs::create_directories(root / "kit" / "inner");
    WritePicture(root / "kit" / ".directoryicon", 32, 32);
    std::ofstream(root / "kit" / "take.wav") << "x";
    // Kept for the comparison with the inner folder, which has no icon file of its own and must
    // yield this very bitmap.
    const YBitmap* own = GetFileIcon(Y(root / "kit"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetWidth(), 32);
    EXPECT_EQ(own->GetDrawingMark(), 2);
    EXPECT_EQ(GetFileIcon(Y(root / "kit" / "inner")), own);
    // The file lies beside the icon file, yet keeps the picture of its group.
    EXPECT_EQ(GetFileIcon(Y(root / "kit" / "take.wav")), GetBuiltInFileIcon(YFileIconRole::Audio));
    fs::create_directories(root / "small");
    WritePicture(root / "small" / ".directoryicon", 16, 16);
    // The drawing mark follows the picture's size: 1 for 16 pixels, 2 for the 32 pixels above.
    EXPECT_EQ(GetFileIcon(Y(root / "small"))->GetDrawingMark(), 1);
}

TEST_F(FileIcons, OversizedOrUnreadableFolderIconsShowNoPicture) {
    fs::create_directories(root / "wide");
    // One pixel over the limit in width is enough, though the height is just 4.
    WritePicture(root / "wide" / ".directoryicon", kMaxFolderIconSide + 1, 4);
    // Null, not the built-in folder picture: an icon file that is present but refused does not
    // fall back.
    EXPECT_EQ(GetFileIcon(Y(root / "wide")), nullptr);
    fs::create_directories(root / "large");
    // One byte over the size limit. The cast comes first, so the addition is done in size_t.
    std::ofstream(root / "large" / ".directoryicon") << std::string(size_t(kMaxFolderIconBytes) + 1, '\x89');
    EXPECT_EQ(GetFileIcon(Y(root / "large")), nullptr);
    fs::create_directories(root / "junk");
    // Small enough to be read, so this one fails at decoding.
    std::ofstream(root / "junk" / ".directoryicon") << "not a picture";
    EXPECT_EQ(GetFileIcon(Y(root / "junk")), nullptr);
}
