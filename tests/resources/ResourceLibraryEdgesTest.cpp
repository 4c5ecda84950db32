// Resource libraries loaded from memory: damaged small libraries are refused whichever way they
// are loaded, resources may reach the very end of the data block but not a byte past it, and a
// large library read from memory keeps the definition-size limit and the bounds of its packed
// files at their edges.

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/streams/YMemoryStream.h"
#include "resources/YLargeResourceLibrary.h"
#include "resources/YResourceLibrary.h"

#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace resourcetest;

namespace {

void Word(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A small library as its format lays it out: header, definition as XML text, data block.
std::string SmallLibrary(const std::string& resources, const std::string& data, int64_t definitionSizeChange = 0,
                         int64_t dataSizeChange = 0) {
    const std::string definition = "<library><resources>" + resources + "</resources></library>";
    std::string out;
    Word(out, 0);
    Word(out, static_cast<uint32_t>(static_cast<int64_t>(definition.size()) + definitionSizeChange));
    Word(out, static_cast<uint32_t>(static_cast<int64_t>(data.size()) + dataSizeChange));
    return out + definition + data;
}

std::string Resource(const char* id, int64_t offset, int64_t size) {
    return "<resource id=\"" + std::string(id) + "\" offset=\"" + std::to_string(offset) + "\" size=\"" +
           std::to_string(size) + "\"/>";
}

// The message of loading the bytes one way ("" when it loads), and the whole text of resource a.
std::string LoadMessage(const std::string& bytes, bool attach, std::string* text = nullptr) {
    YMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    YResourceLibrary library;
    try {
        if (attach)
            library.LoadFromMemoryStream(stream);
        else
            library.Load(stream);
        if (text && library.HasResource(YString("a"))) {
            YStream& resource = library.GetResource(YString("a")).GetStream();
            char piece[64];
            for (int64_t read; (read = resource.Read(piece, sizeof piece)) > 0;) text->append(piece, static_cast<size_t>(read));
        }
        return "";
    } catch (const YException& e) {
        return Utf8(e.GetMessage());
    }
}

} // namespace

TEST(ResourceLibraryEdges, DamagedSmallLibrariesAreRefusedFromMemoryAsFromStreams) {
    const std::string data = "0123456789";
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
        const char* text; // resource a when it loads
    } const cases[] = {
        {"whole", SmallLibrary(Resource("a", 0, 10), data), "", "0123456789"},
        {"to the last byte", SmallLibrary(Resource("a", 9, 1), data), "", "9"},
        {"empty at the end", SmallLibrary(Resource("a", 10, 0), data), "", ""},
        {"one byte past", SmallLibrary(Resource("a", 9, 2), data), "Resource library file is corrupt.", nullptr},
        {"starting past", SmallLibrary(Resource("a", 11, 0), data), "Resource library file is corrupt.", nullptr},
        {"negative offset", SmallLibrary(Resource("a", -1, 2), data), "Resource library file is corrupt.", nullptr},
        {"negative size", SmallLibrary(Resource("a", 2, -1), data), "Resource library file is corrupt.", nullptr},
        {"wrapping offset", SmallLibrary(Resource("a", 2147483647, 2147483647), data), "Resource library file is corrupt.", nullptr},
        {"data size past the end", SmallLibrary(Resource("a", 0, 1), data, 0, 1), "Resource library file is corrupt.", nullptr},
        {"definition size past the end", SmallLibrary(Resource("a", 0, 1), data, 11, 0), "Resource library file is corrupt.", nullptr},
        {"sizes that wrap", SmallLibrary(Resource("a", 0, 1), data, 0, 0xFFFFFFF0 - 10), "Resource library file is corrupt.", nullptr},
        {"header cut", SmallLibrary(Resource("a", 0, 1), data).substr(0, 11), "Could not read the required data from stream.", nullptr},
        {"resource without id", SmallLibrary("<resource offset=\"0\" size=\"1\"/>", data),
         "Could not find required attribute (id).", nullptr},
        {"no resources", std::string("\0\0\0\0\4\0\0\0\0\0\0\0<a/>", 16), "", ""},
    };
    for (const Case& c : cases) {
        for (const bool attach : {false, true}) {
            std::string text;
            EXPECT_EQ(LoadMessage(c.bytes, attach, &text), c.message) << c.what << (attach ? " (attached)" : " (copied)");
            if (c.text) {
                EXPECT_EQ(text, c.text) << c.what << (attach ? " (attached)" : " (copied)");
            }
        }
    }
}

