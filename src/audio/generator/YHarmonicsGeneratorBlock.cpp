/*
 * Stores and restores the harmonics generator's own settings: its parameters, the seed, the sample
 * reference with its analysed harmonics, and the post-process amounts. One function handles both
 * directions, with branches where reading and writing differ. It depends on harmonicCount being
 * current, since that decides how much of the sample analysis is transferred. The result goes into
 * the edited table's settings, and the whole table is then copied to the active one.
 */
#include "audio/generator/YSignalGenerator.h"

#include "core/YException.h"
#include "core/codecs/HostPath.h"
#include "core/text/YNameIndex.h"
#include "platform/HostFolders.h"

#include <algorithm>
#include <cmath>

namespace {

// The index in this list is the DetectionMode value, so entries cannot be reordered without
// changing what stored names mean.
const char* const kDetectionModeNames[3] = {"Quick", "Accurate by detection", "Accurate by pitch"};

// The first n analysed harmonics as a deflated block of little-endian floats, or back; what a
// stored block does not supply reads as 0 and nothing is reported.
void SerializeSampleBlock(const YArchive& archive, const char* name, float* values, int32_t n) {
    YXMLItem& block = archive.item->GetOrAddSubItem(YString::FromCString(name));
    // The size is in bytes, at 4 per float.
    const int32_t bytes = n * 4;
    if (archive.IsSaving()) {
        block.SetValueData(values, bytes, true);
        return;
    }
    try {
        block.ReadValueData(values, bytes, true, 2);
    } catch (const YException&) {
        std::fill(values, values + n, 0.0f);
    }
}

YString HomeFolder() {
    return FromHostPath(platform::GetUserHome());
}

// The path is stored as it is; a path kept relative to the home folder ("~/...") is still read.
YString LoadedSamplePath(const YString& stored) {
    // Just the exact prefix "~/" is expanded; "~name/x.wav" comes back unchanged. With the home
    // folder "/home/u", "~/x.wav" becomes "/home/u/x.wav", and the slash is added when the folder
    // does not end in one.
    if (stored.GetLength() < 2 || stored.GetAt(0) != u'~' || stored.GetAt(1) != u'/') return stored;
    YString path = HomeFolder();
    if (path.IsEmpty() || path.GetAt(path.GetLength() - 1) != u'/') path.Append(u'/');
    path.Append(stored.Mid(2, stored.GetLength() - 2));
    return path;
}

void ParameterKept(const YArchive& archive, const YHashedString& key, double& value) {
    yarchive::DoubleKept(archive, key, value);
}

} // namespace

void YSignalGenerator::SerializeHarmonicsGenerator(const YArchive& archive) {
    YXMLItem& item = *archive.item;
    const bool saving = archive.IsSaving();
    YHarmonicsGeneratorSettings& p = editedHarmonics.settings;
    ParameterKept(archive, "Harmonicity", p.Harmonicity);
    ParameterKept(archive, "Slope", p.Slope);
    ParameterKept(archive, "Fullness", p.Fullness);
    ParameterKept(archive, "FundamentalMinimum", p.FundamentalMinimum);
    ParameterKept(archive, "SampleRatio", p.SampleRatio);
    if (saving) {
        YVariant seed;
        // The seed is kept at 64 bits because HarmonicRandom derives its whole state from it.
        seed.SetInt64(Seed);
        item.SetAttribute("Seed", seed);
    } else if (item.HasAttribute("Seed")) {
        Seed = item.GetCachedAttribute().ToInt64();
    }
    ParameterKept(archive, "SamplePosition", SamplePosition);
    yarchive::Double(archive, "SampleAveraging", SampleAveraging, 1.0);
    if (saving) {
        // Mode 2 is not written, so a missing attribute means 2 on loading. Clamping keeps the
        // lookup inside the three names.
        if (DetectionMode != 2) {
            YVariant mode;
            mode.SetText(YString::FromCString(kDetectionModeNames[std::clamp(DetectionMode, 0, 2)]));
            item.SetAttribute("DetectionMode", mode);
        }
        YVariant path;
        path.SetText(SampleFilePath);
        item.SetAttribute("SampleFilePath", path);
    } else {
        static const YNameIndex3 names(kDetectionModeNames);
        DetectionMode = 2;
        if (item.HasAttribute("DetectionMode")) {
            const YString text = item.GetCachedAttribute().ToText();
            const int32_t found = text.IsEmpty() ? -1 : names.Find(text);
            // An empty or unknown name falls back to mode 2 instead of failing the load.
            DetectionMode = found < 0 ? 2 : found;
        }
        if (item.HasAttribute("SampleFilePath")) SampleFilePath = LoadedSamplePath(item.GetCachedAttribute().ToText());
    }
    yarchive::Bool(archive, "SampleAvailable", SampleAvailable, false);
    // The flag has to be transferred before this test, because on loading it decides whether the
    // blocks are read at all.
    if (SampleAvailable) {
        // Only a damaged preset could carry a count beyond the analysed harmonics.
        const int32_t n = std::clamp(harmonicCount, 0, kAnalysisHarmonics);
        SerializeSampleBlock(archive, "SampleMagnitudes", SampleMagnitudes, n);
        SerializeSampleBlock(archive, "SamplePhases", SamplePhases, n);
    }
    // The amounts default to 0, which PostProcessHarmonics treats as switched off.
    yarchive::Double(archive, "PostProcess.Sharpen", p.Sharpen, 0.0);
    yarchive::Double(archive, "PostProcess.Noise", p.Noise, 0.0);
    yarchive::Double(archive, "PostProcess.Clean", p.Clean, 0.0);
    yarchive::Double(archive, "PostProcess.Compress", p.Compress, 0.0);
    yarchive::Double(archive, "PostProcess.Harmonize", p.Harmonize, 0.0);
    // The copy made with the tables came before these parameters were read, so it is repeated
    // here.
    activeHarmonics = editedHarmonics;
}
