/*
 * Tests fonts from single glyphs up to the system font list. Faces are checked against an outside
 * rendering library and against faces built from the file's bytes in memory, which share nothing
 * with those opened by path. The FreeType reference count shows when faces are shared and when
 * they are released. The list tests work on copied fonts in temporary folders, and there the order
 * of steps matters: a first list scans and writes the cache, which later ones read or reject.
 */
#include "FontTestSupport.h"

#include "core/YException.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/fonts/YFontList.h"
#include "gui/drawing/fonts/YFreeType.h"
#include "system/streams/YFileStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

using namespace fonttest;

namespace {

// Only the path is filled in, which is enough to open a face directly without the font list.
YSystemFontDescriptor Descriptor(const std::string& path) { return YSystemFontDescriptor{"", 0, 0, Text(path), 0}; }

// "advance x,y,v ..." per code, the pixels relative to the pen on the baseline.
std::string DescribeGlyph(const YGlyph& glyph) {
    // Zero pixels are skipped, so empty borders of a mask make no difference. With a left bearing
    // of 1 and a top bearing of 12, a mask's first pixel of value 200 is written as 1,-12,200;
    // rows above the baseline are negative.
    std::ostringstream out;
    out << glyph.advance;
    if (glyph.mask)
        for (int32_t y = 0; y < glyph.mask->GetHeight(); ++y)
            for (int32_t x = 0; x < glyph.mask->GetWidth(); ++x)
                if (const int v = glyph.mask->ByteAt(x, y))
                    out << ' ' << glyph.leftBearing + x << ',' << y - glyph.topBearing << ',' << v;
    return out.str();
}

} // namespace

// A Python script renders the same characters and prints a metrics line, followed by one line per
// character with its code, its advance and its pixels in the form DescribeGlyph produces. The
// characters stand in single quotes on the shell command line, so the list must not contain one.
TEST(YFontFace, GlyphsAndMetricsMatchTheImagingLibrary) {
    const std::string characters = "AgWj.,%@1Q";
    YFontFace face(Descriptor(kRoboto), 16, 0);
    std::istringstream oracle(Capture(std::string(KW_PYTHON) + " " + KW_SOURCE_DIR +
                                      "/tests/gui/drawing/fonts/glyph_oracle.py " + kRoboto + " 16 '" + characters +
                                      "'"));
    std::string word;
    int ascent = 0, descent = 0;
    oracle >> word >> ascent >> descent;
    // If the script could not run, the word is empty and the test stops here instead of comparing
    // nothing.
    ASSERT_EQ(word, "metrics");
    EXPECT_EQ(face.GetAscent(), ascent);
    EXPECT_EQ(face.GetDescent(), descent);
    EXPECT_GE(face.GetLineHeight(), ascent + descent);
    std::string line;
    // The extraction above leaves the end of the metrics line unread; without this the loop would
    // take that remainder for a glyph.
    std::getline(oracle, line);
    int checked = 0;
    while (std::getline(oracle, line)) {
        std::istringstream fields(line);
        uint32_t code = 0;
        fields >> code;
        std::string rest;
        std::getline(fields, rest);
        // Reading the code stops before the blank that follows it, so the rest of the line begins
        // with a blank and the description needs one too.
        EXPECT_EQ(" " + DescribeGlyph(face.GetGlyph(code)), rest) << "code " << code;
        ++checked;
    }
    // Guards against output that ends early, which the loop alone would accept.
    EXPECT_EQ(checked, static_cast<int>(characters.size()));
}

// Glyphs are returned by reference and stay at the same address while further ones are loaded, so
// equal addresses prove that the cache was used. A code without a glyph still yields a reference,
// to an empty entry, and callers need no null check for the glyph itself, only for its mask.
TEST(YFontFace, GlyphCacheKeepsOneGlyphPerCodeAndEmptyOnesForMissingCodes) {
    YFontFace face(Descriptor(kDejaVu), 12, 0);
    const YGlyph& a = face.GetGlyph('a');
    EXPECT_EQ(&a, &face.GetGlyph('a'));
    ASSERT_NE(a.mask, nullptr);
    EXPECT_GT(a.advance, 0);
    // Above 255 the glyphs come from the bucket map; codes sharing a bucket stay apart.
    const YGlyph& euro = face.GetGlyph(0x20AC);
    const YGlyph& other = face.GetGlyph(0x20AC + 64);
    EXPECT_EQ(&euro, &face.GetGlyph(0x20AC));
    EXPECT_NE(&euro, &other);
    ASSERT_NE(euro.mask, nullptr);
    // A code the face lacks: neither pixels nor metrics.
    const YGlyph& missing = face.GetGlyph(0xE123);
    EXPECT_EQ(missing.mask, nullptr);
    EXPECT_EQ(missing.advance, 0);
    // A space has an advance but no pixels.
    EXPECT_EQ(face.GetGlyph(' ').mask, nullptr);
    EXPECT_GT(face.GetGlyph(' ').advance, 0);
}

