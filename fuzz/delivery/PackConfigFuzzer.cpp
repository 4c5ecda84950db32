// libFuzzer target for the content packs' configuration: the input is "GullwickConfig.xml" in the
// user data folder, whose factory folder is read, stored again and read back; the same document
// is also taken for a pack definition or install description, whose every "dir" and "file" path
// is checked for confinement, and whose "id" names a product folder. A file may be refused only
// by falling back to the default folder; a folder once stored must read back unchanged. Built by
// scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "delivery/YContentPacks.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Scratch::Get();
    const std::string config = fuzzsupport::Utf8(YModule::GetDataPath_File_User("GullwickConfig.xml", false));
    fuzzsupport::WriteBytes(config, std::string_view(reinterpret_cast<const char*>(data), size));
    const YString factory = GetGullwickFactoryPath();
    try {
        SetGullwickFactoryPath(factory);
        if (fuzzsupport::Utf8(GetGullwickFactoryPath()) != fuzzsupport::Utf8(factory)) std::abort();
    } catch (const YException&) {
    }

    YXMLItem definition;
    try {
        YMemoryStream stream;
        stream.AttachBuffer(data, static_cast<int64_t>(size));
        definition.LoadFromStream(stream);
    } catch (const YException&) {
        return 0;
    }
    YString refused;
    try {
        // An entry without its required "path" is refused with the attribute's error.
        const bool confined = IsPackConfined(definition, refused);
        if (confined && !refused.IsEmpty()) std::abort();
    } catch (const YException&) {
    }
    YString id;
    definition.GetAttributeText(id, "id", YString());
    if (IsPlainPluginID(id)) {
        try {
            (void)GetFennmoorAddonFolder(id, false);
        } catch (const YException&) {
        }
    }
    return 0;
}
