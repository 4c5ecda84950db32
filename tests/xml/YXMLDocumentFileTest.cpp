/*
 * Saves documents to real files in a scratch folder and loads them back, looking at the folder's
 * names and bytes as well as at the tree. A save must replace the old file completely or, when it
 * fails, leave it untouched with nothing beside it. Loading from a file is held against loading
 * the same bytes from a stream, errors included. ScopedFileSizeLimit and the YBX switch change
 * state of the whole process, so each is held by an object whose destructor puts it back.
 */
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include "core/streams/YMemoryStream.h"

#include "support/StreamTestSupport.h"
#include "support/TempFiles.h"
#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() : m_path(m_folder.Path()) {}

    YString PathOf(const std::string& name) const { return FromUtf8((m_path / name).string()); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // The order of a directory listing is not specified; the tests compare folders that should
        // hold one file. Any file left over from saving would show as a second name.
        for (const auto& entry : fs::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::string Contents(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // Members are initialized in the order of their declaration, and m_path is taken from
    // m_folder, so the folder has to stay first.
    YTempFolder m_folder{"kw-xmlfile"};
    fs::path m_path;
};

// Lets files grow to at most the given size while it lives, as a full disk would; writing past
// it fails instead of raising the signal.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal's default action ends the process, so it is ignored before the limit is set;
        // the write then returns an error that the code can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first and the handler after it, so the low limit is never in force with
    // the signal's old action.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(YXMLDocumentFile, SavedDocumentsReplaceTheFileAndLoadBack) {
    ScratchFolder folder;
    const YString path = folder.PathOf("doc\xC3\xA9.ybx");
    YXMLItem first("first");
    first.SetAttribute("k", TextValue("v"));
    first.SaveToFile(path, false);
    YXMLItem second("second");
    second.AppendSubItem("s").GetValue().SetInt32(100000);
    second.SaveToFile(path, true);
    // One name means that the second save replaced the first file and left no helper file behind.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc\xC3\xA9.ybx"});
    YXMLItem loaded;
    loaded.LoadFromFile(path);
    // Kind 1 is the 32-bit integer: 100000 does not fit 16 bits, so it is not narrowed as small
    // numbers are.
    EXPECT_EQ(Describe(loaded), "second(s=1:100000)");
}

TEST(YXMLDocumentFile, FilesThatCannotBeOpenedOrCreatedNameThemselves) {
    ScratchFolder folder;
    YXMLItem item("r");
    const YString missing = folder.PathOf("missing.ybx");
    const auto openError = ThrownBy([&] { item.LoadFromFile(missing); });
    EXPECT_EQ(openError.first,
              "File \"" + Utf8(missing) +
                  "\" could not be opened. Make sure that it exists.\nError: \"No such file or directory\".");
    EXPECT_EQ(openError.second, 257);

    // The save does not create missing folders, and the message names the path the caller gave.
    const YString inMissingFolder = folder.PathOf("no/such/folder.ybx");
    EXPECT_EQ(ThrownBy([&] { item.SaveToFile(inMissingFolder, false); }).first,
              "File \"" + Utf8(inMissingFolder) +
                  "\" could not be created. Make sure there is no write-protected file already "
                  "existing.\nError: \"No "
                  "such file or directory\".");
}

TEST(YXMLDocumentFile, AFullDiskLeavesTheOldDocumentWhole) {
    ScratchFolder folder;
    const YString path = folder.PathOf("settings.ybx");
    YXMLItem old("old");
    old.SaveToFile(path, false);
    const std::string oldBytes = folder.Contents("settings.ybx");

    YXMLItem large("large");
    const std::vector<uint8_t> noise = NoisyBytes(200000);
    // The data is stored unpacked, so the document needs about 200000 bytes and runs well past the
    // limit of 4096.
    large.SetValueData(noise.data(), static_cast<int64_t>(noise.size()), false);
    {
        ScopedFileSizeLimit limit(4096);
        const auto error = ThrownBy([&] { large.SaveToFile(path, false); });
        // rfind with position 0 tests the beginning only, as the rest of the message is the
        // system's own text.
        EXPECT_EQ(error.first.rfind("Error writing to file \"" + Utf8(path) + "\", error \"", 0), 0u)
            << error.first;
        EXPECT_EQ(error.second, 256);
    }
    // The limit was lifted at the end of the scope, and the file must hold the same bytes as
    // before the failed save.
    EXPECT_EQ(folder.Contents("settings.ybx"), oldBytes);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.ybx"});
    YXMLItem loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(Describe(loaded), "old");
}

std::string TextOf(YMemoryStream& stream) {
    const std::vector<uint8_t> bytes = BytesOf(stream);
    return std::string(bytes.begin(), bytes.end());
}

// A file loads as its bytes load from a stream, in every stored form and in none: the same tree
// (a document that does not parse leaves the item as the attempts leave it) and the same error.
TEST(YXMLDocumentFile, FilesLoadAsTheirBytesLoadFromAStream) {
    YXMLItem sample("r");
    sample.SetAttribute("k", TextValue("a<b"));
    sample.AppendSubItem("s").GetValue().SetInt32(7);
    YMemoryStream ybx, packedYbx, packedText;
    sample.SaveToStream(ybx, false);
    sample.SaveToStream(packedYbx, true);
    // This is XML text deflated as a whole, in contrast to the compressed YBX above.
    sample.WriteXML(packedText, true, false);
    const std::vector<std::string> contents = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r k=\"v\"><s>7</s></r>\n",
        "<r/>",
        "  <r k=\"after blanks\"/>",
        "\xEF\xBB\xBF<r k=\"after a mark\"/>",
        "<r><s>unclosed",
        "<",
        "<!-- no element -->",
        "<a><b/><c/><d/><e/></a>", // over the element limit below
        "not a document",
        "",
        TextOf(ybx),
        TextOf(packedYbx),
        TextOf(packedText),
    };
    // Four elements are allowed, so the list's "a" with its four sub items makes five and fails,
    // while the two of the sample pass.
    const ScopedLimits limits(1 << 20, 4);
    ScratchFolder folder;
    const YString path = folder.PathOf("doc.xml");
    for (const std::string& bytes : contents) {
        SCOPED_TRACE(bytes);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded; opening it drops the previous contents.
        std::ofstream(Utf8(path), std::ios::binary) << bytes;
        YXMLItem fromFile("before");
        // The old attribute shows whether an attempt that failed had already cleared the item.
        fromFile.SetAttribute("old", TextValue("kept?"));
        YXMLItem fromStream("before");
        fromStream.SetAttribute("old", TextValue("kept?"));
        const auto fileError = ThrownBy([&] { fromFile.LoadFromFile(path); });
        YMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, YStream::kFromStart);
        const auto streamError = ThrownBy([&] { fromStream.LoadFromStream(stream); });
        // Messages and codes are compared together, also for contents that load without an error.
        EXPECT_EQ(fileError, streamError);
        EXPECT_EQ(Utf8(fromFile.GetName()), Utf8(fromStream.GetName()));
        EXPECT_EQ(Describe(fromFile), Describe(fromStream));
    }
}