// Insert returns the index at which the entry was placed. After 700, 300, 900 and 500 the order is
// 300, 500, 700, 900; then 100 goes to 0, and 800 goes to 4, between 700 and 900.
TEST(YGlyphMapBucket, InsertKeepsCodeOrderAndFindsEveryEntry) {
    YGlyphMapBucket bucket;
    const uint32_t codes[] = {700, 300, 900, 500, 100, 800};
    const int32_t positions[] = {0, 0, 2, 1, 0, 4};
    for (int i = 0; i < 6; ++i) {
        auto glyph = std::make_unique<YGlyph>();
        // The advance carries the code, so that a look-up returning a neighbour's glyph is
        // noticed.
        glyph->advance = static_cast<int32_t>(codes[i]);
        EXPECT_EQ(bucket.Insert(codes[i], std::move(glyph)), positions[i]) << codes[i];
    }
    for (uint32_t code : codes) {
        ASSERT_NE(bucket.Find(code), nullptr);
        EXPECT_EQ(bucket.Find(code)->advance, static_cast<int32_t>(code));
    }
    // 600 lies between two stored codes, so the search has to compare the code it lands on and not
    // just return the nearest position.
    EXPECT_EQ(bucket.Find(600), nullptr);
}

// The fitting length is the number of characters that fit the width, wherever that ends. The
// wrapped length goes back to the last blank if a word would be cut. It counts that blank, but the
// width it reports leaves it out.
TEST(YFontFace, MeasuresFitsAndWrapsTextLines) {
    YFontFace face(Descriptor(kRoboto), 16, 0);
    const int32_t ab = face.GetTextWidth("ab");
    const int32_t abcd = face.GetTextWidth("ab cd");
    const int32_t abcdBlank = face.GetTextWidth("ab cd ");
    EXPECT_EQ(face.GetTextWidth("ab\x01"), ab); // control characters add nothing
    EXPECT_EQ(face.GetTextWidth("AB"), face.GetTextWidth("ab", true));
    struct Case {
        const char* text;
        int32_t width;
        int32_t fitting;
        int32_t wrapped;
        int32_t wrappedWidth;
    };
    // The widths come from measured texts, so the cases don't depend on exact pixel values. In the
    // second one, one pixel less than "ab cd" lets "ab c" fit, 4 characters, and wrapping falls
    // back to "ab ", 3 characters with the width of "ab".
    const Case cases[] = {
        {"ab cd ef", abcdBlank + 1, 6, 6, abcd}, // "ab cd " fits; the wrap takes the blank along
        {"ab cd ef", abcd - 1, 4, 3, ab},        // inside "cd": back to after "ab "
        {"abcdef", ab, 2, 2, ab},                // no blank: inside the word
        {"ab\ncd", 1000, 3, 3, ab},              // the line feed ends the line and is counted
        {"ab", 0, 0, 0, 0},
        {"", 50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t used = -1;
        EXPECT_EQ(face.GetFittingLength(Text(c.text), c.width, used), c.fitting) << c.text << " " << c.width;
        EXPECT_EQ(face.GetWrappedLength(Text(c.text), c.width, used), c.wrapped) << c.text << " " << c.width;
        // Both calls write to the same variable, so this sees the width from the wrapping call.
        EXPECT_EQ(used, c.wrappedWidth) << c.text;
    }
    YSize size;
    face.MeasureText(size, "ab cd\nab");
    // The size takes the widest line and one line height per line, the line feed starting a second
    // one.
    EXPECT_EQ(size, (YSize{abcd, 2 * face.GetLineHeight()}));
}

// Advances are stored in 64ths of a pixel, and each is cut to whole pixels before it is added.
// Three advances of 620 give 9 + 9 + 9 = 27, while cutting only the sum, 1860 / 64, would give 29.
// Measuring must cut in the same place as GetAdvance, or widths and positions would drift apart.
TEST(YFontFace, TextWidthIsTheSumOfItsGlyphsWholePixelAdvances) {
    YFontFace face(Descriptor(kRoboto), 16, 0);
    const std::u16string wide = u"Tab\tW\u00e9\u0142\u2014q\x01";
    int32_t expected = 0;
    for (const char16_t code : wide)
        if (code >= 32 || code == u'\t') expected += face.GetGlyph(code).advance / 64;
    YString text;
    text.AssignUnits(wide.data(), static_cast<int32_t>(wide.size()));
    // Asked twice: the first answer fills what the second reads.
    EXPECT_EQ(face.GetTextWidth(text), expected);
    EXPECT_EQ(face.GetTextWidth(text), expected);
    // A borrowed 8-bit text reads its bytes as Latin-1, and the flag upper-cases a-z only.
    EXPECT_EQ(face.GetTextWidth("Tab\tW\xe9"), face.GetTextWidth(text.Mid(0, 6)));
    EXPECT_EQ(face.GetTextWidth("ab\xe9", true), face.GetTextWidth("AB\xe9"));
    EXPECT_EQ(face.GetAdvance(u'q', true), face.GetGlyph(u'Q').advance / 64);
    EXPECT_EQ(face.GetAdvance(u'\x02'), 0);
}

// Bad data and a missing file both fail in the constructor, so a face that exists has been opened
// successfully.
TEST(YFontFace, UnreadableFontDataThrows) {
    std::vector<uint8_t> junk(1000, 0x42);
    EXPECT_THROW(YFontFace(std::move(junk), 0, 12, 0), YException);
    EXPECT_THROW(YFontFace(Descriptor("/nonexistent/font.ttf"), 12, 0), YException);
}

namespace {

// Creates the folders within the name, as in "r/Roboto-Bold.ttf", and replaces an existing file,
// which the test with a changed font file relies on.
void CopyFont(const std::string& from, const YTempFolder& folder, const std::string& name) {
    fs::create_directories(fs::path(folder / name).parent_path());
    fs::copy_file(from, folder / name, fs::copy_options::overwrite_existing);
}

} // namespace

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The faces' glyphs, asked for in turns so that each load follows one of another face, against
// faces that have the font file to themselves.
void ExpectSameGlyphs(const std::vector<YFontFace*>& faces, const std::vector<YFontFace*>& own) {
    // The faces are matched by index, so both lists need the same length and order. The code loop
    // is the outer one on purpose: sizes sharing one FreeType face must set their own size and
    // slant again before each load, and going through one face at a time would hide a forgotten
    // reset.
    for (const uint32_t code : {u'A', u'g', u'W', u'j', u'%', u'@', u'Q', u'\xE9', u'\x20AC', u' '})
        for (size_t i = 0; i < faces.size(); ++i)
            EXPECT_EQ(DescribeGlyph(faces[i]->GetGlyph(code)), DescribeGlyph(own[i]->GetGlyph(code)))
                << "face " << i << " code " << code;
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i]->GetAscent(), own[i]->GetAscent()) << i;
        EXPECT_EQ(faces[i]->GetDescent(), own[i]->GetDescent()) << i;
        EXPECT_EQ(faces[i]->GetLineHeight(), own[i]->GetLineHeight()) << i;
    }
}

} // namespace

