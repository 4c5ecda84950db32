/*
 * Turns a style's resource library and the user's settings into the fonts, pictures, colours,
 * metrics and frame sizes that drawing code asks for. ApplySettings writes the settings into the
 * library's definition, and they take effect when ReadDefinition next reads it.
 * ReadColorsAndMetrics fixes the scale factor first, since the metrics, bitmaps and fonts read
 * after it are sized by it. Fonts and standard bitmaps are loaded at that point, icons and cursors
 * on first request. The geometry methods derive their sizes from GetElementBorders and
 * GetCaptionHeight, which answer 0 here.
 */
#include "gui/style/YStyle.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"
#include "core/codecs/YUTF8.h"
#include "core/values/YBuffer.h"
#include "gui/drawing/fonts/YFontList.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLIterator.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "gui/control/YControl.h"
#include "gui/control/names/YNameTables.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/style/YStyleAssets.h"
#include "gui/style/YStyleFolder.h"
#include "gui/style/YStyleSettingsPresets.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "resources/YResourceLibrary.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

struct MetricRule {
    int32_t defaultValue;
    // 0 kept, 1 through ScaleX, 2 through ScaleY.
    int8_t scaled;
};

// The fifty metrics by index: default and scaling.
constexpr MetricRule kMetricRules[YStyle::kMetricCount] = {
    {4, 1},   {2, 0},   {2, 1},  {0, 0},  {1, 0},   {8, 1},   {1, 1},   {0, 1},   {14, 0},  {8, 0},
    {14, 0},  {8, 0},   {12, 0}, {12, 0}, {0, 0},   {4, 0},   {4, 0},   {0, 0},   {16, 1},  {16, 2},
    {48, 1},  {48, 2},  {6, 2},  {6, 1},  {3, 1},   {3, 2},   {255, 0}, {128, 0}, {255, 0}, {0, 0},
    {0, 0},   {0, 0},   {0, 0},  {32, 0}, {40, 0},  {200, 0}, {50, 0},  {0, 0},   {70, 0},  {35, 0},
    {140, 0}, {230, 0}, {25, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {0, 0},   {0, 0},   {0, 0},
};

constexpr const char* kFontNames[YStyle::kFontCount] = {"normal", "bold",   "italic", "small",
                                                        "large1", "large2", "large3", "large4"};
constexpr const char* kElementNames[YStyle::kElementCount] = {
    "empty",   "nobackground", "window",  "panel",     "control",    "display",    "editor",
    "static",  "button",       "captionbutton", "checkbox", "tracker", "vtracker",  "rotator",
    "knob",    "hscrollbar",   "vscrollbar", "edit",    "switcher",   "value",      "selector",
    "progressbar", "tabset",   "menu",    "menubar"};

YStyleLogSink g_logSink = nullptr;

YString Text(const char* text) { return YString::FromCString(text); }

// The last resort of a font: the first font the system has, false when it has none.
bool LoadFirstSystemFont(YFont& font, int32_t height, int32_t width) {
    YFontList& list = YFontList::GetSystem();
    list.Load();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        try {
            YFileStream file(list.Get(i).path, YFileStream::kRead);
            font.Clear();
            font.LoadFromStream(file, false, false, height, width);
            return true;
        } catch (const YException&) {
        }
    }
    return false;
}

// GetCachedAttribute stands for the attribute that HasAttribute has just found, so no other lookup
// on the item may come between the two calls.
int32_t IntAttribute(YXMLItem& item, const char* key, int32_t fallback) {
    return item.HasAttribute(YHashedString(key)) ? item.GetCachedAttribute().ToInt32() : fallback;
}

double DoubleAttribute(YXMLItem& item, const char* key, double fallback) {
    return item.HasAttribute(YHashedString(key)) ? item.GetCachedAttribute().ToDouble() : fallback;
}

// The scheme number of a settings text: an optional "-" and the decimal digits up to the first other
// character, so "2.7" is scheme 2; no digits give 0. Beyond int32 the number stays at its bound.
int32_t LeadingInteger(const YString& text) {
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text.GetAt(0) == u'-';
    if (negative) i = 1;
    // The limit is one above INT32_MAX so that "-2147483648" can still be reached; the positive
    // result is cut to INT32_MAX at the end. Capping at each digit also keeps the int64 from
    // overflowing on long digit runs.
    int64_t number = 0;
    for (; i < text.GetLength() && text.GetAt(i) >= u'0' && text.GetAt(i) <= u'9'; ++i)
        number = std::min<int64_t>(number * 10 + (text.GetAt(i) - u'0'), int64_t{INT32_MAX} + 1);
    if (negative) return static_cast<int32_t>(-number);
    return static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
}

uint8_t Largest(const YColor& c) { return std::max({c.red, c.green, c.blue}); }

// Value inversion: hue and saturation stay, the value becomes 255 - value.
YColor InvertValue(YColor c) {
    const uint32_t top = Largest(c);
    if (top == 0) {
        c.red = c.green = c.blue = 255;
        return c;
    }
    // Scaling the three channels by the same ratio keeps hue and saturation. Example: (200, 100,
    // 50) has top 200, so the ratio is 55/200 and the result is (55, 27, 13). Black has no ratio
    // and becomes white above.
    c.red = static_cast<uint8_t>(c.red * (255 - top) / top);
    c.green = static_cast<uint8_t>(c.green * (255 - top) / top);
    c.blue = static_cast<uint8_t>(c.blue * (255 - top) / top);
    return c;
}

