/*
 * Pins down the YBX byte format and the loader that accepts it plain, compressed or as a base 64
 * line behind "$". After four magic bytes come records: X opens an item by name, A adds an
 * attribute, V sets the value, "/" closes an item below the top and "~" ends the document. Tests
 * build such bytes by hand or by saving a tree, then pass them to Decode, which takes records
 * without the magic, or to LoadedFrom, which takes whole documents. Results are mostly compared
 * through Describe, which writes a tree as name[attribute=kind:value]=kind:value(sub items).
 */
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include "core/values/YBlockText.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"
#include "core/streams/YStreamWriteBuffer.h"

#include "support/StreamTestSupport.h"
#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The result includes the four magic bytes; callers that go on to Decode cut them off with begin()
// + 4.
Bytes Saved(const YXMLItem& item, bool compress = false) {
    YMemoryStream stream;
    item.SaveToStream(stream, compress);
    return BytesOf(stream);
}

// Written into a vector of its final size: appending the records to the four bytes of the magic makes
// g++ 12 at -O3 report a false overread inside vector::insert.
Bytes Magic(std::initializer_list<uint8_t> records) {
    constexpr uint8_t kMagic[] = {0x00, 'Y', 'B', 'X'};
    Bytes bytes(std::size(kMagic) + records.size());
    // The inner copy returns the place just after the magic, and the outer one puts the records
    // there.
    std::copy(records.begin(), records.end(), std::copy(std::begin(kMagic), std::end(kMagic), bytes.begin()));
    return bytes;
}

// The first argument is taken by value, so the caller's bytes stay unchanged while the copy grows.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "$" and the base 64 of the bytes.
Bytes DollarLine(const Bytes& document) {
    YMemoryStream stream;
    stream.Write(document.data(), static_cast<int64_t>(document.size()));
    YString text;
    // Writing has left the stream's position at its end, so the encoding has to be told to begin
    // at the start.
    StreamToBase64Text(stream, text, YStreamFrom::Start, YBlockTextMark::Dollar);
    return AsBytes(Utf8(text));
}

// Decodes the records after the magic from a block of exactly their size, so that the address
// sanitizer sees any read past the end.
void Decode(YXMLItem& item, const Bytes& records) {
    YBuffer data;
    data.AssignCopy(records.data(), static_cast<int64_t>(records.size()));
    ReadYBX(item, data, 0);
}

// Loads with the any-form loader from a stream that holds the bytes behind a prefix.
std::string LoadedFrom(const Bytes& bytes, const Bytes& prefix = {}) {
    YMemoryStream stream;
    const Bytes all = Concat(prefix, bytes);
    stream.Write(all.data(), static_cast<int64_t>(all.size()));
    // The load must begin at the current position; one that went back to the start would meet the
    // prefix.
    stream.Seek(static_cast<int64_t>(prefix.size()), YStream::kFromStart);
    // The name tells a load that replaced the item from one that left it alone.
    YXMLItem item("before");
    item.LoadFromStream(stream);
    return Describe(item);
}

Bytes Deflated(const Bytes& bytes) {
    YMemoryStream target;
    YZLIBStream deflater;
    deflater.Init(&target, true, 100);
    deflater.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Deflate may hold output back until it is finished, so the target is complete only after this
    // call.
    deflater.FinishDeflate();
    deflater.End();
    return BytesOf(target);
}

