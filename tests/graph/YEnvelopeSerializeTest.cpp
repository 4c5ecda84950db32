/*
 * Checks how an envelope and its points are written to a YXMLItem and read back through Serialize,
 * whose first argument picks the direction: kSave or kLoad. Some tests save and then look at the
 * raw attributes; others build an item by hand or from XML text and load it, to pin down defaults,
 * clamping and older keys. The round trip test joins both halves through a stream, once as XML
 * text and once as YBX. An item must be filled before an envelope loads from it, and a stream that
 * was just written is rewound before it is read.
 */
#include "graph/YEnvelope.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YVariant.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace yenvelopeflags;

constexpr uint8_t kSave = 1;
constexpr uint8_t kLoad = 0;

std::string Attribute(const YXMLItem& item, const char* key) {
    const YXMLAttributeNode* node = item.FindAttribute(YHashedString(key));
    return node ? Text(node->GetValue().ToText()) : std::string("<none>");
}

int32_t AttributeCount(const YXMLItem& item) {
    int32_t n = 0;
    for (const YXMLAttributeNode* a = item.GetAttributes().GetFirst(); a; a = a->GetNext()) ++n;
    return n;
}

void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromCString(text));
    item.SetAttribute(YHashedString(YString::FromCString(key)), v);
}

// Parses an XML text document into the item.
void ParseXML(YXMLItem& item, const char* xml) {
    YMemoryStream stream;
    stream.Write(xml, static_cast<int64_t>(std::strlen(xml)));
    // Writing leaves the position at the end of the stream, so without this step the parser would
    // find nothing to read.
    stream.Seek(0, YSeekOrigin::FromStart);
    item.LoadFromText(stream);
}

// A plain rising line is stored as one code and no point items. The code holds relative heights,
// so the loading envelope's own range decides the result: with MinY at -1 the same "8" gives y
// from -1 to 1, not from 0 to 1.
TEST(YEnvelopeSerialize, LineSavesAsEnvpresetEight) {
    YEnvelope e;
    e.ResetToLine(0.0, 1.0);
    YXMLItem item(YString("Envelope"));
    e.Serialize(kSave, item, true);
    EXPECT_EQ(Attribute(item, "ENVPRESET"), "8");
    EXPECT_EQ(AttributeCount(item), 1);
    EXPECT_EQ(item.GetSubItemCount(), 0);

    YEnvelope wide;
    wide.MinY = -1.0;
    const int32_t before = wide.changeStamp;
    wide.Serialize(kLoad, item, true);
    ASSERT_EQ(wide.GetCount(), 2);
    EXPECT_EQ(wide.GetPoint(0).y, -1.0);
    EXPECT_EQ(wide.GetPoint(1).y, 1.0);
    EXPECT_EQ(wide.GetPoint(1).x, 1.0);
    EXPECT_NE(wide.changeStamp, before);

    // Assignable is true by default and was absent from the first save, as the attribute count of
    // 1 shows. Once false it is written as "0", next to the preset code and not in place of it.
    e.Assignable = false;
    YXMLItem second(YString("Envelope"));
    e.Serialize(kSave, second, true);
    EXPECT_EQ(Attribute(second, "Assignable"), "0");
    EXPECT_EQ(Attribute(second, "ENVPRESET"), "8");
}

TEST(YEnvelopeSerialize, EnvpresetCodesTable) {
    struct Case {
        const char* code;
        double y0, y1;
    };
    const Case cases[] = {{"0", 0, 0},   {"5", 0.5, 0.5}, {"3", 0.5, 0},
                          {"6", 1, 0.5}, {"10", 1, 1},    {"8", 0, 1}};
    for (const Case& k : cases) {
        YXMLItem item(YString("Envelope"));
        SetText(item, "ENVPRESET", k.code);
        // On its own this mode loads as kind 1, but a preset code wins: the kind ends as 0.
        // SnapToGridX is set before the load to show that loading clears old state and does not
        // just add to it.
        SetText(item, "Mode", "Bells");
        YEnvelope e;
        e.SnapToGridX = true;
        e.Serialize(kLoad, item, true);
        ASSERT_EQ(e.GetCount(), 2) << k.code;
        EXPECT_EQ(e.GetPoint(0).y, k.y0) << k.code;
        EXPECT_EQ(e.GetPoint(1).y, k.y1) << k.code;
        EXPECT_EQ(e.kind, 0);
        EXPECT_FALSE(e.SnapToGridX);
    }
}