// A colour with alpha A laid over out (out's alpha kept).
void BlendOver(YColor& out, const YColor& x) {
    const uint32_t a = x.alpha;
    if (a == 0) return;
    if (a == 255) {
        out.red = x.red, out.green = x.green, out.blue = x.blue;
        return;
    }
    out.red = static_cast<uint8_t>((out.red * (255 - a) + x.red * a) / 256);
    out.green = static_cast<uint8_t>((out.green * (255 - a) + x.green * a) / 256);
    out.blue = static_cast<uint8_t>((out.blue * (255 - a) + x.blue * a) / 256);
}

YColor WithValue(YColor c, uint8_t value) {
    uint8_t h, s, v;
    ColorToHSV(c, h, s, v);
    HSVToColor(c, h, s, value);
    return c;
}

YColor ControlColor(const YControl& control) { return YColor::FromArgb(control.GetColor()); }

} // namespace

int32_t ScaleRounded(double factor, int32_t value) {
    // The processor's default rounding: halves go to the even neighbour.
    const double product = factor * value;
    // A product that is no number or does not fit an int32 gives 0, since converting it would be
    // undefined. With factor 1.5, 3 gives 4 (from 4.5) and 5 gives 8 (from 7.5).
    if (!std::isfinite(product) || std::fabs(product) > 2147483647.0) return 0;
    return static_cast<int32_t>(std::nearbyint(product));
}

double GetGlobalStyleScale() {
    YWindows* windows = GetWindows();
    if (!windows || !windows->GetBackEnd()) return 1.0;
    const double scale = windows->GetBackEnd()->GetGlobalScale();
    return scale > 0 ? scale : 1.0;
}

void SetStyleLogSink(YStyleLogSink sink) { g_logSink = sink; }

void WriteStyleLog(const YString& line) {
    if (g_logSink) {
        g_logSink(line);
        return;
    }
    const YBuffer bytes = EncodeUTF8(line, true);
    std::fprintf(stderr, "%s\n", reinterpret_cast<const char*>(bytes.GetData()));
}

YStyle::YStyle() {
    colors.fill(YColor::FromArgb(0xFFFFFFFFu));
    invertedColors.fill(YColor::FromArgb(0xFFFFFFFFu));
}

YStyle::~YStyle() = default;

void YStyle::GetClassInfo(YStyleClassInfo& info) {
    info.kind = 0;
    info.flag = 0;
    info.className = Text("YStyle");
}

// --- Resources ---

YResourceLibrary& YStyle::GetResources() const {
    if (!m_resources) throw YException(Text("Style resources have not been loaded."), YErrorCode::General);
    return *m_resources;
}

// The old library is let go before the new one is read, and the new one is stored only after Load
// has succeeded. If Load throws, the style has no resources and GetResources throws until a later
// load or SetResources.
void YStyle::LoadResources(YStream& stream) {
    m_resources.reset();
    auto library = std::make_shared<YResourceLibrary>();
    library->Load(stream);
    m_resources = std::move(library);
}

// The library is shared, not copied. ApplySettings writes into the library's definition, so
// settings applied through one style are also seen by the other holders of the same library.
void YStyle::SetResources(std::shared_ptr<YResourceLibrary> library) {
    m_resources = std::move(library);
    m_resourcesShared = true;
}

void YStyle::SaveResources(YStream& stream) { GetResources().Save(stream); }

// The places are tried in order: the folder set on the style, taken without checking that it
// exists, then the global and the user data folder if they exist, then the folder of the owner's
// executable. A lookup that throws just passes on to the next place; without an owner the path
// ends up empty.
void YStyle::GetStyleFolder(YString& path) {
    if (!styleFolder.IsEmpty()) {
        path = styleFolder;
        return;
    }
    const YString folder("YTexturedStyles");
    try {
        path = YModule::GetDataPath_Global(folder);
        if (YFile::Exists(path)) return;
    } catch (const YException&) {
    }
    try {
        path = YModule::GetDataPath_User(folder, false);
        if (YFile::Exists(path)) return;
    } catch (const YException&) {
    }
    path = owner ? ExtractFilePath(owner->GetExecutablePath()) : YString();
}

void YStyle::ListStyles(YStringArray& names) {
    YString folder;
    GetStyleFolder(folder);
    YStringArray files = ListFilesWithExtension(folder, YString("ystyle"));
    files.Sort();
    for (YString& file : files) names.Add(ExtractFileNameWithoutExtension(file));
}

void YStyle::LoadDefaultResources() {
    try {
        YResource& resource = GetBuiltInResources().GetResource(Text("ystyle"));
        LoadResources(resource.GetStream());
    } catch (const YException&) {
        YXMLItem empty;
        ApplySettings(empty);
    }
}

void YStyle::LoadBitmap(YBitmap& bitmap, const YString& name, bool scale) {
    // The data is tried as TGA first and as JPEG if that throws; a failure of the JPEG reader goes
    // on to the caller. Without a library or a resource of this name the result is a one-pixel
    // bitmap.
    if (m_resources && m_resources->HasResource(name)) {
        YResource& resource = m_resources->GetResource(name);
        try {
            images::ReadTGAImage(bitmap, resource.GetStream());
        } catch (const YException&) {
            YResource& again = m_resources->GetResource(name);
            images::ReadJPEGImage(bitmap, again.GetStream());
        }
    } else {
        bitmap.SetSize(1, 1);
        bitmap.Fill(YColor{});
    }
    // Bitmaps are resized only when shrinking or from a factor of 1.5 up; in between they keep
    // their own size. A bitmap 20 wide stays 20 at factor 1.25, but becomes 30 at 1.5 and 10 at
    // 0.5.
    if (scale && (m_scaleFactor < 0.9999999999 || m_scaleFactor + 1e-10 >= 1.5))
        bitmap.Resize({ScaleX(bitmap.GetWidth()), ScaleY(bitmap.GetHeight())});
    bitmap.SetFlag(YRaster::kDrawScaled, false);
}

