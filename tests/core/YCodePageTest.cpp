/*
 * Checks the code pages against tables decoded by Python, in both directions. LoadPythonPages
 * reads the tables from a data file whose order has to match the page indexes, ExpectedCharacter
 * lays the listed deviations over them, and the decoding and encoding tests compare every page
 * with the result. Further tests cover bytes and characters without a counterpart, the bucket
 * order of the reverse map, and its release and rebuilding. The tests that release the registry or
 * the maps run in child processes, so the state shared with the other tests stays as it was.
 */
#include "core/codecs/YCodePage.h"

#include "core/YException.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

namespace {

// Python's decoding of bytes 80 to FF of one page; nothing where Python has no character.
struct PythonPage {
    std::string name;
    // Indexed by the byte minus 0x80, so byte 0xA4 is found at index 0x24.
    std::optional<char16_t> characters[128];
};

// Each data line holds a page name and 128 cells, each either a hexadecimal code unit or ----,
// which leaves the optional empty. A file that cannot be opened yields no pages, and the size
// assertion in EveryPageDecodesAsPythonDoes then fails.
std::vector<PythonPage> LoadPythonPages() {
    std::ifstream file(std::string(KW_TEST_DATA_DIR) + "/code_page_vectors.txt");
    std::vector<PythonPage> pages;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        PythonPage page;
        fields >> page.name;
        // Fields are split at white space, so a name with a space in it, such as Apple Roman, has
        // to stand in the file as Apple_Roman.
        for (auto& name : page.name) name = name == '_' ? ' ' : name;
        for (auto& character : page.characters) {
            std::string cell;
            fields >> cell;
            if (cell != "----") character = static_cast<char16_t>(std::stoul(cell, nullptr, 16));
        }
        pages.push_back(page);
    }
    return pages;
}

// Where the pages knowingly differ from Python's current tables: older editions of two
// standards, and HP Roman-8 without control characters.
const std::map<std::pair<std::string, int>, char16_t>& Deviations() {
    // Built on the first call and shared afterwards. U+FFFD here means that the page leaves the
    // byte undefined.
    static const std::map<std::pair<std::string, int>, char16_t> deviations = [] {
        std::map<std::pair<std::string, int>, char16_t> d = {
            {{"ISO-8859-7", 0xA4}, u'\uFFFD'}, {{"ISO-8859-7", 0xA5}, u'\uFFFD'},
            {{"ISO-8859-7", 0xAA}, u'\uFFFD'}, {{"ISO-8859-8", 0xAF}, u'\u203E'},
            {{"ISO-8859-8", 0xFD}, u'\uFFFD'}, {{"ISO-8859-8", 0xFE}, u'\uFFFD'},
        };
        for (int byte = 0x80; byte < 0xA0; ++byte) d[{"roman8", byte}] = u'\uFFFD';
        return d;
    }();
    return deviations;
}

// A deviation wins over Python's table, and a byte without a character there becomes U+FFFD. The
// byte must lie in 0x80 to 0xFF: 0x80 reads index 0, and a lower one would index before the array.
char16_t ExpectedCharacter(const PythonPage& page, int byte) {
    const auto deviation = Deviations().find({page.name, byte});
    if (deviation != Deviations().end()) return deviation->second;
    return page.characters[byte - 0x80].value_or(u'\uFFFD');
}

// With false no closing zero is appended, so the result holds the encoded characters alone.
Bytes Encode(const YCodec& codec, const std::u16string& text) {
    return BytesOf(codec.EncodeBuffer(TextOf(text), false));
}

TEST(YCodePageCodec, EveryPageDecodesAsPythonDoes) {
    const std::vector<PythonPage> pages = LoadPythonPages();
    // An assertion rather than an expectation, because the loop below indexes pages up to
    // kCodePageCount.
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(ycodec::kCodePageCount));
    Bytes high;
    for (int byte = 0x80; byte < 0x100; ++byte) high.push_back(static_cast<uint8_t>(byte));
    for (int32_t index = 0; index < ycodec::kCodePageCount; ++index) {
        const PythonPage& page = pages[static_cast<std::size_t>(index)];
        const YCodec& codec = YCodec::FindByName(YString::FromCString(page.name.c_str()));
        // Compares addresses: the look-up by name and the one by index must give the same codec
        // object. This also ties the order of the data file to the page indexes.
        EXPECT_EQ(&codec, &ycodec::GetCodePageCodec(index)) << page.name;
        EXPECT_EQ(Text(codec.GetName()), Text(YString::FromCString(page.name.c_str())));

        std::u16string expected;
        for (int byte = 0x80; byte < 0x100; ++byte) expected.push_back(ExpectedCharacter(page, byte));
        EXPECT_EQ(Text(codec.DecodeBuffer(BlockOf(high))), expected) << page.name;
        // A buffer of 7 cannot hold the 128 bytes, so the line has to be put together over many
        // refills.
        EXPECT_EQ(ReadLines(codec, high, 7), std::vector<std::u16string>{expected}) << page.name;
    }
}

