// libFuzzer target for the global GUI settings "GPU.xml": the input is the file, read as at the
// start of the window system, then written back over itself, read again and passed over the keys
// in both directions. A damaged file must leave the settings readable and writable, and a written
// file must read back to the same settings. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "gui/settings/YGlobalSettings.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameMainGroup(const YGlobalSettings& a, const YGlobalSettings& b) {
    return a.enable == b.enable && a.hdpi == b.hdpi && a.fps == b.fps && a.sampleMaxMemory == b.sampleMaxMemory &&
           a.samplePreloadingLength == b.samplePreloadingLength && a.parallelLoadingThreads == b.parallelLoadingThreads &&
           a.disableYBX == b.disableYBX && a.usePerformanceCores == b.usePerformanceCores &&
           fuzzsupport::Utf8(a.sampleRoot) == fuzzsupport::Utf8(b.sampleRoot) && a.tabletMode == b.tabletMode && a.colorize == b.colorize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Scratch::Get();
    ResetGlobalSettingsForTesting();
    const std::string path = fuzzsupport::Utf8(GetGPUSettingsPath());
    fuzzsupport::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    ReadGPUSettings();
    const YGlobalSettings read = GetGlobalSettings();
    try {
        WriteGPUSettings();
    } catch (const YException&) {
        return 0;
    }
    ReadGPUSettings();
    if (!SameMainGroup(read, GetGlobalSettings())) std::abort();
    YXMLItem item(YString("GPU"));
    try {
        SerializeGlobalSettings(YSettingsDirection{1, &item});
        SerializeGlobalSettings(YSettingsDirection{0, &item});
    } catch (const YException&) {
    }
    return 0;
}