// Two sizes, a slanted face and one with its own width are opened from one path and add a single
// library reference together. When all faces are gone, the count is back where it began.
TEST(YFontFace, SizesOfOneFileShareItsFaceAndDrawAsFacesOfTheirOwn) {
    const int32_t before = yfreetype::GetLibraryReferences();
    {
        YFontFace small(Descriptor(kDejaVu), 12, 0), large(Descriptor(kDejaVu), 18, 0),
            slanted(Descriptor(kDejaVu), 12, 0, true), wide(Descriptor(kDejaVu), 14, 20);
        // Counted before the in-memory faces are made, so that only the four opened by path are
        // measured.
        EXPECT_EQ(yfreetype::GetLibraryReferences(), before + 1);
        YFontFace ownSmall(FileBytes(kDejaVu), 0, 12, 0), ownLarge(FileBytes(kDejaVu), 0, 18, 0),
            ownSlanted(FileBytes(kDejaVu), 0, 12, 0, true), ownWide(FileBytes(kDejaVu), 0, 14, 20);
        ExpectSameGlyphs({&small, &large, &slanted, &wide}, {&ownSmall, &ownLarge, &ownSlanted, &ownWide});
    }
    EXPECT_EQ(yfreetype::GetLibraryReferences(), before);
}

// The first face must keep drawing from the old font although its path now holds another one,
// while a face opened later has to see the new content. Most glyphs are requested only after the
// replacement, so this covers loading from the old data as well as cached glyphs.
TEST(YFontFace, AFontFileChangedOnDiskIsOpenedAfresh) {
    YTempFolder fonts("kw-fonts-changed");
    CopyFont(kDejaVu, fonts, "Face.ttf");
    const YSystemFontDescriptor descriptor = Descriptor(fonts / "Face.ttf");
    YFontFace before(descriptor, 14, 0);
    CopyFont(kRoboto, fonts, "Face.ttf");
    YFontFace after(descriptor, 16, 0);
    YFontFace ownBefore(FileBytes(kDejaVu), 0, 14, 0), ownAfter(FileBytes(kRoboto), 0, 16, 0);
    ExpectSameGlyphs({&before, &after}, {&ownBefore, &ownAfter});
}

