#pragma once

#include "core/text/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

// One word of a search, found by a quick search that folds the searched text on the fly: accented
// letters count as their base letters and, without case sensitivity, 'A' to 'Z' as 'a' to 'z'.
class YTextSearchTerm {
public:
    YTextSearchTerm(const YString& word, bool caseSensitive);

    // The position of the first occurrence at or after start (a negative start counts as 0), or
    // -1. The empty word is found at start whenever start is within the text.
    int32_t Find(const YString& text, int32_t start) const;
    int32_t GetLength() const { return static_cast<int32_t>(m_pattern.size()); }

private:
    template <bool CaseSensitive, class Unit>
    int32_t Search(const Unit* text, int32_t length, int32_t start) const;

    bool m_caseSensitive;
    // The folded word, a full UTF-16 unit per character: a character above 255 is matched only by
    // itself (or a character that folds to it), never by a byte that shares its low 8 bits.
    std::u16string m_pattern;
    // By the low 8 bits of the character after the window: how far the window may move. Characters
    // that share their low 8 bits share an entry, which only ever shortens a move.
    int32_t m_shift[256];
};

// A user's search query: alternatives separated by "|", each a list of words separated by "&".
// A text matches when it contains every word of at least one alternative, ignoring letter case
// and accents. Words are not trimmed: a blank beside "&" or "|" belongs to the word.
class YTextFilter {
public:
    YTextFilter() = default;
    explicit YTextFilter(const YString& query) { Parse(query); }
    YTextFilter(const YTextFilter&) = delete;
    YTextFilter& operator=(const YTextFilter&) = delete;

    // Replaces the filter's contents by the parsed query.
    void Parse(const YString& query);
    // True when the filter has no alternatives (an empty query, or only "|"), or when one of
    // them has all its words in the text.
    bool Matches(const YString& text) const;
    // Empties the filter. With detachOnly the alternatives are forgotten without being deleted;
    // otherwise they are deleted with their words. With freeStorage the list's storage is freed.
    void Clear(bool detachOnly, bool freeStorage);

private:
    using Group = std::vector<std::unique_ptr<YTextSearchTerm>>;

    std::vector<std::unique_ptr<Group>> m_groups;
};