void YStyle::LoadMask(YAlphaMask& mask, const YString& name, bool scale) {
    // Data that cannot be read is passed over without an exception, while a missing resource
    // clears the mask. Masks follow the factor more closely than bitmaps: one 20 wide becomes 25
    // at factor 1.25.
    if (m_resources && m_resources->HasResource(name)) {
        try {
            mask.LoadFromStream(m_resources->GetResource(name).GetStream());
        } catch (const YException&) {
        }
    } else {
        mask.Clear();
    }
    if (scale) {
        const YSize size{ScaleX(mask.GetWidth()), ScaleY(mask.GetHeight())};
        if (size.width != mask.GetWidth() || size.height != mask.GetHeight()) mask.Resize(size);
    }
    mask.SetFlag(YRaster::kDrawScaled, false);
}

// --- Settings ---

void YStyle::ApplyDefaultColors(YXMLItem& settings) {
    // Does nothing unless SetDefaultColors is non-zero and ColorScheme is present. Then the preset
    // with that number is merged into the caller's own item, so the settings passed in are
    // changed. If the presets cannot be loaded, the inversion and the five main colours are
    // removed from the settings, as if they had never been given.
    if (IntAttribute(settings, "SetDefaultColors", 0) == 0) return;
    if (!settings.HasAttribute(YHashedString("ColorScheme"))) return;
    const int32_t n = settings.GetCachedAttribute().ToInt32();
    YString name;
    settings.GetAttributeText(name, YHashedString("Style"), YString());
    if (name.IsEmpty()) name = Text("Charcoal");
    try {
        YStyleSettingsPresets presets;
        presets.style = this;
        presets.SetStyleName(name);
        presets.LoadPresets();
        YXMLItem preset;
        presets.GetPresetByIndex(n, preset);
        settings.Merge(preset);
    } catch (const YException&) {
        settings.RemoveAttribute(YHashedString("InvertColors"));
        for (int32_t i = 0; i < 5; ++i) settings.RemoveAttribute(YHashedString(MainColorKey(i)));
    }
}

void YStyle::ApplySettings(YXMLItem& settings) {
    // Only the definition is changed here; fonts, colours and metrics stay as they are until it is
    // read again. Missing settings reset Resize to 1, InvertColors to 0 and EnableUpperCase to 1,
    // but a missing main colour leaves the one already in the definition.
    YXMLItem& definition = GetResources().GetDefinition();
    YVariant resizeValue;
    if (settings.HasAttribute(YHashedString("Resize")))
        definition.SetAttribute(YHashedString("Resize"), settings.GetCachedAttribute());
    else {
        resizeValue.SetText(Text("1"));
        definition.SetAttribute(YHashedString("Resize"), resizeValue);
    }
    YString scheme;
    settings.GetAttributeText(scheme, YHashedString("ColorScheme"), YString());
    colorScheme = LeadingInteger(scheme);
    ApplyDefaultColors(settings);
    YVariant value;
    value.SetInt32(IntAttribute(settings, "InvertColors", 0));
    definition.SetAttribute(YHashedString("InvertColors"), value);
    value.SetInt32(IntAttribute(settings, "EnableUpperCase", 1));
    definition.SetAttribute(YHashedString("EnableUpperCase"), value);
    for (int32_t i = 0; i < 5; ++i) {
        const YHashedString key(MainColorKey(i));
        if (settings.HasAttribute(key)) definition.SetAttribute(key, settings.GetCachedAttribute());
    }
}

void YStyle::SaveSettings(YXMLItem& settings) {
    // Called only for its check: it throws when no resources are loaded, before anything is
    // written to the settings.
    GetResources();
    YVariant value;
    // The colours as read are saved, not the inverted ones in activeMainColors. InvertColors is
    // saved beside them, so saving inverted colours would invert them a second time when they are
    // read back.
    for (int32_t i = 0; i < 5; ++i) {
        YString text;
        ColorToHexText(mainColors[i], text);
        value.SetText(text);
        settings.SetAttribute(YHashedString(MainColorKey(i)), value);
    }
    value.SetInt8(invertColors ? 1 : 0);
    settings.SetAttribute(YHashedString("InvertColors"), value);
    value.SetInt8(enableUpperCase ? 1 : 0);
    settings.SetAttribute(YHashedString("EnableUpperCase"), value);
    value.SetDouble(resize);
    settings.SetAttribute(YHashedString("Resize"), value);
    if (colorScheme >= 0) {
        value.SetInt32(colorScheme);
        settings.SetAttribute(YHashedString("ColorScheme"), value);
    }
}

// Compares the settings with the values the style holds now. The item may be changed on the way,
// because ApplyDefaultColors can merge a preset into it. A main colour the settings do not name is
// not compared.
bool YStyle::SettingsMatch(YXMLItem& settings) {
    if (std::fabs(resize - DoubleAttribute(settings, "Resize", 1.0)) >= 1e-10) return false;
    ApplyDefaultColors(settings);
    if ((IntAttribute(settings, "InvertColors", 0) != 0) != invertColors) return false;
    if ((IntAttribute(settings, "EnableUpperCase", 1) != 0) != enableUpperCase) return false;
    for (int32_t i = 0; i < 5; ++i) {
        const YHashedString key(MainColorKey(i));
        if (!settings.HasAttribute(key)) continue;
        YColor color;
        HexTextToColor(color, settings.GetCachedAttribute().ToText());
        if (!(color == mainColors[i])) return false;
    }
    return true;
}