TEST(YXMLBinary, BytesOfTheRecordsAndValues) {
    YXMLItem bare("r");
    EXPECT_EQ(Saved(bare), Magic({'X', 'r', 0, '~'}));

    struct Case {
        const char* what;
        YVariant value;
        Bytes bytes;
        YVariantKind kindReadBack;
    };
    // vEmpty is never set: a fresh variant counts as empty text, and saving it writes no V record
    // at all.
    YVariant v300, vMinus129, v127, vLatin, vWide, vEmpty, vZero;
    v300.SetInt64(300);
    vMinus129.SetInt32(-129);
    v127.SetInt64(127);
    vLatin.SetText(u"\u00E9");
    vWide.SetText(u"\u0100");
    vZero.SetInt64(0);
    // The width follows the number, not the kind that was set: 300 is set as 64 bits but is
    // 0x012C, stored low byte first as 2C 01. -129 is just below the 8-bit range and becomes 7F
    // FF. Text that fits one byte per character takes "s" and a closing zero; U+0100 does not, so
    // it takes "u", a four-byte count of 2 and the UTF-8 bytes C4 80.
    const Case cases[] = {
        {"300", v300, {'V', '2', 0x2C, 0x01}, YVariant::kInt16},
        {"-129", vMinus129, {'V', '2', 0x7F, 0xFF}, YVariant::kInt16},
        {"127", v127, {'V', '1', 0x7F}, YVariant::kInt8},
        {"0", vZero, {'V', '1', 0x00}, YVariant::kInt8},
        {"e acute", vLatin, {'V', 's', 0xE9, 0x00}, YVariant::kText},
        {"U+0100", vWide, {'V', 'u', 0x02, 0x00, 0x00, 0x00, 0xC4, 0x80}, YVariant::kText},
        {"empty text", vEmpty, {}, YVariant::kText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YXMLItem item("r");
        item.GetValue() = c.value;
        const Bytes expected = Concat(Concat(Magic({'X', 'r', 0}), c.bytes), {'~'});
        ASSERT_EQ(Saved(item), expected);
        YXMLItem back;
        Decode(back, Bytes(expected.begin() + 4, expected.end()));
        EXPECT_EQ(back.GetValue().GetKind(), c.kindReadBack);
        // Compare goes by the number, so a 64-bit 300 equals the 16-bit one read back.
        EXPECT_EQ(back.GetValue().Compare(c.value), 0);
    }

    YXMLItem tree("r");
    tree.SetAttribute("k", Int32Value(1));
    tree.AppendSubItem("s").AppendSubItem("t");
    tree.AppendSubItem("u");
    // An attribute's value follows its name without a V. The two slashes in a row close "t" and
    // then "s", so that "u" lands under the top item, which is itself closed by "~" and not by a
    // slash.
    EXPECT_EQ(Saved(tree), Magic({'X', 'r', 0, 'A', 'k', 0,   '1', 1, 'X', 's', 0,
                                  'X', 't', 0, '/', '/', 'X', 'u', 0, '/', '~'}));
}

TEST(YXMLBinary, ReaderKeepsWhatTheRecordsSay) {
    YXMLItem item("old");
    // Blanks go from attribute names that hold one, never from item names; duplicate attributes
    // stay; bytes after the top "~" are not read.
    Decode(item, Concat(AsBytes(std::string("X two words \0A a b \0", 20)),
                        Concat({'1', 5, 'A', 'A', 'B', 0, '1', 6, 'V', '1', 7, '~'}, AsBytes("junk"))));
    // Kind 3 is the 8-bit integer, from the "1" records. The item name keeps all its blanks, while
    // " a b " has become "ab".
    EXPECT_EQ(Describe(item), " two words [ab=3:5,AB=3:6]=3:7");
    // This lookup has to come first, as GetCachedAttribute returns what it found: the attribute
    // holding 5, not the later one holding 6.
    ASSERT_TRUE(item.HasAttribute("ab"));
    EXPECT_EQ(item.GetCachedAttribute().ToInt32(), 5);

    // A name with a tab but no blank keeps it.
    item.Clear();
    // The length is given because the text holds zero bytes. The digit 1 is written as \x31, since
    // "\01" would be read as a single octal escape.
    Decode(item, AsBytes(std::string("Xr\0Aa\tb\0\x31\x01~", 11)));
    EXPECT_EQ(item.GetAttributes().GetFirst()->GetName().GetLength(), 3);

    // Names are UTF-8 when their bytes are UTF-8, else one character per byte.
    item.Clear();
    // C3 A9 is valid UTF-8 and reads as one character. E9 t E9 is not, so each of its three bytes
    // becomes a character of its own.
    Decode(item, AsBytes(std::string("X\xC3\xA9\0A\xE9t\xE9\0\x31\x01~", 12)));
    EXPECT_EQ(Utf8(item.GetName()), "\xC3\xA9");
    EXPECT_EQ(Utf8(item.GetAttributes().GetFirst()->GetName()), "\xC3\xA9t\xC3\xA9");
}

// Names repeat in real documents and the reader keeps the ones it has met: every repetition must
// still read as its own bytes say, with more distinct names than are kept, names alike in length
// and ends, the same bytes as an item name (blanks kept) and as an attribute name (blanks go),
// and names one byte per character.
TEST(YXMLBinary, RepeatedNamesReadAsTheirOwnBytes) {
    Bytes records;
    std::string expected;
    // The bytes go in as they are, with no conversion, so a name can be UTF-8 or one byte per
    // character.
    auto name = [&](char command, const std::string& text) {
        records.push_back(static_cast<uint8_t>(command));
        records.insert(records.end(), text.begin(), text.end());
        records.push_back(0);
    };
    name('X', "Root");
    expected = "Root(";
    // The first two differ only in the middle, so a match on length and ends would confuse them.
    // The last literal is split because "b" would otherwise be taken as a further hex digit of the
    // escape.
    const std::string alike[] = {"ab_x_yz", "ab_q_yz", "ab_xyz", "a b",
                                 "a\xE9"
                                 "b"};
    const std::string alikeRead[] = {"ab_x_yz", "ab_q_yz", "ab_xyz", "ab",
                                     "a\xC3\xA9"
                                     "b"};
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 40; ++i) {
            // 7 and 40 share no factor, so the numbers within a round are all different: 34 names
            // besides "a b". The round shifts them, so item 1 is N7, then N8, then N9, and names
            // return at other places.
            const std::string item = i % 7 == 0 ? "a b" : "N" + std::to_string((i * 7 + round) % 40);
            name('X', item);
            expected += item + "[";
            for (int32_t a = 0; a < 5; ++a) {
                // All five names occur in each item, but the first one moves along: item 0 of
                // round 0 starts with index 0, item 1 with index 1. The value is the index, so a
                // mixed-up name shows next to the wrong number.
                const int32_t which = (a + i + round) % 5;
                name('A', alike[which]);
                records.push_back('1');
                records.push_back(static_cast<uint8_t>(which));
                expected += alikeRead[which] + "=3:" + std::to_string(which) + (a < 4 ? "," : "]");
            }
            records.push_back('/');
            expected += ",";
        }
    }
    // The last item left a comma behind; it becomes the bracket that closes the list.
    expected.back() = ')';
    records.push_back('~');
    YXMLItem item;
    Decode(item, records);
    EXPECT_EQ(Describe(item), expected);
}

