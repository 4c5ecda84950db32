#pragma once

#include "core/text/YString.h"
#include "core/values/YRect.h"

#include <cstdint>
#include <memory>
#include <vector>

class YAlphaMask;
class YFont;

// A text's coverage as a software drawer laid it out in a rectangle, kept by the text's painter
// from one paint to the next: the masks that its blend takes one after the other, each placed from
// the rectangle's top-left corner. It holds for the same text and flags in a rectangle of the same
// size, set in the same face (by its metrics stamp, which no other face shares) with the same
// spacing, baseline shift and case; a glyph's own mask is referred to, since it lasts as long as
// its face. Guarded as its painter guards its paint.
class YLaidText {
public:
    struct Piece {
        YPoint at;
        const YAlphaMask* mask = nullptr;
    };

    YLaidText();
    YLaidText(const YLaidText&) = delete;
    YLaidText& operator=(const YLaidText&) = delete;
    ~YLaidText();

    bool Holds(const YFont& font, const YString& text, uint8_t flags, YSize size) const;
    // Takes the new key and starts the pieces again; the masks of its own are kept for reuse.
    void Begin(const YFont& font, const YString& text, uint8_t flags, YSize size);
    void AddGlyph(YPoint at, const YAlphaMask& mask);
    // A mask of its own for the caller to fill, reused from an earlier layout where there is one.
    YAlphaMask& TakeOwnMask();
    // Gives the last mask taken back unused.
    void ReturnOwnMask();
    void AddOwnMask(YPoint at);
    // Drops the masks of its own that the new layout left unused; their bytes as a total.
    int64_t End();
    // Holds for nothing and owns no mask.
    void Forget();

    const std::vector<Piece>& GetPieces() const { return m_pieces; }

private:
    YString m_text;
    uint64_t m_faceStamp = 0; // 0: nothing kept
    int32_t m_letterSpacing = 0;
    int32_t m_baselineShift = 0;
    int32_t m_lineSpacing = 0;
    uint8_t m_upperCase = 0;
    uint8_t m_flags = 0;
    YSize m_size;
    std::vector<Piece> m_pieces;
    std::vector<std::unique_ptr<YAlphaMask>> m_owned;
    std::size_t m_ownedUsed = 0;
};