TEST(YEnvelopeSerialize, PointAttributesWrittenOnlyWhenNotDefault) {
    struct Case {
        double c;
        int32_t type;
        const char* typeText;
    };
    // The type that may be left out depends on c: type 2 when c is 0.3, type 1 when c is 0. So
    // type 1 with c 0.3 must be written as "Mode 2", and type 2 with c 0 as "Mode 3", or a reader
    // would fill in the other default.
    const Case cases[] = {
        {0.3, 2, "<none>"}, {0.3, 1, "Mode 2"}, {0.0, 1, "<none>"}, {0.0, 2, "Mode 3"}, {0.0, 12, "Sines"}};
    for (const Case& k : cases) {
        YEnvelopePoint p(0.25, 0.0, k.c);
        p.type = k.type;
        YXMLItem item(YString("Point"));
        p.Serialize(kSave, item);
        EXPECT_EQ(Attribute(item, "Type"), k.typeText) << k.type;
        EXPECT_EQ(Attribute(item, "y"), "<none>");
        // The flags byte is stored as a signed number: 0x8C is 140, which is written as 140 - 256
        // = -116. Loading has to accept both forms, since another test here feeds in "140".
        EXPECT_EQ(Attribute(item, "FlagsB"), std::to_string(static_cast<int8_t>(0x8C)));
        EXPECT_EQ(Attribute(item, "SmoothX2"), "<none>");
    }
}

// Each point stores its flags in a different way. Flags="1" loads as 0x81, fixed="1" as 0x0D,
// FlagsB is taken as the byte itself, and a point with none of these keys gets 0x0C.
TEST(YEnvelopeSerialize, OlderFlagKeysAndClamps) {
    YXMLItem root(YString("Envelope"));
    ParseXML(root,
             "<Envelope Mode=\"Bells\" DrawingMode=\"1\">"
             "<Point x=\"0.1\" Flags=\"1\"/>"
             "<Point x=\"0,2\" fixed=\"1\" c=\"2.5\" Type=\"stairs\"/>"
             "<Point x=\"0.3\" FlagsB=\"140\" SmoothX1=\"0.4\" SmoothX2=\"0.9\" SmoothingType=\"mode 2\"/>"
             "<Point x=\"0.4\" FlagsB=\"8\" SmoothX2=\"0.9\" Type=\"Unknown\"/>"
             "<Point/>"
             "</Envelope>");
    YEnvelope e;
    e.Serialize(kLoad, root, false);
    EXPECT_EQ(e.kind, 1);
    ASSERT_EQ(e.GetCount(), 5);
    EXPECT_EQ(e.GetPoint(0).flags, 0x81);
    EXPECT_EQ(e.GetPoint(1).flags, 0x0D);
    // A decimal comma is read like a point, so "0,2" gives 0.2. In the same item c="2.5" is
    // clamped to 1, and "stairs" shows that type names match without regard to case.
    EXPECT_EQ(e.GetPoint(1).x, 0.2);
    EXPECT_EQ(e.GetPoint(1).c, 1.0);
    EXPECT_EQ(e.GetPoint(1).type, 8);
    // Flags 140 lock the two sides together, so the stored 0.9 gives way to SmoothX1. The next
    // point has flags 8, which do not lock, and keeps its 0.9.
    EXPECT_EQ(e.GetPoint(2).SmoothX2, 0.4);
    EXPECT_EQ(e.GetPoint(2).smoothingType, 1);
    EXPECT_EQ(e.GetPoint(3).SmoothX2, 0.9);
    // A type name that is not known falls back to the same type as a point with no Type at all.
    EXPECT_EQ(e.GetPoint(3).type, 1);
    EXPECT_EQ(e.GetPoint(4).flags, 0x0C);
    EXPECT_EQ(e.GetPoint(4).type, 1);
}