TEST(YXMLBinary, CorruptOrTruncatedDocumentsFailWithCodeZero) {
    YXMLItem rich("root");
    // U+0100 forces the counted form of text, and 100000 needs more than two bytes, so the cuts
    // below also fall inside counts and numbers.
    rich.SetAttribute("text", TextValue(u"\u0100bc"));
    rich.SetAttribute("num", Int32Value(100000));
    YXMLItem& sub = rich.AppendSubItem("sub");
    sub.SetValueData("0123456789", 10, false);
    sub.AppendSubItem("leaf").GetValue().SetDouble(1.5);
    const Bytes whole = Saved(rich);
    const Bytes records(whole.begin() + 4, whole.end());
    // The loop stops one byte short of the whole, so each prefix lacks at least the final "~" and
    // must fail, wherever the cut falls.
    for (std::size_t size = 0; size < records.size(); ++size) {
        SCOPED_TRACE(size);
        YXMLItem item;
        EXPECT_EQ(ThrownBy([&] { Decode(item, Bytes(records.begin(), records.begin() + size)); }).second, 0);
    }

    struct Case {
        const char* what;
        Bytes records;
        const char* message;
    };
    // The count F8 FF .. 7F is 2^63 - 8. Adding it to the 13 bytes already read would overflow a
    // signed 64-bit sum, so the range check has to compare it with what is left instead. The text
    // count is 16 with two bytes remaining. An attribute or value before any item gets the same
    // message as an unknown letter.
    const Case cases[] = {
        {"unknown command", {'X', 'r', 0, 'Q', '~'}, "Incorrect YBX command identifier."},
        {"end at the top", {'X', 'r', 0, '/'}, "Incorrect YBX ending."},
        {"document end below the top", {'X', 'r', 0, 'X', 's', 0, '~'}, "Unexpected YBX end."},
        {"attribute before any item", {'A', 'a', 0, '1', 1, '~'}, "Incorrect YBX command identifier."},
        {"value before any item", {'V', '1', 1, '~'}, "Incorrect YBX command identifier."},
        {"end before any item", {'/', '~'}, "Incorrect YBX ending."},
        {"document end before any item", {'~'}, "Unexpected YBX end."},
        {"unknown value letter", {'X', 'r', 0, 'V', '!', '~'}, "Unknown variant type."},
        {"64-bit count near the largest number",
         {'X', 'r', 0, 'V', 'B', 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, '~'},
         "Data range not available."},
        {"negative 64-bit count",
         {'X', 'r', 0, 'V', 'Z', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, '~'},
         "Data range not available."},
        {"negative 32-bit count",
         {'X', 'r', 0, 'V', 'b', 0xFF, 0xFF, 0xFF, 0xFF, '~'},
         "Data range not available."},
        {"text count past the end",
         {'X', 'r', 0, 'V', 'u', 0x10, 0, 0, 0, 'a', '~'},
         "Data range not available."},
        {"name without its zero byte", {'X', 'r'}, "Not a terminated string for GetStringLength."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YXMLItem item;
        EXPECT_EQ(ThrownBy([&] { Decode(item, c.records); }), std::make_pair(std::string(c.message), 0));
    }
}

// A zero byte ends a name or a short text in the records. If the characters after it were written
// too, the reader would take them as commands: "Xevil" would open an item, and "/~" would close
// and end the document. Each text is therefore cut at its first zero, and the real child is the
// only sub item read back.
TEST(YXMLBinary, ZeroCharactersCannotBreakTheRecords) {
    YXMLItem item("r");
    // The lengths are passed explicitly, as a text taken up to its zero would lose the very part
    // under test.
    item.SetName(YString(u"na\0me", 5));
    item.SetAttribute(YHashedString(YString(u"k\0X", 3)), TextValue(YString(u"a\0/~", 4)));
    item.GetValue().SetText(YString(u"v\0Xevil\0", 8));
    item.AppendSubItem("child");
    YXMLItem back;
    const Bytes bytes = Saved(item);
    Decode(back, Bytes(bytes.begin() + 4, bytes.end()));
    EXPECT_EQ(Describe(back), "na[k=6:a]=6:v(child)");
}

// YBX in a memory stream is read where it lies: from the stream's position, to the end of the
// stream (which is consumed as a gathering read would consume it).
TEST(YXMLBinary, DocumentsInAMemoryStreamReadInPlaceFromThePosition) {
    YXMLItem item("top");
    item.SetAttribute("a", TextValue("five"));
    item.AppendSubItem("child").GetValue().SetText("text");
    const Bytes all = Concat(AsBytes("prefix"), Concat(Saved(item), AsBytes("after")));
    YMemoryStream stream;
    // The stream is attached to the vector's memory, and the vector is declared first, so it
    // outlives the stream.
    stream.AttachBuffer(all.data(), static_cast<int64_t>(all.size()));
    // "prefix" is six bytes long, so the position is on the first magic byte.
    stream.Seek(6, YStream::kFromStart);
    YXMLItem back;
    back.ReadBinary(stream);
    EXPECT_EQ(Describe(back), Describe(item));
    // The five bytes of "after" count as consumed too, although the document ended before them.
    EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(all.size()));
}

