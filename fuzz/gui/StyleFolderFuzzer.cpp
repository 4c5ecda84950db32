// libFuzzer target for the style's reading of a style folder: the input is a style file's
// definition document (any stored form, with its "resources" item naming the images by offset and
// size) and its data block, cut by "\n%%\n", and a last part whose first byte picks the scale and
// the paint states. They are written as a library "Fuzz.ystyle" into a style folder, which a
// textured style reads as the program does: the file named by its settings, its element states,
// colour changes, drawings, captions and knobs. Every element is then measured and painted into a
// bitmap for each control type, and the caption heights and borders asked for. A damaged file may
// be refused only with a YException or by the style falling back to its look without a file.
// With KW_FUZZ_SEEDS set, LLVMFuzzerInitialize writes the shipped styles as seeds into its
// "stylefolder" folder. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YTexturedStyle.h"
#include "resources/YResourceLibrary.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = fuzzsupport::fs;

std::string LittleEndian(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// The library file: the three words, the definition and the data block.
std::string LibraryFile(std::string_view definition, std::string_view block) {
    return LittleEndian(0) + LittleEndian(static_cast<uint32_t>(definition.size())) +
           LittleEndian(static_cast<uint32_t>(block.size())) + std::string(definition) + std::string(block);
}

class Painted final : public YControl {
public:
    Painted(YControl* parent, int32_t type) : YControl(parent, YString("element")) { SetControlType(type); }
};

uint32_t Exercise(YTexturedStyle& style, uint8_t options) {
    uint32_t sum = fuzzsupport::Touch(style.GetStyleName());
    for (int32_t code = 0; code < YStyle::kElementCount; ++code) {
        for (int32_t kind = 0; kind < 3; ++kind) sum += static_cast<uint32_t>(style.GetCaptionHeight(code, kind, kind == 2));
        int32_t x = 0, y = 0;
        style.GetElementBorders(x, y, code, options & 1);
        sum += static_cast<uint32_t>(x + y);
    }
    YControl window(YControl::WindowTag{}, nullptr, YString("w"));
    window.SetSize({64, 48});
    for (int32_t type = 0; type <= YControl::kMenuBar; ++type) {
        Painted control(&window, type);
        control.SetSize({type == YControl::kVScrollBar ? 12 : 40, type == YControl::kVScrollBar ? 40 : 20});
        YSize minimal;
        style.GetMinimalSize(minimal, control, {10, 10}, 0);
        sum += static_cast<uint32_t>(minimal.width + minimal.height);
        YBitmap target(40, 40);
        YDrawerToYBitmap drawer(&target, false);
        style.PaintElement(control, drawer, static_cast<uint8_t>(options >> 1 & 0x0F));
    }
    return sum;
}

// A 4x4 uncompressed 32-bit TGA of one colour, top-left origin.
std::string SmallImage(uint32_t argb) {
    std::string bytes(18, '\0');
    bytes[2] = 2, bytes[12] = 4, bytes[14] = 4, bytes[16] = 32, bytes[17] = 0x28;
    for (int i = 0; i < 16; ++i) bytes += LittleEndian(argb);
    return bytes;
}

// The shipped style files in the input's form (the definition as XML text, then the data block),
// and a small style with one image for each kind of element record.
void WriteSeeds(const fs::path& folder) {
    const std::string image = SmallImage(0xFF808080u);
    const std::string states = "<normal><image id=\"t\"/></normal><hl><image id=\"t\"/></hl>";
    const std::string small =
        "<ystyle MainColor1=\"112233\" Resize=\"1.5\"><fonts><normal height=\"12\"><face name=\"DejaVu Sans\"/>"
        "</normal><bold height=\"12\"><face name=\"DejaVu Sans\"/></bold></fonts>"
        "<controlcheckbox iconon=\"t\" iconoff=\"t\" icongrayed=\"t\"/>"
        "<window><image borderx=\"2\" bordery=\"2\">" + states + "</image><normalcaption captionheight=\"20\">" +
        states + "</normalcaption></window><captionbutton><image borderx=\"1\">" + states + "</image></captionbutton>"
        "<button textshadowalpha=\"3\"><image borderx=\"1\" bordery=\"1\">" + states + "</image></button>"
        "<knob hascenterimage=\"1\" enablevaluebutton=\"1\"><image>" + states + "</image><valuebutton>" + states +
        "</valuebutton></knob><checkbox><image borderx=\"3\">" + states + "</image><on>" + states + "</on></checkbox>"
        "<hscrollbar arrowsize=\"7\"><image>" + states + "</image><locator>" + states + "</locator></hscrollbar>"
        "<contentrendering><button textshadowalpha=\"5\"/></contentrendering>"
        "<resources><resource id=\"t\" offset=\"0\" size=\"" + std::to_string(image.size()) + "\"/></resources></ystyle>";
    fuzzsupport::WriteBytes(folder / "small", small + "\n%%\n" + image + "\n%%\n\x01");
    for (const auto& entry : fs::directory_iterator(fs::path(KW_SOURCE_DIR) / "data" / "styles")) {
        if (entry.path().extension() != ".ystyle") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (file.size() < 12) continue;
        auto word = [&file](size_t at) {
            uint32_t value = 0;
            for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(file[at + i])} << (8 * i);
            return value;
        };
        const size_t blockSize = word(8);
        if (blockSize > file.size() - 12) continue;
        YResourceLibrary library;
        YMemoryStream stream;
        stream.AttachBuffer(reinterpret_cast<const uint8_t*>(file.data()), static_cast<int64_t>(file.size()));
        library.Load(stream);
        YMemoryStream text;
        library.GetDefinition().WriteXML(text, false, false);
        const std::string definition(reinterpret_cast<const char*>(text.GetData()), static_cast<size_t>(text.GetSize()));
        fuzzsupport::WriteBytes(folder / entry.path().stem(),
                                definition + "\n%%\n" + file.substr(file.size() - blockSize) + "\n%%\n\x03");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Scratch::Get();
    if (const char* seeds = std::getenv("KW_FUZZ_SEEDS")) WriteSeeds(fs::path(seeds) / "stylefolder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 3);
    const uint8_t options = parts[2].empty() ? 0 : static_cast<uint8_t>(parts[2][0]);
    const fs::path folder = fuzzsupport::Scratch::Get().Fresh("styles");
    fuzzsupport::WriteBytes(folder / "Fuzz.ystyle", LibraryFile(parts[0], parts[1]));
    uint32_t sum = 0;
    try {
        YTexturedStyle style;
        style.styleFolder = fuzzsupport::PathText(folder);
        YXMLItem settings;
        YVariant name;
        name.SetText(YString("Fuzz"));
        settings.SetAttribute(YHashedString("Style"), name);
        style.ApplySettings(settings);
        style.ReadDefinition(nullptr);
        sum += Exercise(style, options);
        if (options & 0x20) sum += Exercise(*style.GetScaledStyleFor(2.0), options);
    } catch (const YException&) {
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
