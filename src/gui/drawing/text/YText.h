#pragma once

#include "core/text/YString.h"
#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "gui/drawing/text/YLaidText.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YAlphaMask;
class YBitmap;
class YControl;
class YDrawer;
class YFont;
class YFormattedText;
class YXMLItem;

// What a control shows as its caption or item: a text (plain or markup) with an optional picture
// beside it, its alignment, colours, font and borders.
// A text block's size kept by its painter from one paint to the next. It holds for the same shown
// text, width and layout, set in a font of the same face metrics, spacing and case.
struct YTextMeasure {
    YString text;
    uint64_t faceStamp = 0; // 0: nothing kept
    int32_t width = 0;
    int32_t letterSpacing = 0;
    int32_t lineSpacing = 0;
    uint8_t upperCase = 0;
    uint8_t layout = 0;
    YSize size;
    // The painted text's layout, kept by the drawer that painted it.
    YLaidText laid;
};

class YText {
public:
    using TextProvider = YString (*)(void* user);

    // Picture kinds.
    static constexpr uint8_t kIconBitmap = 0;
    static constexpr uint8_t kIconMask = 1;
    static constexpr uint8_t kIconStyle = 2;
    static constexpr uint8_t kIconStdBitmap = 3;

    // Alignment flags of the text lines.
    static constexpr uint8_t kDefaultAlignmentFlags = 8;
    static constexpr int32_t kAlignByFlags = -1;

    YText();
    YText(const YText& other);
    YText& operator=(const YText&) = delete;
    virtual ~YText();

    // Empty text, alignment flags 8, alpha 255, colour 0, font -1, icon colour 1, icon kind 0.
    void Clear();
    // Reads "text", "icon", "bitmap", "font", "alignment", "borderx", "bordery" and
    // "spacebetweentextandbitmap".
    void LoadDescription(YXMLItem& item);

    void SetText(const YString& newText);
    void SetIcon(int32_t stdIconIndex);
    // Shows the bitmap beside the text; the bitmap is only referred to.
    void SetBitmap(const YBitmap* bitmap);
    void SetMask(const YAlphaMask* mask, uint8_t kind);
    // Parses the markup into a formatted text of its own.
    void SetMarkup(const YString& markup);
    // Shows the formatted text instead of the plain text and owns it.
    void SetFormattedText(std::unique_ptr<YFormattedText> formatted);
    void SetBorders(int32_t x, int32_t y);
    // The bitmap becomes the text's attached object (deleted with it) and is shown.
    void AttachBitmap(std::unique_ptr<YBitmap> bitmap);

    // The provider's text when one is set, else the text.
    YString GetShownText() const;
    // Whether the two texts show alike: the same text, provider, picture, colours, font, alignment
    // and borders. A formatted text or an attached bitmap is the same only as itself.
    bool ShowsTheSameAs(const YText& other) const;

    // Natural size, borders included.
    void GetSize(YControl* control, YDrawer& drawer, int32_t& width, int32_t& height);
    int32_t GetNaturalWidth(YControl* control, YDrawer& drawer);
    int32_t GetWidthForHeight(YControl* control, YDrawer& drawer, int32_t height);
    // Height when wrapped at the width, borders included; the width used goes to usedWidth.
    int32_t GetHeightForWidth(YControl* control, YDrawer& drawer, int32_t width, int32_t& usedWidth);
    int32_t GetOneLineHeight(YControl* control, YDrawer& drawer);
    int32_t GetOneLineWidth(YControl* control, YDrawer& drawer);
    int32_t GetHorizontalBorder(YDrawer& drawer) const;
    int32_t GetVerticalBorder(YDrawer& drawer) const;

    // Paints into the rectangle, placed by the alignment index (or the override, -1 = none).
    // With a measure, the text block's size is taken from it where it still holds and kept in it
    // otherwise; the measure is the caller's, guarded as the caller guards its own paint.
    void Paint(YControl* control, YDrawer& drawer, const YRect& rect, int32_t alignmentOverride, uint8_t alpha,
               YTextMeasure* measure = nullptr);

    // Alignment names "center,center" 0 to "right,bottom" 10; -1 when unknown.
    static int32_t FindAlignment(const YString& name);
    // The alignment index that places a text where its alignment flags say: across centred (1),
    // right (2) or left (0, and 3 for justified lines), down centred (8), at the bottom (4) or top.
    static int32_t AlignmentOfFlags(uint8_t alignmentFlags);
    // Standard font names "normal" 0 to "large4" 7; -1 when unknown.
    static int32_t FindFont(const YString& name);