TEST(YXMLBinary, LongNamesComeBackWhole) {
    // In UTF-8 this name takes 600 bytes, three for each character, so a limit counted in
    // characters and one counted in bytes would both show.
    YXMLItem item(YString(std::u16string(200, u'\u4E2D').c_str()));
    item.SetAttribute(YHashedString(YString(std::u16string(300, u'\u00E9').c_str())), Int32Value(100000));
    item.AppendSubItem(YString(std::u16string(1000, u'n').c_str()));
    YXMLItem back;
    const Bytes bytes = Saved(item);
    Decode(back, Bytes(bytes.begin() + 4, bytes.end()));
    EXPECT_EQ(Describe(back), Describe(item));
}

TEST(YXMLBinary, PackedBlocksComeBackPackedWithTheSameBytes) {
    YXMLItem item("r");
    const Bytes noise = NoisyBytes(5000);
    item.SetValueData(noise.data(), static_cast<int64_t>(noise.size()), true);
    // The packed size is taken from the item rather than written down, as it depends on the
    // compressor.
    const int64_t packedSize = item.GetValue().GetBlock()->GetSize();
    YXMLItem back;
    const Bytes bytes = Saved(item);
    // Four magic bytes, three for "X", "r" and zero, and one for "V" come before the letter of the
    // value's form, which puts it at index 8.
    EXPECT_EQ(bytes[4 + 3 + 1], 'z');
    Decode(back, Bytes(bytes.begin() + 4, bytes.end()));
    ASSERT_TRUE(back.GetValue().IsPacked());
    ASSERT_EQ(back.GetValue().GetBlock()->GetSize(), packedSize);
    // Equal packed bytes show that the block was carried over as it was; unpacking and packing
    // again need not give the same ones.
    EXPECT_EQ(std::memcmp(back.GetValue().GetBlock()->GetData(), item.GetValue().GetBlock()->GetData(),
                          static_cast<std::size_t>(packedSize)),
              0);
    YMemoryStream unpacked;
    back.WriteValueToStream(unpacked, true);
    EXPECT_EQ(BytesOf(unpacked), noise);
}