namespace {

// Packed files taken from the "content" attribute of each file item.
class ContentOpener : public YPackFileOpener {
public:
    std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem& item) override {
        if (!item.GetParent() || item.GetName().CompareNoCase(YString("file")) != 0) return nullptr;
        YString content;
        item.GetAttributeText(content, "content", YString());
        auto stream = std::make_unique<YMemoryStream>();
        const YBuffer bytes = EncodeUTF8(content, false);
        if (bytes.GetSize() > 0) stream->Write(bytes.GetData(), bytes.GetSize());
        stream->Seek(0, YStream::kFromStart);
        return stream;
    }
};

std::string LargeLibrary(int32_t flags) {
    YXMLItem definition;
    YMemoryStream text;
    const char xml[] = "<pack><file path=\"a\" content=\"abcdef\"/><file path=\"b\" content=\"XYZ\"/></pack>";
    text.Write(xml, sizeof xml - 1);
    text.Seek(0, YStream::kFromStart);
    definition.LoadFromText(text);
    YMemoryStream target;
    ContentOpener opener;
    YLargeResourceLibrary::Write(YString(), definition, target, opener, flags);
    return std::string(reinterpret_cast<const char*>(target.GetData()), static_cast<size_t>(target.GetSize()));
}

std::string ReadDefinitionMessage(const std::string& bytes) {
    YMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    YLargeResourceLibrary library;
    try {
        library.ReadDefinition(stream);
        return "";
    } catch (const YException& e) {
        return Utf8(e.GetMessage());
    }
}

void SetStoredSize(std::string& bytes, uint64_t size) {
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 12 + static_cast<size_t>(i)] = static_cast<char>(size >> (8 * i));
}

} // namespace

TEST(ResourceLibraryEdges, LargeLibrariesInMemoryKeepTheDefinitionLimitAndTheirFilesBounds) {
    const std::string good = LargeLibrary(0);
    EXPECT_EQ(ReadDefinitionMessage(good), "");
    // 2 MiB is still a size the reader takes (then finds the file too short); one byte more is refused.
    std::string limit = good;
    SetStoredSize(limit, 0x200000);
    EXPECT_EQ(ReadDefinitionMessage(limit), "Resource library file is corrupt.");
    SetStoredSize(limit, 0x200001);
    EXPECT_EQ(ReadDefinitionMessage(limit), "Invalid large resource library format (incorrect definition size 2097153).");
    SetStoredSize(limit, UINT64_MAX);
    EXPECT_EQ(ReadDefinitionMessage(limit),
              "Invalid large resource library format (incorrect definition size 18446744073709551615).");
    // The last byte of the definition or the first of its digest changed.
    for (const size_t cut : {good.size() - 28, good.size() - 27}) {
        std::string changed = good;
        changed[cut - 1] = static_cast<char>(changed[cut - 1] ^ 1);
        EXPECT_EQ(ReadDefinitionMessage(changed), "Resource library file is corrupt.") << cut;
    }
    EXPECT_EQ(ReadDefinitionMessage(good.substr(0, 27)), "Could not read the required data from stream.");

    // Raw packed files may end exactly where the definition begins, not a byte later.
    YMemoryStream stream;
    stream.AttachBuffer(good.data(), static_cast<int64_t>(good.size()));
    YLargeResourceLibrary library;
    library.ReadDefinition(stream);
    YXMLItem* a = library.GetDefinition().GetFirstSubItem();
    ASSERT_NE(a, nullptr);
    YVariant value;
    value.SetInt64(3);
    a->SetAttribute("filestart", value);
    value.SetInt64(6); // "def" and "XYZ": up to the end of the packed files
    a->SetAttribute("filesize", value);
    auto entry = library.OpenEntry(*a);
    char read[16] = {};
    EXPECT_EQ(entry->GetStream().Read(read, sizeof read), 6);
    EXPECT_EQ(std::string(read, 6), "defXYZ");
    entry.reset();
    value.SetInt64(7);
    a->SetAttribute("filesize", value);
    try {
        library.OpenEntry(*a);
        ADD_FAILURE() << "a file past the packed files was opened";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), "Resource library file is corrupt.");
    }
}