void YStyle::ReadMainColors(YXMLItem& item, std::array<YColor, 5>& out) {
    for (int32_t i = 0; i < 5; ++i) {
        // A missing colour among the first four becomes opaque grey. A missing fifth takes the
        // fourth's red, green and blue with alpha 0, so the fourth must be read before it:
        // FF336699 there gives 00336699 here.
        const YHashedString key(MainColorKey(i));
        if (item.HasAttribute(key))
            HexTextToColor(out[i], item.GetCachedAttribute().ToText());
        else if (i < 4)
            out[i] = YColor::FromArgb(0xFF7F7F7Fu);
        else
            out[i] = YColor::FromArgb(out[3].ToArgb() & 0x00FFFFFFu);
    }
}

YStyle* YStyle::Clone() {
    throw YException(Text("Service \"Clone style\" is not implemented."), 1);
}

// --- The definition ---

void YStyle::ReadDefinition(YModule* newOwner) {
    owner = newOwner;
    if (!m_resources) LoadDefaultResources();
    YXMLItem& definition = GetResources().GetDefinition();
    ReadColorsAndMetrics(definition);
}

void YStyle::ReadColorsAndMetrics(YXMLItem& root) {
    invertColors = IntAttribute(root, "InvertColors", 0) != 0;
    enableUpperCase = IntAttribute(root, "EnableUpperCase", 1) != 0;
    ReadMainColors(root, activeMainColors);
    mainColors = activeMainColors;
    // Only the active colours are inverted; mainColors keeps the values as read for SaveSettings
    // and SettingsMatch. The colour methods below work with the active ones.
    if (invertColors)
        for (YColor& c : activeMainColors) c = InvertValue(c);
    resize = DoubleAttribute(root, "Resize", 1.0);
    if (!(resize >= 0.1)) resize = 1.0;
    // Must be set before the first ScaleX or ScaleY below, which read it. The negated test above
    // also turns a Resize that is not a number into 1.
    m_scaleFactor = GetGlobalStyleScale() * resize * userScale;
    defLayoutBorders[0] = defLayoutBorders[1] = defLayoutBorders[2] = YPoint{0, 0};
    for (int32_t i = 0; i < kMetricCount; ++i) {
        // Example: metric 20 has default 48 and scaling 1, so without an attribute it becomes 72
        // at a scale factor of 1.5. An attribute's value is scaled in the same way.
        int32_t value = IntAttribute(root, YStyleMetricNames::GetName(i), kMetricRules[i].defaultValue);
        if (kMetricRules[i].scaled == 1) value = ScaleX(value);
        if (kMetricRules[i].scaled == 2) value = ScaleY(value);
        m_metrics[i] = value;
    }
    // This metric is not scaled as a whole but grows by what a width of 2 gains: at factor 1.5,
    // ScaleX(2) is 3, so a value of 1 becomes 2. At factor 1 it stays.
    m_metrics[4] += ScaleX(2) - 2;
    if (m_metrics[27] == 0) m_metrics[27] = 128;

    ReadIconsBitmapsFonts(root);

    uint8_t w = 255;
    if (m_metrics[26] != 0) {
        colors[0] = colors[1] = YColor::FromArgb(0xFFFFFFFFu);
        invertedColors[0] = invertedColors[1] = YColor::FromArgb(0xFF000000u);
    } else {
        // The third main colour gives both text colours, the lighter of the pair going to colors
        // and the darker to invertedColors. A light colour is paired with black. A dark one is
        // paired with itself raised to full value: (60, 30, 0) has top 60, so colors gets (255,
        // 127, 0) and the inverted pair keeps (60, 30, 0).
        const YColor c = activeMainColors[2];
        const uint32_t top = Largest(c);
        YColor c2 = c;
        const uint32_t t = top < 128 ? 255 : 0;
        if (top == 0) {
            c2.red = c2.green = c2.blue = 255;
        } else {
            c2.red = static_cast<uint8_t>(c.red * t / top);
            c2.green = static_cast<uint8_t>(c.green * t / top);
            c2.blue = static_cast<uint8_t>(c.blue * t / top);
        }
        const bool light = top >= 128;
        colors[0] = colors[1] = light ? c : c2;
        invertedColors[0] = invertedColors[1] = light ? c2 : c;
        w = Largest(colors[0]);
    }
    YXMLItem& colorsItem = root.GetOrAddSubItem(Text("colors"));
    const char* signalNames[3] = {"red", "green", "blue"};
    // Red, green and blue keep the hue and saturation of the definition but take the value of the
    // text colour, held in w, so they look as bright as the text. Their inverted forms have a
    // fixed value of 128.
    for (int32_t j = 2; j < 5; ++j) {
        YString text;
        colorsItem.GetAttributeText(text, YHashedString(signalNames[j - 2]), YString());
        YColor color;
        HexTextToColor(color, text);
        uint8_t h, s, v;
        ColorToHSV(color, h, s, v);
        HSVToColor(color, h, s, w);
        colors[j] = color;
        YColor inverted = color;
        HSVToColor(inverted, h, s, 128);
        invertedColors[j] = inverted;
    }
    const char* alphaNames[4] = {"disabledalpha", "focusedalpha", "highlightedalpha", "clickedalpha"};
    for (int32_t k = 0; k < 4; ++k)
        stateAlphas[k] = static_cast<float>(DoubleAttribute(colorsItem, alphaNames[k], 1.0));
    YXMLItem& rendering = root.GetOrAddSubItem(Text("contentrendering"));
    for (int32_t code = 0; code < kElementCount; ++code) {
        YXMLItem& element = rendering.GetOrAddSubItem(Text(kElementNames[code]));
        textShadowAlphas[code] = static_cast<uint8_t>(IntAttribute(element, "textshadowalpha", 0));
    }
}

