/*
 * Splits a query into groups of folded words and tests texts against them. Parse cuts at "|"
 * before "&", so "a&b|c" becomes the groups {a, b} and {c}. Each word is folded once in its
 * constructor, while the text is folded unit by unit during Search, so no folded copy of the text
 * is made.
 */
#include "core/text/YTextFilter.h"

#include "core/text/YStringArray.h"
#include "core/text/YStringCompare.h"

#include <algorithm>

namespace {

template <bool CaseSensitive> char16_t FoldForSearch(char16_t c) {
    // Accents go first, so that an accented capital becomes a plain one that the next step can
    // lower.
    c = FoldAccentedCharacter(c);
    if constexpr (!CaseSensitive) {
        if (c >= u'A' && c <= u'Z') c += 32;
    }
    return c;
}

} // namespace

YTextSearchTerm::YTextSearchTerm(const YString& word, bool caseSensitive) : m_caseSensitive(caseSensitive) {
    YString folded = word;
    folded.FoldAccents();
    if (!caseSensitive) folded.MakeLowerCase();
    const int32_t length = folded.GetLength();
    m_pattern.resize(static_cast<std::size_t>(length));
    for (int32_t i = 0; i < length; ++i) m_pattern[i] = folded.GetAt(i);
    std::fill(std::begin(m_shift), std::end(m_shift), length + 1);
    // Later positions overwrite earlier ones, so the last occurrence sets the shortest move. For
    // "abca" the entries are a 1, b 3, c 2 and 5 for the rest.
    for (int32_t i = 0; i < length; ++i) m_shift[m_pattern[i] & 0xFF] = length - i;
}

template <bool CaseSensitive, class Unit>
int32_t YTextSearchTerm::Search(const Unit* text, int32_t length, int32_t start) const {
    const auto n = static_cast<int32_t>(m_pattern.size());
    const char16_t* pattern = m_pattern.data();
    while (start <= length - n) {
        int32_t k = 0;
        while (k < n && FoldForSearch<CaseSensitive>(text[start + k]) == pattern[k]) ++k;
        if (k == n) return start;
        // The window touches the end of the text, so there is no following character to look up.
        if (start + n >= length) break;
        start += m_shift[FoldForSearch<CaseSensitive>(text[start + n]) & 0xFF];
    }
    return -1;
}

int32_t YTextSearchTerm::Find(const YString& text, int32_t start) const {
    start = std::max(start, 0);
    // Subtracting the lengths keeps a very large start from overflowing.
    if (text.GetLength() - GetLength() < start) return -1;
    if (m_pattern.empty()) return start;
    return text.VisitText([&](const auto* chars, int32_t length) {
        return m_caseSensitive ? Search<true>(chars, length, start) : Search<false>(chars, length, start);
    });
}

void YTextFilter::Parse(const YString& query) {
    Clear(false, true);
    YStringArray alternatives;
    query.SplitKeepEmpty(u'|', alternatives, YString());
    for (int32_t a = 0; a < alternatives.GetCount(); ++a) {
        YStringArray words;
        alternatives[a].SplitKeepEmpty(u'&', words, YString());
        // A group without words would satisfy all_of and match any text.
        if (words.GetCount() == 0) continue;
        auto group = std::make_unique<Group>();
        for (int32_t w = 0; w < words.GetCount(); ++w)
            group->push_back(std::make_unique<YTextSearchTerm>(words[w], false));
        m_groups.push_back(std::move(group));
    }
}

bool YTextFilter::Matches(const YString& text) const {
    if (m_groups.empty()) return true;
    return std::any_of(m_groups.begin(), m_groups.end(), [&text](const auto& group) {
        return std::all_of(group->begin(), group->end(),
                           [&text](const auto& term) { return term->Find(text, 0) >= 0; });
    });
}

void YTextFilter::Clear(bool detachOnly, bool freeStorage) {
    if (detachOnly) {
        for (auto& group : m_groups) static_cast<void>(group.release());
    }
    // clear() alone would keep the vector's capacity; swapping with a temporary releases it.
    if (freeStorage)
        std::vector<std::unique_ptr<Group>>().swap(m_groups);
    else
        m_groups.clear();
}