TEST(YCodePageCodec, EveryCharacterOfEveryPageEncodesToItsByte) {
    for (const PythonPage& page : LoadPythonPages()) {
        const YCodec& codec = YCodec::FindByName(YString::FromCString(page.name.c_str()));
        std::u16string text;
        Bytes bytes;
        // Byte 0 is left out because a zero ends a text in decoding: 41 00 42 gives just A.
        for (int byte = 1; byte < 0x100; ++byte) {
            const char16_t character =
                byte < 0x80 ? static_cast<char16_t>(byte) : ExpectedCharacter(page, byte);
            // Several undefined bytes can share U+FFFD, which encodes to only one of them, so they
            // cannot be compared byte for byte.
            if (character == u'\uFFFD') continue;
            text.push_back(character);
            bytes.push_back(static_cast<uint8_t>(byte));
        }
        EXPECT_EQ(Encode(codec, text), bytes) << page.name;

        // Written through a small buffer the bytes are the same.
        ScriptedStream stream;
        BufferedStream buffered(stream, 5);
        codec.WriteText(buffered.buffer, TextOf(text));
        Bytes written = stream.Written();
        const Bytes pending = buffered.Pending();
        // What is still in the buffer was written last, so it goes after the bytes that have
        // reached the stream.
        written.insert(written.end(), pending.begin(), pending.end());
        EXPECT_EQ(written, bytes) << page.name;
    }
}

TEST(YCodePageCodec, UndefinedBytesAndMissingCharacters) {
    const YCodec& western = YCodec::FindByName("windows-1252");
    EXPECT_EQ(Text(western.DecodeBuffer(BlockOf({0x80, 0x41}))), u"\u20ac"
                                                                 u"A");
    EXPECT_EQ(Text(western.DecodeBuffer(BlockOf({0x81}))), u"\uFFFD");
    EXPECT_EQ(Text(western.DecodeBuffer(BlockOf({0x41, 0x00, 0x42}))), u"A");
    EXPECT_EQ(Encode(western, u"\u20ac"), Bytes{0x80});
    // A character the page lacks is dropped, with no substitute byte in its place.
    EXPECT_EQ(Encode(western, u"\u4e2d"), Bytes{});
    EXPECT_EQ(Encode(western, u"A\u4e2d"
                              u"B"),
              (Bytes{0x41, 0x42}));
    EXPECT_EQ(BytesOf(western.EncodeBuffer(YString("\xe9"), true)),
              (Bytes{0xE9, 0x00})); // 8-bit texts are Latin-1

    // U+FFFD stands for every undefined byte and encodes to one of them.
    const Bytes replacement = Encode(western, u"\uFFFD");
    // Which of the undefined bytes is chosen stays open; it only has to be one byte that decodes
    // to U+FFFD again.
    ASSERT_EQ(replacement.size(), 1u);
    EXPECT_EQ(Text(western.DecodeBuffer(BlockOf(replacement))), u"\uFFFD");

    const YCodec& cyrillic = YCodec::FindByName("KOI8-R");
    EXPECT_EQ(&cyrillic, &ycodec::GetCodePageCodec(0));
    EXPECT_EQ(Encode(cyrillic, u"\u0430"), Bytes{0xC1});
    EXPECT_EQ(Text(cyrillic.DecodeBuffer(BlockOf({0xC1}))), u"\u0430");
    // This page has U+203E at 0xAF, so U+00AF has no byte and is dropped: two characters give one
    // byte.
    EXPECT_EQ(Encode(YCodec::FindByName("ISO-8859-8"), u"\u203e\u00af"), Bytes{0xAF});
}

