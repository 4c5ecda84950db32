/*
 * Saves envelopes to XML items and loads them back. YEnvelope::Serialize takes the lock and, when
 * saving, first tries a single-number compact form, falling back to attributes plus one child item
 * per point. Loading accepts either form, maps preset points into this envelope's ranges,
 * optionally validates, merges duplicate neighbours and finally advances the change stamp. Values
 * equal to their reading default are mostly left out, so the defaults on the two sides must be
 * changed together.
 */
#include "graph/YEnvelope.h"

#include "core/YLockGuard.h"
#include "core/values/YVariant.h"
#include "graph/YEnvelopeLockModes.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLIterator.h"

#include <algorithm>
#include <cmath>

using namespace yenvelopeflags;

namespace {

constexpr uint8_t kSaving = 0x01;
// The root mark that the preset code sets on the documents whose envelopes carry stored ranges.
constexpr uint8_t kPresetDocumentMark = 1;

// Null means the attribute is absent, which callers use to tell "not stored" from a stored zero.
// The value stays inside the item and must not outlive it.
const YVariant* FindValue(const YXMLItem& item, const YHashedString& key) {
    const YXMLAttributeNode* node = item.FindAttribute(key);
    return node ? &node->GetValue() : nullptr;
}

// Numbers of every kind and decimal texts read as doubles; a byte block reads as 0. A value that is
// not finite (an "inf" or "nan" in a file, clipboard text or typed text) is refused and the default
// stays, so no infinity or NaN ever reaches the curve pieces.
double ReadDouble(const YXMLItem& item, const YHashedString& key, double fallback) {
    const YVariant* value = FindValue(item, key);
    if (!value) return fallback;
    double result;
    switch (value->GetKind()) {
    case YVariantKind::Block: result = 0.0; break;
    case YVariantKind::Text: result = ParseDoubleText(YShortString(value->ToText())); break;
    default: result = value->ToDouble(); break;
    }
    return std::isfinite(result) ? result : fallback;
}

// Leaves out values near zero, so it suits only attributes that are read back with a default of 0.
void WriteDouble(YXMLItem& item, const YHashedString& key, double value) {
    if (std::fabs(value) < 1e-10) return;
    YVariant v;
    v.SetDouble(value);
    item.SetAttribute(key, v);
}

void WriteInt32(YXMLItem& item, const YHashedString& key, int32_t value) {
    YVariant v;
    v.SetInt32(value);
    item.SetAttribute(key, v);
}

// The byte is stored signed: 200 goes out as -56. Readers of flags mask with 0xFF, which gives 200
// again.
void WriteInt8(YXMLItem& item, const YHashedString& key, uint8_t value) {
    YVariant v;
    v.SetInt8(static_cast<int8_t>(value));
    item.SetAttribute(key, v);
}

void WriteText(YXMLItem& item, const YHashedString& key, const char* text) {
    YVariant v;
    v.SetText(YString::FromCString(text));
    item.SetAttribute(key, v);
}

// The index of a name in a table, ignoring case; the fallback for empty or unknown texts.
template <size_t N>
int32_t LookUpName(const YVariant* value, const char* const (&names)[N], int32_t fallback) {
    if (!value) return fallback;
    const YString text = value->ToText();
    if (text.IsEmpty()) return fallback;
    for (size_t i = 0; i < N; ++i)
        if (text.CompareNoCase(YString::FromCString(names[i])) == 0) return static_cast<int32_t>(i);
    return fallback;
}

// A name's position is the type number that the segment builder switches on, and the text is what
// goes into files. Reordering changes the meaning of types in memory, renaming makes stored ones
// fall back.
const char* const kPointTypeNames[kEnvelopePointTypeCount] = {
    "Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Double 2", "Smooth 1",
    "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};
const char* const kSmoothingNames[2] = {"Mode 1", "Mode 2"};
const char* const kKindNames[3] = {"Normal", "Drawing", "Bells"};

// The type assumed when none is stored. Its threshold equals the one below which WriteDouble drops
// c, so a point whose tiny c was not written still gets the same default when read.
int32_t DefaultType(double c) { return std::fabs(c) >= 1e-10 ? 2 : 1; }

} // namespace

void YEnvelopePoint::Serialize(uint8_t archiveFlags, YXMLItem& item) {
    if (archiveFlags & kSaving) {
        WriteDouble(item, "x", x);
        WriteDouble(item, "y", y);
        WriteDouble(item, "c", c);
        WriteDouble(item, "cx", cx);
        // A type that the reader would derive from c anyway is not stored. A number outside the
        // name table is not stored either and comes back as that default.
        if (type != DefaultType(c) && type >= 0 && type < kEnvelopePointTypeCount)
            WriteText(item, "Type", kPointTypeNames[type]);
        // Written even when zero, because a missing FlagsB sends the reader to the other flag
        // attributes, which switch extra bits on.
        WriteInt8(item, "FlagsB", flags);
        if (smoothingType != 0) WriteText(item, "SmoothingType", "Mode 2");
        WriteDouble(item, "SmoothX1", SmoothX1);
        if (flags & kLockSides)
            SmoothX2 = SmoothX1;
        else
            WriteDouble(item, "SmoothX2", SmoothX2);
        return;
    }
    x = ReadDouble(item, "x", 0.0);
    y = ReadDouble(item, "y", 0.0);
    c = std::clamp(ReadDouble(item, "c", 0.0), -1.0, 1.0);
    cx = std::clamp(ReadDouble(item, "cx", 0.0), -1.0, 1.0);
    const YVariant* typeValue = FindValue(item, "Type");
    // A text that is present but unknown gives type 1 whatever c is; only a missing attribute lets
    // c decide.
    type = typeValue ? LookUpName(typeValue, kPointTypeNames, 1) : DefaultType(c);
    // The first attribute found wins. FlagsB is taken as it stands, Flags gains the integral
    // curvature bit, and fixed gains the locked sides and proportional bits. A point with none of
    // the three ends up with just those last two bits.
    if (const YVariant* value = FindValue(item, "FlagsB")) {
        flags = static_cast<uint8_t>(value->ToInt32() & 0xFF);
    } else if (const YVariant* older = FindValue(item, "Flags")) {
        flags = static_cast<uint8_t>((older->ToInt32() & 0xFF) | kIntegralCurvature);
    } else {
        const YVariant* oldest = FindValue(item, "fixed");
        flags = static_cast<uint8_t>(((oldest ? oldest->ToInt16() : 0) & 0xFF) | kLockSides | kProportional);
    }
    smoothingType = LookUpName(FindValue(item, "SmoothingType"), kSmoothingNames, 0);
    SmoothX1 = ReadDouble(item, "SmoothX1", 0.0);
    SmoothX2 = (flags & kLockSides) ? SmoothX1 : ReadDouble(item, "SmoothX2", 0.0);
}

void YEnvelope::SerializePoints(uint8_t archiveFlags, YXMLItem& item, const YString& childName, bool clear) {
    // Only the two lowest bits travel to the points; the saving bit is one of them.
    const uint8_t childFlags = archiveFlags & 3u;
    if (archiveFlags & kSaving) {
        for (int32_t i = 0; i < points.GetCount(); ++i) {
            YXMLItem& child = item.AppendSubItem(childName);
            GetPoint(i).Serialize(childFlags, child);
        }
        return;
    }
    if (clear) points.DeleteAll();
    YXMLSubItemIterator children(item, childName);
    while (children.Next()) {
        auto* point = new YEnvelopePoint(0.0, 0.0, 0.0);
        // Appended before it is read, so the list already holds the point if reading throws.
        // Points keep the order of their items.
        points.Append(point);
        point->Serialize(childFlags, *children.GetCurrent());
    }
}

// Recognises a plain two-point line across the whole X range whose ends sit at the bottom, middle
// or top of the Y range. Nothing is written until every test has passed, so after a false result
// the caller can go on with the full form in the same item.
bool YEnvelope::SaveCompactForm(YXMLItem& item) const {
    if (points.GetCount() != 2 || kind != 0 || SnapToGridX || SnapToGridY || OverrideUnitsX != 0 ||
        OverrideUnitsY != 0)
        return false;
    const YEnvelopePoint& a = GetPoint(0);
    const YEnvelopePoint& b = GetPoint(1);
    if (std::fabs(a.x - MinX) >= 1e-8 || std::fabs(b.x - MaxX) >= 1e-8) return false;
    if (std::fabs(a.cx) >= 1e-10 || std::fabs(a.c) >= 1e-10 || std::fabs(a.SmoothX1) >= 1e-10 ||
        std::fabs(a.SmoothX2) >= 1e-10 || a.type != 1 || a.smoothingType != 0 ||
        (a.flags & (kIntegralCurvature | kProportional)) != (kIntegralCurvature | kProportional))
        return false;
    // The last point's c, cx and type are not looked at, as no segment starts there.
    if (std::fabs(b.SmoothX1) >= 1e-10 || std::fabs(b.SmoothX2) >= 1e-10 || b.smoothingType != 0 ||
        (b.flags & kProportional) == 0)
        return false;
    // The bottom is tested first, so a Y range of zero width gives 0 for both ends.
    auto code = [this](double y) {
        if (std::fabs(y - MinY) < 1e-8) return 0;
        if (std::fabs(y - MaxY) < 1e-8) return 2;
        if (std::fabs(y - (MinY + MaxY) / 2.0) < 1e-8) return 1;
        return -1;
    };
    const int32_t first = code(a.y);
    const int32_t second = code(b.y);
    if (first < 0 || second < 0) return false;
    // Two bits per end: a line rising from MinY to MaxY is 0 + 4 * 2 = 8, and LoadCompactForm
    // splits 8 into 0 and 2 again.
    WriteInt32(item, "ENVPRESET", first + 4 * second);
    return true;
}

void YEnvelope::LoadCompactForm(int32_t code) {
    auto level = [this](int32_t field) {
        // Every field value other than 0 and 2 gives the middle, including 3, which saving does
        // not produce.
        return field == 0 ? MinY : field == 2 ? MaxY : (MinY + MaxY) / 2.0;
    };
    points.DeleteAll();
    AdvanceStamp();
    ResetToLine(level(code & 3), level((code >> 2) & 3));
    kind = 0;
    OverrideUnitsX = OverrideUnitsY = 0;
    SnapToGridX = SnapToGridY = false;
}

// Preset documents store the ranges their envelope was made in; the points are mapped into this
// envelope's own ranges. A stored range of zero width cannot be mapped from and leaves that axis as read.
void YEnvelope::MapPresetRanges(YXMLItem& item) {
    // The mark sits on the document's root, so the search climbs from the envelope's item to the
    // top.
    const YXMLItem* root = &item;
    while (root->GetParent()) root = root->GetParent();
    if ((root->GetMarks() & kPresetDocumentMark) == 0) return;
    // A bound that is not stored defaults to this envelope's own, so an item without ranges maps
    // each point onto itself.
    const double sMinX = ReadDouble(item, "MinX", MinX), sMaxX = ReadDouble(item, "MaxX", MaxX);
    const double sMinY = ReadDouble(item, "MinY", MinY), sMaxY = ReadDouble(item, "MaxY", MaxY);
    const bool mapX = sMaxX != sMinX, mapY = sMaxY != sMinY;
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        YEnvelopePoint& p = GetPoint(i);
        // With a stored range of 0 to 2 and an own range of 10 to 20, x = 1 becomes 0.5 * 10 + 10
        // = 15.
        if (mapX) p.x = (p.x - sMinX) * (1.0 / (sMaxX - sMinX)) * (MaxX - MinX) + MinX;
        if (mapY) p.y = (p.y - sMinY) * (1.0 / (sMaxY - sMinY)) * (MaxY - MinY) + MinY;
    }
}

