#pragma once

// Reading the records of style files: a missing attribute gives the caller's fallback, and a
// missing sub-record is added empty, so a record without it reads as all fallbacks.

#include "core/text/YString.h"
#include "core/values/YVariant.h"
#include "xml/YXMLItem.h"

#include <cstdint>

namespace stylerecords {

inline int32_t Int(YXMLItem& item, const YString& key, int32_t fallback) {
    return item.HasAttribute(YHashedString(key)) ? item.GetCachedAttribute().ToInt32() : fallback;
}
inline int32_t Int(YXMLItem& item, const char* key, int32_t fallback) {
    return item.HasAttribute(YHashedString(key)) ? item.GetCachedAttribute().ToInt32() : fallback;
}

inline double Double(YXMLItem& item, const char* key, double fallback) {
    return item.HasAttribute(YHashedString(key)) ? item.GetCachedAttribute().ToDouble() : fallback;
}

inline YXMLItem& Sub(YXMLItem& item, const char* name) {
    return item.GetOrAddSubItem(YString::FromCString(name));
}

} // namespace stylerecords