TEST(YXMLBinary, ShortReadsOfTheSourceStillGiveTheWholeDocument) {
    YXMLItem item("r");
    for (int i = 0; i < 2000; ++i) item.AppendSubItem("item").SetAttribute("i", Int32Value(100000 + i));
    // The source gives at most seven bytes a time, so the reader has to go on after a short read
    // and not take it for the end.
    YTrickleStream source(Saved(item), 7);
    YXMLItem back;
    back.ReadBinary(source);
    EXPECT_EQ(Describe(back), Describe(item));
}

TEST(YXMLLoader, EmptyOrUnknownStreams) {
    EXPECT_EQ(ThrownBy([] { LoadedFrom({}); }),
              std::make_pair(std::string("Could not read the required data from stream."), 256));
    // A stream standing at its end counts as empty, whatever lies before the position.
    EXPECT_EQ(ThrownBy([] { LoadedFrom({}, AsBytes("prefix")); }).second, 256);
    // No known form and no "$": the load ends quietly, the item cleared by the last attempt.
    EXPECT_EQ(LoadedFrom(AsBytes("hello")), "before");
    EXPECT_EQ(ThrownBy([] { LoadedFrom(AsBytes("$")); }),
              std::make_pair(std::string("Could not load a line from stream."), 256));
}

TEST(YXMLLoader, DollarLinesEndAsTheStreamsLinesDo) {
    // Base 64 from elsewhere may lack its "=" completion; its last group then only survives when
    // the line reader has already dropped the carriage return of a CR LF ending.
    int32_t unpadded = 0;
    // Compressed sizes differ with the text, so several lengths are tried to meet some that need
    // "=" completion.
    for (int32_t length = 1; length <= 6; ++length) {
        SCOPED_TRACE(length);
        YXMLItem item("r");
        item.GetValue().SetText(
            YString::FromCString(std::string(static_cast<std::size_t>(length), 'v').c_str()));
        const Bytes compressed = Saved(item, true);
        // A size divisible by three encodes without "=", so there would be nothing to strip.
        if (compressed.size() % 3 == 0) continue;
        ++unpadded;
        Bytes line = DollarLine(compressed);
        while (line.back() == '=') line.pop_back();
        // This places a carriage return after "$" and the first four base 64 characters; decoding
        // has to pass over it.
        line.insert(line.begin() + 5, '\r');
        // A line may end at a CR LF, at a zero byte with other bytes behind it, or at the end of
        // the stream after a lone carriage return.
        const Bytes endings[] = {AsBytes("\r\n"), AsBytes(std::string("\0more", 5)), AsBytes("\r")};
        for (const Bytes& ending : endings) EXPECT_EQ(LoadedFrom(Concat(line, ending)), Describe(item));
    }
    // Without this the test would pass having checked nothing, if every length were skipped above.
    EXPECT_GT(unpadded, 0);
    EXPECT_EQ(ThrownBy([] { LoadedFrom(AsBytes("$\r")); }),
              std::make_pair(std::string("Could not load a line from stream."), 256));
}

