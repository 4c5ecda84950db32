/*
 * Saves and loads the generator's state as XML, with the same functions walking both directions so
 * that the two stay in step. Serialize handles the common switches, then branches on Mode to the
 * harmonic tables and generator parameters or to the shape settings. Loading starts from defaults,
 * fills the edited state, and finally discards derived data and regenerates the wave. The
 * GetCached calls take no name, so each must directly follow the Has call whose find it reads.
 * SavePreset and LoadPreset run the same path on a preset element.
 */
#include "audio/generator/YNumberedLists.h"
#include "audio/generator/YSignalGenerator.h"

#include "core/YException.h"
#include "core/text/YNameIndex.h"
#include "xml/YXMLAttributeList.h"

#include <algorithm>
#include <cmath>

namespace {

// The position in this list is the Mode value on loading, so the order must match the mode
// constants.
const char* const kModeNames[2] = {"Normal", "Harmonics"};

// Compares the whole table, not just the steps in use, with 1, -1, 1, -1 and so on. The negated
// comparison makes a NaN count as a mismatch.
bool StepsArePattern(const YSignalShapeSettings& settings) {
    for (int32_t i = 0; i < YSignalShapeSettings::kMaxSteps; ++i)
        if (!(std::abs(settings.StepValues[i] - (i % 2 == 0 ? 1.0 : -1.0)) < 1e-10)) return false;
    return true;
}

// The current preset of a manager: saved as its ID; loaded with the name stored beside it or else
// the part of the ID behind its last "~".
void SerializePresetReference(const YArchive& archive, YPresetManager& manager) {
    YXMLItem& item = *archive.item;
    if (archive.IsSaving()) {
        const YString& id = manager.GetCurrentPreset().second;
        if (!id.IsEmpty()) {
            YVariant v;
            v.SetText(id);
            item.SetAttribute("CurrentPresetID", v);
        }
        return;
    }
    const YString id = item.HasAttribute("CurrentPresetID") ? item.GetCachedAttribute().ToText() : YString();
    YString name;
    if (item.HasAttribute("CurrentPresetName")) {
        name = item.GetCachedAttribute().ToText();
    } else {
        // An ID of "a~b~Soft" gives the name "Soft"; an ID without "~" serves as the name whole.
        int32_t tilde = -1;
        for (int32_t i = id.GetLength() - 1; i >= 0; --i) {
            if (id.GetAt(i) == u'~') {
                tilde = i;
                break;
            }
        }
        name = tilde < 0 ? id : id.Mid(tilde + 1, id.GetLength() - tilde - 1);
    }
    manager.SetCurrentPreset(name, id);
}

// Reads a stored table tolerantly: what the value does not supply is zero, nothing is thrown.
void ReadTable(const YXMLItem& element, float* values, int32_t count) {
    try {
        element.ReadValueData(values, count * 4, true, 2);
    } catch (const YException&) {
        // A read that fails midway may leave part of the table filled, so the whole range is
        // cleared.
        std::fill(values, values + count, 0.0f);
    }
}

} // namespace

bool& ShowHighlightPosition() {
    // One flag for the whole process: loading any generator's document changes it for the others
    // too.
    static bool show = true;
    return show;
}

// Saving writes two value blocks. Loading prefers those blocks and otherwise reads single entries
// named with "X" and "Y". If the magnitudes are there without phases, GetOrAddSubItem supplies an
// element for ReadTable to read instead of failing.
void YSignalGenerator::SerializeHarmonicTables(const YArchive& archive) {
    YXMLItem& item = *archive.item;
    if (archive.IsSaving()) {
        YVariant count;
        count.SetInt32(harmonicCount);
        item.SetAttribute("Count", count);
    } else if (item.HasAttribute("Count")) {
        harmonicCount = item.GetCachedAttribute().ToInt32();
    }
    // Only a damaged document could carry a count beyond the table.
    const int32_t n = std::clamp(harmonicCount, 0, YHarmonicTable::kCount);
    YHarmonicTable& table = editedHarmonics;
    if (archive.IsSaving()) {
        item.GetOrAddSubItem(YString("Magnitudes")).SetValueData(table.magnitudes, n * 4, true);
        item.GetOrAddSubItem(YString("Phases")).SetValueData(table.phases, n * 4, true);
    } else if (item.HasSubItem(YString("Magnitudes"))) {
        ReadTable(item.GetCachedSubItem(), table.magnitudes, n);
        ReadTable(item.GetOrAddSubItem(YString("Phases")), table.phases, n);
    } else {
        SerializeFloatArray(archive, table.magnitudes, n, "X", 0);
        SerializeFloatArray(archive, table.phases, n, "Y", 0);
    }
    // The active table must follow the edited one, or the two would differ after a load.
    activeHarmonics = editedHarmonics;
}

