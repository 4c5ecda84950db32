/*
 * Packs a laid-out text and the key it was made for into one byte block, so that a later paint can
 * take the coverage again instead of laying the text out anew. Keep writes the header, the text
 * units, the pieces and the coverage bytes one after the other, and Holds compares that key with
 * what is about to be painted. The getters work out their places from the lengths in the header,
 * so writer and readers share PiecesAt. Pointers from GetPieces and GetCoverage last until the
 * next Keep or Forget.
 */
#include "gui/drawing/text/YLaidText.h"

#include "gui/drawing/fonts/YFont.h"

#include <algorithm>
#include <cstring>

// The block: the header, the text's code units, the pieces, then the coverage bytes.
struct YLaidText::Header {
    uint64_t faceStamp = 0;
    int32_t letterSpacing = 0;
    int32_t baselineShift = 0;
    int32_t lineSpacing = 0;
    YSize size;
    int32_t textLength = 0;
    int32_t pieceCount = 0;
    uint8_t upperCase = 0;
    uint8_t flags = 0;
};

namespace {
// Rounds up to a multiple of 8, so 10 bytes become 16 and 16 stay 16.
constexpr std::size_t AlignedToWords(std::size_t bytes) { return (bytes + 7) / 8 * 8; }
} // namespace

const std::size_t YLaidText::kTextAt = AlignedToWords(sizeof(YLaidText::Header));

// The pieces hold pointers and so start on a word boundary. A text of 5 units takes 10 bytes, and
// its pieces start 16 bytes after kTextAt.
std::size_t YLaidText::PiecesAt(int32_t textLength) {
    return AlignedToWords(kTextAt + sizeof(char16_t) * static_cast<std::size_t>(textLength));
}

YLaidText::YLaidText() = default;
YLaidText::~YLaidText() = default;

// Keep stores at least a header, so m_used is zero just when nothing is kept.
const YLaidText::Header* YLaidText::GetHeader() const {
    return m_used ? reinterpret_cast<const Header*>(m_block.get()) : nullptr;
}

// Compares the cheap fields first and the text's units last. A font without a face matches
// nothing, even if Keep was called for one and stored the stamp 0.
bool YLaidText::Holds(const YFont& font, const YString& text, uint8_t flags, YSize size) const {
    const Header* header = GetHeader();
    const YFontFace* face = font.GetFace();
    if (!header || !face || header->faceStamp != face->GetMetricsStamp() || header->flags != flags ||
        header->size.width != size.width || header->size.height != size.height ||
        header->letterSpacing != font.letterSpacing || header->baselineShift != font.baselineShift ||
        header->lineSpacing != font.lineSpacing || header->upperCase != font.upperCase ||
        header->textLength != text.GetLength())
        return false;
    const auto* units = reinterpret_cast<const char16_t*>(m_block.get() + kTextAt);
    for (int32_t i = 0; i < header->textLength; ++i)
        if (units[i] != text.GetAt(i)) return false;
    return true;
}

void YLaidText::Keep(const YFont& font, const YString& text, uint8_t flags, YSize size,
                     const std::vector<Piece>& pieces, const std::vector<uint8_t>& coverage) {
    const std::size_t piecesAt = PiecesAt(text.GetLength());
    const std::size_t coverageAt = piecesAt + sizeof(Piece) * pieces.size();
    const std::size_t bytes = coverageAt + coverage.size();
    // The block is replaced only when it is too small. A shorter text reuses it and leaves
    // m_capacity as it was.
    if (bytes > m_capacity) {
        m_block = std::make_unique<std::byte[]>(bytes);
        m_capacity = static_cast<uint32_t>(bytes);
    }
    Header header;
    header.faceStamp = font.GetFace() ? font.GetFace()->GetMetricsStamp() : 0;
    header.letterSpacing = font.letterSpacing;
    header.baselineShift = font.baselineShift;
    header.lineSpacing = font.lineSpacing;
    header.size = size;
    header.textLength = text.GetLength();
    header.pieceCount = static_cast<int32_t>(pieces.size());
    header.upperCase = font.upperCase;
    header.flags = flags;
    std::byte* block = m_block.get();
    std::memcpy(block, &header, sizeof(header));
    auto* units = reinterpret_cast<char16_t*>(block + kTextAt);
    for (int32_t i = 0; i < header.textLength; ++i) units[i] = static_cast<char16_t>(text.GetAt(i));
    if (!pieces.empty()) std::memcpy(block + piecesAt, pieces.data(), sizeof(Piece) * pieces.size());
    if (!coverage.empty()) std::memcpy(block + coverageAt, coverage.data(), coverage.size());
    m_used = static_cast<uint32_t>(bytes);
}

void YLaidText::Forget() {
    m_block.reset();
    m_capacity = 0;
    m_used = 0;
}

int32_t YLaidText::GetPieceCount() const {
    const Header* header = GetHeader();
    return header ? header->pieceCount : 0;
}

const YLaidText::Piece* YLaidText::GetPieces() const {
    const Header* header = GetHeader();
    return header ? reinterpret_cast<const Piece*>(m_block.get() + PiecesAt(header->textLength)) : nullptr;
}

// Needs a kept text and a piece from GetPieces whose glyph is null, as the header is read
// unchecked.
const uint8_t* YLaidText::GetCoverage(const Piece& piece) const {
    const Header* header = GetHeader();
    const std::size_t coverageAt =
        PiecesAt(header->textLength) + sizeof(Piece) * static_cast<std::size_t>(header->pieceCount);
    return reinterpret_cast<const uint8_t*>(m_block.get() + coverageAt + piece.offset);
}

void YLaidText::Prefetch() const {
    // A caption's block is a few hundred bytes; a longer text's tail arrives as it is read.
    constexpr uint32_t kAhead = 1024;
    const char* bytes = reinterpret_cast<const char*>(m_block.get());
    // One request for every 64 bytes: 300 used bytes take five, at 0 to 256. With nothing kept the
    // loop does not run.
    for (uint32_t at = 0; at < std::min(m_used, kAhead); at += 64) __builtin_prefetch(bytes + at);
}
