#pragma once

#include "core/text/YString.h"
#include "core/values/YColor.h"
#include "core/values/YRect.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class YDrawer;
class YBitmap;

// The elements of a markup text. Every element copies itself (Clone) and is deleted through its
// base; containers own their children.
class YFormattedTextElement {
public:
    enum Kind : uint8_t {
        kContainer, kParagraph, kRow, kCell, kText, kIcon, kPicture, kNumber, kShape, kIndicator, kSpacer, kLine,
        kBreak, kRectangle
    };
    explicit YFormattedTextElement(Kind kind) : m_kind(kind) {}
    virtual ~YFormattedTextElement() = default;
    virtual std::unique_ptr<YFormattedTextElement> Clone() const = 0;
    // True when the element or any child answers true (the last yes/no query of the tree).
    virtual bool HasContent() const { return false; }
    Kind GetKind() const { return m_kind; }

    // Settings read from the tag's attributes; the meaning depends on the kind.
    int32_t fontIndex = 0;
    int32_t colorIndex = 0;
    uint8_t alpha = 255;
    uint8_t alignment = 0;  // 0 left, 1 centre (lines); for cells and objects: 0 top, 1 centre, 2 fill
    int32_t value = 0;      // icon index, picture number, spacer size, cell width, ...
    int32_t padding = 0;
    int32_t spacing = 0;
    uint8_t flags = 0;      // kSingleLine, kAutoSize, kFullHeight, kMetricWidth
    int32_t fillAlpha = 0;  // a cell's background, percent

    static constexpr uint8_t kSingleLine = 1;
    static constexpr uint8_t kAutoSize = 2;
    static constexpr uint8_t kFullHeight = 4;
    static constexpr uint8_t kMetricWidth = 8;

private:
    Kind m_kind;
};

// A run of text in one font and colour.
class YFormattedTextRun : public YFormattedTextElement {
public:
    YFormattedTextRun() : YFormattedTextElement(kText) {}
    std::unique_ptr<YFormattedTextElement> Clone() const override;
    bool HasContent() const override { return !text.IsEmpty(); }
    YString text;
};

// An element without children: icon, picture, spacer, line, break and the parsed-only shapes.
class YFormattedTextObject : public YFormattedTextElement {
public:
    using YFormattedTextElement::YFormattedTextElement;
    std::unique_ptr<YFormattedTextElement> Clone() const override;
    bool HasContent() const override { return GetKind() != kBreak; }
};

// An element with children in order: the whole text, paragraphs, table rows and cells.
class YFormattedTextContainer : public YFormattedTextElement {
public:
    explicit YFormattedTextContainer(Kind kind = kContainer) : YFormattedTextElement(kind) {}
    YFormattedTextContainer(const YFormattedTextContainer& other);
    std::unique_ptr<YFormattedTextElement> Clone() const override;
    bool HasContent() const override;

    std::vector<std::unique_ptr<YFormattedTextElement>>& Children() { return m_children; }
    const std::vector<std::unique_ptr<YFormattedTextElement>>& Children() const { return m_children; }

private:
    std::vector<std::unique_ptr<YFormattedTextElement>> m_children;
};

// A markup text: the element tree, a table of up to 64 pictures ("img number=") and the layout.
class YFormattedText : public YFormattedTextContainer {
public:
    static constexpr int32_t kMaxPictures = 64;
    static constexpr int32_t kMaxDepth = 32;
    static constexpr int32_t kMaxLength = 1 << 20;

    YFormattedText() = default;
    YFormattedText(const YFormattedText& other);
    std::unique_ptr<YFormattedTextElement> Clone() const override;

    // Clears the tree and reads the markup. Never throws for malformed markup: a broken tag is
    // shown as text, nesting deeper than kMaxDepth is flattened and text beyond kMaxLength ignored.
    void SetText(const YString& markup);
    // The pictures "img number=" shows; not owned.
    void SetPicture(int32_t number, const YBitmap* bitmap);

    // Widths from this on are unlimited: the text is measured at its natural width, where rules
    // and cells that take the width given take what their content needs.
    static constexpr int32_t kUnlimitedWidth = INT32_MAX / 4;

    // The size the text takes when laid out within the width (lines wrapped at blanks, unless on
    // single lines: then only its breaks and paragraphs end a line).
    YSize GetSize(YDrawer& drawer, int32_t width, bool singleLines = false);
    void Paint(YDrawer& drawer, const YRect& rect, uint8_t alpha, bool singleLines = false);

private:
    const YBitmap* m_pictures[kMaxPictures] = {};
};