void YSignalGenerator::Serialize(const YArchive& archive) {
    YXMLItem& item = *archive.item;
    const bool saving = archive.IsSaving();
    // Defaults come first, so settings that the document does not mention do not keep values from
    // before the load.
    if (!saving) SetDefaults(false);
    if (saving) {
        // Normal mode is not written; a missing attribute means normal on loading.
        if (Mode == kModeHarmonics) {
            YVariant v;
            v.SetText(YString("Harmonics"));
            item.SetAttribute("Mode", v);
        }
    } else {
        static const YNameIndex2 names(kModeNames);
        Mode = kModeNormal;
        if (item.HasAttribute("Mode")) {
            const YString text = item.GetCachedAttribute().ToText();
            // An unknown name gives a negative index, which becomes 0, the entry "Normal".
            Mode = text.IsEmpty() ? kModeNormal : std::max(names.Find(text), 0);
        }
    }
    yarchive::Bool(archive, "Normalize", Normalize, true);
    yarchive::Bool(archive, "Invert", Invert, false);
    yarchive::Bool(archive, "InterpolateShapeChanges", InterpolateShapeChanges, !spectral);
    yarchive::Bool(archive, "ShowHighlightPosition", ShowHighlightPosition(), true);
    yarchive::Bool(archive, "Interpolate10", Interpolate10, true);
    yarchive::Bool(archive, "Assignable", Assignable, true);
    Zoom.Serialize(archive.flags, item.GetOrAddSubItem(YString("Zoom")), YString("Zoom"));
    if (Mode == kModeHarmonics) {
        const YArchive harmonics = archive.Child(YString("Harmonics"));
        // The tables go first because they read harmonicCount, which sets the length of the sample
        // blocks in SerializeHarmonicsGenerator.
        SerializeHarmonicTables(harmonics);
        SerializeHarmonicsGenerator(harmonics);
    } else if (Mode == kModeNormal) {
        SerializeShapeDocument(archive);
    }
    SerializePresetReference(archive, m_presetManager);
    if (saving) return;
    // What follows is for loading alone. The old sample and analysis no longer belong to the new
    // state, and a rebuild left pending would make RenderEditedWave overwrite the tables just
    // loaded.
    loadedSample.Free();
    analysedPeriod.Free();
    applyPending = false;
    harmonicsRebuildPending = false;
    ApplySettings();
    Regenerate();
}

void YSignalGenerator::SerializeShapeDocument(const YArchive& archive) {
    YXMLItem& item = *archive.item;
    const bool saving = archive.IsSaving();
    YSignalShapeSettings& s = editedSettings;
    yarchive::Double(archive, "value", s.value, 5.0);
    yarchive::Double(archive, "Smoothness", s.Smoothness, 0.0);
    // Limits a stored value to 0..1 on loading; saving writes the value unchanged.
    if (!saving) s.Smoothness = std::max(0.0, std::min(1.0, s.Smoothness));
    yarchive::Double(archive, "EnvelopeDepth", s.EnvelopeDepth, 0.0);
    if (saving) {
        // A default envelope is left out of the document, so its absence on loading has to reset
        // the envelope.
        if (!Envelope.IsDefaultWave()) {
            const YArchive child = archive.Child(YString("Envelope"));
            Envelope.Serialize(child.flags, *child.item, true);
        }
    } else if (item.HasSubItem(YString("Envelope"))) {
        Envelope.Serialize(archive.flags, item.GetCachedSubItem(), true);
    } else {
        Envelope.ResetToDefaultWave();
    }
    SerializeSteps(archive);
    SerializeShapeSettings(archive);
}

void YSignalGenerator::SerializeSteps(const YArchive& archive) {
    YXMLItem& item = *archive.item;
    const bool saving = archive.IsSaving();
    YSignalShapeSettings& s = editedSettings;
    // The step settings live in a child element, while the STEPPRESET mark sits on the parent
    // item.
    const YArchive step = archive.Child(YString("Step"));
    yarchive::Int32(step, "StepItemCount", StepItemCount, 8);
    yarchive::Double(step, "StepDepth", s.StepDepth, 0.0);
    yarchive::Bool(step, "StepBaseLowest", StepBaseLowest, true);
    yarchive::Int32(step, "StepQuantization", StepQuantization, 1);
    // The lists cover the steps in use, and never more than the 32 steps there are.
    const int32_t count = std::clamp(StepItemCount, 0, kMaxSteps);
    if (saving) {
        // The alternating pattern is stored as a single mark instead of a list; loading the mark
        // restores all 32 steps, whatever StepItemCount says.
        if (StepsArePattern(s)) {
            YVariant zero;
            zero.SetInt32(0);
            item.SetAttribute("STEPPRESET", zero);
        } else {
            SerializeDoubleArray(step, s.StepValues, count, "Item", 0, 1.0);
        }
    } else if (item.HasAttribute("STEPPRESET")) {
        for (int32_t i = 0; i < kMaxSteps; ++i) s.StepValues[i] = i % 2 == 0 ? 1.0 : -1.0;
    } else {
        SerializeDoubleArray(step, s.StepValues, count, "Item", 0, 1.0);
    }
    SerializeIntArray(step, Types, count, "Types", 0, 0);
    // The child is fetched before it is known whether anything goes into it, so an empty one is
    // removed. This has to stay last, as step.item is not usable afterwards.
    if (yarchive::IsEmptyElement(*step.item)) step.item->Destroy();
}

bool YSignalGenerator::SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                                  const YString& name) {
    // The base class goes first; if it declines, none of the generator's state is written.
    if (!YPresetTarget::SavePreset(preset, index, parentWindow, quiet, name)) return false;
    Serialize(YArchive{1, &preset});
    return true;
}

bool YSignalGenerator::LoadPreset(YXMLItem& preset, YControl* /*parentWindow*/) {
    Serialize(YArchive{0, &preset});
    return true;
}