void YStyle::ReadIconsBitmapsFonts(YXMLItem& root) {
    // The larger icon set starts at a size of 18: factor 1.3 gives 17 and set 1, factor 1.4 gives
    // 18 and set 2. The icons are cleared because those loaded earlier may have another size;
    // GetIcon loads them again on request.
    const int32_t s = ScaleY(13);
    iconSet = s < 18 ? 1 : 2;
    iconSize = {s, s};
    for (YAlphaMask& icon : m_icons) icon.Clear();

    const bool invert = IntAttribute(root, "invertbitmaps", 0) != 0;
    for (int32_t i = 0; i < kStdBitmapCount; ++i) {
        YString name("bitmap");
        name.Append(Text(YStdBitmapNames::GetName(i)));
        LoadBitmap(m_stdBitmaps[i], name, true);
        if (invert) m_stdBitmaps[i].InvertColors();
    }
    YXMLItem& fontsItem = root.GetRequiredSubItem(Text("fonts"));
    for (int32_t n = 0; n < kFontCount; ++n) ReadFont(n, fontsItem);
}

// Without a height, the call returns false and leaves width and height as they were, so sizes read
// earlier stay in force. A width below 1 becomes the height. The numbers are cut to whole ones
// before scaling: height 12.5 at scale 2 gives 24, not 25.
bool YStyle::ReadFontSize(YXMLItem& item, double factor, int32_t& width, int32_t& height) {
    if (!item.HasAttribute(YHashedString("height"))) return false;
    double h = item.GetCachedAttribute().ToDouble() * factor;
    double w = DoubleAttribute(item, "width", 0.0) * factor;
    if (w < 1) w = h;
    width = ScaleX(static_cast<int32_t>(w));
    height = ScaleY(static_cast<int32_t>(h));
    return true;
}

void YStyle::ReadFont(int32_t n, YXMLItem& fontsItem) {
    double factor = 1.0;
    YXMLItem* fontItem;
    // The last font is optional in the definition: without "large4" it is "large3" at three times
    // the size, so a height of 20 there becomes 60 here.
    if (n == 7) {
        fontItem = fontsItem.FindSubItem(Text("large4"));
        if (!fontItem) {
            fontItem = &fontsItem.GetRequiredSubItem(Text("large3"));
            factor = 3.0;
        }
    } else {
        fontItem = &fontsItem.GetRequiredSubItem(Text(kFontNames[n]));
    }
    YFont& font = m_fonts[n];
    // The font is looked for in stages, each used only if the earlier ones failed: the named faces
    // in file order, the font resource under "id", a fixed list of family names with the first
    // face's styles, and last the first system font that loads. If even that fails, an exception
    // is thrown.
    int32_t width = 0, height = 12;
    ReadFontSize(*fontItem, factor, width, height);
    YXMLItem* firstFace = nullptr;
    bool loaded = false;
    for (YXMLSubItemIterator faces(*fontItem, Text("face")); faces.Next();) {
        YXMLItem* face = faces.GetCurrent();
        YString name;
        face->GetAttributeText(name, YHashedString("name"), YString());
        if (name.IsEmpty()) continue;
        if (!firstFace) firstFace = face;
        // A face may set its own size. If it has none, the size read last applies, which can come
        // from an earlier face that failed to load.
        ReadFontSize(*face, factor, width, height);
        YFontDescription description{name,
                                     static_cast<uint8_t>(IntAttribute(*face, "bold", 0) != 0),
                                     static_cast<uint8_t>(IntAttribute(*face, "italic", 0) != 0), 1, height, width};
        try {
            font.SetDescription(description);
            loaded = true;
            break;
        } catch (const YException&) {
        }
    }
    if (!loaded && fontItem->HasAttribute(YHashedString("id"))) {
        const YString id = fontItem->GetCachedAttribute().ToText();
        try {
            font.LoadFromStream(GetResources().GetResource(id).GetStream(), IntAttribute(*fontItem, "bold", 0) != 0,
                                IntAttribute(*fontItem, "italic", 0) != 0, height, width);
            loaded = true;
        } catch (const YException&) {
        }
    }
    if (!loaded) {
        YXMLItem empty;
        YXMLItem& face = firstFace ? *firstFace : empty;
        ReadFontSize(face, factor, width, height);
        const uint8_t bold = IntAttribute(face, "bold", 0) != 0;
        const uint8_t italic = IntAttribute(face, "italic", 0) != 0;
        for (const char* name : {"Roboto", "Roboto", "D-Din", "Arial", "Tahoma"}) {
            try {
                font.SetDescription(YFontDescription{Text(name), bold, italic, 1, height, width});
                loaded = true;
                break;
            } catch (const YException&) {
            }
        }
    }
    if (!loaded) {
        // The system fonts are scanned again at most once in the process, since later fonts that
        // get here would gain nothing from repeating it.
        static bool scanned = false;
        if (!scanned) {
            scanned = true;
            YFont::ReScanSystemFonts();
        }
        if (!LoadFirstSystemFont(font, height, width))
            throw YException(Text("No fonts are available on the system."), YErrorCode::General);
    }
    // The attribute is stored in 64ths, rounded to a whole number: 0.5 gives 32. It is not
    // multiplied by the style's scale factor.
    font.letterSpacing = ScaleRounded(64.0 * DoubleAttribute(*fontItem, "spacebetweenchars", 0.0), 1);
    font.baselineShift = IntAttribute(*fontItem, "verticalshift", 0);
    font.lineSpacing = IntAttribute(*fontItem, "verticalspace", 0);
}

