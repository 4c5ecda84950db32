// XML text against an independent parser: Python's expat reads what the writer writes into the
// same names, attributes and values, and the reader reads what expat accepts into what expat
// sees, up to the reader's white-space rule (collapsed and trimmed element text).

#include "xml/YXMLItem.h"
#include "xml/YXMLTreeWalk.h"

#include "core/streams/YMemoryStream.h"

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Hexadecimal keeps blanks, commas, equals signs and line feeds inside names and values from being
// taken for the separators of the canonical form: "a&" becomes "6126".
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Runs of white space as one blank, the ends trimmed.
std::string Collapsed(const std::string& text) {
    std::string out;
    bool blank = false;
    // The unsigned type matters: as a signed char, the UTF-8 bytes from 0x80 up would be negative
    // and pass for white space in the test below.
    for (unsigned char c : text) {
        if (c <= 32) {
            blank = true;
            continue;
        }
        // A pending blank is written only when another visible character follows, so trailing
        // blanks vanish, and the check for an empty result drops leading ones. "  a \n b " becomes
        // "a b".
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += static_cast<char>(c);
    }
    return out;
}

// The tree in the form that the canonicaliser prints for expat's view.
std::string Canonical(const YXMLItem& root) {
    // Each item becomes one line of depth, name, attributes and value. At depth 1, an item "a"
    // with id="x" and no value reads "1 61 6964=78 -". The '-' cannot be confused with content
    // because it is not a hexadecimal digit.
    std::string out;
    WalkTree(
        root,
        [&](const YXMLItem& item, int32_t depth) {
            std::string attributes;
            for (const YXMLAttributeNode* node = item.GetAttributes().GetFirst(); node;
                 node = node->GetNext()) {
                if (!attributes.empty()) attributes += ',';
                attributes += Hex(Utf8(node->GetName())) + "=" + Hex(Utf8(node->GetValue().ToText()));
            }
            const std::string value = Hex(Collapsed(Utf8(item.GetValue().ToText())));
            out += std::to_string(depth) + " " + Hex(Utf8(item.GetName())) + " " +
                   (attributes.empty() ? "-" : attributes) + " " + (value.empty() ? "-" : value) + "\n";
        },
        [](const YXMLItem&, int32_t) {});
    // ExpatCanonical splits the script's output at this closing line, so it has to be part of the
    // text compared here too.
    return out + "end\n";
}

bool HasPythonExpat() { return std::system("python3 -c 'import xml.parsers.expat' >/dev/null 2>&1") == 0; }

// expat's view of each file, or a failure when a document does not parse.
std::vector<std::string> ExpatCanonical(const std::vector<std::string>& paths) {
    // One run of the script takes all the paths, and the callers match its documents to the paths
    // by index.
    std::string command = "python3 '" + std::string(KW_TEST_DATA_DIR) + "/xml_canonical.py'";
    for (const auto& path : paths) command += " '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // The last element is always the document being collected. Each "end" line opens a new empty
    // one, so after the final document a spare is left, which is dropped below. Output that breaks
    // off loses its unfinished document the same way, and the callers notice by the count.
    std::vector<std::string> documents(1);
    if (!pipe) return {};
    char line[8192];
    // A line longer than the buffer arrives in several pieces, which appending joins again.
    while (std::fgets(line, sizeof(line), pipe)) {
        documents.back() += line;
        if (std::string(line) == "end\n") documents.emplace_back();
    }
    documents.pop_back();
    // pclose waits for the script and gives its exit status. This has to be EXPECT, because a
    // fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return documents;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The load ends before this function returns, so bytes outlives the stream's use of it.
void LoadText(YXMLItem& item, const std::string& bytes) {
    YMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    item.LoadXMLText(stream);
}

TEST(YXMLInterop, DocumentsThatExpatReadsLoadIntoTheSameTree) {
    if (!HasPythonExpat()) GTEST_SKIP() << "python3 with expat is not available";
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KW_TEST_DATA_DIR) + "/interop"))
        paths.push_back(entry.path().string());
    // A directory iterator gives no fixed order; sorting makes runs repeatable.
    std::sort(paths.begin(), paths.end());
    // Without files the loop below would pass without testing a thing.
    ASSERT_FALSE(paths.empty());
    const std::vector<std::string> expected = ExpatCanonical(paths);
    ASSERT_EQ(expected.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        YXMLItem item;
        LoadText(item, ReadFile(paths[i]));
        EXPECT_EQ(Canonical(item), expected[i]) << paths[i];
    }
}

