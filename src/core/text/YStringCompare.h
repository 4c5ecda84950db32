#pragma once

// Text comparison that ignores letter case and accents, so that names, keys and list entries
// sort and match the way a user reads them, and the natural order of the file lists.
//
// Every comparison returns a signed number: negative when the first text orders first, 0 when
// the texts are equal, positive otherwise. For characters it is the difference of the folded
// codes; for numbers in natural order it is -1 or 1. The raw-text forms take zero-terminated
// texts in 8-bit (Latin-1) or UTF-16 form in any pairing and compare at most maxCount
// characters; callers that compare whole texts pass INT32_MAX.

#include "core/text/YString.h"

#include <cstdint>

namespace ytext {

struct YAccentFoldPair {
    char16_t character;
    char16_t replacement;
};

// The accented characters (from 192 up) and their base characters, sorted by character.
inline constexpr int32_t kAccentFoldCount = 988;
extern const YAccentFoldPair kAccentFoldTable[kAccentFoldCount];

char16_t FoldAccentedFromTable(char16_t character) noexcept;

} // namespace ytext

// A character with diacritics becomes its base character ('é' gives 'e', 'Ǻ' gives 'A', 'й'
// gives 'и'); letters without a canonical decomposition ('Æ', 'ß') and all characters below 192
// stay as they are. Case is not changed.
inline char16_t FoldAccentedCharacter(char16_t character) noexcept {
    // Names and paths are mostly below 192, which needs no table look-up.
    return character < 192 ? character : ytext::FoldAccentedFromTable(character);
}

// Accents and the case of 'A' to 'Z' ignored: 'Résumé' equals 'resume'; 'ß' and 'ss' differ.
int32_t CompareTextNoCase(const char* first, const char* second, int32_t maxCount) noexcept;
int32_t CompareTextNoCase(const char* first, const char16_t* second, int32_t maxCount) noexcept;
int32_t CompareTextNoCase(const char16_t* first, const char* second, int32_t maxCount) noexcept;
int32_t CompareTextNoCase(const char16_t* first, const char16_t* second, int32_t maxCount) noexcept;

// Accents ignored, case kept: 'é' equals 'e' but 'É' does not.
int32_t CompareTextAccent(const char* first, const char* second, int32_t maxCount) noexcept;
int32_t CompareTextAccent(const char* first, const char16_t* second, int32_t maxCount) noexcept;
int32_t CompareTextAccent(const char16_t* first, const char* second, int32_t maxCount) noexcept;
int32_t CompareTextAccent(const char16_t* first, const char16_t* second, int32_t maxCount) noexcept;

// Natural order: a run of digits ('+' and '-' included) at the start of a text, after a blank or
// after another run is compared by its value, so 'file 9' orders before 'file 10'; elsewhere the
// texts compare as in CompareTextNoCase ('file10' before 'file9').
int32_t CompareTextNatural(const char* first, const char* second, int32_t maxCount) noexcept;
int32_t CompareTextNatural(const char* first, const char16_t* second, int32_t maxCount) noexcept;
int32_t CompareTextNatural(const char16_t* first, const char* second, int32_t maxCount) noexcept;
int32_t CompareTextNatural(const char16_t* first, const char16_t* second, int32_t maxCount) noexcept;

// CompareTextNatural over two whole texts, whatever their storage.
int32_t CompareNatural(const YString& first, const YString& second) noexcept;
