#pragma once

// The common style: resources, settings, colour table, metrics, scaling, fonts, icons, standard
// bitmaps, cursors and frame geometry. The concrete style (YTexturedStyle) adds its elements.

#include "core/containers/YTaggedEntryTable.h"
#include "core/text/YString.h"
#include "core/values/YColor.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"

#include <array>
#include <cstdint>
#include <memory>

class YModule;
class YResourceLibrary;
class YStream;
class YStringArray;
class YXMLItem;

// One standard cursor: its picture (loaded on first use), hot spot, the alpha below which a system
// cursor made from it is transparent, and the window system's objects derived from it.
struct YStyleCursor {
    YStyleCursor() = default;
    YStyleCursor(const YStyleCursor&) = delete;
    YStyleCursor& operator=(const YStyleCursor&) = delete;

    std::unique_ptr<YBitmap> image;
    int16_t hotSpotX = 0;
    int16_t hotSpotY = 0;
    uint8_t alphaThreshold = 0;
    YTaggedEntryTable<8> cache;
};

// The class record a style gives about itself.
struct YStyleClassInfo {
    int32_t kind = 0;
    int32_t flag = 0;
    YString className;
    YString description;
    YString notice;
};

class YStyle : public YStyleBase, public YDrawerStyle {
public:
    static constexpr int32_t kColorCount = 5;
    static constexpr int32_t kMetricCount = 50;
    static constexpr int32_t kFontCount = 8;
    static constexpr int32_t kIconCount = 138;
    static constexpr int32_t kStdBitmapCount = 5;
    static constexpr int32_t kCursorCount = 16;
    static constexpr int32_t kElementCount = 25;

    YStyle();
    ~YStyle() override;

    virtual void GetClassInfo(YStyleClassInfo& info);

    // --- Resources ---
    // The loaded resources; throws "Style resources have not been loaded." without them.
    YResourceLibrary& GetResources() const;
    bool HasResources() const { return m_resources != nullptr; }
    virtual void LoadResources(YStream& stream);
    // Takes the library over; the style and its scaled copies share it from then on.
    virtual void SetResources(std::shared_ptr<YResourceLibrary> library);
    const std::shared_ptr<YResourceLibrary>& GetSharedResources() const { return m_resources; }
    bool AreResourcesShared() const { return m_resourcesShared; }
    virtual void SaveResources(YStream& stream);
    virtual void GetStyleFolder(YString& path);
    virtual void ListStyles(YStringArray& names);
    void LoadDefaultResources();
    void LoadBitmap(YBitmap& bitmap, const YString& name, bool scale);
    void LoadMask(YAlphaMask& mask, const YString& name, bool scale);

    // --- Settings ---
    virtual void ApplySettings(YXMLItem& settings);
    virtual void SaveSettings(YXMLItem& settings);
    virtual bool SettingsMatch(YXMLItem& settings);
    void ApplyDefaultColors(YXMLItem& settings);
    static void ReadMainColors(YXMLItem& item, std::array<YColor, 5>& colors);
    // A new, empty style of the class; the plain common style has none.
    virtual YStyle* Clone();
    virtual void ReadDefinition(YModule* owner);
    // The window in which the user edits the style's settings, owned by the caller; the plain
    // common style offers none.
    virtual std::unique_ptr<YControl> CreateSettingsWindow(YControl& /*owner*/) { return nullptr; }

    // --- Tables ---
    virtual YAlphaMask& GetIcon(int32_t index, YControl* control, uint8_t state);
    virtual YBitmap& GetStdBitmap(int32_t index, YControl* control, uint8_t state);
    virtual YFont& GetFont(int32_t index, YControl* control, uint8_t state);
    virtual YStyleCursor& GetCursor(int32_t index, YControl* control, uint8_t state);
    virtual void GetColor(YColor& out, int32_t index, YControl* control, uint8_t state);
    void GetOverlayColor(YColor& out, YControl* window) override;
    virtual void AdjustColor(YColor& out, YColor color, YControl* control, uint8_t state);
    virtual int32_t GetMetric(int32_t index) const { return m_metrics[index]; }
    virtual uint8_t GetTextShadowAlpha(YControl& control);
    virtual void GetValueButtonColor(YColor& out, YControl& control, uint8_t state, int16_t colorize, int16_t alpha);
    virtual void GetItemSelectorColor(YColor& out, YControl& control, uint8_t state, int16_t colorize, int16_t alpha);
    virtual void GetBarMeterColor(YColor& out, YControl& control);
    virtual bool IsInverted(YControl& control, uint8_t state);
    // The state alpha factor of a state byte applied to a colour's alpha.
    YColor ApplyStateAlpha(YColor color, uint8_t state) const;
    bool ReadFontSize(YXMLItem& item, double factor, int32_t& width, int32_t& height);