// Random documents over the characters that matter to markup: the six entity characters, blanks,
// letters beyond Latin-1 and beyond the basic plane, and values long enough to be wrapped.
class YRandomDocument {
public:
    // Equal seeds repeat the same document on one standard library, but the mapping done by
    // uniform_int_distribution may differ between libraries.
    explicit YRandomDocument(uint32_t seed) : m_random(seed) {}

    void Fill(YXMLItem& root) {
        root.SetName(Name());
        // Holds the items that may still receive subitems. The pointers are kept across appends,
        // so this relies on items staying where they are while the tree grows.
        std::vector<YXMLItem*> open = {&root};
        for (int count = 0; count < 60; ++count) {
            YXMLItem& parent = *open[Pick(open.size())];
            YXMLItem& item = parent.AppendSubItem(Name());
            Decorate(item);
            // The root and the first 11 new items can become parents; the other 49 stay leaves.
            // That limits the depth to 12 levels below the root.
            if (open.size() < 12) open.push_back(&item);
        }
        Decorate(root);
    }

private:
    // Needs a count of at least 1, since 0 - 1 wraps round to the largest std::size_t.
    std::size_t Pick(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random);
    }

    YString Name() {
        static const char* const names[] = {"a",    "item", "Data-1",      "x.y",
                                            "ns:n", "_u",   "caf\xc3\xa9", "\xe4\xb8\xad\xe6\x96\x87"};
        return FromUtf8(names[Pick(std::size(names))]);
    }

    YString Text(std::size_t maxWords) {
        static const char* const words[] = {"word",
                                            "a&b",
                                            "<tag>",
                                            "\"quoted\"",
                                            "it's",
                                            "line\nfeed",
                                            "\xc3\xa9t\xc3\xa9",
                                            "\xf0\x9f\x98\x80",
                                            "]]>",
                                            "&amp;",
                                            "  ",
                                            "x",
                                            "longerwordwithoutspaces"};
        std::string text;
        // The upper end is included and so is zero: Text(4) joins 0 to 4 words, so empty texts
        // occur as well.
        const std::size_t count = Pick(maxWords + 1);
        for (std::size_t i = 0; i < count; ++i)
            text += (i ? " " : "") + std::string(words[Pick(std::size(words))]);
        return FromUtf8(text);
    }

    void Decorate(YXMLItem& item) {
        static const char* const keys[] = {"id", "name", "Value", "x-y", "\xc3\xa9"};
        for (const char* key : keys) {
            // Each key is drawn on its own with a chance of one in three. The keys differ even
            // when case is ignored, so no attribute replaces another.
            if (Pick(3) == 0) item.SetAttribute(YHashedString(FromUtf8(key)), TextValue(Text(4)));
        }
        switch (Pick(4)) {
        case 0: item.GetValue().SetText(Text(40)); break;
        // Gives both signs, within 715,827,882 either side of zero.
        case 1: item.GetValue().SetInt32(static_cast<int32_t>(m_random()) / 3); break;
        // Quarters from 0 to 249.75 are exact in binary and short in decimal, so rounding cannot
        // make the compared texts differ.
        case 2: item.GetValue().SetDouble(0.25 * static_cast<int32_t>(m_random() % 1000)); break;
        default: break;
        }
    }

    std::mt19937 m_random;
};

TEST(YXMLInterop, WrittenDocumentsReadTheSameInExpatAndHere) {
    if (!HasPythonExpat()) GTEST_SKIP() << "python3 with expat is not available";
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "kw_xml_interop";
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths, written, canonical;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        YXMLItem root;
        YRandomDocument(seed).Fill(root);
        // Indented, compact and compressed forms of each.
        for (int form = 0; form < 3; ++form) {
            YMemoryStream stream;
            // Form 0 sets neither flag, form 1 the second and form 2 the first.
            root.WriteXML(stream, form == 2, form == 1);
            written.emplace_back(reinterpret_cast<const char*>(stream.GetData()),
                                 static_cast<std::size_t>(stream.GetSize()));
            paths.push_back(
                (folder / ("doc" + std::to_string(seed) + "_" + std::to_string(form) + ".xml")).string());
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the script opens it.
            std::ofstream(paths.back(), std::ios::binary) << written.back();
            canonical.push_back(Canonical(root));
        }
    }
    const std::vector<std::string> expected = ExpatCanonical(paths);
    ASSERT_EQ(expected.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // This checks the writer against expat, and the reload below checks the reader against the
        // same tree. A mistake shared by writer and reader would pass the second check but not
        // this one.
        EXPECT_EQ(expected[i], canonical[i]) << paths[i];
        YXMLItem loaded;
        LoadText(loaded, written[i]);
        EXPECT_EQ(Canonical(loaded), canonical[i]) << paths[i];
    }
    std::filesystem::remove_all(folder);
}

} // namespace
