// Cutting, joining, searching and cleaning of texts.

#include "core/text/YString.h"
#include "core/text/YDigitCharacters.h"
#include "core/text/YStringCompare.h"

#include <algorithm>
#include <new>
#include <type_traits>

namespace {

// Only the 26 ASCII capitals change ('A', 65, gives 'a', 97), so 'É' and 'é' stay different in the
// searches below, unlike in the accent-folding comparisons.
constexpr char16_t FoldAsciiCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + 32 : c; }


// Copies count characters from position from of a text of any storage kind.
void CopyText(char16_t* out, const YString& text, int32_t from, int32_t count) {
    text.VisitText([&](const auto* chars, int32_t) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*chars)>, char16_t>)
            ytext::CopyUnits(out, chars + from, count);
        else
            for (int32_t i = 0; i < count; ++i) out[i] = chars[from + i];
    });
}

[[noreturn, gnu::noinline]] void ThrowTooLong() { throw std::bad_alloc(); }

// Tests by subtraction because the signed sum itself must not overflow; both lengths must be 0 or
// more. With a = INT32_MAX - 7 and b = 10, 10 exceeds the 7 left and the call throws before any
// text is changed.
int32_t CheckedSum(int32_t a, int32_t b) {
    if (b > INT32_MAX - a) ThrowTooLong();
    return a + b;
}

// Does no bounds check on text: the caller must ensure that needleLength units can be read from
// there.
template <bool IgnoreCase, class Unit, class NeedleUnit>
bool MatchesAt(const Unit* text, const NeedleUnit* needle, int32_t needleLength) {
    for (int32_t i = 0; i < needleLength; ++i) {
        char16_t a = text[i];
        char16_t b = needle[i];
        if constexpr (IgnoreCase) {
            a = FoldAsciiCase(a);
            b = FoldAsciiCase(b);
        }
        if (a != b) return false;
    }
    return true;
}

// An empty needle is never found: callers loop over occurrences and would never advance.
template <bool IgnoreCase> int32_t FindForward(const YString& text, const YString& needle, int32_t start) {
    // The last position where the needle still fits: length 5 and needle length 2 give 3, whose
    // match covers units 3 and 4. A needle longer than the text makes this negative, so the loop
    // never runs and the result is -1.
    const int32_t last = text.GetLength() - needle.GetLength();
    if (needle.IsEmpty() || start > text.GetLength()) return -1;
    start = std::max(start, 0);
    return text.VisitText([&](const auto* chars, int32_t) {
        return needle.VisitText([&](const auto* needleChars, int32_t needleLength) {
            for (int32_t p = start; p <= last; ++p) {
                if (MatchesAt<IgnoreCase>(chars + p, needleChars, needleLength)) return p;
            }
            return -1;
        });
    });
}

} // namespace

// A negative start moves to 0 without shortening count, so Mid(-2, 3) gives the first three
// characters. A start at or past the end, or a count below 1, gives an empty text.
YString YString::Mid(int32_t start, int32_t count) const {
    start = std::max(start, 0);
    if (start >= GetLength()) return YString();
    // Compares with the remaining length rather than adding start + count, so a count of INT32_MAX
    // safely means "to the end".
    count = std::min(count, GetLength() - start);
    if (count <= 0) return YString();
    if (start == 0 && count == GetLength()) return *this;
    YString result;
    result.Reserve(count);
    CopyText(result.GetWritableText(), *this, start, count);
    result.SetLength(count);
    return result;
}

// Appending a string to itself goes through a copy, since growing moves the characters. Kept out
// of line so that the common path needs no stack frame for the copy.
namespace {
// The copy is a separate object, so the nested Append passes its self test instead of coming back
// here.
[[gnu::noinline]] void AppendCopyOf(YString& target, const YString& text) {
    const YString copy(text);
    target.Append(copy);
}
} // namespace

