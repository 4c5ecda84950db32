/*
 * Keeps colour schemes as presets, copying five main colours and two switches between a style and
 * a preset item. The style's name selects the preset type, the preset document supplies presets by
 * index, and the same colour reader serves both loading and the preview strip shown in the preset
 * list. The style pointer is shared state: it must be set before saving or loading, which
 * otherwise report false and change nothing.
 */
#include "gui/style/YStyleSettingsPresets.h"

#include "core/YException.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YText.h"
#include "gui/style/YStyle.h"
#include "presets/YPresetDocument.h"
#include "xml/YXMLItem.h"

#include <array>
#include <memory>

namespace {

// The presets of the document in document order, those inside folders where they stand.
void CollectInDocumentOrder(YXMLItem& item, std::vector<YXMLItem*>& list) {
    // A folder is entered at the place where it stands, so with A, a folder holding B and C, and
    // then D, the order is A, B, C, D. Items that are neither preset nor folder are skipped. The
    // list borrows its pointers from the document.
    for (YXMLItem* sub = item.GetSubItems().GetFirst(); sub; sub = sub->GetNext()) {
        if (IsPresetItem(*sub) && !IsFolderItem(*sub))
            list.push_back(sub);
        else if (IsFolderItem(*sub))
            CollectInDocumentOrder(*sub, list);
    }
}
} // namespace

YString MainColorKey(int32_t index) {
    YString key("MainColor");
    key.Append(YString::FromInteger(index));
    return key;
}

YStyleSettingsPresets::YStyleSettingsPresets() {
    SetTarget(this, YString("StyleSettings"), nullptr, YString());
}

YStyleSettingsPresets::~YStyleSettingsPresets() = default;

// Characters other than letters and digits drop out: "Dark-Blue 2" gives
// "StyleSettings_DarkBlue2". Names that differ just in those characters therefore share a type.
// The explicit path is handed back to SetTarget so that renaming does not lose it.
void YStyleSettingsPresets::SetStyleName(const YString& name) {
    YString letters = name;
    letters.KeepAlphanumeric();
    YString type("StyleSettings_");
    type.Append(letters);
    SetTarget(this, type, nullptr, GetExplicitPath());
}

void YStyleSettingsPresets::GetPresetByIndex(int32_t index, YXMLItem& out) {
    // The list is collected anew on each call, so the index refers to the document as it is now.
    std::vector<YXMLItem*> presets;
    CollectInDocumentOrder(GetDocument(), presets);
    if (index < 0 || index >= static_cast<int32_t>(presets.size()))
        throw YException(YString("Preset hasn't been found."), YErrorCode::General);
    ExpandPreset(*presets[static_cast<size_t>(index)], out);
}

void YStyleSettingsPresets::MakePreviewStrip(YXMLItem& preset, YBitmap& strip) const {
    std::array<YColor, 5> colors;
    YStyle::ReadMainColors(preset, colors);
    // Rectangles include their last pixel, hence the - 1 below: with a width of 24 the strip is
    // 120 wide and field 2 covers 48 to 71.
    strip.SetSize(5 * previewWidth, previewHeight);
    for (int32_t i = 0; i < 5; ++i) {
        YRect field{i * previewWidth, 0, (i + 1) * previewWidth - 1, previewHeight - 1};
        strip.FillRectangle(field, colors[static_cast<size_t>(i)]);
    }
}

bool YStyleSettingsPresets::GetPresetCaption(YXMLItem& preset, YSharedText& caption, YControl*) {
    auto strip = std::make_unique<YBitmap>();
    MakePreviewStrip(preset, *strip);
    // The caption takes over the bitmap.
    caption.Edit().AttachBitmap(std::move(strip));
    return true;
}

bool YStyleSettingsPresets::SavePreset(YXMLItem& preset, int32_t, YControl*, bool, const YString&) {
    if (!style) return false;
    YVariant value;
    for (int32_t i = 0; i < 5; ++i) {
        YString text;
        // The chosen mainColors are stored, not activeMainColors.
        ColorToHexText(style->mainColors[static_cast<size_t>(i)], text);
        value.SetText(text);
        preset.SetAttribute(YHashedString(MainColorKey(i)), value);
    }
    value.SetInt8(style->invertColors ? 1 : 0);
    preset.SetAttribute(YHashedString("InvertColors"), value);
    value.SetInt8(style->enableUpperCase ? 1 : 0);
    preset.SetAttribute(YHashedString("EnableUpperCase"), value);
    return true;
}

bool YStyleSettingsPresets::LoadPreset(YXMLItem& preset, YControl*) {
    if (!style) return false;
    std::array<YColor, 5> colors;
    YStyle::ReadMainColors(preset, colors);
    style->mainColors = colors;
    style->activeMainColors = colors;
    // GetCachedAttribute returns what the HasAttribute call before it found, so the two must stay
    // together in this order. A preset without the key leaves inversion off.
    style->invertColors = preset.HasAttribute(YHashedString("InvertColors")) &&
                          preset.GetCachedAttribute().ToInt32() != 0;
    // Here a missing key means on, the opposite of InvertColors.
    style->enableUpperCase = !preset.HasAttribute(YHashedString("EnableUpperCase")) ||
                             preset.GetCachedAttribute().ToInt32() != 0;
    return true;
}
