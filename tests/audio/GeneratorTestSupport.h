#pragma once

// What the signal generator's tests share: the length of its wave and the archives through which a
// generator saves its document into an item and loads it back.

#include "AudioTestSupport.h"
#include "audio/generator/YArchive.h"
#include "audio/generator/YSignalGenerator.h"
#include "xml/YXMLItem.h"

#include <cstdint>
#include <string>

namespace audiotest {

// The samples of one period, all a generator's wave holds.
constexpr int32_t kPeriod = YSignalGenerator::kPeriod;

inline YArchive Saving(YXMLItem& item) { return YArchive{1, &item}; }
inline YArchive Loading(YXMLItem& item) { return YArchive{0, &item}; }

// The item as XML text, for the message of a failed check.
inline std::string ItemText(const YXMLItem& item) {
    YString text;
    item.SaveToText(text);
    return Utf8(text);
}

} // namespace audiotest
