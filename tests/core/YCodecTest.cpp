/*
 * Drives the codecs found by name through block decoding, block encoding, line reading and
 * buffered writing. ScriptedStream supplies given bytes and records each write, while
 * BufferedStream puts a buffer of chosen capacity in front of it. Many cases repeat the same data
 * with several capacities, since the result must not depend on where a buffer happens to end. When
 * output is checked as a whole, the stream's bytes come first and the pending ones after them. The
 * last test covers the registry: spellings and aliases that lead to a codec, and the exception for
 * names that do not.
 */
#include "core/codecs/YCodec.h"

#include "core/YException.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

namespace {

const YCodec& Ascii() { return YCodec::FindByName(""); }
const YCodec& Utf8() { return YCodec::FindByName("utf-8"); }
const YCodec& Utf16() { return YCodec::FindByName("utf-16"); }

std::u16string Decode(const YCodec& codec, const Bytes& bytes) {
    return Text(codec.DecodeBuffer(BlockOf(bytes)));
}

TEST(YUTF8Codec, LinesDecodeAsBlocksDo) {
    // Line reading feeds the decoder byte by byte, across refills of a small buffer.
    const Bytes bytes = {0xC0, 0x80, 0x62, 0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80, 0x80, 0xF0, 0x9F,
                         0x98, 0x80, 0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0xC3, 0x41, 0x0A, 0xE2, 0x82};
    // The overlong C0 80, the encoded surrogate ED A0 80 and F4 90 80 80, which lies beyond
    // U+10FFFF, become one U+FFFD each. The mark EF BB BF and the unfinished E2 82 at the end give
    // nothing. C3 41 is a broken sequence that takes the 41 with it and yields a single U+0001.
    const std::u16string first = u"\uFFFD"
                                 u"b\uFFFD\uFFFD\xD83D\xDE00\u00e9\x01";
    EXPECT_EQ(Decode(Utf8(), bytes), first + u"\n");
    // The unfinished E2 82 after the line feed does not count as a second line.
    EXPECT_EQ(ReadLines(Utf8(), bytes, 3, 2), std::vector<std::u16string>{first});
}

TEST(YUTF8Codec, EveryCharacterSurvivesTheRoundTrip) {
    std::u16string all;
    for (char32_t c = 1; c < 0x10000; ++c) {
        // U+FEFF is skipped because the decoder drops it, and the surrogates because they are no
        // characters on their own.
        if (c != 0xFEFF && (c < 0xD800 || c > 0xDFFF)) all.push_back(static_cast<char16_t>(c));
    }
    // A step one short of 0x400 lowers the last ten bits by one each time, so the low surrogate
    // changes along with the high one while only a sample of the range is tested.
    for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x3FF) {
        if (c >= 0x10FE01 && c <= 0x10FEFF) continue; // raw bytes carried in private-use characters
        // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset within the shifted value.
        // For U+1F600 the shift gives 0x7D, so the high half is D83D, and the low ten bits 0x200
        // give DE00.
        all.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
        all.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
    const YBuffer bytes = Utf8().EncodeBuffer(TextOf(all), false);
    EXPECT_EQ(Text(Utf8().DecodeBuffer(bytes)), all);
}

TEST(YASCIICodec, EightBitConversions) {
    const struct {
        char16_t character;
        uint8_t byte;
    } cases[] = {{u'\u00e9', 0xE9}, {u'\u0106', 0x43}, {u'\u4e2d', 0x2D}, {u'\u0439', 0x38}};
    // U+00E9 fits into eight bits and stays. U+0106 loses its accent and becomes C, 0x43. U+4E2D
    // has no accent to lose and is cut to its low byte 0x2D. U+0439 first becomes its base letter
    // U+0438 and is then cut to 0x38.
    for (const auto& c : cases) {
        EXPECT_EQ(BytesOf(Ascii().EncodeBuffer(TextOf(std::u16string(1, c.character)), false)),
                  Bytes{c.byte});
    }
    // The argument asks for a closing zero; without it an empty text gives no bytes at all.
    EXPECT_EQ(BytesOf(YString("ab").To8Bit(true)), (Bytes{0x61, 0x62, 0x00}));
    EXPECT_EQ(BytesOf(YString().To8Bit(false)), Bytes{});

    // Writing cuts without the accent look-up.
    ScriptedStream stream;
    BufferedStream buffered(stream, 16);
    Ascii().WriteText(buffered.buffer, TextOf(u"\u0106\u00e9"));
    EXPECT_EQ(buffered.Pending(), (Bytes{0x06, 0xE9}));

    EXPECT_EQ(Decode(Ascii(), {0x61, 0xE9, 0x00, 0x62}), u"a\u00e9");
    EXPECT_EQ(Ascii().GetName().GetNarrowText(), std::string("ascii"));
}

TEST(YUTF16Codec, UnitsWithoutMarksInBlocks) {
    // Units are stored low byte first: 61 00 is U+0061 and 3D D8 is U+D83D.
    EXPECT_EQ(Decode(Utf16(), {0x61, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x62}),
              u"a\xD83D\xDE00"); // odd byte ignored
    // A zero unit ends the text, so the 62 00 after it is not decoded. The single zero byte within
    // 61 00 does not.
    EXPECT_EQ(Decode(Utf16(), {0x61, 0x00, 0x00, 0x00, 0x62, 0x00}), u"a");
    EXPECT_EQ(Decode(Utf16(), {0x61}), u"");
    EXPECT_EQ(BytesOf(Utf16().EncodeBuffer(TextOf(u"a\u20ac"), true)),
              (Bytes{0x61, 0x00, 0xAC, 0x20, 0x00, 0x00}));
    // An 8-bit text is widened, each character becoming a unit with a zero high byte.
    EXPECT_EQ(BytesOf(Utf16().EncodeBuffer(YString("\xe9"), false)), (Bytes{0xE9, 0x00}));
}

TEST(YUTF16Codec, StreamsStartWithTheByteOrderMark) {
    ScriptedStream written;
    Utf16().WriteHeader(written);
    // The mark goes out as two writes of one byte each, and the comparison fixes that split as
    // well as the bytes.
    EXPECT_EQ(written.writes, (std::vector<Bytes>{{0xFF}, {0xFE}}));

    ScriptedStream good({0xFF, 0xFE, 0x61});
    EXPECT_NO_THROW(Utf16().ReadHeader(good));
    uint8_t next = 0;
    // ReadHeader must consume exactly the two bytes of the mark, so the next byte read is the
    // first of the text.
    EXPECT_EQ(good.Read(&next, 1), 1);
    EXPECT_EQ(next, 0x61);

    // Two bytes that are not the mark give code 0; a stream that ends before the second byte gives
    // code 256.
    const struct {
        Bytes bytes;
        const char* message;
        int32_t code;
    } failures[] = {
        {{0xFE, 0xFF}, "Invalid UTF8 header.", 0},
        {{0xEF, 0xBB}, "Invalid UTF8 header.", 0},
        {{0xFF}, "Could not read the required data from stream.", 256},
        {{}, "Could not read the required data from stream.", 256},
    };
    for (const auto& f : failures) {
        ScriptedStream stream(f.bytes);
        try {
            Utf16().ReadHeader(stream);
            // Reached only when ReadHeader did not throw.
            ADD_FAILURE() << f.message;
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.GetMessage()), Text(YString::FromLiteral(f.message)));
            EXPECT_EQ(e.GetCode(), f.code);
        }
    }
    // The other codecs have no mark: they neither read nor write a byte.
    for (const YCodec* codec : {&Ascii(), &Utf8()}) {
        ScriptedStream stream({0xEF, 0xBB, 0xBF});
        codec->ReadHeader(stream);
        codec->WriteHeader(stream);
        EXPECT_TRUE(stream.writes.empty());
        EXPECT_EQ(stream.Read(&next, 1), 1);
    }
}

