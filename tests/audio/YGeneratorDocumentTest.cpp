/*
 * Saves signal generators to XML items and loads them back, checking both what an item holds and
 * what a generator becomes. Serialize handles the whole document and SerializeShapeSettings a
 * block of it; Saving and Loading wrap the item and choose the direction. The tests change
 * settings, save, load into a second or reset generator, and compare fields, active settings or
 * the rendered wave. A load applies and renders by itself, while edits made by hand need
 * ApplySettings and then Regenerate. HasAttribute and HasSubItem come before the GetCached calls,
 * which read what was just found.
 */
#include "GeneratorTestSupport.h"
#include "support/HostFolderSandbox.h"
#include "xml/YXMLAttributeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace audiotest;

namespace {

// Stores the value as text whatever type the loader expects, so a test can feed it "7" for a
// number or "five" for a mark.
void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromCString(text));
    item.SetAttribute(YHashedString(key), v);
}

class Document : public ::testing::Test {
protected:
    // Copies one period out of the generator, so two generators are compared by content and a
    // later render can't change the result.
    std::vector<float> Wave(const YSignalGenerator& g) const {
        return std::vector<float>(g.GetWave(), g.GetWave() + kPeriod);
    }

    // Declared ahead of the generator, so it is set up first and torn down last, and the generator
    // lives wholly inside the sandbox.
    kwtest::HostFolderSandbox sandbox{"generator-document"};
    YSignalGenerator generator;
};

} // namespace

TEST_F(Document, DefaultsSaveAlmostNothingAndAnEmptyElementLoadsThem) {
    YXMLItem saved(YString("value"));
    generator.Serialize(Saving(saved));
    EXPECT_EQ(saved.GetAttributes().GetCount(), 1) << ItemText(saved);
    ASSERT_TRUE(saved.HasAttribute("STEPPRESET"));
    // Reads the attribute the HasAttribute call above found; another lookup in between would
    // change what is cached.
    EXPECT_EQ(saved.GetCachedAttribute().ToInt32(), 0);
    ASSERT_EQ(saved.GetSubItemCount(), 1) << ItemText(saved);
    ASSERT_TRUE(saved.HasSubItem(YString("Zoom")));
    EXPECT_EQ(saved.GetCachedSubItem().GetSubItemCount(), 0);

    // Moves two settings off their defaults first, so the checks below show that a load resets
    // what the element doesn't mention.
    generator.editedSettings.value = 9.0;
    generator.Invert = true;
    YXMLItem empty(YString("value"));
    generator.Serialize(Loading(empty));
    EXPECT_EQ(generator.Mode, 0);
    EXPECT_EQ(generator.activeSettings.value, 5.0);
    EXPECT_FALSE(generator.Invert);
    EXPECT_TRUE(generator.Normalize);
    EXPECT_TRUE(generator.Envelope.IsDefaultWave());
    EXPECT_EQ(generator.StepItemCount, 8);
    // Without the pattern mark, the steps in use read their missing values as 1.0.
    EXPECT_EQ(generator.activeSettings.StepValues[1], 1.0);
    // Step 9 lies past the eight in use and keeps the alternating pattern, where odd steps are
    // -1.0; only the steps in use fall back to 1.0.
    EXPECT_EQ(generator.activeSettings.StepValues[9], -1.0);
    // Loading writes to its source too: the element started empty and now has a Zoom child. Code
    // that loads an item can't count on it staying unchanged.
    EXPECT_EQ(empty.GetSubItemCount(), 1);
    EXPECT_TRUE(empty.HasSubItem(YString("Zoom")));
    EXPECT_FALSE(empty.HasSubItem(YString("Step")));
    EXPECT_FALSE(empty.HasSubItem(YString("Operations")));
}

TEST_F(Document, AShapeModeGeneratorRoundTripsToTheSameWave) {
    YSignalShapeSettings& s = generator.editedSettings;
    s.value = 6.3;
    s.Smoothness = 0.1;
    s.EnvelopeDepth = 0.25;
    s.StepDepth = 0.3;
    s.Phase = 0.125;
    s.Skew = 0.2;
    s.Harmonic[1] = 0.5;
    s.HarmonicPhase[1] = 0.25;
    s.PostEnable = true;
    s.PostScale = 1.5;
    generator.StepItemCount = 5;
    generator.Types[2] = 15;
    s.StepValues[0] = 0.5;
    generator.Fundamental = 0.75;
    generator.Invert = true;
    generator.TransformEnable = true;
    generator.Envelope.ResetToLine(0.0, 0.5);
    // ApplySettings carries the edited settings over to the active ones, and Regenerate renders
    // from those. In the other order the wave would still show the old settings.
    generator.ApplySettings();
    generator.Regenerate();
    YXMLItem saved(YString("value"));
    generator.Serialize(Saving(saved));
    // The mark stands for the untouched alternating pattern. Step 0 is now 0.5 instead of 1.0, so
    // the values have to be stored themselves.
    EXPECT_FALSE(saved.HasAttribute("STEPPRESET"));

    YSignalGenerator loaded;
    loaded.Serialize(Loading(saved));
    // Compares the floats exactly, so the stored settings must come back closely enough to render
    // the identical period. No Regenerate is needed on the loaded generator.
    EXPECT_EQ(Wave(loaded), Wave(generator)) << ItemText(saved);
    EXPECT_EQ(loaded.Types[2], 15);
    EXPECT_EQ(loaded.StepItemCount, 5);
    // Smoothness is kept within its range.
    SetText(saved, "Smoothness", "7");
    loaded.Serialize(Loading(saved));
    EXPECT_EQ(loaded.activeSettings.Smoothness, 1.0);
}

