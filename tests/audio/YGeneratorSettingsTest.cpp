/*
 * Checks the numbered list helpers and the harmonics block of the generator: what gets written,
 * what missing or odd values read as, how sample paths are resolved, and how randomizing moves the
 * settings. The list tests work on plain arrays and call the helpers directly. The block tests
 * save from one generator and load into another, or into the same one after overwriting a field.
 * The randomizing tests share the program's random state with the generator, so they read that
 * state just before the call they measure.
 */
#include "GeneratorTestSupport.h"
#include "audio/generator/YNumberedLists.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/codecs/HostPath.h"
#include "core/values/YRandomState.h"
#include "support/HostFolderSandbox.h"
#include "xml/YXMLAttributeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace audiotest;

namespace {

int32_t AttributeCount(const YXMLItem& item) { return item.GetAttributes().GetCount(); }

} // namespace

TEST(NumberedLists, WriteOnlyWhatDiffersAndReadDefaultsBack) {
    YXMLItem item(YString("Step"));
    // The third value differs from the default 1.0 by 1e-11, which counts as equal. Only 0.5 is
    // stored, and the third reads back as exactly 1.0.
    double values[3] = {1.0, 0.5, 1.0 + 1e-11};
    SerializeDoubleArray(Saving(item), values, 3, "Item", 0, 1.0);
    EXPECT_EQ(AttributeCount(item), 1);
    ASSERT_TRUE(item.HasAttribute("Item1"));
    // Filled with 9 so that a missing attribute must actively write the default; an element
    // skipped by the load would stay 9.
    double loaded[3] = {9, 9, 9};
    SerializeDoubleArray(Loading(item), loaded, 3, "Item", 0, 1.0);
    EXPECT_EQ(loaded[0], 1.0);
    EXPECT_EQ(loaded[1], 0.5);
    EXPECT_EQ(loaded[2], 1.0);
    // Doubles come back through their text form: 12 significant digits.
    double precise[1] = {0.123456789012345};
    // The number after the name is the index of the first element, so a one-element list starting
    // at 5 is stored as "P5".
    SerializeDoubleArray(Saving(item), precise, 1, "P", 5, 0.0);
    ASSERT_TRUE(item.HasAttribute("P5"));
    SerializeDoubleArray(Loading(item), precise, 1, "P", 5, 0.0);
    EXPECT_EQ(precise[0], 0.123456789012);

    // Int lists: the leading digits of a text, a child element of the older form winning.
    YXMLItem types(YString("Types"));
    int32_t written[4] = {0, 3, 0, -2};
    SerializeIntArray(Saving(types), written, 4, "Types", 0, 0);
    // The default here is 0, so the 3 and the -2 are stored as Types1 and Types3 and the zeros are
    // left out.
    EXPECT_EQ(AttributeCount(types), 2);
    YVariant text;
    text.SetText(YString("12ab"));
    types.SetAttribute("Types2", text);
    text.SetText(YString("1.5"));
    types.SetAttribute("Types0", text);
    // Types3 now exists both as an attribute holding -2 and as a child holding 7, which shows
    // which of the two is preferred.
    YXMLItem& older = types.GetOrAddSubItem(YString("Types3"));
    YVariant seven;
    seven.SetInt32(7);
    older.SetAttribute("value", seven);
    int32_t read[4] = {};
    SerializeIntArray(Loading(types), read, 4, "Types", 0, 0);
    // "1.5" stops at the point and gives 1, and "12ab" stops at the letter and gives 12.
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[1], 3);
    EXPECT_EQ(read[2], 12);
    EXPECT_EQ(read[3], 7);
    // An older child without its "value" is refused by name.
    types.GetOrAddSubItem(YString("Types4"));
    int32_t five[5] = {};
    EXPECT_EQ(MessageOf([&] { SerializeIntArray(Loading(types), five, 5, "Types", 0, 0); }),
              "Could not find required attribute (value).");
    // Elements read before the failure keep their loaded values: a load that throws leaves the
    // array partly filled.
    EXPECT_EQ(five[3], 7);

    // Float lists write everything and read tiny values as 0.
    YXMLItem floats(YString("F"));
    // This helper takes no default, so even 0.0 is stored. 0.0000004 comes back as 0.
    float f[3] = {0.0f, 0.25f, 0.0000004f};
    SerializeFloatArray(Saving(floats), f, 3, "X", 0);
    EXPECT_EQ(AttributeCount(floats), 3);
    // One element longer than what was stored and filled with ones, so the last check shows that a
    // missing float becomes 0.
    float back[4] = {1, 1, 1, 1};
    SerializeFloatArray(Loading(floats), back, 4, "X", 0);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[1], 0.25f);
    EXPECT_EQ(back[2], 0.0f);
    EXPECT_EQ(back[3], 0.0f);
}