TEST(YCodecLines, LinesEndAtLineFeedsOrZerosAndDropCarriageReturns) {
    // A carriage return vanishes even inside a line, so 61 0D 62 reads as ab. A last line without
    // a line end still counts when it holds characters, as cd does, while nothing after the final
    // line end adds no empty line.
    const struct {
        Bytes bytes;
        std::vector<std::u16string> lines;
    } cases[] = {
        {{0x61, 0x62, 0x0D, 0x0A, 0x63, 0x64}, {u"ab", u"cd"}},
        {{0x0A, 0x0A}, {u"", u""}},
        {{0x61, 0x0D, 0x62, 0x00, 0x63, 0x0A}, {u"ab", u"c"}},
        {{0x0D}, {}}, // a last line with nothing but a carriage return is no line
        {{}, {}},
    };
    for (const YCodec* codec : {&Ascii(), &Utf8(), &YCodec::FindByName("windows-1252")}) {
        for (const auto& c : cases) {
            // Capacity 1 forces a refill for every byte, while 1024 takes each input whole.
            for (int32_t capacity : {1, 3, 1024}) EXPECT_EQ(ReadLines(*codec, c.bytes, capacity), c.lines);
        }
    }
}

TEST(YCodecLines, CharactersOfEveryCodecSpanRefills) {
    const struct {
        const YCodec* codec;
        Bytes bytes;
        std::vector<std::u16string> lines;
    } cases[] = {
        {&Utf8(),
         {0xC3, 0xA9, 0x0A, 0xF0, 0x9F, 0x98, 0x80, 0x0D, 0x0A, 0xEF, 0xBB, 0xBF, 0x7A},
         {u"\u00e9", u"\xD83D\xDE00", u"z"}},
        {&Utf8(),
         {0xC3, 0x0A, 0x61, 0x0A},
         {u"\x01"
          u"a"}}, // a broken sequence consumes the byte that broke it
        {&Utf16(), {0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x3D, 0xD8, 0x00, 0xDE}, {u"a", u"\xD83D\xDE00"}},
        {&Utf16(), {0x0A, 0x00, 0x62, 0x00, 0x00, 0x00, 0x63}, {u"", u"b"}}, // an odd last byte is no unit
        {&Ascii(), {0xE9, 0x0A}, {u"\u00e9"}},
    };
    for (const auto& c : cases) {
        // A four-byte sequence does not fit into the buffer at capacities 1 to 3, so a character
        // begun before a refill has to be finished after it.
        for (int32_t capacity : {1, 2, 3, 1024}) {
            for (int64_t piece : {int64_t{1}, INT64_MAX})
                EXPECT_EQ(ReadLines(*c.codec, c.bytes, capacity, piece), c.lines) << capacity << " " << piece;
        }
    }
}