    // --- Scaling ---
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    double GetScaleFactor() override { return m_scaleFactor; }

    // --- Frame geometry ---
    virtual int32_t GetCaptionHeight(int32_t elementCode, int32_t captionKind, bool withoutTopBorder);
    virtual void GetElementBorders(int32_t& x, int32_t& y, int32_t elementCode, int32_t variant);
    void AddCaptionToRect(YControl& control, YRect& rect);
    int32_t AddBorders(YControl& control, bool vertical, int32_t size);
    int32_t RemoveBorders(YControl& control, bool vertical, int32_t size);
    virtual void GetWindowRects(YControl& window, YRect& frame, YRect& client);
    // The size the frame rules measure: a collapsed control's is at least its collapsed width wide
    // and its collapsed height high.
    static YSize GetFrameSize(YControl& control);
    // A collapsing window keeps no height: neither its current one nor its minimal one.
    virtual void ApplyCollapsedSize(YControl& window);
    // For a check box the client rectangle of GetWindowRects, which leaves its mark free.
    YRect GetContentRect(YControl& control) override;
    bool IsInCaption(YControl& window, YPoint point) override;
    void GetNegativeBorders(int32_t& width, int32_t& height, YControl& control);
    void GetFrameExtra(YControl& control, int32_t& width, int32_t& height) override;
    virtual void GetMinimalSize(YSize& out, YControl& control, YSize content, int32_t variant);
    void GetMinimalWindowSize(YControl& window, int32_t& width, int32_t& height) override;
    // The size a knob's or rotator's texts need: a plain style draws no knob texts and needs no room.
    virtual void GetRotaryMetrics(YControl& /*control*/, int32_t& width, int32_t& height) { width = height = 0; }
    int32_t GetDefLayoutBorder() override { return 0; }
    void GetDefLayoutBorderOf(YControl& control, int32_t& x, int32_t& y) override;
    int32_t GetCursor(YControl& control, int32_t kind) override;

    // --- The drawer's style queries ---
    YAlphaMask* GetIcon(YControl* control, uint8_t state, int32_t index) override;
    YBitmap* GetStdBitmap(YControl* control, uint8_t state, int32_t index) override;
    YFont* GetFont(YControl* control, uint8_t state, int32_t index) override;
    void GetColor(YControl* control, uint8_t state, YColor& color, int32_t index) override;
    void AdjustColor(YControl* control, uint8_t state, YColor& color, YColor source) override;
    int32_t GetMetric(YControl* control, uint8_t state, int32_t index) override;

    // --- Fields the readers and the concrete style use ---
    YModule* owner = nullptr;
    YString styleFolder;
    std::array<YColor, 5> colors;
    std::array<YColor, 5> invertedColors;
    std::array<YColor, 5> activeMainColors{};
    std::array<YColor, 5> mainColors{};
    std::array<float, 4> stateAlphas{};
    bool invertColors = false;
    bool enableUpperCase = true;
    double resize = 1.0;
    double userScale = 1.0;
    double forcedDpiFactor = 0.0;
    int32_t colorScheme = -1;
    std::array<YPoint, kElementCount> defLayoutBorders{};
    std::array<uint8_t, kElementCount> textShadowAlphas{};
    YSize iconSize{0, 0};
    // 0 none, 1 the small set, 2 the large set.
    int32_t iconSet = 0;

protected:
    void SetScaleFactor(double factor) { m_scaleFactor = factor; }
    void ReadColorsAndMetrics(YXMLItem& definition);
    void ReadIconsBitmapsFonts(YXMLItem& definition);
    void ReadFont(int32_t number, YXMLItem& fontsItem);

    std::shared_ptr<YResourceLibrary> m_resources;
    bool m_resourcesShared = false;
    double m_scaleFactor = 1.0;
    std::array<int32_t, kMetricCount> m_metrics{};
    std::array<YFont, kFontCount> m_fonts;
    std::array<YAlphaMask, kIconCount> m_icons;
    std::array<YBitmap, kStdBitmapCount> m_stdBitmaps;
    std::array<YStyleCursor, kCursorCount> m_cursors;
};

// The window system's global DPI factor (1 without a window system).
double GetGlobalStyleScale();
// A scale rounding: the product rounded to the nearest integer, a tie to the even neighbour.
int32_t ScaleRounded(double factor, int32_t value);

// The style log: one line per event worth keeping (a damaged style that was passed over). Tests
// replace the sink; by default lines go to the standard error stream.
using YStyleLogSink = void (*)(const YString& line);
void SetStyleLogSink(YStyleLogSink sink);
void WriteStyleLog(const YString& line);
