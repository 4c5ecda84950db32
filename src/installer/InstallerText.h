/*
 * Case-insensitive substring and equality tests, thin wrappers over YString's FindNoCase and
 * CompareNoCase.
 */
#pragma once

#include "core/format/YTextJoin.h"
#include "core/text/YString.h"

inline bool ContainsNoCase(const YString& text, const YString& part) { return text.FindNoCase(part) >= 0; }
inline bool EqualsNoCase(const YString& a, const YString& b) { return a.CompareNoCase(b) == 0; }
