#pragma once

#include "core/text/YString.h"
#include "presets/YPresetDocument.h"
#include "presets/target/YPresetTarget.h"
#include "support/TempFiles.h"
#include "xml/YXMLItem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace presettest {

inline std::string Narrow(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

inline YString Wide(const std::string& text) { return YString::FromCString(text.c_str()); }

inline std::string Attribute(const YXMLItem& item, const char* key) {
    YString out;
    item.GetAttributeText(out, YHashedString(YString::FromCString(key)), YString("<none>"));
    return presettest::Narrow(out);
}

// A preset with its name and one setting attribute ("value").
inline YXMLItem& AddPreset(YXMLItem& folder, const std::string& name, const std::string& value) {
    YXMLItem& preset = folder.AppendSubItem("preset");
    preset.SetAttribute("name", TextValue(Wide(name)));
    preset.SetAttribute("value", TextValue(Wide(value)));
    return preset;
}

inline YXMLItem& AddFolder(YXMLItem& parent, const std::string& name) {
    YXMLItem& folder = parent.AppendSubItem("Directory");
    folder.SetAttribute("Name", TextValue(Wide(name)));
    return folder;
}

// The names of the direct presets and folders, "name" or "[Folder]", joined by ",".
inline std::string Listing(const YXMLItem& folder) {
    std::string out;
    for (const YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!out.empty()) out += ",";
        out += IsFolderItem(*sub) ? "[" + Attribute(*sub, "Name") + "]" : Attribute(*sub, "name");
    }
    return out;
}

// A fresh folder of the test's own, removed with the object.
class TempFolder {
public:
    const std::filesystem::path& Path() const { return m_path; }
    YString File(const std::string& name) const { return Wide((m_path / name).string()); }

private:
    YTempFolder m_folder{"kw-preset"};
    std::filesystem::path m_path{m_folder.Path()};
};

// A target whose settings are one "value" attribute, which records the values it loads; the base
// class's name prompt when not quiet.
class RecordingTarget : public YPresetTarget {
public:
    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parent, bool quiet,
                    const YString& name) override {
        if (!YPresetTarget::SavePreset(preset, index, parent, quiet, name)) return false;
        preset.SetAttribute("value", TextValue(Wide(value)));
        return true;
    }
    bool LoadPreset(YXMLItem& preset, YControl*) override {
        value = Attribute(preset, "value");
        loads.push_back(value);
        return true;
    }
    std::string value = "initial";
    std::vector<std::string> loads;
};

// The document's binary form in hex digits, as the exchange server sends presets.
std::string Hex(const YXMLItem& document);

std::string ReadBytes(const YString& path);
void WriteBytes(const YString& path, const std::string& bytes);

} // namespace presettest