namespace {

class GeneratorBlocks : public ::testing::Test {
protected:
    kwtest::HostFolderSandbox sandbox{"generator-blocks"};
    YSignalGenerator generator;
};

} // namespace

TEST_F(GeneratorBlocks, TheHarmonicsGeneratorBlockRoundTripsAndWritesItsDefaultsSparingly) {
    YXMLItem defaults(YString("Harmonics"));
    generator.SerializeHarmonicsGenerator(Saving(defaults));
    const char* const always[] = {"Harmonicity", "Slope", "Fullness", "FundamentalMinimum", "SampleRatio", "Seed",
                                  "SamplePosition", "SampleFilePath"};
    // The count of eight together with the eight names checked next means that no other attribute
    // is written for a default generator.
    EXPECT_EQ(AttributeCount(defaults), 8) << ItemText(defaults);
    for (const char* key : always) EXPECT_TRUE(defaults.HasAttribute(YHashedString(key))) << key;
    EXPECT_EQ(defaults.GetSubItemCount(), 0);

    YHarmonicsGeneratorSettings& p = generator.editedHarmonics.settings;
    p.Harmonicity = -0.25;
    p.Clean = 0.3;
    // Wider than 32 bits, so a seed cut to an int on the way out or in would fail the comparison.
    generator.Seed = 0x123456789ll;
    generator.SampleAveraging = 2.5;
    generator.DetectionMode = 1;
    generator.SampleFilePath = YString("/music/a.wav");
    generator.SampleAvailable = true;
    // Fills the whole table of 256, although the saving generator has 32 harmonics in use and
    // stores just those.
    for (int32_t i = 0; i < 256; ++i) generator.SampleMagnitudes[i] = i / 256.0f, generator.SamplePhases[i] = 0.5f;
    YXMLItem saved(YString("Harmonics"));
    generator.SerializeHarmonicsGenerator(Saving(saved));

    YSignalGenerator other;
    // Makes the load ask for 256 harmonics while 32 were stored, so the missing ones have to be
    // filled with zeros.
    other.harmonicCount = 256;
    other.SerializeHarmonicsGenerator(Loading(saved));
    EXPECT_EQ(other.editedHarmonics.settings.Harmonicity, -0.25);
    EXPECT_EQ(other.editedHarmonics.settings.Clean, 0.3);
    // The active copy matches without a call to ApplySettings, so loading this block applies the
    // settings as well.
    EXPECT_EQ(other.activeHarmonics.settings.Clean, 0.3);
    EXPECT_EQ(other.Seed, 0x123456789ll);
    EXPECT_EQ(other.SampleAveraging, 2.5);
    EXPECT_EQ(other.DetectionMode, 1);
    EXPECT_EQ(Utf8(other.SampleFilePath), "/music/a.wav");
    EXPECT_TRUE(other.SampleAvailable);
    // 32 harmonics were stored: the rest reads as 0.
    EXPECT_EQ(other.SampleMagnitudes[31], 31 / 256.0f);
    EXPECT_EQ(other.SampleMagnitudes[32], 0.0f);
    EXPECT_EQ(other.SamplePhases[40], 0.0f);

    // Detection mode names ignore case; unknown names are the default.
    struct Case {
        const char* text;
        int32_t mode;
    };
    // "Slow" and the empty text both end at 2, the default, while "quick" is recognized as 0
    // whatever its letter case.
    for (const Case& c : {Case{"accurate BY detection", 1}, Case{"quick", 0}, Case{"Slow", 2}, Case{"", 2}}) {
        YXMLItem item(YString("Harmonics"));
        YVariant v;
        v.SetText(YString::FromCString(c.text));
        item.SetAttribute("DetectionMode", v);
        other.SerializeHarmonicsGenerator(Loading(item));
        EXPECT_EQ(other.DetectionMode, c.mode) << c.text;
        // The item says nothing about availability, so the true left by the earlier load must be
        // cleared.
        EXPECT_FALSE(other.SampleAvailable);
    }
    // Available without the blocks: zeros, and two empty sub-items appear.
    YXMLItem bare(YString("Harmonics"));
    YVariant one;
    one.SetInt8(1);
    bare.SetAttribute("SampleAvailable", one);
    other.SerializeHarmonicsGenerator(Loading(bare));
    EXPECT_EQ(other.SampleMagnitudes[0], 0.0f);
    EXPECT_EQ(bare.GetSubItemCount(), 2);
}

