#include "gui/settings/YGlobalSettings.h"

#include "core/YException.h"
#include "core/text/YPathText.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "system/threads/YThreadPool.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <optional>

namespace {

YGlobalSettings g_settings;
std::optional<YString> g_defaultSampleRoot;

// One key of the main group: its attribute, the member it sets and the value a missing attribute
// stands for. Integers and bytes share the entry; the text key is "SampleRoot" alone.
struct IntegerKey {
    const char* name;
    int32_t YGlobalSettings::*integer;
    uint8_t YGlobalSettings::*byte;
    int32_t absent;
};

constexpr IntegerKey Int(const char* name, int32_t YGlobalSettings::*member, int32_t absent) {
    return {name, member, nullptr, absent};
}
constexpr IntegerKey Byte(const char* name, uint8_t YGlobalSettings::*member, int32_t absent) {
    return {name, nullptr, member, absent};
}

// The keys before "SampleRoot", in the file's order.
constexpr IntegerKey kFirstKeys[] = {
    Int("Enable", &YGlobalSettings::enable, 1),
    Byte("HDPI", &YGlobalSettings::hdpi, 1),
    Int("FPS", &YGlobalSettings::fps, 40),
    Byte("EnablePluginKeyboardInput", &YGlobalSettings::enablePluginKeyboardInput, 1),
    Byte("EnableScrollingWithoutCtrl", &YGlobalSettings::enableScrollingWithoutCtrl, 0),
    Byte("ForwardPluginKeyboardInput", &YGlobalSettings::forwardPluginKeyboardInput, 1),
    Byte("PluginSleepOnSilence", &YGlobalSettings::pluginSleepOnSilence, 1),
    Byte("CheckForUpdates", &YGlobalSettings::checkForUpdates, 1),
    Byte("SaturationAntialiasing", &YGlobalSettings::saturationAntialiasing, 1),
    Int("SamplePreloadingLength", &YGlobalSettings::samplePreloadingLength, 1),
    // The initial 10000 differs from the absent 4000 on purpose: a first save writes 10000.
    Int("SampleMaxMemory", &YGlobalSettings::sampleMaxMemory, 4000),
    Byte("SampleMinimizeSize", &YGlobalSettings::sampleMinimizeSize, 1),
    Byte("DisableYBX", &YGlobalSettings::disableYBX, 0),
    Int("ParallelLoadingThreads", &YGlobalSettings::parallelLoadingThreads, 4),
};

// The keys after "SampleRoot".
constexpr IntegerKey kLastKeys[] = {
    Byte("TabletMode", &YGlobalSettings::tabletMode, 0),
    Byte("UsePerformanceCores", &YGlobalSettings::usePerformanceCores, 1),
    Byte("Colorize", &YGlobalSettings::colorize, 1),
    Byte("ColorizePanels", &YGlobalSettings::colorizePanels, 1),
    Byte("DefaultCollapsePluginToolbar", &YGlobalSettings::defaultCollapsePluginToolbar, 1),
    Byte("SilenceWhenBusy", &YGlobalSettings::silenceWhenBusy, 0),
    Byte("RightClickDefault", &YGlobalSettings::rightClickDefault, 0),
    Byte("StoreResampledFiles", &YGlobalSettings::storeResampledFiles, 1),
};

// A boolean keeps the low 8 bits of its integer, so "2" stays 2; a value that is true only by
// magnitude (0.5) still reads as true.
uint8_t ReadByte(const YVariant& value) {
    if (!value.ToBool()) return 0;
    const auto low = static_cast<uint8_t>(value.ToInt32() & 0xff);
    return low != 0 ? low : 1;
}

void SerializeKey(const IntegerKey& key, const YSettingsDirection& direction) {
    YXMLItem& item = *direction.item;
    if (!(direction.write & 1)) {
        const bool present = item.HasAttribute(key.name);
        if (key.integer) {
            g_settings.*key.integer = present ? item.GetCachedAttribute().ToInt32() : key.absent;
        } else {
            g_settings.*key.byte =
                present ? ReadByte(item.GetCachedAttribute()) : static_cast<uint8_t>(key.absent);
        }
        return;
    }
    const int32_t current = key.integer ? g_settings.*key.integer : g_settings.*key.byte;
    if (current == key.absent) {
        item.RemoveAttribute(key.name);
        return;
    }
    YVariant value;
    if (key.integer)
        value.SetInt32(current);
    else
        value.SetInt8(static_cast<int8_t>(g_settings.*key.byte));
    item.SetAttribute(key.name, value);
}

void SerializeSampleRoot(const YSettingsDirection& direction) {
    YXMLItem& item = *direction.item;
    YString& root = g_settings.sampleRoot;
    if (!(direction.write & 1)) {
        root = item.HasAttribute("SampleRoot") ? item.GetCachedAttribute().ToText() : GetDefaultSampleRoot();
    } else if (root.CompareNoCase(GetDefaultSampleRoot()) == 0) {
        item.RemoveAttribute("SampleRoot");
    } else {
        YVariant value;
        value.SetText(root);
        item.SetAttribute("SampleRoot", value);
    }
}

// Loads the file into the item; false (the item untouched or partly filled) when it cannot.
bool LoadSettingsFile(YXMLItem& item) {
    try {
        item.LoadFromFile(GetGPUSettingsPath());
        return true;
    } catch (const YException&) {
        return false;
    }
}

} // namespace