void YString::Append(const YString& text) {
    if (text.IsEmpty()) return;
    if (&text == this) return AppendCopyOf(*this, text);
    const int32_t length = GetLength();
    const int32_t total = CheckedSum(length, text.GetLength());
    // The old length is read before this, and the write pointer is fetched only after it, since
    // growing may move the characters.
    Reserve(total);
    CopyText(GetWritableText() + length, text, 0, text.GetLength());
    SetLength(total);
}

void YString::Append(const char16_t* chars, int32_t count) {
    if (count <= 0) return;
    const char16_t* own = GetWideText();
    // The upper bound is inclusive, so a pointer to the very end of the own text also takes the
    // detour through a temporary.
    if (own && chars >= own && chars <= own + GetLength()) {
        // Growing may move the characters that are being appended.
        Append(YString(chars, count));
        return;
    }
    const int32_t length = GetLength();
    const int32_t total = CheckedSum(length, count);
    Reserve(total);
    ytext::CopyUnits(GetWritableText() + length, chars, count);
    SetLength(total);
}

void YString::AppendRepeated(char16_t character, int32_t count) {
    if (count <= 0) return;
    const int32_t length = GetLength();
    const int32_t total = CheckedSum(length, count);
    Reserve(total);
    std::fill_n(GetWritableText() + length, count, character);
    SetLength(total);
}

void YString::AppendLatin1(const char* bytes, uint32_t count) {
    if (count == 0) return;
    // The limit is tested while count is still unsigned; after the cast a larger value would turn
    // negative and slip past CheckedSum.
    if (count > static_cast<uint32_t>(INT32_MAX)) ThrowTooLong();
    const int32_t length = GetLength();
    const int32_t total = CheckedSum(length, static_cast<int32_t>(count));
    Reserve(total);
    ytext::Widen(GetWritableText() + length, bytes, static_cast<int32_t>(count));
    SetLength(total);
}

void YString::Insert(int32_t position, const YString& text) {
    if (&text == this) {
        const YString copy(text);
        Insert(position, copy);
        return;
    }
    MakeWritable();
    if (text.IsEmpty()) return;
    // Out-of-range positions are accepted: -3 inserts at the front, 100 in a text of 5 appends.
    position = std::clamp(position, 0, GetLength());
    const int32_t length = GetLength();
    const int32_t added = text.GetLength();
    const int32_t total = CheckedSum(length, added);
    Reserve(total);
    char16_t* chars = GetWritableText();
    // Source and target overlap with the target higher, so the tail moves from its last character
    // down. Inserting "XY" at 1 into "abcd" shifts "bcd" to positions 3 to 5, then fills 1 and 2:
    // "aXYbcd".
    std::copy_backward(chars + position, chars + length, chars + total);
    CopyText(chars + position, text, 0, added);
    SetLength(total);
}

void YString::Delete(int32_t start, int32_t count) {
    // Unlike Mid, a negative start is not moved to 0: nothing is deleted.
    if (start < 0 || count < 1 || start >= GetLength()) return;
    count = std::min(count, GetLength() - start);
    MakeWritable();
    char16_t* chars = GetWritableText();
    // The target lies below the source, so a forward copy is right for the overlap: deleting 2 at
    // 1 from "abcdef" moves "def" to 1 and leaves "adef".
    std::copy(chars + start + count, chars + GetLength(), chars + start);
    SetLength(GetLength() - count);
}

int32_t YString::Find(const YString& needle, int32_t start) const {
    return FindForward<false>(*this, needle, start);
}

int32_t YString::FindNoCase(const YString& needle, int32_t start) const {
    return FindForward<true>(*this, needle, start);
}

// start is the highest position at which a match may begin, not where it must end. For "bc" in
// "abcabc", start 10 is cut to 4 and finds 4, start 3 finds 1, and a negative start finds nothing.
int32_t YString::FindLastNoCase(const YString& needle, int32_t start) const {
    if (needle.IsEmpty()) return -1;
    const int32_t bound = std::min(start, GetLength() - needle.GetLength());
    return VisitText([&](const auto* chars, int32_t) {
        return needle.VisitText([&](const auto* needleChars, int32_t needleLength) {
            for (int32_t p = bound; p >= 0; --p) {
                if (MatchesAt<true>(chars + p, needleChars, needleLength)) return p;
            }
            return -1;
        });
    });
}