// Values that are not finite never reach the points, whichever way they were stored.
TEST(YEnvelopeSerialize, NonFiniteValuesAreRefused) {
    YXMLItem root(YString("Envelope"));
    YXMLItem& point = root.AppendSubItem(YString("Point"));
    YVariant inf;
    inf.SetDouble(INFINITY);
    point.SetAttribute(YHashedString("x"), inf);
    SetText(point, "y", "nan");
    YVariant nan;
    nan.SetDouble(NAN);
    point.SetAttribute(YHashedString("c"), nan);
    point.SetAttribute(YHashedString("SmoothX1"), inf);
    YEnvelope e;
    e.Serialize(kLoad, root, true);
    // The point itself is kept; only its bad numbers are replaced, each with 0.
    ASSERT_EQ(e.GetCount(), 1);
    const YEnvelopePoint& p = e.GetPoint(0);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.c, 0.0);
    EXPECT_EQ(p.SmoothX1, 0.0);
}

TEST(YEnvelopeSerialize, RepeatedPointsCollapseUnlessFixedDiffers) {
    YXMLItem root(YString("Envelope"));
    ParseXML(root, "<Envelope><Point x=\"0.5\" y=\"0.5\" FlagsB=\"141\"/><Point x=\"0.5\" y=\"0.5\"/>"
                   "<Point x=\"0.7\" y=\"0.5\"/><Point x=\"0.7\" y=\"0.5\"/></Envelope>");
    YEnvelope e;
    e.Serialize(kLoad, root, true);
    // FlagsB 141 is 0x8D, with bit 0x01 set, while the second point gets the default 0x0C without
    // it, so both points at 0.5 stay. The two at 0.7 are alike in everything and become one: 2 + 1
    // = 3.
    ASSERT_EQ(e.GetCount(), 3);
    EXPECT_EQ(e.GetPoint(2).x, 0.7);
}

TEST(YEnvelopeSerialize, PresetDocumentRangesAreMapped) {
    YXMLItem root(YString("Preset"));
    root.SetMarks(1);
    YXMLItem& item = root.AppendSubItem(YString("Envelope"));
    ParseXML(item,
             "<Envelope MinX=\"0\" MaxX=\"2\"><Point x=\"1\" y=\"0.5\"/><Point x=\"2\" y=\"1\"/></Envelope>");
    root.SetMarks(1);
    YEnvelope e;
    e.Serialize(kLoad, item, true);
    ASSERT_EQ(e.GetCount(), 2);
    // The stored x range 0..2 is mapped onto the envelope's own 0..1, so x 1 becomes 0.5 and x 2
    // becomes 1. No y range is stored, so y stays 0.5.
    EXPECT_EQ(e.GetPoint(0).x, 0.5);
    EXPECT_EQ(e.GetPoint(1).x, 1.0);
    EXPECT_EQ(e.GetPoint(0).y, 0.5);

    // A stored range of zero width cannot be mapped from: that axis stays as read.
    SetText(item, "MaxX", "0");
    YEnvelope flat;
    flat.Serialize(kLoad, item, true);
    EXPECT_EQ(flat.GetPoint(0).x, 1.0);
}