TEST(YCodePageCodec, ControlCharactersOfTheC1RangeAreMissingWhereThePageLacksThem) {
    // These pages put printable characters on the bytes 0x80 to 0x9F, so U+0080 to U+009F have no
    // byte there: encoding drops them like any other missing character and never passes the low
    // byte through (U+0085 must not become the ellipsis 0x85 of windows-1252).
    for (const YCodec* codec : {&YCodec::FindByName("windows-1252"), &YCodec::FindByName("KOI8-R")}) {
        for (char16_t c = 0x80; c <= 0x9F; ++c)
            EXPECT_EQ(Encode(*codec, std::u16string(u"A") + c + u"B"), (Bytes{0x41, 0x42})) << int(c);
    }
}

TEST(YCodePageCodec, ReverseMapSpreadsOverBucketsInCharacterOrder) {
    const YCodePageCodec& page = ycodec::GetCodePageCodec(19); // windows-1252
    const YCharByteMap& map = page.GetReverseMap();
    EXPECT_TRUE(page.HasReverseMap());
    // One entry for each byte from 0x80 to 0xFF, the undefined ones included.
    EXPECT_EQ(map.GetCount(), 128);
    EXPECT_EQ(map.GetBucketCount(), 32);
    for (int32_t b = 0; b < map.GetBucketCount(); ++b) {
        const auto& bucket = map.GetBucket(b);
        for (int32_t i = 0; i < bucket.GetCount(); ++i) {
            // The low five bits of the character choose the bucket: U+20AC & 31 is 12, so the euro
            // sign sits in bucket 12.
            EXPECT_EQ(bucket[i].key & 31, b);
            if (i > 0) {
                // Equal neighbours are allowed because U+FFFD is the key of more than one
                // undefined byte.
                EXPECT_LE(bucket[i - 1].key, bucket[i].key);
            }
        }
    }
}

// The child reports through its exit code, since an expectation failing inside it would not reach
// the parent process.
TEST(YCodePageCodec, ReleaseEmptiesTheRegistryForGood) {
    // Run in a child process: the release is for the end of the program.
    EXPECT_EXIT(
        {
            const YCodec& cyrillic = YCodec::FindByName("KOI8-R");
            const auto& page = ycodec::GetCodePageCodec(0);
            (void)cyrillic.EncodeBuffer(TextOf(u"\u0430"), false);
            ycodec::ReleaseCodecRegistry();
            bool ok = !page.HasReverseMap();
            try {
                // Has to throw, because the released registry no longer finds the page. Getting to
                // the next line means that no exception came.
                YCodec::FindByName("KOI8-R");
                ok = false;
            } catch (const YException&) {
            }
            ok = ok && &YCodec::FindByName("utf-8") != nullptr;
            // A codec found before the release still encodes, building its map again.
            ok = ok && BytesOf(cyrillic.EncodeBuffer(TextOf(u"\u0430"), false)) == Bytes{0xC1} &&
                 page.HasReverseMap();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Eight threads look up one page and encode with it at the same time. A map count of 128
// afterwards shows that racing builders did not enter the characters twice.
TEST(YCodePageCodec, ThreadsFindingAndEncodingFirstAgree) {
    EXPECT_EXIT(
        {
            // Maps built before the fork are released so the threads race to build them.
            for (int32_t i = 0; i < ycodec::kCodePageCount; ++i)
                ycodec::GetCodePageCodec(i).ReleaseReverseMap();
            std::vector<std::thread> threads;
            std::vector<int> results(8, 0);
            for (int t = 0; t < 8; ++t) {
                // Odd threads use the alias and even ones the full name, which must lead to equal
                // results. Each thread writes only its own int in results, so the vector needs no
                // lock, and it is read after all threads are joined.
                threads.emplace_back([t, &results] {
                    const YCodec& codec =
                        YCodec::FindByName(t % 2 ? YString("cp1251") : YString("windows-1251"));
                    results[static_cast<std::size_t>(t)] =
                        BytesOf(codec.EncodeBuffer(TextOf(u"\u0416\u0436"), false)) == Bytes{0xC6, 0xE6};
                });
            }
            for (auto& thread : threads) thread.join();
            const bool ok = ycodec::GetCodePageCodec(18).GetReverseMap().GetCount() == 128 &&
                            std::count(results.begin(), results.end(), 1) == 8;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