    YString text;
    TextProvider textProvider = nullptr;
    void* textProviderUser = nullptr;
    uint8_t flags = 0; // bit 0 own text, bits 1-3 a picture
    bool changed = false;
    bool markup = false;
    uint8_t alignmentFlags = kDefaultAlignmentFlags;
    // The caption alignment index; kAlignByFlags: placed where the alignment flags say.
    int32_t alignment = 5;
    int32_t colorIndex = 0;
    YColor color;
    uint8_t textAlpha = 255;
    uint8_t iconAlpha = 255;
    int32_t fontIndex = -1;
    uint8_t iconKind = kIconBitmap;
    const void* icon = nullptr; // the bitmap or mask of kinds 0 and 1
    int32_t iconIndex = -1;     // the style icon or standard bitmap of kinds 2 and 3
    int32_t iconColorIndex = 1;
    uint8_t iconAlignment = 0; // 0 picture left, 1 right, 2 below, 3 above the text
    bool hasIcon = false;
    int32_t borderX = 0;
    int32_t borderY = 0;
    bool hasBorderX = false;
    bool hasBorderY = false;
    int32_t spaceBetweenTextAndBitmap = 4;
    bool singleLine = false;

    std::unique_ptr<YFormattedText> formatted;
    std::unique_ptr<YBitmap> attachment;

private:
    // Calls use(shown) with the shown text, without a copy of the own text. A string is only made
    // for a provided text: a default-made one costs its whole inline storage cleared.
    template <class Use> decltype(auto) UseShownText(Use&& use) const {
        if (!textProvider) return use(text);
        return use(YString(textProvider(textProviderUser)));
    }
    bool HasShownText() const { return textProvider ? !textProvider(textProviderUser).IsEmpty() : !text.IsEmpty(); }
    YSize GetPictureSize(YDrawer& drawer) const;
    YSize GetTextBlockSize(YDrawer& drawer, int32_t width, YTextMeasure* measure);
    YSize GetContentSize(YDrawer& drawer, int32_t width, YTextMeasure* measure = nullptr);
    YSize MeasureTextBlock(YDrawer& drawer, const YString& shown, int32_t width, YTextMeasure* measure);
    void PaintText(YDrawer& drawer, const YString& shown, YRect rect, uint8_t alpha, YTextMeasure* measure);
};

// A reference-counted handle to a YText; copies share the text until one of them changes it.
class YSharedText {
public:
    YSharedText() = default;
    YSharedText(const YString& text, int flags);
    YSharedText(const char* text, int flags);
    YSharedText(const YAlphaMask* mask, int iconColorIndex, int iconAlignment);
    YSharedText(const YSharedText& other);
    YSharedText& operator=(const YSharedText& other);
    ~YSharedText();

    bool IsEmpty() const { return m_block == nullptr; }
    // Read access; null for an empty handle.
    const YText* Get() const;
    // The text of its own to change (made when shared or missing).
    YText& Edit();
    int32_t GetReferenceCount() const;

    void GetText(YString& out) const;
    void LoadDescription(YXMLItem& item);
    // The same block, both empty, or two texts that show alike.
    bool ShowsTheSameAs(const YSharedText& other) const;

    static void CreateFromCString(YSharedText& out, const char* text, int32_t stdIconIndex, uint8_t iconAlignment);
    static void CreateFromXMLValue(YSharedText& out, const YString& value, int flags);
    static void CreateWithMask(YSharedText& out, const YAlphaMask* mask, uint8_t iconKind, uint8_t iconAlignment);
    static void CreateWithBitmap(YSharedText& out, const char* text, const YBitmap* bitmap, uint8_t iconAlignment);

private:
    struct Block {
        std::atomic<int32_t> references{1};
        YText text;
    };
    void Release();
    Block* m_block = nullptr;
};

void MakeSharedIconText(YSharedText& out, int32_t stdIconIndex, uint8_t iconAlignment);
void MakeSharedTextWithIcon(YSharedText& out, const YString& text, int32_t stdIconIndex, uint8_t iconAlignment);
void MakeSharedBitmapText(YSharedText& out, const YBitmap* bitmap, uint8_t iconAlignment);
void MakeSharedFormattedText(YSharedText& out, std::unique_ptr<YFormattedText> formatted);
void MakeSharedMaskText(YSharedText& out, const char* text, const YAlphaMask* mask, uint8_t iconKind,
                        uint8_t iconAlignment);

// A list of records holding shared texts.
class YSharedTextArray {
public:
    struct Record {
        YSharedText text;
    };
    int32_t Add(const YSharedText& text);
    // Unless keep, releases each record's text and deletes the record (kept records are reused
    // by later additions); with freeStorage the storage goes too. The count becomes 0.
    void Clear(bool keep, bool freeStorage);
    int32_t GetCount() const { return m_count; }
    Record& operator[](int32_t index) { return *m_records[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<Record>> m_records;
    int32_t m_count = 0;
};