TEST(YCodecLines, LongLastLineWithoutLineEndComesWhole) {
    const Bytes bytes(200, 0x71);
    EXPECT_EQ(ReadLines(Utf8(), bytes, 16), std::vector<std::u16string>{std::u16string(200, u'q')});
    Bytes wide;
    for (int i = 0; i < 200; ++i) wide.insert(wide.end(), {0x71, 0x00});
    // Seven bytes are three units and a half, so the end of the buffer can fall inside a unit.
    EXPECT_EQ(ReadLines(Utf16(), wide, 7), std::vector<std::u16string>{std::u16string(200, u'q')});
}

TEST(YCodecWriting, FullBuffersGoToTheStreamOneByteEarly) {
    ScriptedStream stream;
    BufferedStream buffered(stream, 4);
    Ascii().WriteText(buffered.buffer, "abc");
    EXPECT_TRUE(stream.writes.empty());
    EXPECT_EQ(buffered.Pending(), (Bytes{'a', 'b', 'c'}));
    // Three bytes are pending in a buffer of four. The fourth character sends them out first
    // instead of filling the last place, and then waits alone.
    Ascii().WriteText(buffered.buffer, "d");
    EXPECT_EQ(stream.writes, std::vector<Bytes>{(Bytes{'a', 'b', 'c'})});
    EXPECT_EQ(buffered.Pending(), Bytes{'d'});

    // UTF-16 keeps room for a whole unit: capacity 5 holds two units.
    ScriptedStream wide;
    BufferedStream wideBuffered(wide, 5);
    Utf16().WriteText(wideBuffered.buffer, "abc");
    EXPECT_EQ(wide.writes, std::vector<Bytes>{(Bytes{'a', 0, 'b', 0})});
    EXPECT_EQ(wideBuffered.Pending(), (Bytes{'c', 0}));
}

