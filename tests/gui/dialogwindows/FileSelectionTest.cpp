// The file selection's model on a temporary tree: navigation, sorting, filters, ".dirsettings",
// favourites, and the checks in front of renames and deletes.

#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"
#include "gui/dialogs/windows/files/YFavouriteFolders.h"
#include "gui/dialogs/windows/files/YFileListModel.h"
#include "gui/dialogs/windows/files/YFileOperations.h"
#include "platform/MountPoints.h"
#include "support/HostFolderSandbox.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "system/streams/YFileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// The tests build a real folder tree under root, hand its paths to the code under test as YString,
// and compare what comes back as std::string. FromUtf8 carries names in and Text carries them out.
// The results are then checked twice, once in the rows, nodes or lists the classes report and once
// on the disk with std::filesystem. Messages to the user are caught by a scripted presenter, which
// has to be in place before the call that may show one. Text keeps one byte of each character, so
// it suits comparisons of plain ASCII names only.
std::string Text(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text.GetAt(i)));
    return out;
}
YString FromUtf8(const std::string& text) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

// Makes a file of exactly size bytes, with its parent folders. The stream is a temporary that
// closes at the end of its statement, so the time is set after the last write and is not
// overwritten by it. A modified value of 0 leaves the time the system gave.
void Write(const fs::path& path, size_t size, time_t modified = 0) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(size, 'x');
    if (modified) {
        utimbuf times{modified, modified};
        utime(path.c_str(), &times);
    }
}