TEST_F(Document, ModeNamesStepPatternsAndOldStepDocuments) {
    struct Case {
        const char* text;
        int32_t mode;
    };
    // The name matches in any letter case, while a number isn't taken as a mode: "1" gives mode 0,
    // as do unknown and empty texts.
    for (const Case& c : {Case{"harmonics", 1}, Case{"1", 0}, Case{"Step", 0}, Case{"", 0}}) {
        YXMLItem item(YString("value"));
        SetText(item, "Mode", c.text);
        generator.Serialize(Loading(item));
        EXPECT_EQ(generator.Mode, c.mode) << c.text;
    }
    // The loads above had no pattern mark and left the steps in use at 1.0; this brings the
    // alternating pattern back before step 6 is changed.
    generator.SetDefaults(false);
    // The first four values follow the pattern, a later one does not.
    generator.StepItemCount = 4;
    generator.editedSettings.StepValues[6] = 0.0;
    YXMLItem saved(YString("value"));
    generator.Serialize(Saving(saved));
    EXPECT_FALSE(saved.HasAttribute("STEPPRESET"));
    ASSERT_TRUE(saved.HasSubItem(YString("Step")));
    YXMLItem& step = saved.GetCachedSubItem();
    // With four steps in use, items 1 and 3 are -1.0 and get written. Item 0 equals the default of
    // 1.0 and is left out, and item 6 is past the count, so its 0.0 is not saved.
    EXPECT_TRUE(step.HasAttribute("Item1"));
    EXPECT_TRUE(step.HasAttribute("Item3"));
    EXPECT_FALSE(step.HasAttribute("Item0"));
    EXPECT_FALSE(step.HasAttribute("Item6"));
    generator.Serialize(Loading(saved));
    // The 0.0 set in step 6 is lost in the round trip: the step comes back as the pattern's 1.0.
    EXPECT_EQ(generator.activeSettings.StepValues[6], 1.0);
    EXPECT_EQ(generator.activeSettings.StepValues[3], -1.0);

    // Eight steps without the preset mark or values are all 1.0; the mark with any value is the
    // pattern; a damaged count reads no further than the 32 steps.
    YXMLItem old(YString("value"));
    old.GetOrAddSubItem(YString("Step"));
    generator.Serialize(Loading(old));
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(generator.activeSettings.StepValues[i], 1.0) << i;
    SetText(old, "STEPPRESET", "five");
    generator.Serialize(Loading(old));
    // The mark counts by its presence, as "five" is no usable number, and it turns the missing odd
    // steps back into -1.0.
    EXPECT_EQ(generator.activeSettings.StepValues[1], -1.0);
    YVariant many;
    many.SetInt32(100000);
    old.GetOrAddSubItem(YString("Step")).SetAttribute("StepItemCount", many);
    EXPECT_NO_THROW(generator.Serialize(Loading(old)));
}

