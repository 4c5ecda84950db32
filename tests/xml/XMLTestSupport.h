#pragma once

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/values/YVariant.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A text as UTF-8, for messages and tree descriptions.
template <int32_t InlineCapacity> std::string Utf8(const YTextStorage<InlineCapacity>& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()),
                       static_cast<std::size_t>(bytes.GetSize()));
}

// The bytes of a narrow text, as a stream holds them.
inline std::vector<uint8_t> AsBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A UTF-16 text as a framework text.
inline YString Wide(const std::u16string& text) {
    return YString(text.c_str(), static_cast<int32_t>(text.size()));
}

// A UTF-8 text as a framework text.
inline YString FromUtf8(const std::string& text) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

// A value with its kind: "6:text", "1:17", "7z:<size>" for a block (z when packed).
inline std::string DescribeValue(const YVariant& value) {
    if (value.GetKind() == YVariant::kBlock) {
        const YBuffer* block = value.GetBlock();
        const uint8_t* data = block ? block->GetData() : nullptr;
        std::string bytes(reinterpret_cast<const char*>(data),
                          data ? static_cast<std::size_t>(block->GetSize()) : 0);
        return std::string("7") + (value.IsPacked() ? "z:" : ":") + std::to_string(bytes.size()) + ":" +
               std::to_string(std::hash<std::string>()(bytes));
    }
    return std::to_string(static_cast<int32_t>(value.GetKind())) + ":" + Utf8(value.ToText());
}

// The whole tree in one line: name, [attributes], =value when not empty, (sub-items). Test trees
// are shallow, so plain recursion serves.
inline std::string Describe(const YXMLItem& item) {
    std::string out = Utf8(item.GetName());
    if (item.GetAttributes().GetCount() > 0) {
        out += "[";
        for (const YXMLAttributeNode* node = item.GetAttributes().GetFirst(); node; node = node->GetNext()) {
            out += Utf8(node->GetName()) + "=" + DescribeValue(node->GetValue());
            if (node->GetNext()) out += ",";
        }
        out += "]";
    }
    if (!item.GetValue().IsEmpty()) out += "=" + DescribeValue(item.GetValue());
    if (item.GetFirstSubItem()) {
        out += "(";
        for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
            out += Describe(*sub);
            if (sub->GetNext()) out += ",";
        }
        out += ")";
    }
    return out;
}

// The names of the sub-items, comma-separated.
inline std::string SubItemNames(const YXMLItem& item) {
    std::string out;
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!out.empty()) out += ",";
        out += Utf8(sub->GetName());
    }
    return out;
}

inline YVariant TextValue(const YString& text) {
    YVariant value;
    value.SetText(text);
    return value;
}

inline YVariant Int32Value(int32_t number) {
    YVariant value;
    value.SetInt32(number);
    return value;
}

// Runs the call and gives the message and code of the YException it throws ("" and -1 if none).
template <class Call> std::pair<std::string, int32_t> ThrownBy(Call call) {
    try {
        call();
    } catch (const YException& e) {
        return {Utf8(e.GetMessage()), e.GetCode()};
    }
    return {"", -1};
}

// Restores the program-wide limits at the end of a test.
class ScopedLimits {
public:
    explicit ScopedLimits(int64_t maxInflatedBytes, int64_t maxElements) : m_saved(GetXMLDocumentLimits()) {
        SetXMLDocumentLimitsForTesting({maxInflatedBytes, maxElements});
    }
    ~ScopedLimits() { SetXMLDocumentLimitsForTesting(m_saved); }

private:
    YXMLDocumentLimits m_saved;
};