TEST_F(GeneratorBlocks, SamplePathsAreStoredAsTheyAre) {
    // Building a std::string from a null pointer is undefined, hence the test of getenv first. An
    // unset variable becomes an empty string and ends the test at the assertion.
    const std::string home = std::getenv("KW_HOME_DIR") ? std::getenv("KW_HOME_DIR") : "";
    ASSERT_FALSE(home.empty());
    // The path below the home folder is the telling case: it is written out in full and not
    // shortened to the "~/" form, which a load also accepts.
    for (const std::string& path : {home + "/Music/loop.wav", std::string("/mnt/samples/loop.wav"),
                                    std::string("loop.wav")}) {
        generator.SampleFilePath = YString::FromCString(path.c_str());
        YXMLItem saved(YString("Harmonics"));
        generator.SerializeHarmonicsGenerator(Saving(saved));
        ASSERT_TRUE(saved.HasAttribute("SampleFilePath"));
        EXPECT_EQ(Utf8(saved.GetCachedAttribute().ToText()), path);
        // Emptied before loading, so the path compared next has to come from the item.
        generator.SampleFilePath = YString();
        generator.SerializeHarmonicsGenerator(Loading(saved));
        EXPECT_EQ(Utf8(generator.SampleFilePath), path);
    }
}

// A sample kept relative to a home folder whose name is no valid UTF-8 (here Latin-1) is found again.
TEST_F(GeneratorBlocks, SamplePathsBelowAHomeThatIsNoUTF8ComeBackToTheSameFile) {
    const std::string home = std::getenv("KW_HOME_DIR") ? std::getenv("KW_HOME_DIR") : "";
    ASSERT_FALSE(home.empty());
    // The hex escape ends at the "m", which is no hex digit. Byte 0xF6 followed by "m" can't be
    // valid UTF-8. The folder is not created here, so the load has to join the path without
    // finding the file.
    const std::string latin = home + "/h\xF6me";
    setenv("KW_HOME_DIR", latin.c_str(), 1);
    YXMLItem saved(YString("Harmonics"));
    YVariant stored;
    stored.SetText(YString("~/loop.wav"));
    saved.SetAttribute("SampleFilePath", stored);
    generator.SampleFilePath = YString();
    generator.SerializeHarmonicsGenerator(Loading(saved));
    // Put back before the check, so the host path must be recovered from the loaded text itself
    // and not from the variable as it now stands.
    setenv("KW_HOME_DIR", home.c_str(), 1);
    // Compared as host bytes, because a UTF-8 text can't hold the folder's name as it is.
    EXPECT_EQ(ToHostPath(generator.SampleFilePath), latin + "/loop.wav");
}

