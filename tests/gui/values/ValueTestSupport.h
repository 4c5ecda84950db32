#pragma once

// Helpers of the value suite: a value made from description text through the registry, and
// texts as UTF-8 strings for comparing and printing.

#include "core/streams/YMemoryStream.h"
#include "gui/values/YValueObjects.h"
#include "xml/YXMLItem.h"

#include <memory>
#include <string>

inline void ReadValueDescription(YXMLItem& item, const std::string& xml) {
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YSeekOrigin::FromStart);
    item.LoadFromText(stream);
}

inline std::string UTF8Of(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The typed value of a description, made through the registry as a window would make it.
template <class V = YValue> std::unique_ptr<V> MakeValue(const std::string& xml) {
    RegisterValueObjects();
    YXMLItem item;
    ReadValueDescription(item, xml);
    std::unique_ptr<YValue> value = CreateValueObject(item);
    V* typed = dynamic_cast<V*>(value.get());
    if (!typed) return nullptr;
    value.release();
    return std::unique_ptr<V>(typed);
}

inline std::string DisplayText(const YValue& value) {
    YString text;
    value.GetDisplayText(text);
    return UTF8Of(text);
}