// While the text-output switch is on, a saved file is the indented XML text (deflated whole when
// asked) and loads back like any other form.
TEST(YXMLDocumentFile, WithYBXSwitchedOffFilesHoldXMLText) {
    struct SwitchOn {
        SwitchOn() { SetYBXDisabled(true); }
        // The destructor turns the switch off even when saving throws, so later tests do not write
        // XML by mistake.
        ~SwitchOn() { SetYBXDisabled(false); }
    };
    ScratchFolder folder;
    YXMLItem item("r");
    item.SetAttribute("k", TextValue("a<b"));
    item.AppendSubItem("s").GetValue().SetInt32(7);
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        const YString path = folder.PathOf("doc.xml");
        {
            // The switch is on only while saving; the load below has to recognize the text with
            // the switch off again.
            const SwitchOn textOutput;
            item.SaveToFile(path, compress);
        }
        YMemoryStream expected;
        item.WriteXML(expected, compress, false);
        EXPECT_EQ(folder.Contents("doc.xml"), std::string(reinterpret_cast<const char*>(expected.GetData()),
                                                          static_cast<std::size_t>(expected.GetSize())));
        if (!compress) {
            EXPECT_EQ(folder.Contents("doc.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                  "<r k=\"a&lt;b\">\n\t<s>\n\t\t7\n\t</s>\n</r>\n");
        }
        YXMLItem loaded;
        loaded.LoadFromFile(path);
        // XML carries no kinds, so the number 7 returns as text, kind 6, and without the line
        // breaks and tabs written around it.
        EXPECT_EQ(Describe(loaded), "r[k=6:a<b](s=6:7)");
    }
}

} // namespace