// Gives each test an empty folder of its own. The process id in the name keeps test processes that
// run at the same time apart, and the first remove_all clears what an aborted run with the same id
// may have left.
class FileSelection : public ::testing::Test {
protected:
    void SetUp() override {
        kwtest::SandboxRoot("dialogwindows");
        root = fs::temp_directory_path() / ("kw-fileselection-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        // A folder without permissions could not be emptied, so they are given back before the
        // removal. A test that made no "locked" folder ends up with an error here, which the error
        // code takes instead of an exception.
        fs::permissions(root / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    // Collects the captions, which are what the user sees, and not the file names. The two differ
    // when the model leaves the extension out.
    std::vector<std::string> Names(const YFileListModel& model) {
        std::vector<std::string> names;
        for (const auto& row : model.GetRows()) names.push_back(Text(row.caption));
        return names;
    }
    fs::path root;
};

// Accepts the names that end in one of the endings (a name that is only the ending does not count).
class NameEndingFilter : public YFileNameFilter {
public:
    explicit NameEndingFilter(std::vector<std::string> endings) : m_endings(std::move(endings)) {}
    bool Accepts(const YString& name) override {
        const std::string n = Text(name);
        // The size check comes first because the subtraction is unsigned and would wrap for a name
        // shorter than the ending. For "b 2.wav" and ".wav" it compares from position 7 - 4 = 3.
        // The comparison minds letter case.
        for (const auto& e : m_endings)
            if (n.size() > e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0) return true;
        return false;
    }

private:
    std::vector<std::string> m_endings;
};

} // namespace

TEST_F(FileSelection, TheFileListSortsByNameSizeAndDateAndFilters) {
    Write(root / "c.txt", 30, 3000);
    Write(root / "D.txt", 10, 1000);
    Write(root / "b 10.wav", 20, 2000);
    Write(root / "b 2.wav", 20, 4000);
    Write(root / "notes.doc", 1, 5000);
    // The folder's name passes the ".wav" filter, so it can only be missing from the rows because
    // it is a folder.
    fs::create_directories(root / "folder.wav");
    YFileListModel model;
    NameEndingFilter filter({".txt", ".wav"});
    model.SetFolder(FromUtf8(root.string()), &filter);
    // Natural order: digit runs by value, letter case ignored; folders are never listed.
    EXPECT_EQ(Names(model), (std::vector<std::string>{"b 2.wav", "b 10.wav", "c.txt", "D.txt"}));
    model.Sort(YFileListModel::SortKey::Size);
    // Equal sizes fall back to the names.
    EXPECT_EQ(Names(model), (std::vector<std::string>{"D.txt", "b 2.wav", "b 10.wav", "c.txt"}));
    model.Sort(YFileListModel::SortKey::Date);
    // The times are 1000 for D.txt, 2000 for "b 10.wav", 3000 for c.txt and 4000 for "b 2.wav", so
    // the oldest file comes first. The second argument in the next call turns that order round.
    EXPECT_EQ(Names(model), (std::vector<std::string>{"D.txt", "b 10.wav", "c.txt", "b 2.wav"}));
    model.Sort(YFileListModel::SortKey::Date, true);
    EXPECT_EQ(Names(model), (std::vector<std::string>{"b 2.wav", "c.txt", "b 10.wav", "D.txt"}));
    // Without a filter notes.doc joins the four earlier files, which makes five. The folder still
    // does not count.
    model.SetFolder(FromUtf8(root.string()), nullptr);
    EXPECT_EQ(model.GetRows().size(), 5u);
    // A single-extension list shows the names without it.
    NameEndingFilter wav({".wav"});
    model.Sort(YFileListModel::SortKey::Name);
    model.SetFolder(FromUtf8(root.string()), &wav, true);
    EXPECT_EQ(Names(model), (std::vector<std::string>{"b 2", "b 10"}));
}

TEST_F(FileSelection, RenameAndDeleteChangeTheFilesAndTheRows) {
    Write(root / "a.txt", 1);
    Write(root / "b.txt", 1);
    YFileListModel model;
    model.SetFolder(FromUtf8(root.string()), nullptr);
    // RenameRow sorts the rows again and returns where the renamed one went: a.txt at 0 becomes
    // z.txt, which follows b.txt and so sits at 1. An index from before a rename may therefore
    // mean another row, which is why the deletion below looks b.txt up by name.
    const int32_t index = model.RenameRow(0, FromUtf8("z.txt"));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(fs::exists(root / "z.txt"));
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    model.DeleteRow(model.FindRow(FromUtf8("b.txt")));
    EXPECT_FALSE(fs::exists(root / "b.txt"));
    // An assertion that ends the test, since the next line reads row 0.
    ASSERT_EQ(model.GetRows().size(), 1u);
    EXPECT_EQ(Text(model.GetRows()[0].name), "z.txt");
}

TEST_F(FileSelection, ANewNameThatLeavesItsFolderOrLooksLikeAnOptionIsRefused) {
    Write(root / "a.txt", 1);
    // The name a, NUL, b is put together by character because a C string would end at the NUL and
    // arrive as a plain "a", which is a valid name.
    YString zero("a");
    zero.Append(u'\0');
    zero.Append(u'b');
    std::vector<YString> cases = {zero};
    // These cover a way out of the folder, both kinds of slash, the two special folder names, a
    // leading dash, an empty name, and two dots in a row inside a name.
    for (const char* name : {"../a", "x/y", "x\\y", "..", ".", "-rf", "", "a..b"})
        cases.push_back(FromUtf8(name));
    for (const YString& name : cases) {
        SCOPED_TRACE(Text(name));
        // CheckNewName returns the reason for a refusal, and an empty text means the name is
        // accepted. RenameEntry makes the check itself too, so a caller that did not ask first
        // gets an exception and the file stays where it is.
        EXPECT_FALSE(CheckNewName(name).IsEmpty());
        EXPECT_THROW(RenameEntry(FromUtf8((root / "a.txt").string()), name), YException);
        EXPECT_TRUE(fs::exists(root / "a.txt"));
    }
    // The counterparts that must pass: one leading dot, a dash that is not in front, and several
    // single dots. "a.b.c" goes through where "a..b" did not.
    for (const char* name : {"b.txt", ".hidden", "x-y", "a.b.c"})
        EXPECT_TRUE(CheckNewName(FromUtf8(name)).IsEmpty()) << name;
}

// A new name that another entry has already is refused: the file or folder there stays as it was.
TEST_F(FileSelection, ARenameNeverReplacesAnotherEntry) {
    Write(root / "a.txt", 1);
    Write(root / "b.txt", 2);
    fs::create_directories(root / "empty");
    fs::create_directories(root / "folder");
    // The three pairs are a file onto a file, a folder onto an empty folder, and a file onto a
    // folder. The first two matter most, because the POSIX rename call replaces such a target
    // without an error, so the check has to come before it. Only the first pair is spelled out, as
    // it fixes the type of the others.
    for (const auto& [from, to] : {std::pair{"a.txt", "b.txt"}, {"folder", "empty"}, {"a.txt", "empty"}}) {
        SCOPED_TRACE(std::string(from) + " -> " + to);
        EXPECT_THROW(RenameEntry(FromUtf8((root / from).string()), FromUtf8(to)), YException);
        EXPECT_TRUE(fs::exists(root / from));
        EXPECT_TRUE(fs::exists(root / to));
    }
    // The sizes tell the files apart: b.txt was written with 2 bytes and a.txt with 1, so a size
    // of 1 here would mean a.txt had taken its place.
    EXPECT_EQ(fs::file_size(root / "b.txt"), 2u);
    // Its own name, and one that differs only in case, still go.
    EXPECT_NO_THROW(RenameEntry(FromUtf8((root / "a.txt").string()), FromUtf8("a.txt")));
    // On a file system that ignores letter case the new name already exists, as the very file
    // being renamed. The check for other entries must not take that for a collision.
    EXPECT_NO_THROW(RenameEntry(FromUtf8((root / "a.txt").string()), FromUtf8("A.txt")));
    EXPECT_TRUE(fs::exists(root / "A.txt"));
}

TEST_F(FileSelection, DeletingRefusesProtectedFoldersAndNeverFollowsLinks) {
    // The sandbox's home and a redirected folder, the root and a mount point are refused.
    const char* home = getenv("KW_HOME_DIR");
    // Making a std::string from a null pointer is undefined, so the test ends here if the sandbox
    // has set no home.
    ASSERT_NE(home, nullptr);
    for (const std::string& path : {std::string("/"), std::string(home), std::string(getenv("KW_DOCUMENTS_DIR")),
                                    std::string("/proc")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(DeleteEntry(FromUtf8(path)), YException);
        EXPECT_TRUE(fs::exists(path));
    }
    // A link to a folder goes alone; the folder and its files stay. A link inside a deleted folder too.
    Write(root / "kept" / "file", 4);
    // Both links lead to the same folder. The first is deleted directly, the second is met while
    // its parent folder is being deleted, so the two ways into the deletion are covered.
    fs::create_directory_symlink(root / "kept", root / "link");
    fs::create_directories(root / "gone");
    fs::create_directory_symlink(root / "kept", root / "gone" / "inner");
    DeleteEntry(FromUtf8((root / "link").string()));
    DeleteEntry(FromUtf8((root / "gone").string()));
    // symlink_status looks at the link itself. A plain exists would follow it and answer for the
    // target instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link")));
    EXPECT_FALSE(fs::exists(root / "gone"));
    EXPECT_TRUE(fs::exists(root / "kept" / "file"));
}

// Names in another encoding than UTF-8 (here Latin-1), as the tree lists them, lead back to their
// files: such a file is opened, renamed and deleted inside such a folder, and such a home is kept.
TEST_F(FileSelection, NamesThatAreNoUTF8AreOpenedRenamedDeletedAndProtected) {
    // The single byte E9 is a letter in Latin-1 but an incomplete sequence in UTF-8, and the byte
    // FF occurs in no UTF-8 text. Neither name can be decoded as UTF-8, and the code still has to
    // find the way back to the same bytes.
    const fs::path folder = root / "caf\xE9";
    Write(folder / "\xFF.txt", 3);
    Write(folder / "b.txt", 1);
    YDirectoryTreeNode tree(FromUtf8(root.string()), 0, 0);
    tree.EnsureChildren();
    ASSERT_EQ(tree.GetChildCount(), 1);
    // From here on the test uses the path as the tree spelled it, since that is the text the rest
    // of the program would receive.
    const YString listed = tree.GetChild(0)->GetFullPath();
    YFileListModel model;
    model.SetFolder(listed, nullptr);
    ASSERT_EQ(model.GetRows().size(), 2u);
    // With two rows, the one that is not b.txt must be the undecodable one. This way the test does
    // not depend on where such a name is sorted.
    const int32_t latin = model.FindRow(FromUtf8("b.txt")) == 0 ? 1 : 0;
    EXPECT_EQ(model.GetRows()[size_t(latin)].size, 3);
    EXPECT_EQ(YFileStream(model.GetPath(latin), YFileStream::kRead).GetSize(), 3);
    // The index held in latin is used again after this rename, so the new name has to stay on the
    // same side of that row as the old one.
    model.RenameRow(model.FindRow(FromUtf8("b.txt")), FromUtf8("c.txt"));
    EXPECT_TRUE(fs::exists(folder / "c.txt"));
    model.DeleteRow(model.FindRow(model.GetRows()[size_t(latin)].name));
    EXPECT_FALSE(fs::exists(folder / "\xFF.txt"));
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string home = getenv("KW_HOME_DIR");
    setenv("KW_HOME_DIR", folder.c_str(), 1);
    // The home is given in raw bytes and the path to delete in the tree's spelling, and the two
    // must be recognised as one folder. The check lets the test go on when it fails, so the next
    // line always puts the sandbox's home back.
    EXPECT_THROW(DeleteEntry(listed), YException);
    setenv("KW_HOME_DIR", home.c_str(), 1);
    EXPECT_TRUE(fs::exists(folder / "c.txt"));
}

TEST_F(FileSelection, TheMountTableGivesEachMountPointDecoded) {
    // The mount point is the fifth field of each line. The table writes a space as its octal code,
    // so \040, which is 32, has to come back as a blank.
    const auto points = platform::ParseMountInfo(
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 22 0:5 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n");
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/media/usb stick"}));
    // The parser is also run on the table of the machine the test runs on, which has at least its
    // root.
    EXPECT_FALSE(platform::ReadMountPoints().empty());
}

TEST_F(FileSelection, TheTreeListsFoldersInOrderWithTheirFolderSettings) {
    for (const char* folder : {"x 10", "x 2", "Alpha", "late", ".hidden", "bold"}) fs::create_directories(root / folder);
    // A priority of 1 moves "late" behind the folders that have none; by name alone it would stand
    // between "bold" and "x 2".
    std::ofstream(root / "late" / ".dirsettings") << "<dir priority=\"1\"/>";
    std::ofstream(root / "bold" / ".dirsettings") << "<dir font=\"BOLD\"/>";
    std::ofstream(root / "x 2" / ".dirsettings") << "not a document <";
    fs::create_directories(root / "Alpha" / "inner" / "deep");
    YDirectoryTreeNode tree(FromUtf8(root.string()), YDirectoryTreeNode::kLoadSettings, 0);
    tree.EnsureChildren();
    std::vector<std::string> names;
    for (YDirectoryTreeNode* n = tree.GetChild(0); n; n = n->GetNext()) names.push_back(Text(n->GetName()));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "bold", "x 2", "x 10", "late"}));
    // The lookup ignores letter case, as "BOLD" finds the folder "bold". Font index 1 comes from
    // its settings, while -1 in the next line is the default that remains when the settings cannot
    // be parsed.
    EXPECT_EQ(tree.GetChild(tree.FindChild(FromUtf8("BOLD")))->GetFontIndex(), 1);
    EXPECT_EQ(tree.GetChild(tree.FindChild(FromUtf8("x 2")))->GetFontIndex(), -1);
    // Navigation: the way down is listed on demand; a missing step stops at the deepest folder.
    YDirectoryTreeNode* deep = tree.Walk(FromUtf8("Alpha/inner/deep"));
    EXPECT_EQ(Text(deep->GetFullPath()), (root / "Alpha" / "inner" / "deep").string());
    EXPECT_EQ(Text(deep->GetRelativePath()), "Alpha/inner/deep");
    EXPECT_TRUE(deep->IsLeaf());
    // Child 0 is "Alpha", which holds "inner". The leaf "deep" above has no folders in it.
    EXPECT_FALSE(tree.GetChild(0)->IsLeaf());
    EXPECT_EQ(Text(tree.Walk(FromUtf8("Alpha/missing"))->GetName()), "Alpha");
    // There are five children, so index 9 is outside the list and has to raise an exception.
    EXPECT_THROW(tree.RemoveChildAt(9), YException);
}

TEST_F(FileSelection, AnUnreadableFolderSettingIsNeverAnErrorOnAnyVisit) {
    // Settings that cannot be read (here a folder in the file's place; for a user, a folder without
    // read permission) leave the defaults, and no visit shows a message.
    fs::create_directories(root / "locked" / ".dirsettings");
    fs::create_directories(root / "plain");
    std::ofstream(root / "plain" / ".dirsettings") << "<dir font=\"italic\"/>";
    // The presenter is declared before its scope, so it outlives the time in which it receives the
    // messages.
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    // The tree is built anew each time, so the second pass shows that a failed read does not turn
    // into a message later either.
    for (int visit = 0; visit < 2; ++visit) {
        YDirectoryTreeNode tree(FromUtf8(root.string()), YDirectoryTreeNode::kLoadSettings, 0);
        tree.EnsureChildren();
        ASSERT_EQ(tree.GetChildCount(), 2);
        // By name "locked" comes before "plain". The first keeps the default of -1, and the second
        // gets 2 for italic, so one unreadable entry does not stop the others from being read.
        EXPECT_EQ(tree.GetChild(0)->GetFontIndex(), -1);
        EXPECT_EQ(tree.GetChild(1)->GetFontIndex(), 2);
    }
    EXPECT_TRUE(script.GetRequests().empty());
}

TEST_F(FileSelection, FavouritesAreAddedRenamedAndRemoved) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    // The "data" folder does not exist yet, so the first addition has to create it along with the
    // file.
    const YFavouriteFolders favourites(FromUtf8((root / "data" / "FavouritePaths.xml").string()));
    EXPECT_TRUE(favourites.Load(nullptr).empty()); // missing: empty, no message
    EXPECT_TRUE(favourites.Add(nullptr, FromUtf8("/music/B")));
    EXPECT_TRUE(favourites.Add(nullptr, FromUtf8("/music/a")));
    EXPECT_FALSE(favourites.Add(nullptr, FromUtf8("/MUSIC/b"))); // the same folder ignoring case
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(Text(script.GetRequests()[0].message), "Directory '/MUSIC/b' already is in the Favourites.");
    // The entries were added as B and then a; the sorted list ignores letter case and puts a
    // first.
    const auto sorted = favourites.LoadSorted(nullptr);
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(Text(sorted[0]), "/music/a");
    EXPECT_TRUE(favourites.Rename(nullptr, FromUtf8("/music/a"), FromUtf8("/music/c")));
    EXPECT_FALSE(favourites.Remove(nullptr, FromUtf8("/MUSIC/B"))); // removal keeps letter case
    // back() picks the newest message, because the one about the duplicate is still in the list.
    EXPECT_EQ(Text(script.GetRequests().back().message), "Directory '/MUSIC/B' is not present in the Favourites.");
    EXPECT_TRUE(favourites.Remove(nullptr, FromUtf8("/music/B")));
    const auto left = favourites.Load(nullptr);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Text(left[0]), "/music/c");
    // The file is the list as XML text under "FavouritePaths".
    std::ifstream file(root / "data" / "FavouritePaths.xml");
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("FavouritePaths"), std::string::npos);
    EXPECT_NE(content.find("/music/c"), std::string::npos);
}

