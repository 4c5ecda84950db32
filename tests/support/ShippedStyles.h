#pragma once

// The shipped textured styles for the GUI suites, read from the source tree (the test targets
// define KW_SOURCE_DIR). Header-only: only suites that link the style library include it.

#include "core/values/YVariant.h"
#include "gui/style/YTexturedStyle.h"
#include "xml/YXMLItem.h"

#include <memory>
#include <string>

namespace kwtest {

inline std::string ShippedStylesPath() { return std::string(KW_SOURCE_DIR) + "/data/styles"; }

// Points the style at the shipped style files and reads the named one ("Charcoal", "Porcelain"),
// at a "Resize" factor when one is given (none leaves the style's own).
inline void LoadShippedStyle(YTexturedStyle& style, const char* name, int32_t resize = 0) {
    style.styleFolder = YString::FromCString(ShippedStylesPath().c_str());
    YXMLItem settings;
    YVariant value;
    value.SetText(YString::FromCString(name));
    settings.SetAttribute(YHashedString("Style"), value);
    if (resize != 0) {
        value.SetInt32(resize);
        settings.SetAttribute(YHashedString("Resize"), value);
    }
    style.ApplySettings(settings);
    style.ReadDefinition(nullptr);
}

template <class Style = YTexturedStyle>
std::unique_ptr<Style> MakeShippedStyle(const char* name, int32_t resize = 0) {
    auto style = std::make_unique<Style>();
    LoadShippedStyle(*style, name, resize);
    return style;
}

} // namespace kwtest