YGlobalSettings& GetGlobalSettings() { return g_settings; }

const YString& GetDefaultSampleRoot() {
    if (!g_defaultSampleRoot) {
        YString programFiles;
        try {
            programFiles = YModule::GetSpecialFolder(YModule::kProgramFiles);
        } catch (const YException&) {
        }
        g_defaultSampleRoot = CombinePaths(ExtractFilePath(programFiles), "Samples");
    }
    return *g_defaultSampleRoot;
}

void SerializeGlobalSettings(const YSettingsDirection& direction) {
    for (const IntegerKey& key : kFirstKeys) SerializeKey(key, direction);
    SerializeSampleRoot(direction);
    for (const IntegerKey& key : kLastKeys) SerializeKey(key, direction);

    // The stored attribute keeps the text as given; the setting itself is normalised, and a folder
    // that does not exist (read only) falls back to the default.
    YString& root = g_settings.sampleRoot;
    root = NormalizePath(root);
    if (!(direction.write & 1)) {
        if (!YFile::DirectoryExists(root)) root = GetDefaultSampleRoot();
        SetYBXDisabled(g_settings.disableYBX != 0);
        SetUsePerformanceCores(g_settings.usePerformanceCores != 0);
    }
}

YString GetGPUSettingsPath() { return YModule::GetDataPath_File_User("GPU.xml", false); }

void ReadGPUSettings() {
    YXMLItem item;
    if (!LoadSettingsFile(item)) return;
    try {
        SerializeGlobalSettings({0, &item});
        const auto readOnly = [&item](const char* name) {
            return item.HasAttribute(name) ? item.GetCachedAttribute().ToInt32() : 0;
        };
        g_settings.doc = readOnly("Doc");
        g_settings.compatibilityCheck = static_cast<uint8_t>(readOnly("CompatibilityCheck"));
        g_settings.secretFeatures = static_cast<uint8_t>(readOnly("SecretFeatures"));
        g_settings.testFeatures = static_cast<uint8_t>(readOnly("TestFeatures"));
        g_settings.toolbarAlways = static_cast<uint8_t>(readOnly("ToolbarAlways"));
    } catch (const YException&) {
    }
}

void WriteGPUSettings() {
    YXMLItem item("GPU");
    if (!LoadSettingsFile(item)) {
        // A half-loaded document is not kept: the file is written from a fresh element.
        item.Clear();
        item.SetName("GPU");
    }
    SerializeGlobalSettings({1, &item});
    // Written at every start of the main window, mostly with nothing changed.
    SaveChangedXMLTextFile(item, GetGPUSettingsPath(), false);
}

void ResetGlobalSettingsForTesting() {
    g_settings = YGlobalSettings();
    g_defaultSampleRoot.reset();
}
