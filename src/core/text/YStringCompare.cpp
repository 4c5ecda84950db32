// Case- and accent-insensitive comparison, accent-only comparison and natural order.

#include "core/text/YStringCompare.h"

#include "core/text/YDigitCharacters.h"

#include <algorithm>
#include <type_traits>

namespace ytext {

char16_t FoldAccentedFromTable(char16_t character) noexcept {
    const YAccentFoldPair* end = kAccentFoldTable + kAccentFoldCount;
    const YAccentFoldPair* found =
        std::lower_bound(kAccentFoldTable, end, character,
                         [](const YAccentFoldPair& pair, char16_t c) { return pair.character < c; });
    return (found != end && found->character == character) ? found->replacement : character;
}

} // namespace ytext

namespace {

// 8-bit texts are Latin-1: each byte is the character of the same code.
template <class Unit> constexpr char16_t Code(Unit unit) {
    return static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
}

constexpr char16_t FoldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + 32 : c; }

// Kept out of line so that the comparison loops stay small for the common characters.
template <bool IgnoreCase> [[gnu::noinline]] int32_t AccentFoldedDifference(char16_t a, char16_t b) {
    a = FoldAccentedCharacter(a);
    b = FoldAccentedCharacter(b);
    if constexpr (IgnoreCase) {
        a = FoldCase(a);
        b = FoldCase(b);
    }
    return int32_t{a} - int32_t{b};
}

template <bool IgnoreCase> int32_t FoldedDifference(char16_t a, char16_t b) {
    // Below 192 there are no accents to fold: names and paths cost one test.
    if ((a | b) >= 192) return AccentFoldedDifference<IgnoreCase>(a, b);
    if constexpr (IgnoreCase) return int32_t{FoldCase(a)} - int32_t{FoldCase(b)};
    return int32_t{a} - int32_t{b};
}

// Folding never turns a character into 0, so a text that ends before the other always gives a
// difference; only two ends at once make the texts equal.
template <bool IgnoreCase, class A, class B>
int32_t CompareFolded(const A* first, const B* second, int32_t maxCount) {
    for (int32_t i = 0; i < maxCount; ++i) {
        const char16_t a = Code(first[i]);
        const char16_t b = Code(second[i]);
        if (a == b) {
            if (a == 0) return 0;
            continue;
        }
        const int32_t difference = FoldedDifference<IgnoreCase>(a, b);
        if (difference != 0) return difference;
    }
    return 0;
}

constexpr bool IsRunCharacter(char16_t c) { return IsDigit(c) || c == u'+' || c == u'-'; }

template <class Unit> int32_t RunLength(const Unit* text, int32_t limit) {
    int32_t length = 0;
    while (length < limit && IsRunCharacter(Code(text[length]))) ++length;
    return length;
}

template <class Unit> int32_t DigitGroupEnd(const Unit* text, int32_t position, int32_t end) {
    while (position < end && IsDigit(Code(text[position]))) ++position;
    return position;
}

// Compares two digit groups by value without converting them, so runs of any length compare
// correctly: leading zeros are skipped, then the longer group is the greater, then the first
// differing digit decides.
template <class A, class B>
int32_t CompareDigitGroups(const A* a, int32_t aLength, const B* b, int32_t bLength) {
    while (aLength > 0 && Code(*a) == u'0') ++a, --aLength;
    while (bLength > 0 && Code(*b) == u'0') ++b, --bLength;
    if (aLength != bLength) return aLength < bLength ? -1 : 1;
    for (int32_t i = 0; i < aLength; ++i) {
        if (a[i] != b[i]) return Code(a[i]) < Code(b[i]) ? -1 : 1;
    }
    return 0;
}

// A number run is a sequence of digit groups and '+' / '-' signs ("2024-03-10", "-5", "1+1").
// Runs compare item by item: digit groups by value, signs by their codes, a sign before a digit
// group; when one run is the start of the other, the shorter orders first.
template <class A, class B> int32_t CompareRuns(const A* a, int32_t aLength, const B* b, int32_t bLength) {
    int32_t i = 0;
    int32_t j = 0;
    while (i < aLength && j < bLength) {
        const char16_t ca = Code(a[i]);
        const char16_t cb = Code(b[j]);
        const bool aDigit = IsDigit(ca);
        const bool bDigit = IsDigit(cb);
        if (aDigit && bDigit) {
            const int32_t aEnd = DigitGroupEnd(a, i, aLength);
            const int32_t bEnd = DigitGroupEnd(b, j, bLength);
            const int32_t order = CompareDigitGroups(a + i, aEnd - i, b + j, bEnd - j);
            if (order != 0) return order;
            i = aEnd;
            j = bEnd;
        } else if (aDigit != bDigit) {
            return aDigit ? 1 : -1;
        } else {
            if (ca != cb) return ca < cb ? -1 : 1;
            ++i;
            ++j;
        }
    }
    if (i < aLength) return 1;
    if (j < bLength) return -1;
    return 0;
}

