/*
 * Turns XML text and raw pixels into in-memory resource libraries, and those into textured styles
 * the tests can query. Definition wraps attributes and extra items around the shared fonts and
 * check icons, MakeLibrary loads such a text together with named images, and ReadStyle reads the
 * result. Independently of that, an environment registered during static initialisation points the
 * KW_* folder variables into a temporary folder before the first test runs.
 */
#include "StyleTestSupport.h"

#include "core/codecs/YUTF8.h"
#include "core/values/YBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace styletest {

namespace {
class RootEnvironment : public ::testing::Environment {
public:
    void SetUp() override { DataRoot(); }
};

// The pointer exists for its initialiser, which registers the environment before main runs the
// tests. Googletest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new RootEnvironment);

} // namespace

YString Text(const std::string& text) { return YString::FromCString(text.c_str()); }

const std::string& DataRoot() {
    // Declared before root because the lambda below reads its path. Both are local statics, so the
    // folders and variables are set up once and the folder lasts until the process exits.
    static const YTempFolder folder("kw-styles");
    static const std::string root = [] {
        const std::filesystem::path path = folder.Path();
        for (const char* sub : {"user", "common", "home"}) std::filesystem::create_directories(path / sub);
        ::setenv("KW_USER_DATA_DIR", (path / "user").c_str(), 1);
        ::setenv("KW_COMMON_DATA_DIR", (path / "common").c_str(), 1);
        ::setenv("KW_HOME_DIR", (path / "home").c_str(), 1);
        return path.string();
    }();
    return root;
}

std::vector<uint8_t> MakeTGA(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    // The TGA header is 18 bytes, with sizes stored low byte first: a width of 300 becomes 44, 1.
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = static_cast<uint8_t>(width), bytes[13] = static_cast<uint8_t>(width >> 8);
    bytes[14] = static_cast<uint8_t>(height), bytes[15] = static_cast<uint8_t>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // top-left origin, 8 alpha bits
    // Pixels go out lowest byte first, as blue, green, red, alpha: 0x80FF0000 becomes 00 00 FF 80.
    for (uint32_t p : pixels)
        for (int shift : {0, 8, 16, 24}) bytes.push_back(static_cast<uint8_t>(p >> shift));
    return bytes;
}

std::vector<uint8_t> MakeTGA(int32_t width, int32_t height, uint32_t argb) {
    // Casting the width first makes the product a size_t, so it is not computed in 32-bit int.
    return MakeTGA(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb));
}

std::shared_ptr<YResourceLibrary> MakeLibrary(const std::string& definitionXML, const std::vector<NamedImage>& images) {
    auto library = std::make_shared<YResourceLibrary>();
    YMemoryStream text;
    text.Write(definitionXML.data(), static_cast<int64_t>(definitionXML.size()));
    // Writing leaves the position at the end of the text, so the stream is rewound before it is
    // parsed.
    text.Seek(0, YStream::kFromStart);
    library->GetDefinition().LoadFromText(text);
    for (const NamedImage& image : images)
        library->AddResource(Text(image.name), image.bytes.data(), static_cast<int64_t>(image.bytes.size()), false);
    return library;
}

std::string BasicDefinitionItems() {
    std::string fonts = "<fonts>";
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"})
        fonts += std::string("<") + name + " height=\"12\"><face name=\"DejaVu Sans\"/></" + name + ">";
    fonts += "</fonts>";
    return fonts + "<controlcheckbox iconon=\"con\" iconoff=\"coff\" icongrayed=\"cgr\"/>";
}

std::string Definition(const std::string& rootAttributes, const std::string& items) {
    return "<ystyle " + rootAttributes + ">" + BasicDefinitionItems() + items + "</ystyle>";
}

void WriteStyleFile(const std::string& folder, const std::string& name, YResourceLibrary& library) {
    YFileStream file(Text(folder + "/" + name + ".ystyle"), YFileStream::kWrite | YFileStream::kCreate);
    library.Save(file);
}

std::unique_ptr<YTexturedStyle> ReadStyle(std::shared_ptr<YResourceLibrary> library) {
    // The library has to be set before ReadDefinition, which reads from it.
    auto style = std::make_unique<YTexturedStyle>();
    style->SetResources(std::move(library));
    style->ReadDefinition(nullptr);
    return style;
}

std::string Utf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, true);
    return reinterpret_cast<const char*>(bytes.GetData());
}

std::string ShippedStylesFolder() { return std::string(KW_SOURCE_DIR) + "/data/styles"; }

} // namespace styletest