// YBX keeps doubles exactly; XML text keeps the digits its number writer gives.
void ExpectSamePoints(const YEnvelope& a, const YEnvelope& b, double tolerance) {
    // This assertion leaves the helper when the counts differ, which keeps the loop from indexing
    // past the end of b. A tolerance of 0 makes the near checks below demand exact equality.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int32_t i = 0; i < a.GetCount(); ++i) {
        const YEnvelopePoint& p = a.GetPoint(i);
        const YEnvelopePoint& q = b.GetPoint(i);
        EXPECT_NEAR(p.x, q.x, tolerance) << i;
        EXPECT_NEAR(p.y, q.y, tolerance) << i;
        EXPECT_NEAR(p.c, q.c, tolerance) << i;
        EXPECT_NEAR(p.cx, q.cx, tolerance) << i;
        EXPECT_EQ(p.flags, q.flags) << i;
        EXPECT_EQ(p.type, q.type) << i;
        EXPECT_EQ(p.smoothingType, q.smoothingType) << i;
        EXPECT_NEAR(p.SmoothX1, q.SmoothX1, tolerance) << i;
        EXPECT_NEAR(p.SmoothX2, q.SmoothX2, tolerance) << i;
    }
}

TEST(YEnvelopeSerialize, RoundTripsThroughXMLTextAndYBX) {
    YEnvelope e;
    e.kind = 2;
    e.SnapToGridY = true;
    e.OverrideUnitsX = 12;
    e.Assignable = false;
    // Thirteen points give each type from 0 to 12 one turn. The values of y, c and cx stay inside
    // the limits, so that clamping on load cannot show up as a difference.
    for (int32_t i = 0; i < 13; ++i) {
        auto* p = new YEnvelopePoint(i / 12.0, std::fmod(i * 0.37, 1.0), (i - 6) / 7.0);
        p->type = i;
        p->cx = (6 - i) / 9.0;
        // Odd points get 0x8C, which locks the sides; even ones get 0x28 or 0x2A, which do not.
        p->flags = static_cast<uint8_t>(i % 2 ? 0x8C : 0x28 | (i & 0x13));
        p->SmoothX1 = i / 13.0;
        // Loading a locked point sets SmoothX2 to SmoothX1. The source has to obey the same rule,
        // or a correct load would fail the comparison.
        p->SmoothX2 = p->flags & kLockSides ? p->SmoothX1 : 0.5;
        p->smoothingType = i % 2;
        e.AppendPoint(p);
    }
    YXMLItem saved(YString("Envelope"));
    e.Serialize(kSave, saved, true);
    for (bool binary : {false, true}) {
        YMemoryStream stream;
        if (binary)
            saved.SaveToStream(stream, false);
        else
            saved.WriteXML(stream, false, false);
        stream.Seek(0, YSeekOrigin::FromStart);
        YXMLItem loaded;
        // One call reads both formats and is not told which one the stream holds.
        loaded.LoadFromStream(stream);
        YEnvelope back;
        back.Serialize(kLoad, loaded, true);
        EXPECT_EQ(back.kind, 2);
        EXPECT_TRUE(back.SnapToGridY);
        EXPECT_EQ(back.OverrideUnitsX, 12);
        EXPECT_FALSE(back.Assignable);
        ExpectSamePoints(e, back, binary ? 0.0 : 1e-9);
    }
}

// A stored envelope cut short yields at most the points whose bytes are present: the loader makes one
// point per point item that was read, never from a count in the data.
TEST(YEnvelopeSerialize, TruncatedDocumentGivesNoMorePointsThanPresent) {
    YEnvelope e;
    for (int32_t i = 0; i < 1000; ++i) e.AppendPoint(new YEnvelopePoint(i / 1000.0, 0.5, 0.25));
    YXMLItem saved(YString("Envelope"));
    e.Serialize(kSave, saved, true);
    YMemoryStream whole;
    saved.SaveToStream(whole, false);
    const int64_t half = whole.GetSize() / 2;
    YMemoryStream cut;
    cut.Write(whole.GetData(), half);
    cut.Seek(0, YSeekOrigin::FromStart);
    YXMLItem loaded;
    // The cut may fall inside an item, so the load may throw or may end early. Both are accepted,
    // and whatever reached the item by then is loaded below.
    try {
        loaded.LoadFromStream(cut);
    } catch (const YException&) {
    }
    YEnvelope back;
    back.Serialize(kLoad, loaded, true);
    EXPECT_LT(back.GetCount(), 1000);
}

} // namespace