// Each round goes through the whole path: a damaged file is moved aside on loading, the user gets
// an error, the list counts as empty, and the next addition starts a new file.
TEST_F(FileSelection, ADamagedFavouritesFileIsKeptAsideAndTheUserTold) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    const fs::path path = root / "FavouritePaths.xml";
    // One case is text without markup, the other has control characters. The second gives its
    // length of 9, two control bytes and seven letters, so the string holds exactly these bytes.
    for (const std::string& damaged : {std::string("plain words, no markup"), std::string("\x01\x02garbage", 9)}) {
        SCOPED_TRACE(damaged);
        std::ofstream(path, std::ios::binary) << damaged;
        const YFavouriteFolders favourites(FromUtf8(path.string()));
        // The path is asked for before Load moves the file, while that name is still free. In the
        // second round the name from the first is taken, so another one is used and the earlier
        // copy is kept.
        const YString aside = favourites.GetAsidePath();
        EXPECT_TRUE(favourites.Load(nullptr).empty());
        ASSERT_FALSE(script.GetRequests().empty());
        EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Error);
        // The damaged bytes are kept; removing does not write over anything.
        std::ifstream kept(Text(aside), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, damaged);
        EXPECT_FALSE(fs::exists(path));
        // A new list starts on the next addition.
        EXPECT_TRUE(favourites.Add(nullptr, FromUtf8("/b")));
        EXPECT_EQ(favourites.Load(nullptr).size(), 1u);
    }
    // The name ending in 2 shows that the second damaged file went beside the first and did not
    // replace it.
    EXPECT_TRUE(fs::exists(root / "FavouritePaths.xml.damaged2"));
}