TEST(YCodecWriting, BuffersTooSmallForOneUnitPassItStraightOn) {
    // A one-byte buffer (as for reading reply headers) cannot hold a UTF-16 unit; a buffer of
    // nothing cannot hold a byte. Neither may be written past its end.
    const struct {
        const YCodec* codec;
        int32_t capacity;
        Bytes bytes;
    } cases[] = {
        {&Utf16(), 1, {'a', 0, 'b', 0, 0x0A, 0}},
        {&Utf16(), 0, {'a', 0, 'b', 0, 0x0A, 0}},
        {&Utf8(), 0, {'a', 'b', 0x0A}},
        {&Utf8(), 1, {'a', 'b', 0x0A}},
    };
    for (const auto& c : cases) {
        ScriptedStream stream;
        BufferedStream buffered(stream, c.capacity);
        c.codec->WriteLine(buffered.buffer, "ab");
        // How the bytes are split between stream and buffer differs with the capacity, so only
        // their joined sequence is compared.
        Bytes all = stream.Written();
        const Bytes pending = buffered.Pending();
        all.insert(all.end(), pending.begin(), pending.end());
        EXPECT_EQ(all, c.bytes) << c.capacity;
    }
}

TEST(YCodecWriting, LinesEndWithOneLineFeed) {
    const struct {
        const YCodec* codec;
        Bytes bytes;
    } cases[] = {
        {&Utf16(), {0x78, 0x00, 0x0A, 0x00}},
        {&Utf8(), {0x78, 0x0A}},
        {&Ascii(), {0x78, 0x0A}},
    };
    for (const auto& c : cases) {
        ScriptedStream stream;
        BufferedStream buffered(stream, 64);
        // The line feed is encoded like any other character, which makes it 0A 00 in UTF-16, and
        // no carriage return is added.
        c.codec->WriteLine(buffered.buffer, "x");
        EXPECT_EQ(buffered.Pending(), c.bytes);
    }
}

TEST(YCodecWriting, WrittenUTF8EqualsTheEncodedBlock) {
    // Long enough to be written in several slices, with pairs placed across slice boundaries.
    std::u16string text;
    for (int i = 0; i < 600; ++i) text += (i % 85 == 0) ? u"\xD83D\xDE00" : u"\u00e9";
    text += u"\xD83D"; // an unpaired high surrogate at the very end is dropped
    // A high surrogate followed by another one drops both, so a low one after them is dropped
    // too; runs of high surrogates around the 256th unit must not pair differently in slices.
    const std::u16string highs = u"\xD83D\xD83E";
    // With 254 letters the two high surrogates are units 254 and 255 counted from 0, and the low
    // one starts the next 256. With 253 letters the first two highs cancel out and D83F pairs with
    // DE00 across that boundary. A run of 300 highs drops out two by two and leaves the low one
    // alone, so it is dropped too; of 301 the last one is left over and forms U+1F600 with it.
    const std::u16string texts[] = {
        text,
        std::u16string(254, u'a') + highs + u"\xDE00" + u"b",
        std::u16string(253, u'a') + highs + u"\xD83F\xDE00" + u"b",
        std::u16string(255, u'a') + highs + u"\xDE00" + u"b",
        std::u16string(300, u'\xD83D') + u"\xDE00" + u"b",
        std::u16string(301, u'\xD83D') + u"\xDE00" + u"b",
        u"a" + std::u16string(511, u'\xD83D') + u"\xDE00" + u"b",
    };
    for (const std::u16string& each : texts) {
        const YString source = TextOf(each);
        // Capacity 2 is smaller than the four bytes of a pair, while 4096 holds each of these
        // texts completely.
        for (int32_t capacity : {2, 100, 4096}) {
            ScriptedStream stream;
            BufferedStream buffered(stream, capacity);
            Utf8().WriteText(buffered.buffer, source);
            Bytes all = stream.Written();
            const Bytes pending = buffered.Pending();
            all.insert(all.end(), pending.begin(), pending.end());
            EXPECT_EQ(all, BytesOf(Utf8().EncodeBuffer(source, false))) << capacity << " " << each.size();
        }
    }
}

