#include "resources/YLargeResourceLibrary.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/text/YStringArray.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLIterator.h"

#include "support/CompressionTestSupport.h"
#include "support/TempFiles.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <vector>

using namespace resourcetest;
namespace fs = std::filesystem;

namespace {

YString Text(const std::string& utf8) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int64_t>(utf8.size()));
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<YXMLItem*> FileItems(YXMLItem& definition) {
    std::vector<YXMLItem*> items;
    for (YXMLSubItemIterator it(definition, "file"); it.Next();) items.push_back(it.GetCurrent());
    return items;
}

// A folder of mixed files: text, random bytes (more than one copy piece), an empty file, a file
// in a subfolder, and a definition listing them with a folder item and an instruction item.
class PackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_root / "src/sub");
        std::mt19937 random(7);
        std::string noise(200000, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        m_files = {{"a.txt", std::string(5000, 'a') + "end"},
                   {"noise.bin", noise},
                   {"empty", ""},
                   {"sub/b.txt", "bee"}};
        for (const auto& [name, bytes] : m_files)
            std::ofstream(m_root / "src" / name, std::ios::binary) << bytes;
    }

    void BuildDefinition(YXMLItem& definition) {
        definition.SetName("package");
        YXMLItem& components = definition.AppendSubItem("InstallerComponents");
        if (!m_notes.empty()) {
            YVariant value;
            value.SetText(Text(m_notes));
            components.SetAttribute("notes", value);
        }
        YStringArray paths;
        for (const auto& [name, bytes] : m_files) paths.Add(Text(name));
        YLargeResourceLibrary::AddPathItems(paths, definition);
        YLargeResourceLibrary::AddPathItem(Text((m_root / "src/sub").string()), definition);
    }

    // Writes a library with the flags and returns its bytes.
    std::string Pack(int32_t flags, const std::string& name = "out.ylib") {
        YXMLItem definition;
        BuildDefinition(definition);
        YPackFileOpener opener;
        {
            YFileStream target(Text(Path(name)), YFileStream::kWrite | YFileStream::kCreate);
            YLargeResourceLibrary::Write(Text((m_root / "src").string()), definition, target, opener, flags);
        }
        return FileBytes(Path(name));
    }

    std::string Path(const std::string& name) const { return (m_root / name).string(); }

    // Opens the library of that name and reads every file back through it; returns its items.
    std::vector<YXMLItem*> ExpectEveryFileReads(YLargeResourceLibrary& library, const std::string& name,
                                                int32_t flags) {
        library.OpenFile(Text(Path(name)));
        std::vector<YXMLItem*> items = FileItems(library.GetDefinition());
        EXPECT_EQ(items.size(), m_files.size()) << flags;
        for (size_t i = 0; i < std::min(items.size(), m_files.size()); ++i) {
            auto entry = library.OpenEntry(*items[i]);
            EXPECT_EQ(ReadAll(entry->GetStream(), 70000), m_files[i].second) << flags << " " << m_files[i].first;
        }
        return items;
    }

    void WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(m_root / name, std::ios::binary) << bytes;
    }

    YTempFolder m_folder{"kw-lib"};
    fs::path m_root{m_folder.Path()};
    std::vector<std::pair<std::string, std::string>> m_files;
    std::string m_notes; // an attribute of the instructions item, when not empty
};

TEST_F(PackFixture, EveryFlagCombinationRoundTripsEachFile) {
    for (int32_t flags : {0, 1, 3, 5, 7, 19, 9}) {
        const std::string bytes = Pack(flags);
        EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string({static_cast<char>(flags), 0, 0, 0}));
        YLargeResourceLibrary library;
        library.OpenFile(Text(Path("out.ylib")));
        std::vector<YXMLItem*> items = FileItems(library.GetDefinition());
        ASSERT_EQ(items.size(), m_files.size()) << flags;
        EXPECT_TRUE(library.GetDefinition().FindSubItem("InstallerComponents"));
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(Utf8(items[i]->GetRequiredAttribute("path").ToText()), m_files[i].first);
            auto entry = library.OpenEntry(*items[i]);
            EXPECT_EQ(entry->GetStream().GetSize(), static_cast<int64_t>(m_files[i].second.size()));
            EXPECT_EQ(ReadAll(entry->GetStream(), 70000), m_files[i].second)
                << flags << " " << m_files[i].first;
            char extra;
            EXPECT_EQ(entry->GetStream().Read(&extra, 1), 0);
        }
        // A folder item has no bytes of its own.
        YXMLItem* folder = library.GetDefinition().FindSubItem("dir");
        ASSERT_NE(folder, nullptr);
        EXPECT_FALSE(folder->HasAttribute("filestart"));
    }
}

