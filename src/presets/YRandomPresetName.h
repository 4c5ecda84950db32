#pragma once

// Two-word preset names ("Silver lake") drawn from the word lists WORDLIST1.txt and WORDLIST2.txt
// in the maker's user data folder, or the local date and time when they cannot be read.

#include "core/text/YString.h"

#include <cstdint>

// One random line of the word list: a random byte position, the rest of its line skipped, the
// next line trimmed. Throws YException when the file cannot be opened or read.
YString RandomWord(int32_t listNumber);
// The second word is drawn first, then the first; the name is lower case with a capital first
// ASCII letter. Never throws.
YString RandomPresetName();