template <class A, class B> int32_t CompareNaturalTexts(const A* first, const B* second, int32_t remaining) {
    while (remaining > 0) {
        if (IsRunCharacter(Code(*first)) && IsRunCharacter(Code(*second))) {
            int32_t aLength = RunLength(first, remaining);
            int32_t bLength = RunLength(second, remaining);
            const int32_t order = CompareRuns(first, aLength, second, bLength);
            if (order != 0) return order;
            const char16_t aNext = Code(first[aLength]);
            const char16_t bNext = Code(second[bLength]);
            if (aNext == 0) return 0 - int32_t{bNext};
            if (bNext == 0) return 1;
            // A blank right after a number goes with it, so "2 b" and "2b" continue alike.
            if (IsBlank(aNext)) ++aLength;
            if (IsBlank(bNext)) ++bLength;
            first += aLength;
            second += bLength;
            remaining -= std::min(aLength, bLength);
            continue;
        }
        // Character by character until a blank, after which a number may begin.
        for (;;) {
            const char16_t a = Code(*first);
            const char16_t b = Code(*second);
            if (a != b) {
                const int32_t difference = FoldedDifference<true>(a, b);
                if (difference != 0) return difference;
            } else if (a == 0) {
                return 0;
            }
            ++first;
            ++second;
            --remaining;
            if (IsBlank(a) || remaining <= 0) break;
        }
    }
    return 0;
}

const unsigned char* Bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

} // namespace

int32_t CompareTextNoCase(const char* first, const char* second, int32_t maxCount) noexcept {
    return CompareFolded<true>(Bytes(first), Bytes(second), maxCount);
}
int32_t CompareTextNoCase(const char* first, const char16_t* second, int32_t maxCount) noexcept {
    return CompareFolded<true>(Bytes(first), second, maxCount);
}
int32_t CompareTextNoCase(const char16_t* first, const char* second, int32_t maxCount) noexcept {
    return CompareFolded<true>(first, Bytes(second), maxCount);
}
int32_t CompareTextNoCase(const char16_t* first, const char16_t* second, int32_t maxCount) noexcept {
    return CompareFolded<true>(first, second, maxCount);
}

int32_t CompareTextAccent(const char* first, const char* second, int32_t maxCount) noexcept {
    return CompareFolded<false>(Bytes(first), Bytes(second), maxCount);
}
int32_t CompareTextAccent(const char* first, const char16_t* second, int32_t maxCount) noexcept {
    return CompareFolded<false>(Bytes(first), second, maxCount);
}
int32_t CompareTextAccent(const char16_t* first, const char* second, int32_t maxCount) noexcept {
    return CompareFolded<false>(first, Bytes(second), maxCount);
}
int32_t CompareTextAccent(const char16_t* first, const char16_t* second, int32_t maxCount) noexcept {
    return CompareFolded<false>(first, second, maxCount);
}

int32_t CompareTextNatural(const char* first, const char* second, int32_t maxCount) noexcept {
    return CompareNaturalTexts(Bytes(first), Bytes(second), maxCount);
}
int32_t CompareTextNatural(const char* first, const char16_t* second, int32_t maxCount) noexcept {
    return CompareNaturalTexts(Bytes(first), second, maxCount);
}
int32_t CompareTextNatural(const char16_t* first, const char* second, int32_t maxCount) noexcept {
    return CompareNaturalTexts(first, Bytes(second), maxCount);
}
int32_t CompareTextNatural(const char16_t* first, const char16_t* second, int32_t maxCount) noexcept {
    return CompareNaturalTexts(first, second, maxCount);
}

int32_t CompareNatural(const YString& first, const YString& second) noexcept {
    return first.VisitText([&](const auto* a, int32_t) {
        return second.VisitText([&](const auto* b, int32_t) { return CompareNaturalTexts(a, b, INT32_MAX); });
    });
}

int32_t YString::CompareNoCase(int32_t start, const YString& other, int32_t otherStart,
                               int32_t maxCount) const noexcept {
    if (maxCount <= 0) return 0;
    start = std::clamp(start, 0, GetLength());
    otherStart = std::clamp(otherStart, 0, other.GetLength());
    return VisitText([&](const auto* a, int32_t) {
        return other.VisitText(
            [&](const auto* b, int32_t) { return CompareFolded<true>(a + start, b + otherStart, maxCount); });
    });
}

int32_t YHashedString::Compare(const YHashedString& other) const noexcept {
    // Wrapping difference: users test only for 0, and differing hashes never give 0.
    if (m_hash != other.m_hash) return static_cast<int32_t>(m_hash - other.m_hash);
    return m_text.VisitText([&](const auto* a, int32_t) {
        return other.m_text.VisitText(
            [&](const auto* b, int32_t) { return CompareFolded<true>(a, b, INT32_MAX); });
    });
}
