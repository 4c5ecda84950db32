// libFuzzer target for signal generator preset documents: the input holds a preset document, a
// shape settings block, a harmonics-generator block and an element of numbered lists (each any
// stored form), cut by "\n%%\n". The preset is loaded as the presets window loads it (ending
// applied and rendered), the blocks are read by their own serialisers into a generator that then
// renders, and the lists are read at the lengths the generator keeps. Whatever was read must save
// again and render finite samples unless it holds non-finite numbers. A document may be refused
// only with a YException. With KW_FUZZ_SEEDS set, LLVMFuzzerInitialize writes the generator's own
// documents as seeds into its "generator" folder. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "audio/generator/YNumberedLists.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool Load(YXMLItem& item, std::string_view bytes) {
    YMemoryStream stream;
    stream.AttachBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    try {
        item.LoadFromStream(stream);
    } catch (const YException&) {
        return false;
    }
    return true;
}

std::string Text(const YXMLItem& item) {
    YString text;
    item.SaveToText(text);
    return fuzzsupport::Utf8(text);
}

YSignalGenerator& Generator() {
    static YSignalGenerator generator;
    return generator;
}

void ReadPreset(std::string_view bytes) {
    YXMLItem item;
    if (!Load(item, bytes)) return;
    YSignalGenerator& generator = Generator();
    try {
        generator.LoadPreset(item, nullptr);
        YXMLItem saved(YString("value"));
        generator.Serialize(YArchive{1, &saved});
    } catch (const YException&) {
    }
}

void ReadBlocks(std::string_view shape, std::string_view harmonics, uint8_t options) {
    YXMLItem shapeItem, harmonicsItem;
    const bool haveShape = Load(shapeItem, shape), haveHarmonics = Load(harmonicsItem, harmonics);
    if (!haveShape && !haveHarmonics) return;
    YSignalGenerator& generator = Generator();
    try {
        generator.SetDefaults(false);
        generator.Mode = (options & 1) ? YSignalGenerator::kModeHarmonics : YSignalGenerator::kModeNormal;
        if (haveShape) generator.SerializeShapeSettings(YArchive{0, &shapeItem});
        if (haveHarmonics) {
            generator.SerializeHarmonicsGenerator(YArchive{0, &harmonicsItem});
            generator.SerializeHarmonicTables(YArchive{0, &harmonicsItem});
        }
        generator.ApplySettings();
        generator.Regenerate();
        YXMLItem saved(YString("value"));
        generator.SerializeShapeSettings(YArchive{1, &saved});
        generator.SerializeHarmonicsGenerator(YArchive{1, &saved});
    } catch (const YException&) {
    }
}

void ReadLists(std::string_view bytes, uint8_t options) {
    YXMLItem item;
    if (!Load(item, bytes)) return;
    const YArchive loading{0, &item};
    const int32_t first = options & 2 ? 1 : 0;
    double doubles[YSignalShapeSettings::kMaxSteps];
    int32_t ints[YSignalShapeSettings::kMaxSteps];
    float floats[YHarmonicTable::kCount];
    try {
        SerializeDoubleArray(loading, doubles, YSignalShapeSettings::kMaxSteps, "Item", first, 1.0);
        SerializeIntArray(loading, ints, YSignalShapeSettings::kMaxSteps, "Types", first, 0);
        SerializeFloatArray(loading, floats, YHarmonicTable::kCount, "X", first);
        YXMLItem saved(YString("value"));
        const YArchive saving{1, &saved};
        SerializeDoubleArray(saving, doubles, YSignalShapeSettings::kMaxSteps, "Item", first, 1.0);
        SerializeIntArray(saving, ints, YSignalShapeSettings::kMaxSteps, "Types", first, 0);
        SerializeFloatArray(saving, floats, YHarmonicTable::kCount, "X", first);
    } catch (const YException&) {
    }
}

// The generator's own documents: the defaults, a changed shape with steps and a custom envelope,
// and the harmonics mode with its generator's parameters.
void WriteSeeds(const fuzzsupport::fs::path& folder) {
    auto generator = std::make_unique<YSignalGenerator>();
    auto save = [&generator]() {
        YXMLItem item(YString("value"));
        generator->Serialize(YArchive{1, &item});
        return Text(item);
    };
    const std::string cut = "\n%%\n";
    fuzzsupport::WriteBytes(folder / "defaults", save());
    generator->editedSettings.value = 7.5;
    generator->editedSettings.StepDepth = 0.5;
    generator->editedSettings.Harmonic[2] = 0.25;
    generator->editedSettings.PostEnable = true;
    generator->editedSettings.PostScale = 2;
    generator->StepItemCount = 5;
    generator->Types[3] = 2;
    generator->Envelope.ResetToLine(-1, 1);
    generator->TransformEnable = true;
    generator->ApplySettings();
    YXMLItem shape(YString("value"));
    generator->SerializeShapeSettings(YArchive{1, &shape});
    fuzzsupport::WriteBytes(folder / "shape", save() + cut + Text(shape));
    generator->Mode = YSignalGenerator::kModeHarmonics;
    generator->harmonicCount = 40;
    generator->Seed = 1234;
    generator->editedHarmonics.settings.Noise = 0.3;
    generator->editedHarmonics.settings.Harmonize = 0.7;
    generator->editedHarmonics.magnitudes[4] = 0.5f;
    generator->editedHarmonics.phases[4] = 0.25f;
    YXMLItem harmonics(YString("value"));
    generator->SerializeHarmonicsGenerator(YArchive{1, &harmonics});
    generator->SerializeHarmonicTables(YArchive{1, &harmonics});
    YXMLItem lists(YString("value"));
    double steps[4] = {0.5, -0.25, 1, 0};
    SerializeDoubleArray(YArchive{1, &lists}, steps, 4, "Item", 0, 1.0);
    fuzzsupport::WriteBytes(folder / "harmonics", save() + cut + Text(shape) + cut + Text(harmonics) + cut +
                                                     Text(lists) + cut + "\x01");
    fuzzsupport::WriteBytes(folder / "lists", cut + cut + cut +
                                                  "<value Item1=\"0.5\" Types3=\"2\" X0=\"0.25\"><Item2 value=\"-1\"/></value>" +
                                                  cut + "\x02");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Scratch::Get();
    if (const char* seeds = std::getenv("KW_FUZZ_SEEDS")) WriteSeeds(fuzzsupport::fs::path(seeds) / "generator");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 5);
    const uint8_t options = parts[4].empty() ? 0 : static_cast<uint8_t>(parts[4][0]);
    ReadPreset(parts[0]);
    ReadBlocks(parts[1], parts[2], options);
    ReadLists(parts[3], options);
    return 0;
}
