#pragma once

// The shipped textured styles for the benchmarks, read from the source tree (the program's targets
// define KW_SOURCE_DIR), and a form of them whose texts are DejaVu Sans read by path, so that texts
// cost the same on every machine.

#include "core/values/YVariant.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/YTexturedStyle.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <array>
#include <memory>
#include <string>

namespace benchstyle {

// Points the style at the shipped style files and loads the named one ("Charcoal", "Porcelain").
inline void LoadShippedStyle(YTexturedStyle& style, const char* name = "Charcoal") {
    style.styleFolder = YString::FromCString((std::string(KW_SOURCE_DIR) + "/data/styles").c_str());
    YXMLItem settings;
    YVariant value;
    value.SetText(YString::FromCString(name));
    settings.SetAttribute(YHashedString("Style"), value);
    style.ApplySettings(settings);
    style.ReadDefinition(nullptr);
}

class DejaVuTexturedStyle : public YTexturedStyle {
public:
    using YTexturedStyle::GetFont;
    YFont& GetFont(int32_t index, YControl* control, uint8_t state) override {
        YTexturedStyle::GetFont(index, control, state);
        auto& font = m_fonts[static_cast<size_t>(index)];
        if (!font) {
            font = std::make_unique<YFont>();
            YFileStream file(YString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), YFileStream::kRead);
            font->LoadFromStream(file, false, false, 12, 12);
        }
        return *font;
    }

private:
    std::array<std::unique_ptr<YFont>, 8> m_fonts;
};

} // namespace benchstyle
