#include "gui/drawing/text/YLaidText.h"

#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"

namespace {
bool SameLaidUnits(const YString& a, const YString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}
} // namespace

YLaidText::YLaidText() = default;
YLaidText::~YLaidText() = default;

bool YLaidText::Holds(const YFont& font, const YString& text, uint8_t flags, YSize size) const {
    const YFontFace* face = font.GetFace();
    return m_faceStamp != 0 && face && m_faceStamp == face->GetMetricsStamp() && m_flags == flags &&
           m_size.width == size.width && m_size.height == size.height && m_letterSpacing == font.letterSpacing &&
           m_baselineShift == font.baselineShift && m_lineSpacing == font.lineSpacing &&
           m_upperCase == font.upperCase && SameLaidUnits(m_text, text);
}

void YLaidText::Begin(const YFont& font, const YString& text, uint8_t flags, YSize size) {
    m_text = text;
    m_faceStamp = font.GetFace() ? font.GetFace()->GetMetricsStamp() : 0;
    m_letterSpacing = font.letterSpacing;
    m_baselineShift = font.baselineShift;
    m_lineSpacing = font.lineSpacing;
    m_upperCase = font.upperCase;
    m_flags = flags;
    m_size = size;
    m_pieces.clear();
    m_ownedUsed = 0;
}

void YLaidText::AddGlyph(YPoint at, const YAlphaMask& mask) { m_pieces.push_back({at, &mask}); }

YAlphaMask& YLaidText::TakeOwnMask() {
    if (m_ownedUsed == m_owned.size()) m_owned.push_back(std::make_unique<YAlphaMask>());
    return *m_owned[m_ownedUsed++];
}

void YLaidText::ReturnOwnMask() {
    if (m_ownedUsed > 0) --m_ownedUsed;
}

void YLaidText::AddOwnMask(YPoint at) {
    if (m_ownedUsed > 0) m_pieces.push_back({at, m_owned[m_ownedUsed - 1].get()});
}

int64_t YLaidText::End() {
    m_owned.resize(m_ownedUsed);
    int64_t bytes = 0;
    for (const auto& mask : m_owned) bytes += int64_t{mask->GetWidth()} * mask->GetHeight();
    return bytes;
}

void YLaidText::Forget() {
    m_faceStamp = 0;
    m_text = YString();
    m_pieces.clear();
    m_owned.clear();
    m_ownedUsed = 0;
}
