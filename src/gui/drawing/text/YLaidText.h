#pragma once

#include "core/text/YString.h"
#include "core/values/YRect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class YAlphaMask;
class YFont;

// A text's coverage as a software drawer laid it out in a rectangle, kept by the text's painter
// from one paint to the next: the masks that its blend takes one after the other, each placed from
// the rectangle's top-left corner. It holds for the same text and flags in a rectangle of the same
// size, set in the same face (by its metrics stamp, which no other face shares) with the same
// spacing, baseline shift and case. Guarded as its painter guards its paint.
//
// The key, the pieces and their coverage lie in one block, which a painter of many controls asks
// for ahead (Prefetch) while the control's element paints: the kept coverage of 2,000 captions is
// out of the caches by the time each one paints again.
class YLaidText {
public:
    struct Piece {
        YPoint at;
        YSize size;
        // A glyph's own mask, which lasts as long as its face; null for coverage of the block.
        const YAlphaMask* glyph = nullptr;
        std::size_t offset = 0; // of the coverage in the block's coverage bytes
    };

    YLaidText();
    YLaidText(const YLaidText&) = delete;
    YLaidText& operator=(const YLaidText&) = delete;
    ~YLaidText();

    bool Holds(const YFont& font, const YString& text, uint8_t flags, YSize size) const;
    // Keeps the pieces and coverage bytes under the new key, in the block it has where they fit.
    void Keep(const YFont& font, const YString& text, uint8_t flags, YSize size, const std::vector<Piece>& pieces,
              const std::vector<uint8_t>& coverage);
    // Holds for nothing and owns no block.
    void Forget();

    int32_t GetPieceCount() const;
    const Piece* GetPieces() const;
    const uint8_t* GetCoverage(const Piece& piece) const;

    // Asks for the block's first lines ahead of a paint.
    void Prefetch() const;

private:
    struct Header;
    static const std::size_t kTextAt;
    static std::size_t PiecesAt(int32_t textLength);
    const Header* GetHeader() const;

    std::unique_ptr<std::byte[]> m_block;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
};