TEST_F(Document, HarmonicsDocumentsKeepTheirTablesAndOlderFormsReadAsZeros) {
    generator.Mode = YSignalGenerator::kModeHarmonics;
    // More than the default of 32, so the count itself has to be stored for the second generator
    // to get it.
    generator.harmonicCount = 40;
    generator.editedHarmonics.magnitudes[3] = 0.5f;
    generator.editedHarmonics.phases[3] = 0.25f;
    generator.editedHarmonics.settings.Slope = 0.125;
    generator.ApplySettings();
    generator.Regenerate();
    YXMLItem saved(YString("value"));
    generator.Serialize(Saving(saved));
    EXPECT_FALSE(saved.HasAttribute("value"));
    EXPECT_FALSE(saved.HasSubItem(YString("Step")));
    YSignalGenerator loaded;
    loaded.Serialize(Loading(saved));
    EXPECT_EQ(loaded.Mode, 1);
    EXPECT_EQ(loaded.harmonicCount, 40);
    // 0.5, 0.25 and 0.125 are exact in binary and short in decimal, so exact comparison holds even
    // through a text form.
    EXPECT_EQ(loaded.activeHarmonics.magnitudes[3], 0.5f);
    EXPECT_EQ(loaded.activeHarmonics.phases[3], 0.25f);
    EXPECT_EQ(loaded.activeHarmonics.settings.Slope, 0.125);
    EXPECT_EQ(Wave(loaded), Wave(generator));

    YXMLItem older(YString("value"));
    SetText(older, "Mode", "Harmonics");
    // Loads into the generator that still holds 40 harmonics, so the zeros and the count of 32
    // show that old contents are replaced, not merged.
    loaded.Serialize(Loading(older));
    EXPECT_EQ(loaded.harmonicCount, 32);
    EXPECT_EQ(loaded.activeHarmonics.magnitudes[0], 0.0f);
    EXPECT_EQ(loaded.activeHarmonics.magnitudes[40], 0.0f);
    // A damaged count never reaches past the table.
    YXMLItem damaged(YString("value"));
    SetText(damaged, "Mode", "Harmonics");
    YVariant count;
    count.SetInt32(5000);
    damaged.GetOrAddSubItem(YString("Harmonics")).SetAttribute("Count", count);
    EXPECT_NO_THROW(loaded.Serialize(Loading(damaged)));
}

TEST_F(Document, PresetReferencesAndSavingOnlyAddsToAnItem) {
    struct Case {
        const char* id;
        const char* storedName;
        const char* name;
    };
    // Without a stored name, the name is what follows the last "~" of the ID: "Bank~Sub~Lead"
    // gives "Lead", and "Pad" is its own name. A stored name wins over that.
    for (const Case& c : {Case{"Bank~Sub~Lead", nullptr, "Lead"}, Case{"Pad", nullptr, "Pad"},
                          Case{"A~B", "Given", "Given"}, Case{"", nullptr, ""}}) {
        YXMLItem item(YString("value"));
        // An empty ID leaves the attribute out altogether, so the last case checks that a load
        // clears the preset set by the case before it.
        if (*c.id) SetText(item, "CurrentPresetID", c.id);
        if (c.storedName) SetText(item, "CurrentPresetName", c.storedName);
        generator.Serialize(Loading(item));
        EXPECT_EQ(Utf8(generator.GetPresetManager().GetCurrentPreset().first), c.name) << c.id;
        EXPECT_EQ(Utf8(generator.GetPresetManager().GetCurrentPreset().second), c.id);
    }
    generator.GetPresetManager().SetCurrentPreset(YString("Lead"), YString("Bank~Lead"));
    YXMLItem item(YString("value"));
    SetText(item, "Invert", "1");
    generator.Serialize(Saving(item));
    ASSERT_TRUE(item.HasAttribute("Invert"));
    EXPECT_EQ(Utf8(item.GetCachedAttribute().ToText()), "1");
    ASSERT_TRUE(item.HasAttribute("CurrentPresetID"));
    // "Lead" is what a load would derive from "Bank~Lead", so the name is not stored.
    EXPECT_FALSE(item.HasAttribute("CurrentPresetName"));

    // Over an older harmonics-mode save, a shape-mode save removes nothing.
    YSignalGenerator older;
    // Two settings off their defaults make this save write Mode and Normalize. The shape-mode save
    // that follows has defaults for both and leaves the old values standing, so a save meant to
    // describe one generator alone needs a fresh item.
    older.Mode = YSignalGenerator::kModeHarmonics;
    older.Normalize = false;
    YXMLItem over(YString("value"));
    older.Serialize(Saving(over));
    generator.Serialize(Saving(over));
    EXPECT_TRUE(over.HasAttribute("Normalize")) << ItemText(over);
    ASSERT_TRUE(over.HasAttribute("Mode"));
    EXPECT_EQ(Utf8(over.GetCachedAttribute().ToText()), "Harmonics");
    EXPECT_TRUE(over.HasSubItem(YString("Harmonics")));
}