// A tree of every value kind, with names and texts beyond ASCII.
class RandomTree {
public:
    explicit RandomTree(uint32_t seed) : m_random(seed) {}

    // Depth runs from 0 to 4 with at most three sub items each, so a tree has at most 1 + 3 + 9 +
    // 27 + 81 = 121 items. Names may be empty or repeat.
    void Fill(YXMLItem& item, int32_t depth) {
        item.SetName(Name());
        const int32_t attributes = Below(4);
        for (int32_t i = 0; i < attributes; ++i) item.SetAttribute(YHashedString(Name()), Value());
        if (Below(3) > 0) item.GetValue() = Value();
        if (depth >= 4) return;
        const int32_t subItems = Below(4);
        for (int32_t i = 0; i < subItems; ++i) Fill(item.AppendSubItem(""), depth + 1);
    }

private:
    // The bound must be above zero; the result runs from 0 to bound - 1.
    int32_t Below(int32_t bound) { return static_cast<int32_t>(m_random() % static_cast<uint32_t>(bound)); }

    YString Name() {
        static const char16_t kCharacters[] = u"abcXYZ_-.09\u00E9\u00FF\u0100\u4E2D\U0001F600";
        std::u16string name;
        const int32_t length = Below(6);
        // The subtraction leaves out the closing zero. U+1F600 takes two units in the array, and
        // units are picked one by one, so either half can turn up alone.
        for (int32_t i = 0; i < length; ++i) name.push_back(kCharacters[Below(sizeof(kCharacters) / 2 - 1)]);
        // An unpaired surrogate half would not survive UTF-8; pair it.
        for (std::size_t i = 0; i < name.size(); ++i) {
            // A first half followed by "a" gets DE00 put between them. Testing only for less than
            // DC00 is enough, as the array holds nothing above DFFF.
            if (name[i] >= 0xD800 && name[i] <= 0xDBFF && (i + 1 == name.size() || name[i + 1] < 0xDC00))
                name.insert(i + 1, 1, u'\xDE00');
            else if (name[i] >= 0xDC00 && name[i] <= 0xDFFF &&
                     (i == 0 || name[i - 1] < 0xD800 || name[i - 1] > 0xDBFF))
                name[i] = u'z';
        }
        return YString(name.c_str(), static_cast<int32_t>(name.size()));
    }

    YVariant Value() {
        YVariant value;
        // The shift applies to the signed product and is 0 to 39 bits, which spreads the numbers
        // over all widths; from 32 on only 0 or -1 is left.
        const int64_t number = static_cast<int64_t>(m_random()) * (Below(2) ? 1 : -1) >> Below(40);
        switch (Below(7)) {
        case 0:
            // The reader gives integers in the smallest width that holds them.
            if (number == static_cast<int8_t>(number))
                value.SetInt8(static_cast<int8_t>(number));
            else if (number == static_cast<int16_t>(number))
                value.SetInt16(static_cast<int16_t>(number));
            else
                value.SetInt32(static_cast<int32_t>(number));
            break;
        // The lowest bit is set before the shift, so the upper half is never zero and the number
        // never fits 32 bits: 6 becomes 7 << 32.
        case 1: value.SetInt64(static_cast<int64_t>((static_cast<uint64_t>(m_random()) | 1) << 32)); break;
        case 2: value.SetFloat(static_cast<float>(number) / 7.0f); break;
        case 3: value.SetDouble(static_cast<double>(number) / 3.0); break;
        case 4:
        case 5: value.SetText(Name()); break;
        default: {
            // Below(300) can be 0, so empty blocks occur as well, packed and unpacked.
            const Bytes bytes = NoisyBytes(static_cast<std::size_t>(Below(300)), m_random());
            value.SetData(bytes.data(), static_cast<int64_t>(bytes.size()), Below(2) == 0);
        }
        }
        return value;
    }