TEST_F(PackFixture, RawFilesLieConsecutivelyFromTheStartAndCanBeSought) {
    const std::string bytes = Pack(0);
    YLargeResourceLibrary library;
    library.OpenFile(Text(Path("out.ylib")));
    int64_t expectedStart = 0;
    for (YXMLItem* item : FileItems(library.GetDefinition())) {
        EXPECT_EQ(item->GetRequiredAttribute("filestart").ToInt64(), expectedStart);
        expectedStart += item->GetRequiredAttribute("filesize").ToInt64();
    }
    auto entry = library.OpenEntry(*FileItems(library.GetDefinition())[0]);
    entry->GetStream().Seek(5000, YStream::kFromStart);
    EXPECT_EQ(ReadAll(entry->GetStream(), 70000), "end");

    YLargeResourceLibrary packed;
    Pack(1, "packed.ylib");
    packed.OpenFile(Text(Path("packed.ylib")));
    auto compressed = packed.OpenEntry(*FileItems(packed.GetDefinition())[0]);
    ExpectMessage([&] { compressed->GetStream().Seek(10, YStream::kFromStart); },
                  "Seeking operation is forbidden for the size-stream.");
}

TEST_F(PackFixture, ParallelPackingGivesTheBytesOfSerialPacking) {
    // Only the trailer's flags tell them apart.
    for (int32_t flags : {1, 3, 5, 17}) {
        std::string parallel = Pack(flags, "parallel");
        std::string serial = Pack(flags | 8, "serial");
        ASSERT_EQ(parallel.size(), serial.size()) << flags;
        serial[serial.size() - 4] = static_cast<char>(flags);
        EXPECT_TRUE(parallel == serial) << flags;
    }
}

// A file of several blocks is compressed block by block on the pool: the library still reads it
// back, scrambled or not, zlib itself (Python's) takes its bytes for one whole stream with the
// right checksum, and the blocks cost next to nothing in size: the content repeats across block
// ends, which only a block primed with the bytes before it can use.
TEST_F(PackFixture, ALargeFileIsPackedInBlocksAsOneZlibStream) {
    std::mt19937 random(11);
    std::string phrase(50000, '\0');
    for (char& c : phrase) c = static_cast<char>('a' + random() % 16);
    std::string large;
    while (large.size() < (3u << 20) + 12345) large += phrase.substr(0, 20000 + random() % 30000);
    m_files.insert(m_files.begin(), {"large.bin", large});
    WriteBytes("src/large.bin", large);
    for (int32_t flags : {1, 17}) {
        const std::string parallel = Pack(flags, "parallel");
        const std::string serial = Pack(flags | 8, "serial");
        EXPECT_NE(parallel.substr(0, 1 << 20), serial.substr(0, 1 << 20)) << "not packed in blocks";
        EXPECT_LT(parallel.size(), serial.size() + serial.size() / 100) << flags;
        YLargeResourceLibrary library;
        const std::vector<YXMLItem*> items = ExpectEveryFileReads(library, "parallel", flags);
        ASSERT_EQ(items.size(), m_files.size());
        if (flags & YLargeResourceLibrary::kScramble || !HasTool("python3")) continue;
        const int64_t start = items[0]->GetRequiredAttribute("filestart").ToInt64();
        const int64_t end = items[1]->GetRequiredAttribute("filestart").ToInt64();
        const std::vector<uint8_t> stream(parallel.begin() + start, parallel.begin() + end);
        const auto inflated = RunToolOn(
            "python3 -c \"import sys, zlib; d = zlib.decompressobj(); "
            "out = d.decompress(open(sys.argv[1], 'rb').read()); "
            "assert d.eof and not d.unused_data; sys.stdout.buffer.write(out)\" {}",
            stream);
        ASSERT_TRUE(inflated.has_value());
        EXPECT_TRUE(std::string(inflated->begin(), inflated->end()) == large);
    }
}

