#pragma once

#include "core/text/YString.h"

// Whether two element names match. Every lookup and count over items compares names without
// regard to case, so that the item's own finders and the tree searches agree on what matches.
inline bool SameName(const YString& name, const YString& other) { return name.CompareNoCase(other) == 0; }