    std::mt19937 m_random;
};

TEST(YXMLLoader, RandomTreesComeBackFromEveryStoredForm) {
    const Bytes prefix = AsBytes("some bytes before the document\n");
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        YXMLItem tree;
        RandomTree(seed).Fill(tree, 0);
        const std::string expected = Describe(tree);
        const Bytes plain = Saved(tree, false);
        const Bytes compressed = Saved(tree, true);
        YString text;
        tree.SaveToText(text);
        const Bytes dollar = AsBytes(Utf8(text));
        EXPECT_EQ(dollar[0], '$');
        // The fifth form is a "$" line whose decoded bytes are again a "$" line, so the loader has
        // to unwrap it twice.
        const Bytes forms[] = {
            plain,
            compressed,
            dollar,
            Concat(dollar, AsBytes("\nnext line")),
            DollarLine(DollarLine(plain)),
            DollarLine(compressed),
        };
        for (const Bytes& form : forms) {
            EXPECT_EQ(LoadedFrom(form), expected);
            EXPECT_EQ(LoadedFrom(form, prefix), expected);
        }
    }
}

TEST(YXMLLoader, DeepDocumentsLoadAndSaveWithoutRecursion) {
    constexpr int32_t kDepth = 200000;
    YXMLItem root("r");
    YXMLItem* tip = &root;
    // The tree is a single chain, so a call per level in saving, loading or destroying it would
    // need 200000 nested calls.
    for (int32_t i = 0; i < kDepth; ++i) tip = &tip->AppendSubItem("n");
    tip->GetValue().SetInt32(7);
    for (bool compress : {false, true}) {
        YMemoryStream stream;
        root.SaveToStream(stream, compress);
        // Saving leaves the position behind the document.
        stream.Seek(0, YStream::kFromStart);
        YXMLItem back;
        back.LoadFromStream(stream);
        // The root has one direct sub item, so this number is reached only by counting through all
        // levels.
        EXPECT_EQ(back.CountSubItems("n"), kDepth);
        EXPECT_TRUE(back.HasSubItemRecursive("n"));
    }
}

TEST(YXMLLoader, CompressedBombsAndHugeDocumentsAreRejected) {
    ScopedLimits limits(1 << 20, 1000);
    // Two MiB of one byte deflate to a few kilobytes.
    const Bytes bomb = Deflated(Concat(Magic({'X', 'r', 0, 'V', 'b', 0, 0, 0x20, 0}), Bytes(2 << 20, 'a')));
    // The bomb has to be small itself, to show that the limit is on the decompressed size and not
    // on the stored one.
    ASSERT_LT(bomb.size(), 10000u);
    const auto bombError = ThrownBy([&] { LoadedFrom(bomb); });
    EXPECT_EQ(bombError.first,
              "Invalid file contents. The document is larger than 1048576 bytes when decompressed.");
    EXPECT_EQ(bombError.second, 256);

    // The root counts as an element, so 1000 sub items make 1001, one too many. After one is
    // destroyed the document has exactly 1000, and that still loads.
    YXMLItem wide("r");
    for (int i = 0; i < 1000; ++i) wide.AppendSubItem("i");
    EXPECT_EQ(ThrownBy([&] { LoadedFrom(Saved(wide, true)); }).first,
              "Invalid file contents. The document has more than 1000 elements.");
    wide.GetFirstSubItem()->Destroy();
    EXPECT_EQ(LoadedFrom(Saved(wide)), Describe(wide));
}

} // namespace