TEST(YFont, LoadsFromAStreamAndReleasesTheFace) {
    const int32_t before = yfreetype::GetLibraryReferences();
    {
        YFont font;
        YFileStream stream(Text(kDejaVu), YFileStream::kRead);
        font.LoadFromStream(stream, false, false, 14, 0);
        ASSERT_NE(font.GetFace(), nullptr);
        EXPECT_EQ(font.GetFace()->GetHeight(), 14);
        EXPECT_EQ(yfreetype::GetLibraryReferences(), before + 1);
        // Clear has to give the reference back at once, while the font object and the stream are
        // still alive.
        font.Clear();
        EXPECT_EQ(font.GetFace(), nullptr);
        EXPECT_EQ(yfreetype::GetLibraryReferences(), before);
    }
}

// Four list objects' worth of conditions meet here: subfolders are searched, a corrupt font is
// counted as skipped, and a file with another extension is not counted at all. Entries are sorted
// by family, then bold, then italic.
TEST(YFontList, ScansSortsCachesAndRescansWhenAFileChanges) {
    YTempFolder fonts("kw-fonts-scan"), cache("kw-fonts-cache");
    CopyFont(kRobotoFolder + "Roboto-Bold.ttf", fonts, "r/Roboto-Bold.ttf");
    CopyFont(kRobotoFolder + "Roboto-Italic.ttf", fonts, "r/Roboto-Italic.ttf");
    CopyFont(kRoboto, fonts, "r/Roboto-Regular.ttf");
    CopyFont(kDejaVu, fonts, "DejaVuSans.ttf");
    std::ofstream(fonts / "Broken.ttf") << "not a font at all";
    std::ofstream(fonts / "readme.txt") << "ignored";
    {
        YFontList list(Text(fonts.Path()), Text(cache.Path()));
        ASSERT_EQ(list.GetCount(), 4);
        EXPECT_FALSE(list.WasReadFromCache());
        EXPECT_EQ(list.GetSkippedFileCount(), 1); // the corrupt file is skipped, nothing more
        const char* order[][3] = {{"DejaVu Sans", "0", "0"}, {"Roboto", "0", "0"}, {"Roboto", "0", "1"},
                                  {"Roboto", "1", "0"}};
        for (int i = 0; i < 4; ++i) {
            const YSystemFontDescriptor d = list.Get(i);
            EXPECT_EQ(d.family.CompareNoCase(Text(order[i][0])), 0) << i;
            EXPECT_EQ(d.bold, order[i][1][0] - '0') << i;
            EXPECT_EQ(d.italic, order[i][2][0] - '0') << i;
        }
        EXPECT_TRUE(fs::exists(cache / "SystemFonts11.cache"));
        EXPECT_TRUE(fs::exists(cache / "SystemFonts11all.cache"));
    }
    {
        // A second start takes the cache; a font file made unreadable proves nothing is opened.
        fs::permissions(fonts / "DejaVuSans.ttf", fs::perms::none);
        YFontList list(Text(fonts.Path()), Text(cache.Path()));
        EXPECT_EQ(list.GetCount(), 4);
        EXPECT_TRUE(list.WasReadFromCache());
        // The file must be readable again before the next list, which rescans and would otherwise
        // skip it.
        fs::permissions(fonts / "DejaVuSans.ttf", fs::perms::owner_read | fs::perms::owner_write);
    }
    // Removing one font is enough to make the cache stale, so the next list scans again and finds
    // 3.
    fs::remove(fonts / "r/Roboto-Italic.ttf");
    {
        YFontList list(Text(fonts.Path()), Text(cache.Path()));
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_FALSE(list.WasReadFromCache());
        YSystemFontDescriptor found;
        // Starts as true so that the first look-up has to write false itself.
        bool shear = true;
        // Names match by letters and digits whatever their case.
        ASSERT_TRUE(list.Find("ro-BOTO", true, false, found, shear));
        EXPECT_EQ(found.bold, 1);
        EXPECT_FALSE(shear);
        // The italic face is gone: the upright one is slanted instead.
        ASSERT_TRUE(list.Find("Roboto", false, true, found, shear));
        EXPECT_EQ(found.italic, 0);
        EXPECT_EQ(found.bold, 0);
        EXPECT_TRUE(shear);
        EXPECT_TRUE(list.Find("dejavusans", true, false, found, shear)); // no bold: the regular face
        EXPECT_EQ(found.bold, 0);
        EXPECT_FALSE(list.Find("Nope", false, false, found, shear));
    }
}