void YEnvelope::Serialize(uint8_t archiveFlags, YXMLItem& item, bool validate) {
    const bool saving = (archiveFlags & kSaving) != 0;
    // Loading replaces the points and settings, so it shuts out the readers that share the lock,
    // such as a table being compiled.
    YLockGuard guard(lock, true, saving ? kLockShared : kLockExclusive);
    if (saving) {
        // Has to come before the compact form, which returns early and does not carry this
        // setting. Only false is stored, as a missing attribute loads as true.
        if (!Assignable) WriteInt8(item, "Assignable", 0);
        if (SaveCompactForm(item)) return;
        WriteText(item, "Mode", kKindNames[std::clamp(kind, 0, 2)]);
        if (SnapToGridX) WriteInt8(item, "SnapToGridX", 1);
        if (SnapToGridY) WriteInt8(item, "SnapToGridY", 1);
        if (OverrideUnitsX != 0) WriteInt32(item, "OverrideUnitsX", OverrideUnitsX);
        if (OverrideUnitsY != 0) WriteInt32(item, "OverrideUnitsY", OverrideUnitsY);
        SerializePoints(archiveFlags, item, YString("Point"), true);
        return;
    }
    const YVariant* assignable = FindValue(item, "Assignable");
    Assignable = assignable ? assignable->ToBool() : true;
    // When present, the compact form decides everything else: points, mode, snapping and units are
    // set from it or reset, and the other attributes are not read.
    if (const YVariant* preset = FindValue(item, "ENVPRESET")) {
        LoadCompactForm(preset->ToInt32());
    } else {
        kind = LookUpName(FindValue(item, "Mode"), kKindNames, 0);
        // If present, DrawingMode overrides whatever Mode gave, and can only choose between kinds
        // 0 and 1.
        if (const YVariant* drawing = FindValue(item, "DrawingMode")) kind = drawing->ToBool() ? 1 : 0;
        const YVariant* snapX = FindValue(item, "SnapToGridX");
        const YVariant* snapY = FindValue(item, "SnapToGridY");
        SnapToGridX = snapX && snapX->ToBool();
        SnapToGridY = snapY && snapY->ToBool();
        const YVariant* unitsX = FindValue(item, "OverrideUnitsX");
        const YVariant* unitsY = FindValue(item, "OverrideUnitsY");
        OverrideUnitsX = unitsX ? unitsX->ToInt32() : 0;
        OverrideUnitsY = unitsY ? unitsY->ToInt32() : 0;
        SerializePoints(archiveFlags, item, YString("Point"), true);
        // Needs the points already loaded, and runs before validation so that this works on
        // coordinates in the envelope's own ranges.
        MapPresetRanges(item);
    }
    if (validate) Validate();
    // Merges runs of neighbours that agree in position and in the two lowest flag bits, keeping
    // the first. The inner loop stays at i until the next point differs, so x values 0, 0.5, 0.5,
    // 0.5, 1 with equal y and flags at 0.5 shrink to 0, 0.5, 1. Points at the same x with
    // different y remain, as they form a jump.
    for (int32_t i = 0; i + 1 < points.GetCount(); ++i) {
        while (i + 1 < points.GetCount()) {
            const YEnvelopePoint& a = GetPoint(i);
            const YEnvelopePoint& b = GetPoint(i + 1);
            if (std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10 &&
                (a.flags & 0x03) == (b.flags & 0x03))
                RemovePoint(i + 1, false, true);
            else
                break;
        }
    }
    // Comes after the last change to the points, so that compiled tables see a new stamp and
    // rebuild from the finished envelope.
    AdvanceStamp();
}
