/*
 * Each array element travels as an attribute of its own, under a key made of the prefix and a
 * running index. The three serializers share one loop: build the key, then write the attribute
 * when saving, or fetch text with StoredText and parse it when loading. The double and int
 * versions leave out elements that match the fallback, so a load must be given the same fallback
 * as the save to restore them.
 */
#include "audio/generator/YNumberedLists.h"

#include "core/format/YFormatScanner.h"

#include <cmath>
#include <type_traits>

namespace {

YString KeyOf(const char* prefix, int32_t index) {
    YString key = YString::FromCString(prefix);
    key.Append(YString::FromInteger(index));
    return key;
}

// The stored text of a key: the older child's required "value", else the attribute; false when
// neither exists.
bool StoredText(YXMLItem& item, const YString& key, YString& text) {
    // The cached getters take no key: they return what the check just before them found, so no
    // other lookup on the item may come between the two.
    if (item.HasSubItem(key)) {
        text = item.GetCachedSubItem().GetRequiredAttribute("value").ToText();
        return true;
    }
    const YHashedString hashed(key);
    if (item.HasAttribute(hashed)) {
        text = item.GetCachedAttribute().ToText();
        return true;
    }
    return false;
}

// An optional "-" and the decimal digits up to the first other character, in 32-bit arithmetic.
int32_t LeadingInteger(const YString& text) {
    const int32_t length = text.GetLength();
    int32_t at = 0;
    const bool negative = length > 0 && text.GetAt(0) == u'-';
    if (negative) ++at;
    // Unsigned arithmetic makes overflow wrap instead of being undefined: "-12.7" gives -12,
    // "4294967297" gives 1, and text without leading digits gives 0.
    uint32_t value = 0;
    for (; at < length && text.GetAt(at) >= u'0' && text.GetAt(at) <= u'9'; ++at)
        value = value * 10u + static_cast<uint32_t>(text.GetAt(at) - u'0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

template <class T> void Write(YXMLItem& item, const YString& key, T value) {
    YVariant v;
    // Any type other than double and float ends in the int32 branch.
    if constexpr (std::is_same_v<T, double>)
        v.SetDouble(value);
    else if constexpr (std::is_same_v<T, float>)
        v.SetFloat(value);
    else
        v.SetInt32(value);
    item.SetAttribute(YHashedString(key), v);
}

} // namespace

void SerializeDoubleArray(const YArchive& archive, double* values, int32_t count, const char* prefix, int32_t first,
                          double fallback) {
    YXMLItem& item = *archive.item;
    for (int32_t i = 0; i < count; ++i) {
        const YString key = KeyOf(prefix, first + i);
        if (archive.IsSaving()) {
            // Written as a negated "less than" so that a NaN, which fails every comparison, is
            // saved and not mistaken for the fallback.
            if (!(std::abs(values[i] - fallback) < 1e-10)) Write(item, key, values[i]);
            continue;
        }
        YString text;
        values[i] = StoredText(item, key, text) ? TextToDouble(text) : fallback;
    }
}

void SerializeIntArray(const YArchive& archive, int32_t* values, int32_t count, const char* prefix, int32_t first,
                       int32_t fallback) {
    YXMLItem& item = *archive.item;
    for (int32_t i = 0; i < count; ++i) {
        const YString key = KeyOf(prefix, first + i);
        if (archive.IsSaving()) {
            if (values[i] != fallback) Write(item, key, values[i]);
            continue;
        }
        YString text;
        values[i] = StoredText(item, key, text) ? LeadingInteger(text) : fallback;
    }
}

void SerializeFloatArray(const YArchive& archive, float* values, int32_t count, const char* prefix, int32_t first) {
    YXMLItem& item = *archive.item;
    for (int32_t i = 0; i < count; ++i) {
        const YString key = KeyOf(prefix, first + i);
        if (archive.IsSaving()) {
            Write(item, key, values[i]);
            continue;
        }
        YString text;
        StoredText(item, key, text);
        values[i] = static_cast<float>(TextToDouble(text));
    }
}