int32_t YString::Replace(const YString& needle, const YString& replacement, bool caseSensitive) {
    // The pieces below are read through GetWideText, so the text must be in its writable form
    // first; this happens even when nothing is found.
    MakeWritable();
    // The result is built beside the text, so needle and replacement may be this string itself.
    // The search resumes behind each replacement, so a replacement containing the needle is not
    // replaced again.
    YString result;
    int32_t count = 0;
    int32_t copied = 0;
    for (;;) {
        const int32_t found = caseSensitive ? Find(needle, copied) : FindNoCase(needle, copied);
        if (found < 0) break;
        // Reserved at the first match only, so a search without a match needs no second buffer.
        if (count == 0) result.Reserve(GetLength());
        result.Append(GetWideText() + copied, found - copied);
        result.Append(replacement);
        // Everything before copied is already in result. Replacing "-" by "+-" in "a-b-c" appends
        // "a", "+-", "b", "+-", then the tail "c" after the loop: "a+-b+-c", count 2.
        copied = found + needle.GetLength();
        ++count;
    }
    if (count == 0) return 0;
    result.Append(GetWideText() + copied, GetLength() - copied);
    *this = std::move(result);
    return count;
}

// The search ignores ASCII case, so 'x' also replaces 'X', whereas ReplaceCharacter matches the
// exact code only.
int32_t YString::ReplaceCharacterWithText(char16_t character, const YString& replacement) {
    return Replace(YString(&character, 1), replacement, false);
}

int32_t YString::ReplaceCharacter(char16_t from, char16_t to) {
    if (IsEmpty()) return 0;
    MakeWritable();
    char16_t* chars = GetWritableText();
    int32_t count = 0;
    for (int32_t i = 0; i < GetLength(); ++i) {
        if (chars[i] == from) {
            chars[i] = to;
            ++count;
        }
    }
    return count;
}

void YString::TrimLeft() {
    MakeWritable();
    char16_t* chars = GetWritableText();
    const int32_t length = GetLength();
    int32_t first = 0;
    while (first < length && IsBlank(chars[first])) ++first;
    // For a text of blanks only, first reaches length: the copy below moves nothing and the length
    // becomes 0.
    if (first == 0) return;
    std::copy(chars + first, chars + length, chars);
    SetLength(length - first);
}

void YString::TrimRight() {
    MakeWritable();
    const char16_t* chars = GetWritableText();
    int32_t length = GetLength();
    while (length > 0 && IsBlank(chars[length - 1])) --length;
    SetLength(length);
}

// Blanks inside the text go too, not only those at its ends.
void YString::RemoveWhitespace() { RemoveIf(IsBlank); }

// Carriage return (13) falls in the removed range, so a CR LF pair becomes a single LF.
void YString::RemoveControlCharacters() {
    // Tab and line feed are kept: they are the layout of multi-line texts.
    RemoveIf([](char16_t c) { return (c >= 1 && c <= 8) || (c >= 11 && c <= 31); });
}

// ASCII letters and digits only: "A-1 é2" becomes "A12".
void YString::KeepAlphanumeric() {
    KeepIf([](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

void YString::MakeLowerCase() {
    MakeWritable();
    char16_t* chars = GetWritableText();
    for (int32_t i = 0; i < GetLength(); ++i) chars[i] = FoldAsciiCase(chars[i]);
}

// Each character is replaced by exactly one other, so the length stays; case is kept, 'É' giving
// 'E'.
void YString::FoldAccents() {
    MakeWritable();
    char16_t* chars = GetWritableText();
    for (int32_t i = 0; i < GetLength(); ++i) chars[i] = FoldAccentedCharacter(chars[i]);
}

// The count is reset only after Append returns, so if it throws, the buffered characters still
// count as pending. An empty buffer appends nothing.
void YStringAppender::Flush() {
    m_target.Append(m_buffer, m_count);
    m_count = 0;
}