// A font in a folder whose name is no UTF-8 (here Latin-1) is found, loaded and taken from the
// cache again on the next start.
TEST(YFontList, FindsAFontInAFolderWhoseNameIsNoUTF8) {
    YTempFolder fonts("kw-fonts-latin"), cache("kw-fonts-latin-cache");
    CopyFont(kRoboto, fonts, "caf\xE9/Roboto-Regular.ttf");
    // The loop value is also the expected result: the first pass scans and writes the cache, the
    // second reads it. Opening the found path both times shows that its bytes survive the scan and
    // the cache.
    for (const bool cached : {false, true}) {
        YFontList list(Text(fonts.Path()), Text(cache.Path()));
        YSystemFontDescriptor found;
        bool shear = true;
        ASSERT_TRUE(list.Find("Roboto", false, false, found, shear));
        EXPECT_EQ(list.WasReadFromCache(), cached);
        EXPECT_NO_THROW(YFontFace(found, 12, 0));
    }
}

// Fonts with the same description share one face, compared here by address, and the case of the
// name does not matter. A different weight gets a face of its own.
TEST(YFont, SetDescriptionSharesSystemFacesAndThrowsForUnknownFaces) {
    YTempFolder fonts("kw-fonts-system"), data("kw-fonts-data");
    CopyFont(kRoboto, fonts, "Roboto-Regular.ttf");
    CopyFont(kRobotoFolder + "Roboto-Bold.ttf", fonts, "Roboto-Bold.ttf");
    // Both variables are set before the first SetDescription, so that the names are looked up
    // among the copied fonts. The last argument replaces a value already set outside the test.
    setenv("KW_FONTS_DIR", fonts.Path().c_str(), 1);
    setenv("KW_USER_DATA_DIR", data.Path().c_str(), 1);
    YFont font, other;
    font.SetDescription(YFontDescription{"Roboto", 1, 0, 1, 16, 0});
    YFontFace* face = font.GetFace();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->GetPath().FindNoCase("Roboto-Bold") >= 0);
    font.SetDescription(YFontDescription{"roboto", 1, 0, 1, 16, 0});
    EXPECT_EQ(font.GetFace(), face);
    other.SetDescription(YFontDescription{"Roboto", 1, 0, 1, 16, 0});
    EXPECT_EQ(other.GetFace(), face);
    other.SetDescription(YFontDescription{"Roboto", 0, 0, 1, 16, 0});
    EXPECT_NE(other.GetFace(), face);
    try {
        font.SetDescription(YFontDescription{"Nope", 0, 0, 1, 16, 0});
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().CompareNoCase("Could not find font \"Nope\"."), 0);
    }
    EXPECT_EQ(font.GetFace(), face); // a failed look-up keeps the loaded face
    unsetenv("KW_FONTS_DIR");
    unsetenv("KW_USER_DATA_DIR");
}