// A stored sample path that is already absolute, or only a name, loads as itself; only "~/" is
// joined to the home folder.
TEST_F(GeneratorBlocks, StoredSamplePathsLoadAsThemselvesUnlessBelowHome) {
    const std::string home = std::getenv("KW_HOME_DIR") ? std::getenv("KW_HOME_DIR") : "";
    ASSERT_FALSE(home.empty());
    const std::pair<const char*, std::string> cases[] = {{"~/Music/loop.wav", home + "/Music/loop.wav"},
                                                         {"/mnt/samples/loop.wav", "/mnt/samples/loop.wav"},
                                                         {"/", "/"},
                                                         {"loop.wav", "loop.wav"},
                                                         {"~loop.wav", "~loop.wav"}};
    for (const auto& [stored, loaded] : cases) {
        YXMLItem item(YString("Harmonics"));
        YVariant value;
        value.SetText(YString::FromCString(stored));
        item.SetAttribute("SampleFilePath", value);
        // A value that matches none of the cases, so a load that left the field alone would be
        // noticed.
        generator.SampleFilePath = YString("before");
        generator.SerializeHarmonicsGenerator(Loading(item));
        EXPECT_EQ(Utf8(generator.SampleFilePath), loaded) << stored;
    }
}

TEST_F(GeneratorBlocks, RandomizingMovesWithinRangesOrDrawsAnew) {
    YHarmonicsGeneratorSettings& p = generator.editedHarmonics.settings;
    const int64_t seed = generator.Seed;
    p.Harmonicity = 1.0;
    p.Fullness = 3.0; // out of range: pulled back in even by a move of 0
    // Taken directly before the call, since any other draw in between would shift the expected
    // state.
    const uint64_t state = GetRandomState().GetState();
    generator.Randomize(0.0);
    EXPECT_EQ(p.Harmonicity, 1.0);
    EXPECT_EQ(p.Fullness, 1.0);
    // Ten draws, as one jump of the program's generator.
    const uint64_t jumped = (state * 19927021227657ull + 0x7455BFB52A42ull) & ((uint64_t{1} << 48) - 1);
    // The draws are used up even for a move of 0, so the amount doesn't change where the random
    // sequence stands afterwards.
    EXPECT_EQ(GetRandomState().GetState(), jumped);
    for (int32_t round = 0; round < 50; ++round) {
        // Set back in each round so that moves don't add up: from 1.0, a move of 0.1 may reach
        // down to 0.9, and the upper limit stops it at 1.0.
        p.Harmonicity = 1.0;
        generator.Randomize(0.1);
        EXPECT_GE(p.Harmonicity, 0.9);
        EXPECT_LE(p.Harmonicity, 1.0);
    }
    // The limit between moving and drawing anew lies between this amount and 0.9999999999 below:
    // this one keeps the seed, the other replaces it.
    generator.Randomize(0.9999999998);
    EXPECT_EQ(generator.Seed, seed);
    int32_t sharpenedOff = 0;
    for (int32_t round = 0; round < 200; ++round) {
        generator.Randomize(0.9999999999);
        EXPECT_NE(p.Sharpen, 0.0);
        sharpenedOff += p.Sharpen == -1.0;
        EXPECT_GE(p.Harmonicity, -1.0);
        EXPECT_LE(p.Harmonicity, 1.0);
        EXPECT_GE(p.Slope, -1.0);
    }
    // The bounds lie 40 either side of 100. For an even chance over 200 rounds the standard
    // deviation is about 7, so a failure by luck is very unlikely.
    EXPECT_GT(sharpenedOff, 60);
    EXPECT_LT(sharpenedOff, 140);
    EXPECT_NE(generator.Seed, seed);
}

TEST_F(GeneratorBlocks, PresetRandomizingOnlyActsInHarmonicsMode) {
    const YHarmonicsGeneratorSettings before = generator.editedHarmonics.settings;
    const std::vector<float> wave(generator.GetWave(), generator.GetWave() + 8192);
    generator.RandomizePreset();
    EXPECT_EQ(generator.editedHarmonics.settings.Slope, before.Slope);
    generator.Mode = YSignalGenerator::kModeHarmonics;
    generator.RandomizePreset();
    // 1024 bytes are the 256 floats of the table: the drawn magnitudes have reached the active
    // table without a call to ApplySettings.
    EXPECT_EQ(std::memcmp(generator.activeHarmonics.magnitudes, generator.editedHarmonics.magnitudes, 1024), 0);
    // The wave is still the one copied at the start, so randomizing a preset changes the tables
    // but does not render; that takes a Regenerate.
    EXPECT_EQ(std::vector<float>(generator.GetWave(), generator.GetWave() + 8192), wave);
}