// A definition larger than a block is compressed block by block on the pool as well: the reader
// takes it (its digest, its inflation), finds every item, and the blocks cost next to nothing.
TEST_F(PackFixture, ALargeDefinitionIsPackedInBlocks) {
    std::mt19937 random(5);
    while (m_notes.size() < (1u << 20)) m_notes += "component " + std::to_string(random() % 5000) + "; ";
    for (int32_t flags : {1, 3, 17}) {
        const std::string parallel = Pack(flags, "parallel");
        std::string serial = Pack(flags | 8, "serial");
        // The trailer's last word holds the flags: with the serial flag taken out of it, only the
        // compressed definition can tell the two apart.
        serial[serial.size() - 4] = static_cast<char>(flags);
        EXPECT_FALSE(parallel == serial) << "not packed in blocks";
        EXPECT_LT(parallel.size(), serial.size() + 1000) << flags;
        YLargeResourceLibrary library;
        ExpectEveryFileReads(library, "parallel", flags);
        YXMLItem* components = library.GetDefinition().FindSubItem("InstallerComponents");
        ASSERT_NE(components, nullptr);
        EXPECT_EQ(Utf8(components->GetRequiredAttribute("notes").ToText()), m_notes) << flags;
    }
}

TEST_F(PackFixture, DamagedLibrariesAreRejected) {
    const std::string good = Pack(1);
    const size_t definitionEnd = good.size() - 28;
    const auto openWith = [this](const std::string& bytes) {
        return [this, bytes] {
            WriteBytes("damaged.ylib", bytes);
            YLargeResourceLibrary library;
            library.OpenFile(Text(Path("damaged.ylib")));
        };
    };
    std::string changed = good;
    changed[definitionEnd - 3] ^= 0x01;
    ExpectMessage(openWith(changed), "Resource library file is corrupt.");

    std::string oversized = good;
    const std::string size = {'\x01', '\x00', '\x20', 0, 0, 0, 0, 0};
    oversized.replace(good.size() - 12, 8, size);
    ExpectMessage(openWith(oversized),
                  "Invalid large resource library format (incorrect definition size 2097153).");

    std::string beyond = good;
    beyond.replace(good.size() - 12, 8, std::string({'\x00', '\x00', '\x10', 0, 0, 0, 0, 0}));
    ExpectMessage(openWith(beyond.substr(beyond.size() - 100)), "Resource library file is corrupt.");
    ExpectMessage(openWith(good.substr(0, 20)), "Could not read the required data from stream.");

    // A file item that points past the packed files.
    YLargeResourceLibrary raw;
    Pack(0, "raw.ylib");
    raw.OpenFile(Text(Path("raw.ylib")));
    YXMLItem& item = *FileItems(raw.GetDefinition())[1];
    YVariant start;
    start.SetInt64(1 << 30);
    item.SetAttribute("filestart", start);
    ExpectMessage([&] { raw.OpenEntry(item); }, "Resource library file is corrupt.");
}

// A source that fails halfway through.
class FailingStream final : public YStream {
public:
    int64_t Read(void*, int64_t) override { throw YException("Disk read failed.", 256); }
    int64_t GetSize() override { return 10; }
};

class FailingOpener final : public YPackFileOpener {
public:
    std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem& item) override {
        if (item.GetName().CompareNoCase("file") != 0) return nullptr;
        return std::make_unique<FailingStream>();
    }
};

