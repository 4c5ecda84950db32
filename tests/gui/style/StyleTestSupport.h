#pragma once

// Style fixtures: a private data-folder root per test process, style libraries built from an XML
// definition text and small generated TGA images, and style files written into a folder.

#include "core/streams/YMemoryStream.h"
#include "gui/style/YTexturedStyle.h"
#include "resources/YResourceLibrary.h"
#include "support/TempFiles.h"
#include "system/streams/YFileStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace styletest {

// The root of the test process's data folders (set before any folder is resolved).
const std::string& DataRoot();

// An uncompressed 32-bit TGA image, top-left origin, every pixel the colour (0xAARRGGBB), or the
// pixels given row by row.
std::vector<uint8_t> MakeTGA(int32_t width, int32_t height, uint32_t argb);
std::vector<uint8_t> MakeTGA(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);

// A library whose definition is the XML text, with the named TGA resources.
struct NamedImage {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::shared_ptr<YResourceLibrary> MakeLibrary(const std::string& definitionXML,
                                              const std::vector<NamedImage>& images = {});
// The fonts and check icons every definition needs, to put inside the root element.
std::string BasicDefinitionItems();
// A whole definition: the root with the attributes, the basic items and the extra items.
std::string Definition(const std::string& rootAttributes, const std::string& items);

// Writes the library as a style file "<name>.ystyle" into the folder.
void WriteStyleFile(const std::string& folder, const std::string& name, YResourceLibrary& library);

// A textured style on a library, its definition read at the global scale.
std::unique_ptr<YTexturedStyle> ReadStyle(std::shared_ptr<YResourceLibrary> library);

// A framework text of the characters, for names and paths given as literals.
YString Text(const std::string& text);

// The text as UTF-8, for comparisons that print.
std::string Utf8(const YString& text);

// The folder of the styles the project ships (the generator's output).
std::string ShippedStylesFolder();

} // namespace styletest
