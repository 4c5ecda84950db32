/*
 * Loads and saves the visible window of a graph view as a few XML attributes. Serialize sends both
 * axes and then both locks through helpers that take their direction from one flag. Loading
 * repairs what it reads, so that the ends of an axis come out finite and in order. Saving leaves
 * out defaults, and an absent attribute reads back as its default.
 */
#include "graph/YGraphViewRange.h"

#include "core/values/YVariant.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLargestStart = 0.9999999999;

void WriteUnlessDefault(YXMLItem& item, const char* key, double value, double fallback) {
    // The negated test also catches NaN, which fails the comparison and so is not written.
    if (!(std::abs(value - fallback) >= 1e-10)) return;
    YVariant v;
    v.SetDouble(value);
    item.SetAttribute(YHashedString(key), v);
}

// A stored number that is not finite would carry into every later view computation; it reads as
// missing.
double ReadFiniteDouble(YXMLItem& item, const char* key, double fallback, bool& found) {
    found = item.HasAttribute(YHashedString(key));
    if (!found) return fallback;
    const double value = item.GetCachedAttribute().ToDouble();
    if (!std::isfinite(value)) {
        found = false;
        return fallback;
    }
    return value;
}

// One axis: the start limited so that a window remains, the end read as at most 1 and beyond the
// start.
void SerializeAxis(bool saving, YXMLItem& item, const char* minKey, const char* maxKey, double& minimum,
                   double& maximum) {
    bool found = false;
    if (saving)
        WriteUnlessDefault(item, minKey, minimum, 0.0);
    else
        minimum = ReadFiniteDouble(item, minKey, 0.0, found);
    minimum = std::min(minimum, kLargestStart);
    if (saving) {
        WriteUnlessDefault(item, maxKey, maximum, 1.0);
        return;
    }
    maximum = ReadFiniteDouble(item, maxKey, 1.0, found);
    // A missing end is 1 and already lies beyond the limited start. A stored 0.2 with a start of
    // 0.5 becomes 0.5000000001.
    if (found) maximum = std::max(std::min(maximum, 1.0), minimum + 1e-10);
}

void SerializeLock(bool saving, YXMLItem& item, const char* key, bool& lock) {
    if (saving) {
        if (!lock) return;
        YVariant v;
        v.SetInt32(1);
        item.SetAttribute(YHashedString(key), v);
        return;
    }
    lock = item.HasAttribute(YHashedString(key)) && item.GetCachedAttribute().ToInt32() != 0;
}

} // namespace

void YGraphViewRange::Serialize(uint8_t archiveFlags, YXMLItem& item, const YString& name) {
    const bool saving = (archiveFlags & 1) != 0;
    YXMLItem& range = item.GetOrAddSubItem(name);
    SerializeAxis(saving, range, "MinX", "MaxX", MinX, MaxX);
    SerializeAxis(saving, range, "MinY", "MaxY", MinY, MaxY);
    SerializeLock(saving, range, "LX", LX);
    SerializeLock(saving, range, "LY", LY);
    // Loading needs this too, because GetOrAddSubItem adds a missing item merely to look into it.
    // It comes last, as range must not be touched after Destroy.
    if (range.GetAttributes().GetCount() == 0 && range.GetSubItemCount() == 0) range.Destroy();
}