TEST(YCodecWriting, WriteUTF8CopiesWhatFitsAndWritesTheRestDirectly) {
    ScriptedStream stream;
    BufferedStream buffered(stream, 8);
    YString("ab").WriteUTF8(buffered.buffer, true);
    EXPECT_TRUE(stream.writes.empty());
    EXPECT_EQ(buffered.Pending(), (Bytes{'a', 'b', 0}));
    TextOf(u"\u00e9\u00e9\u00e9").WriteUTF8(buffered.buffer, false); // 3 + 6 bytes do not fit in 8
    // The pending bytes go out first to keep the order. The six new ones would fit into the
    // emptied buffer, yet they follow as a write of their own and the buffer stays empty.
    EXPECT_EQ(stream.writes, (std::vector<Bytes>{{'a', 'b', 0}, {0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9}}));
    EXPECT_EQ(buffered.buffer.count, 0);
}

TEST(YCodecRegistry, FixedNamesAndCodePageNames) {
    EXPECT_EQ(&YCodec::FindByName(""), &Ascii());
    for (const char* name : {"utf8", "UTF-8", "Utf8", "utf-8"})
        EXPECT_EQ(Text(YCodec::FindByName(YString::FromLiteral(name)).GetName()), u"utf8") << name;
    for (const char* name : {"utf16", "Utf16", "UTF-16"})
        EXPECT_EQ(Text(YCodec::FindByName(YString::FromLiteral(name)).GetName()), u"utf16") << name;

    // The look-up ignores case and maps aliases to one codec that reports its own name: iso-8859-1
    // gives windows-1252, and KOI8-RU gives KOI8-U.
    const struct {
        const char* name;
        const char16_t* codec;
    } pages[] = {
        {"iso-8859-1", u"windows-1252"}, {"CP1251", u"windows-1251"},
        {"KOI8-RU", u"KOI8-U"},          {"koi8-r", u"KOI8-R"},
        {"ISO 8859-8-I", u"ISO-8859-8"}, {"apple roman", u"Apple Roman"},
        {"HP-ROMAN8", u"roman8"},        {"Iso-8859-10:1992", u"ISO-8859-10"},
    };
    for (const auto& p : pages)
        EXPECT_EQ(Text(YCodec::FindByName(YString::FromLiteral(p.name)).GetName()), p.codec);

    // The name ascii is not found, although the ASCII codec reports it as its own name. A trailing
    // space is not trimmed either, so the last entry fails, and the message repeats the name as it
    // was given.
    for (const char* name : {"latin1", "ascii", "koi8", "utf-32", "windows-1252 "}) {
        try {
            YCodec::FindByName(YString::FromLiteral(name));
            ADD_FAILURE() << name;
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.GetMessage()),
                      u"No codec found for encoding " + Text(YString::FromLiteral(name)) + u".");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

} // namespace
