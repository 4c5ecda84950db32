#pragma once

#include "core/values/YVariant.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <cmath>
#include <cstdint>

// The record every serialiser of the signal code takes: one routine loads and saves, by bit 0 of
// the flags (set: saving), over one document item.
struct YArchive {
    uint8_t flags = 0;
    YXMLItem* item = nullptr;

    bool IsSaving() const { return (flags & 1) != 0; }
    // An archive over a child element (created when missing, in both directions), passing on the
    // low two flag bits.
    YArchive Child(const YString& name) const {
        return YArchive{static_cast<uint8_t>(flags & 3), &item->GetOrAddSubItem(name)};
    }
};

// The keys of a compact document: written only when the value differs from its default, read as
// the default when missing. Numbers stored in another kind are converted.
namespace yarchive {

// Whether the element holds neither attributes nor children: a child saved at all its defaults,
// which the savers drop rather than keep as an empty tag.
inline bool IsEmptyElement(const YXMLItem& item) {
    return item.GetAttributes().GetCount() == 0 && item.GetSubItemCount() == 0;
}

inline void WriteVariant(YXMLItem& item, const YHashedString& key, const YVariant& value) {
    item.SetAttribute(key, value);
}

inline void Double(const YArchive& archive, const YHashedString& key, double& value, double fallback) {
    if (archive.IsSaving()) {
        if (!(std::abs(value - fallback) < 1e-10)) {
            YVariant v;
            v.SetDouble(value);
            WriteVariant(*archive.item, key, v);
        }
        return;
    }
    value = archive.item->HasAttribute(key) ? archive.item->GetCachedAttribute().ToDouble() : fallback;
}

inline void Bool(const YArchive& archive, const YHashedString& key, bool& value, bool fallback) {
    if (archive.IsSaving()) {
        if (value != fallback) {
            YVariant v;
            v.SetInt8(value ? 1 : 0);
            WriteVariant(*archive.item, key, v);
        }
        return;
    }
    value = archive.item->HasAttribute(key) ? archive.item->GetCachedAttribute().ToBool() : fallback;
}

inline void Int32(const YArchive& archive, const YHashedString& key, int32_t& value, int32_t fallback) {
    if (archive.IsSaving()) {
        if (value != fallback) {
            YVariant v;
            v.SetInt32(value);
            WriteVariant(*archive.item, key, v);
        }
        return;
    }
    value = archive.item->HasAttribute(key) ? archive.item->GetCachedAttribute().ToInt32() : fallback;
}

// Always written; left unchanged on reading when missing.
inline void DoubleKept(const YArchive& archive, const YHashedString& key, double& value) {
    if (archive.IsSaving()) {
        YVariant v;
        v.SetDouble(value);
        WriteVariant(*archive.item, key, v);
        return;
    }
    if (archive.item->HasAttribute(key)) value = archive.item->GetCachedAttribute().ToDouble();
}

} // namespace yarchive
