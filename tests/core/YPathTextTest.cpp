/*
 * Checks the path functions that join, split and normalise texts with either kind of separator.
 * The first tests work on text alone and compare tables of inputs with expected results. The last
 * two depend on the process's current directory, which ScopedCurrentDirectory sets for a block,
 * and so create real folders under the temporary directory. They show how undecodable bytes
 * survive and what is left when the current directory is gone.
 */
#include "core/text/YPathText.h"

#include "core/codecs/HostPath.h"

#include "support/CurrentDirectory.h"
#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Shared by two tests: first and second are the two parts to join in one, and a path and its new
// extension in the other.
struct PathCase {
    const char16_t* first;
    const char16_t* second;
    const char16_t* expected;
};

// Each leading ".." of the second path removes one folder from the end of the first, so "a/b/c"
// with "../../d" gives "a/d". A step with nothing left to remove, or facing another "..", stays in
// the text: "/a" with "../../x" gives "/../x".
TEST(YPathText, CombinePathsJoinsAndResolvesParentSteps) {
    const PathCase cases[] = {
        {u"a/b", u"c", u"a/b/c"},
        {u"a/b/", u"/c", u"a/b/c"},
        {u"", u"c", u"c"},
        {u"\\", u"c", u"c"},
        {u"a", u"", u"a"},
        {u"a", u"/", u"a"},
        {u"a", u"\\", u"a"},
        {u"a/b/c", u"../../d", u"a/d"},
        {u"a/b", u"..", u"a/"},
        {u"abc", u"../x", u"x"},
        {u"../", u"../x", u"../../x"},
        {u"a/../", u"../x", u"a/../../x"},
        {u"a/b", u"..x", u"a/b/..x"},
        {u"C:/dir", u"../x", u"C:/x"},
        // The host's root: "/" is kept, and parent steps never climb above it.
        {u"/", u"c", u"/c"},
        {u"/", u"/usr", u"/usr"},
        {u"/", u"", u"/"},
        {u"/home/user", u"docs/a.txt", u"/home/user/docs/a.txt"},
        {u"/home/user/", u"../x", u"/home/x"},
        {u"/a", u"../../x", u"/../x"},
    };
    for (const auto& c : cases) {
        // fs::path converts the UTF-16 literals into narrow text that a failure message can print.
        EXPECT_EQ(Text(CombinePaths(YString(c.first), YString(c.second))), c.expected)
            << "'" << fs::path(c.first).string() << "' + '" << fs::path(c.second).string() << "'";
    }
    // 8-bit texts take the same paths.
    EXPECT_EQ(Text(CombinePaths("a/b/c", "../d")), u"a/b/d");
}