TEST_F(Document, TheShapeSettingsBlockAndItsCustomSample) {
    YXMLItem defaults(YString("value"));
    generator.SerializeShapeSettings(Saving(defaults));
    EXPECT_EQ(defaults.GetSubItemCount(), 0) << ItemText(defaults);
    generator.TransformEnable = true;
    YXMLItem transform(YString("value"));
    generator.SerializeShapeSettings(Saving(transform));
    ASSERT_TRUE(transform.HasSubItem(YString("Operations")));
    YXMLItem& operations = transform.GetCachedSubItem();
    // Switching the transform on is enough to bring in the Operations element, with a single
    // attribute and a Transform child.
    EXPECT_EQ(operations.GetAttributes().GetCount(), 1);
    EXPECT_TRUE(operations.HasSubItem(YString("Transform")));

    // A custom sample travels as FLAC, at the precision of 24-bit samples.
    for (int32_t i = 0; i < kPeriod; ++i)
        generator.customSample[i] = static_cast<float>(0.9 * std::sin(2 * M_PI * i / kPeriod));
    // The samples were written straight into the array, so the flag has to be set by hand;
    // SetCustomSample would have set it.
    generator.customSamplePresent = true;
    generator.editedSettings.Depth = 0.5;
    YXMLItem saved(YString("value"));
    generator.SerializeShapeSettings(Saving(saved));
    ASSERT_TRUE(saved.HasSubItem(YString("CustomSample")));
    EXPECT_TRUE(saved.GetCachedSubItem().HasAttribute("flac"));
    YSignalGenerator loaded;
    loaded.SerializeShapeSettings(Loading(saved));
    EXPECT_TRUE(loaded.customSamplePresent);
    EXPECT_EQ(loaded.activeSettings.Depth, 0.5);
    // One step of a 24-bit sample is 2^-23, about 1.2e-7, so a tolerance of 1e-6 allows for
    // rounding but not for a coarser format.
    for (int32_t i = 0; i < kPeriod; i += 7)
        ASSERT_NEAR(loaded.customSample[i], generator.customSample[i], 1e-6) << i;

    // The older raw form: 32768 bytes taken as they are; fewer are refused.
    YXMLItem raw(YString("value"));
    YXMLItem& element = raw.GetOrAddSubItem(YString("CustomSample"));
    std::vector<float> floats(kPeriod, 0.25f);
    // 8192 floats of 4 bytes give the 32768 bytes the raw form requires; the 100 bytes set further
    // down are refused with an exception.
    element.SetValueData(floats.data(), kPeriod * 4, false);
    loaded.SetDefaults(false);
    loaded.SerializeShapeSettings(Loading(raw));
    EXPECT_EQ(loaded.customSample[100], 0.25f);
    // The raw element carries samples but no depth, so the sample is present without being mixed
    // in.
    EXPECT_EQ(loaded.editedSettings.Depth, 0.0);
    element.SetValueData(floats.data(), 100, false);
    EXPECT_EQ(MessageOf([&] { loaded.SerializeShapeSettings(Loading(raw)); }), "Value doesn't have correct format.");

    // A FLAC stream of another length is silence, the sample staying present.
    YSampleBuffer shorter;
    shorter.SetFormat(1, 48000.0, 4096, true);
    // Filled with 0.5 so that any sample copied from the short stream would show in the maximum
    // checked at the end.
    std::fill(shorter.GetChannel(0), shorter.GetChannel(0) + 4096, 0.5f);
    YMemoryStream stream;
    shorter.SaveFLAC(stream);
    YXMLItem short4096(YString("value"));
    YXMLItem& flacElement = short4096.GetOrAddSubItem(YString("CustomSample"));
    flacElement.SetValueData(stream.GetData(), stream.GetSize(), false);
    YVariant yes;
    yes.SetInt8(1);
    // This attribute selects FLAC decoding. Without it the bytes would be taken as the raw form,
    // which has to be 32768 bytes long.
    flacElement.SetAttribute("flac", yes);
    loaded.SerializeShapeSettings(Loading(short4096));
    EXPECT_TRUE(loaded.customSamplePresent);
    EXPECT_EQ(*std::max_element(loaded.customSample.begin(), loaded.customSample.end()), 0.0f);
}

TEST_F(Document, TheEditorsViewTravelsInANestedZoomElement) {
    generator.Zoom.MinX = 0.25;
    generator.Zoom.MaxX = 0.5;
    generator.Zoom.LX = true;
    YXMLItem saved(YString("value"));
    generator.Serialize(Saving(saved));
    ASSERT_TRUE(saved.HasSubItem(YString("Zoom")));
    YXMLItem& zoom = saved.GetCachedSubItem();
    ASSERT_TRUE(zoom.HasSubItem(YString("Zoom")));
    // MinX, MaxX and LX make the three attributes; view values left at their defaults are not
    // written. An untouched view has no inner element at all.
    EXPECT_EQ(zoom.GetCachedSubItem().GetAttributes().GetCount(), 3);

    // Resets the view first, so the values checked below can only have come from the item.
    generator.Zoom = YGraphViewRange{};
    generator.Serialize(Loading(saved));
    EXPECT_EQ(generator.Zoom.MinX, 0.25);
    EXPECT_EQ(generator.Zoom.MaxX, 0.5);
    EXPECT_TRUE(generator.Zoom.LX);
}
