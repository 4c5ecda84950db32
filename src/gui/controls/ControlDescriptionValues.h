#pragma once

// Reading and writing the typed attributes of GUI descriptions and control state items: each reader
// leaves its target alone when the attribute is missing.

#include "core/text/YString.h"
#include "core/values/YVariant.h"
#include "gui/control/DescriptionAttribute.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <cstdint>

namespace controlvalues {

// Element names of descriptions are matched in any case.
inline bool IsNamed(const YXMLItem& item, const char* name) {
    return item.GetName().CompareNoCase(YString::FromCString(name)) == 0;
}

inline bool ReadInt(const YXMLItem& item, const char* key, int32_t& out) {
    const YVariant* value = Find(item, key);
    if (value) out = value->ToInt32();
    return value != nullptr;
}

// The rows of a list or tree a description may ask for: a row's height in pixels and the rows kept
// in view. A control's height is their product, which these bounds keep far inside 32 bits even
// when the style scales it.
constexpr int32_t kMaxRowHeight = 4096;
constexpr int32_t kMaxVisibleRows = 1000;
// The columns of a list a description may ask for: the list's width and its page steps are
// multiples of the column count.
constexpr int32_t kMaxColumnCount = 1000;

inline bool ReadDouble(const YXMLItem& item, const YString& key, double& out) {
    const YVariant* value = Find(item, key);
    if (value) out = value->ToDouble();
    return value != nullptr;
}
inline bool ReadDouble(const YXMLItem& item, const char* key, double& out) {
    return ReadDouble(item, YString::FromCString(key), out);
}

// "true"/"yes" and "false"/"no" in any case, otherwise a number.
inline bool ReadBool(const YXMLItem& item, const char* key, bool& out) {
    const YVariant* value = Find(item, key);
    if (!value) return false;
    YString text;
    text = *value;
    if (text.CompareNoCase(YString("true")) == 0 || text.CompareNoCase(YString("yes")) == 0)
        out = true;
    else if (text.CompareNoCase(YString("false")) == 0 || text.CompareNoCase(YString("no")) == 0)
        out = false;
    else
        out = value->ToInt32() != 0;
    return true;
}

inline void WriteInt(YXMLItem& item, const char* key, int32_t number) {
    YVariant value;
    value.SetInt32(number);
    item.SetAttribute(YHashedString(YString::FromCString(key)), value);
}

inline void WriteDouble(YXMLItem& item, const YString& key, double number) {
    YVariant value;
    value.SetDouble(number);
    item.SetAttribute(YHashedString(key), value);
}
inline void WriteDouble(YXMLItem& item, const char* key, double number) {
    WriteDouble(item, YString::FromCString(key), number);
}

inline void WriteText(YXMLItem& item, const char* key, const YString& text) {
    YVariant value;
    value.SetText(text);
    item.SetAttribute(YHashedString(YString::FromCString(key)), value);
}

// The help attributes every control writes ("info"), then the control's title and description.
inline void WriteControlHelp(YXMLItem& item, const YString& helpText, const char* title, const char* description) {
    if (!helpText.IsEmpty()) WriteText(item, "info", helpText);
    WriteText(item, "controlname", YString::FromCString(title));
    if (description) WriteText(item, "control", YString::FromCString(description));
}

} // namespace controlvalues