// --- Tables ---

YAlphaMask& YStyle::GetIcon(int32_t index, YControl*, uint8_t) {
    // The mask is loaded on first request and kept. An icon without data or with unreadable data
    // stays empty, so the next request tries again. The index is not checked here; the overload
    // that takes the control first does that.
    YAlphaMask& mask = m_icons[index];
    if (mask.GetWidth() != 0 && mask.GetHeight() != 0) return mask;
    const YBuiltInBlob& blob = (iconSet == 2 ? kLargeIconMasks : kSmallIconMasks)[index];
    if (!blob.data || blob.size == 0) return mask;
    try {
        mask.LoadFromMemory(blob.data, blob.size, true);
        mask.SetFlag(YRaster::kDrawScaled, false);
        if (mask.GetWidth() != iconSize.width || mask.GetHeight() != iconSize.height)
            mask.Resize(iconSize, YAlphaMask::kBicubic);
    } catch (const YException&) {
        mask.Clear();
    }
    return mask;
}

YBitmap& YStyle::GetStdBitmap(int32_t index, YControl*, uint8_t) { return m_stdBitmaps[index]; }

YFont& YStyle::GetFont(int32_t index, YControl* control, uint8_t) {
    // The upper-case setting is written into the font shared by all callers, so it holds only
    // until the next GetFont for the same index. Both the style and the control must allow upper
    // case; without a control the style alone decides.
    YFont& font = m_fonts[index];
    font.upperCase = enableUpperCase && (!control || control->enableUpperCase);
    return font;
}