TEST_F(PackFixture, AFailedPackingTaskFailsTheWrite) {
    for (int32_t flags : {1, 9}) {
        YXMLItem definition;
        for (int i = 0; i < 100; ++i) definition.AppendSubItem("file");
        FailingOpener opener;
        YMemoryStream target;
        ExpectMessage([&] { YLargeResourceLibrary::Write("", definition, target, opener, flags); },
                      "Disk read failed.");
        // The failure keeps its own code when a worker met it.
        try {
            YLargeResourceLibrary::Write("", definition, target, opener, flags);
            ADD_FAILURE() << "the write did not fail";
        } catch (const YException& failure) {
            EXPECT_EQ(failure.GetCode(), 256);
        }
    }
}

// The walk only looks at a plain file and leaves the opening to the worker that packs it;
// anything else is opened at once: a link packs what it leads to, and a missing file fails the
// write with its own message, serial or parallel.
TEST_F(PackFixture, SourcesOtherThanPlainFilesAreOpenedDuringTheWalk) {
    fs::create_symlink(m_root / "src/a.txt", m_root / "src/link");
    m_files.emplace_back("link", m_files[0].second);
    for (int32_t flags : {1, 9}) {
        const std::string name = "link" + std::to_string(flags);
        Pack(flags, name);
        YLargeResourceLibrary library;
        ExpectEveryFileReads(library, name, flags);
    }
    m_files.emplace_back("missing", "");
    const std::string missing = (m_root / "src/missing").string();
    for (int32_t flags : {1, 9})
        ExpectMessage(
            [&] { Pack(flags, "missing.ylib"); },
            "File \"" + missing +
                "\" could not be opened. Make sure that it exists.\nError: \"No such file or directory\".");
}

TEST_F(PackFixture, ADefinitionTheReaderWouldRefuseIsNotWritten) {
    YXMLItem definition;
    std::mt19937 random(3);
    std::string noise(3 << 20, '\0');
    for (char& c : noise) c = static_cast<char>('!' + random() % 90);
    YVariant value;
    value.SetText(Text(noise));
    definition.SetAttribute("notes", value);
    YMemoryStream target;
    try {
        YLargeResourceLibrary::WriteDefinition(definition, target, 0);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.GetMessage())
                      .rfind("Invalid large resource library format (incorrect definition size ", 0),
                  0u);
    }
    EXPECT_EQ(target.GetSize(), 0);
}

TEST_F(PackFixture, ExtractionStaysInsideItsFolder) {
    Pack(3);
    YLargeResourceLibrary library;
    library.OpenFile(Text(Path("out.ylib")));
    std::vector<YXMLItem*> items = FileItems(library.GetDefinition());
    const YString folder = Text(Path("unpacked"));
    EXPECT_EQ(Utf8(library.ExtractFile(*items[3], folder)), Path("unpacked/sub/b.txt"));
    EXPECT_EQ(FileBytes(Path("unpacked/sub/b.txt")), "bee");
    // The same bytes under a name that climbs out of the folder are refused.
    YVariant evil;
    evil.SetText("../escaped.txt");
    items[3]->SetAttribute("path", evil);
    ExpectMessage([&] { library.ExtractFile(*items[3], folder); }, "Resource library file is corrupt.");
    EXPECT_FALSE(fs::exists(m_root / "escaped.txt"));
}

TEST(YLargeResourceLibraryPaths, NamesNeverLeadOutsideTheTargetFolder) {
    const struct {
        const char* name;
        const char* expected; // null: refused
    } cases[] = {
        {"a/b.txt", "/t/a/b.txt"}, {"sub\\c.txt", "/t/sub/c.txt"},
        {"../x", nullptr},         {"a/../../x", nullptr},
        {"/etc/passwd", nullptr},  {"C:/x", nullptr},
        {"..\\x", nullptr},        {"", nullptr},
    };
    for (const auto& c : cases) {
        YString out;
        const bool inside =
            YLargeResourceLibrary::ResolveInsideFolder("/t", YString::FromCString(c.name), out);
        EXPECT_EQ(inside, c.expected != nullptr) << c.name;
        if (inside && c.expected) {
            EXPECT_EQ(Utf8(out), c.expected);
        }
    }
}

} // namespace