// The separator and the dot at the cut belong to neither part. The dot is looked for in the file
// name only, so "a.b/c" has no extension, while ".hidden" is all extension with an empty stem.
TEST(YPathText, PathsComeApartAtTheLastSeparatorAndDot) {
    const struct {
        const char16_t* path;
        const char16_t *folder, *name, *stem, *extension;
    } cases[] = {
        {u"C:/dir/file.txt", u"C:/dir", u"file.txt", u"file", u"txt"},
        {u"/usr/lib/libz.so.1", u"/usr/lib", u"libz.so.1", u"libz.so", u"1"},
        {u"a\\b/c", u"a", u"b/c", u"b/c", u""}, // a backslash wins over a later slash
        {u"name", u"", u"name", u"name", u""},
        {u"archive.tar.gz", u"", u"archive.tar.gz", u"archive.tar", u"gz"},
        {u"dir/.hidden", u"dir", u".hidden", u"", u"hidden"},
        {u"a.b/c", u"a.b", u"c", u"c", u""},
        {u"dir/", u"dir", u"", u"", u""},
        {u"", u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        const YString path(c.path);
        EXPECT_EQ(Text(ExtractFilePath(path)), c.folder) << fs::path(c.path).string();
        EXPECT_EQ(Text(ExtractFileName(path)), c.name) << fs::path(c.path).string();
        EXPECT_EQ(Text(ExtractFileNameWithoutExtension(path)), c.stem) << fs::path(c.path).string();
        EXPECT_EQ(Text(ExtractFileExtension(path)), c.extension) << fs::path(c.path).string();
    }
}

// The new extension is passed without a dot. Only the part after the last dot is replaced, so
// "x.tar.gz" becomes "x.tar.zip", and a name without a dot gets one.
TEST(YPathText, ReplaceFileExtensionOnlyTouchesTheFileName) {
    const PathCase cases[] = {
        {u"a/b.txt", u"png", u"a/b.png"}, {u"a.b/c", u"png", u"a.b/c.png"},
        {u"c", u"png", u"c.png"},         {u"a.b\\c", u"png", u"a.b\\c.png"},
        {u"c.", u"png", u"c.png"},        {u"x.tar.gz", u"zip", u"x.tar.zip"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(ReplaceFileExtension(YString(c.first), YString(c.second))), c.expected)
            << fs::path(c.first).string();
    }
}

// Backslashes become slashes and a closing separator is dropped, except for the root "/", which
// would vanish. An empty path stays empty and is not replaced by the current directory.
TEST(YPathText, NormalizePathKeepsAbsolutePathsAndFixesSeparators) {
    const struct {
        const char16_t* path;
        const char16_t* expected;
    } cases[] = {
        {u"", u""},
        {u"C:\\dir\\sub\\", u"C:/dir/sub"},
        {u"C:\\", u"C:"},
        {u"\\\\server\\share", u"//server/share"},
        {u"/usr/lib/", u"/usr/lib"},
        {u"/a//b/../C/", u"/a//b/../C"}, // nothing but separators changes
        {u"/", u"/"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(NormalizePath(YString(c.path))), c.expected);
}

TEST(YPathText, RelativePathsGoUnderTheCurrentDirectoryDecodedFromUtf8) {
    // é (two bytes), U+1D11E (four bytes, a surrogate pair), then bytes that are no UTF-8: a lone
    // 0xFF, an overlong "/" (0xC0 0xAF) and a cut three-byte sequence. Those stay in the text as
    // U+DC00 plus the byte, so that the path leads back to the same folder.
    const fs::path base = fs::temp_directory_path() / "kw-path-test";
    const fs::path dir = base / "w\xC3\xA9-\xF0\x9D\x84\x9E-\xFF\xC0\xAF-\xE2\x82-";
    fs::create_directories(dir);
    // canonical resolves symbolic links, so the expected prefix matches the current directory as
    // the system reports it even where the temporary folder is a link.
    const std::u16string canonicalBase = Text(YString::FromCString(fs::canonical(base).c_str()));
    {
        ScopedCurrentDirectory inside(dir);
        EXPECT_EQ(Text(NormalizePath("sub\\x\\")),
                  canonicalBase + u"/w\u00E9-\U0001D11E-\xDCFF\xDCC0\xDCAF-\xDCE2\xDC82-/sub/x");
        // Going back to a host path must restore the original bytes, including those that are no
        // UTF-8. The "." is kept as it stands, hence the "/." at the end.
        EXPECT_EQ(ToHostPath(NormalizePath(".")), (fs::canonical(dir) / ".").string());
    }
    {
        // At the root the directory already ends in a separator, and no second one may be added.
        ScopedCurrentDirectory inside("/");
        EXPECT_EQ(Text(NormalizePath("x")), u"/x");
    }
    fs::remove_all(base);
}

TEST(YPathText, WithoutACurrentDirectoryARelativePathStaysRelative) {
    const fs::path dir = fs::temp_directory_path() / "kw-path-gone";
    fs::create_directories(dir);
    ScopedCurrentDirectory inside(dir);
    // The folder is removed while it is the current directory, so there is no longer a path to put
    // in front. Only the separators are then fixed.
    fs::remove(dir);
    EXPECT_EQ(Text(NormalizePath("sub\\x")), u"sub/x");
}

} // namespace