YStyleCursor& YStyle::GetCursor(int32_t index, YControl*, uint8_t) {
    YStyleCursor& record = m_cursors[index];
    if (record.image) return record;
    const YBuiltInBlob& blob = kCursorImages[index];
    if (!blob.data || blob.size == 0) return record;
    try {
        YMemoryStream packed;
        packed.AttachBuffer(const_cast<uint8_t*>(blob.data), blob.size);
        YZLIBStream inflater;
        // The built-in data is a TGA picture packed with zlib. The inflater reads from the packed
        // stream while the picture is decoded, so the stream has to live until ReadTGAImage
        // returns.
        inflater.Init(&packed, false, 100);
        auto image = std::make_unique<YBitmap>();
        images::ReadTGAImage(*image, inflater);
        image->SetOversampling(2);
        record.cache.Clear();
        // The image is stored only after it was read completely; its presence is what makes later
        // calls return the record at once.
        record.image = std::move(image);
        record.hotSpotX = kCursorHotSpots[index].x;
        record.hotSpotY = kCursorHotSpots[index].y;
        record.alphaThreshold = 50;
        record.cache.StoreValue(0x69726353, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    } catch (const YException&) {
        record.image.reset();
    }
    return record;
}

int32_t YStyle::GetCursor(YControl&, int32_t kind) { return kind >= 0 && kind < kCursorCount ? kind : -1; }

YColor YStyle::ApplyStateAlpha(YColor color, uint8_t state) const {
    // Bit 1 of state means enabled; when it is clear, the disabled factor applies. Bits 2, 4 and 8
    // multiply in the focused, highlighted and clicked factors. Example: alpha 200 with state 5
    // and a highlighted factor of 0.5 gives 100. Factors above 1 are caught by the clamp.
    float f = (state & 1) ? 1.0f : stateAlphas[0];
    if (state & 2) f *= stateAlphas[1];
    if (state & 4) f *= stateAlphas[2];
    if (state & 8) f *= stateAlphas[3];
    const float a = std::clamp(color.alpha * f, 0.0f, 255.0f);
    color.alpha = static_cast<uint8_t>(a);
    return color;
}

void YStyle::GetColor(YColor& out, int32_t index, YControl* control, uint8_t state) {
    out = colors[index];
    // Without a control the plain colour is returned: neither inversion nor the state's alpha is
    // applied.
    if (!control) return;
    if (IsInverted(*control, state)) out = invertedColors[index];
    out = ApplyStateAlpha(out, state);
}

void YStyle::GetOverlayColor(YColor& out, YControl*) {
    out = activeMainColors[4];
    out.alpha = static_cast<uint8_t>((activeMainColors[4].alpha * 128 + 128) / 256);
}

void YStyle::AdjustColor(YColor& out, YColor color, YControl* control, uint8_t state) {
    // Moves a colour towards the brightness of the text, which is light when colors[1] has a value
    // of at least 129; an inverted control turns that round. Only a colour at least 140 away is
    // changed. For light text, value 100 is 155 away and becomes 255, while 120 is 135 away and
    // stays. For dark text the new value is 96. Saturation is held to 128.
    color = ApplyStateAlpha(color, state);
    const int32_t top = Largest(color);
    const bool light = Largest(colors[1]) >= 129;
    const bool inverted = control && IsInverted(*control, state);
    const int32_t target = (light != inverted) ? 255 : 0;
    if (std::abs(top - target) >= 140) {
        uint8_t h, s, v;
        ColorToHSV(color, h, s, v);
        HSVToColor(color, h, std::min<uint8_t>(s, 128), target == 255 ? 255 : 96);
    }
    out = color;
}

uint8_t YStyle::GetTextShadowAlpha(YControl& control) {
    const int32_t code = control.GetControlType();
    return code >= 0 && code < kElementCount ? textShadowAlphas[code] : 0;
}

// Starts from the text colour and lays up to two tints over it. A negative colorize or alpha means
// the style's metric (37 or 36). A colorize of 0 skips the first tint, and an alpha of 0 leaves
// the alpha as it is.
void YStyle::GetValueButtonColor(YColor& out, YControl& control, uint8_t state, int16_t colorize, int16_t alpha) {
    GetColor(out, 1, &control, state);
    const int32_t k = colorize < 0 ? m_metrics[37] : colorize;
    if (k > 0) {
        uint8_t h, s, v;
        ColorToHSV(out, h, s, v);
        // Saturation and value are raised to at least 64 so that a grey or black text colour can
        // still take the tint. The tint itself is brought to the same value, so it changes hue
        // rather than brightness.
        HSVToColor(out, h, std::max<uint8_t>(s, 64), std::max<uint8_t>(v, 64));
        YColor tint = activeMainColors[3];
        tint.alpha = static_cast<uint8_t>(((tint.alpha + 1) * (k & 255)) / 256);
        tint = WithValue(tint, Largest(out));
        BlendOver(out, tint);
    }
    YColor c = ControlColor(control);
    if (c.alpha != 0) {
        uint8_t hc, sc, vc, h, s, v;
        ColorToHSV(c, hc, sc, vc);
        ColorToHSV(out, h, s, v);
        // The control's own colour gives the hue only in full: its saturation is scaled by that of
        // the result so far, and its value is replaced. With saturation 255 over a result of
        // saturation 64, the colour laid on has 64.
        HSVToColor(c, hc, static_cast<uint8_t>(((sc + 1) * s) / 256), Largest(out));
        BlendOver(out, c);
    }
    if (alpha != 0) {
        const int32_t q = alpha < 0 ? m_metrics[36] : alpha;
        // Adding 1 makes a full alpha come out exactly: 255 with a setting of 50 gives 256 * 50 /
        // 256 = 50.
        out.alpha = static_cast<uint8_t>(((out.alpha + 1) * (q & 255)) / 256);
    }
}

void YStyle::GetItemSelectorColor(YColor& out, YControl& control, uint8_t state, int16_t colorize, int16_t alpha) {
    // The same as a value button, except that an alpha setting of 0 makes the colour transparent.
    GetValueButtonColor(out, control, state, colorize, alpha == 0 ? int16_t{1} : alpha);
    if (alpha == 0) out.alpha = 0;
}

// Metric 32 is the strength of the tint; at 0, its default, the plain text colour is returned.
// Otherwise the first main colour is laid over it, after the value was raised to at least metric
// 33.
void YStyle::GetBarMeterColor(YColor& out, YControl& control) {
    GetColor(out, 1, &control, control.GetPaintState());
    const int32_t g = m_metrics[32];
    if (g == 0) return;
    uint8_t h, s, v;
    ColorToHSV(out, h, s, v);
    HSVToColor(out, h, std::max<uint8_t>(s, 64), static_cast<uint8_t>(std::max<int32_t>(v, m_metrics[33])));
    YColor tint = activeMainColors[0];
    tint.alpha = static_cast<uint8_t>((g * (tint.alpha + 1)) / 256);
    tint = WithValue(tint, Largest(out));
    BlendOver(out, tint);
}

bool YStyle::IsInverted(YControl& control, uint8_t) { return control.invertedContent != control.forcedInversion; }

// --- Scaling ---

int32_t YStyle::ScaleX(int32_t value) {
    // Factors within 0.01 of 1 count as 1, so small deviations do not shift sizes by a pixel.
    // ScaleY uses the same factor.
    if (std::fabs(m_scaleFactor - 1.0) < 0.01) return value;
    return ScaleRounded(m_scaleFactor, value);
}

int32_t YStyle::ScaleY(int32_t value) { return ScaleX(value); }

// --- Frame geometry ---

int32_t YStyle::GetCaptionHeight(int32_t, int32_t, bool) { return 0; }

void YStyle::GetElementBorders(int32_t& x, int32_t& y, int32_t, int32_t) { x = y = 0; }

// The caption height replaces the top of the rectangle and is not added to it, so with a caption
// the top border plays no part.
void YStyle::AddCaptionToRect(YControl& control, YRect& rect) {
    if (control.GetCaptionType() != 0)
        rect.top = GetCaptionHeight(control.GetControlType(), control.GetCaptionType(), false);
}

int32_t YStyle::AddBorders(YControl& control, bool vertical, int32_t size) {
    int32_t bx, by;
    GetElementBorders(bx, by, control.GetControlType(), 0);
    return size + 2 * (vertical ? by : bx);
}

int32_t YStyle::RemoveBorders(YControl& control, bool vertical, int32_t size) {
    int32_t bx, by;
    GetElementBorders(bx, by, control.GetControlType(), 0);
    return size - 2 * (vertical ? by : bx);
}

YSize YStyle::GetFrameSize(YControl& control) {
    const YSize size = control.GetSize();
    if (!control.IsCollapsed()) return size;
    // A collapsed control without a collapsed height of its own keeps the caption band it was given.
    return {std::max(size.width, control.collapsedSize.width),
            control.collapsedSize.height > 0 ? control.collapsedSize.height : size.height};
}

void YStyle::ApplyCollapsedSize(YControl& window) {
    window.SetSize({window.GetSize().width, 0});
    window.SetMinimalHeight(0);
}

// Frame and client differ only in the border variant, 0 for the frame and 1 for the client. Right
// and bottom are the last pixels inside, hence the -1: a width of 100 with a border of 4 runs from
// 4 to 95.
void YStyle::GetWindowRects(YControl& window, YRect& frame, YRect& client) {
    const YSize size = GetFrameSize(window);
    int32_t bx, by;
    GetElementBorders(bx, by, window.GetControlType(), 0);
    frame = {bx, by, size.width - 1 - bx, size.height - 1 - by};
    AddCaptionToRect(window, frame);
    GetElementBorders(bx, by, window.GetControlType(), 1);
    client = {bx, by, size.width - 1 - bx, size.height - 1 - by};
    AddCaptionToRect(window, client);
}

YRect YStyle::GetContentRect(YControl& control) {
    // Only the check box keeps something of its own (the mark) in its border; the other caption
    // controls place their content in the frame rule's rectangle.
    if (control.GetControlType() != YControl::kCheckBox) return YStyleBase::GetContentRect(control);
    YRect frame;
    YRect client;
    GetWindowRects(control, frame, client);
    // Children the check box lays out (an icon button beside the caption) keep their strips: the
    // caption gives up what the layouts took from each side of the content area.
    const YRect area = control.GetContentArea();
    const YRect free = control.GetLayoutFreeArea();
    client.left += free.left - area.left;
    client.top += free.top - area.top;
    client.right -= area.right - free.right;
    client.bottom -= area.bottom - free.bottom;
    return client;
}

// Without a caption, the top border of the client area takes its place as the limit. Only y is
// tested, so x and points above the window are not ruled out here.
bool YStyle::IsInCaption(YControl& window, YPoint point) {
    int32_t limit;
    if (window.GetCaptionType() != 0)
        limit = GetCaptionHeight(window.GetControlType(), window.GetCaptionType(), false);
    else {
        int32_t bx;
        GetElementBorders(bx, limit, window.GetControlType(), 1);
    }
    return point.y < limit;
}

// Reports how much an element with negative borders reaches beyond its size, both sides together:
// a border of -3 gives 6, a positive one gives 0.
void YStyle::GetNegativeBorders(int32_t& width, int32_t& height, YControl& control) {
    if (control.GetControlType() >= kElementCount) {
        width = height = 0;
        return;
    }
    int32_t bx, by;
    GetElementBorders(bx, by, control.GetControlType(), 0);
    width = std::max(0, -2 * bx);
    height = std::max(0, -2 * by);
}

// Only the height is ever reported; the width stays 0. With a caption the height is the caption
// band alone, otherwise the top and bottom border together.
void YStyle::GetFrameExtra(YControl& control, int32_t& width, int32_t& height) {
    width = 0;
    if (control.GetCaptionType() != 0) {
        height = GetCaptionHeight(control.GetControlType(), control.GetCaptionType(), false);
        return;
    }
    int32_t bx, by;
    GetElementBorders(bx, by, control.GetControlType(), 1);
    height = 2 * by;
}

// With a caption, its height stands in for the top border and only the bottom border is added.
// Content of 100 x 50 with borders of 4 gives 108 x 58, and with a caption of 24 it gives 108 x
// 78.
void YStyle::GetMinimalSize(YSize& out, YControl& control, YSize content, int32_t variant) {
    int32_t bx, by;
    GetElementBorders(bx, by, control.GetControlType(), variant);
    out.width = content.width + 2 * bx;
    out.height = control.GetCaptionType() != 0
                     ? content.height + by + GetCaptionHeight(control.GetControlType(), control.GetCaptionType(), false)
                     : content.height + 2 * by;
}

// Width and height go in as the content size and come out as the window size. They never shrink,
// even if the borders are negative.
void YStyle::GetMinimalWindowSize(YControl& window, int32_t& width, int32_t& height) {
    YSize out;
    GetMinimalSize(out, window, {width, height}, 0);
    width = std::max(width, out.width);
    height = std::max(height, out.height);
}

void YStyle::GetDefLayoutBorderOf(YControl& control, int32_t& x, int32_t& y) {
    const int32_t code = control.GetControlType();
    if (code < 0 || code >= kElementCount) {
        x = y = 0;
        return;
    }
    x = defLayoutBorders[code].x;
    y = defLayoutBorders[code].y;
}

// --- The drawer's queries ---

YAlphaMask* YStyle::GetIcon(YControl* control, uint8_t state, int32_t index) {
    // The overloads that take the control first check the index and answer null outside the table;
    // those that take the index first go straight into the array and need a valid one.
    return index >= 0 && index < kIconCount ? &GetIcon(index, control, state) : nullptr;
}

YBitmap* YStyle::GetStdBitmap(YControl* control, uint8_t state, int32_t index) {
    return index >= 0 && index < kStdBitmapCount ? &GetStdBitmap(index, control, state) : nullptr;
}

YFont* YStyle::GetFont(YControl* control, uint8_t state, int32_t index) {
    if (index == -1) index = control ? control->GetFontIndex() : 0;
    return index >= 0 && index < kFontCount ? &GetFont(index, control, state) : nullptr;
}

void YStyle::GetColor(YControl* control, uint8_t state, YColor& color, int32_t index) {
    // For an index outside the table the caller's colour is left unchanged.
    if (index >= 0 && index < kColorCount) GetColor(color, index, control, state);
}

void YStyle::AdjustColor(YControl* control, uint8_t state, YColor& color, YColor source) {
    AdjustColor(color, source, control, state);
}

int32_t YStyle::GetMetric(YControl*, uint8_t, int32_t index) {
    return index >= 0 && index < kMetricCount ? m_metrics[index] : 0;
}
