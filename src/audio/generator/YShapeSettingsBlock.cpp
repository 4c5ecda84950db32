/*
 * Saves or loads the shape settings with one routine, the archive's direction deciding which way
 * the values move. Plain values and the two transform envelopes go under the "Operations" child,
 * the custom sample into an element beside it. Everything passes through editedSettings or the
 * generator's own fields, and the end copies editedSettings to activeSettings in both directions.
 */
#include "audio/generator/YPeriodSamples.h"
#include "audio/generator/YSignalGenerator.h"

#include "core/streams/YMemoryStream.h"
#include "xml/YXMLAttributeList.h"

#include <algorithm>

namespace {

void SerializeEnvelope(const YArchive& archive, const char* name, YEnvelope& envelope) {
    const YArchive child = archive.Child(YString::FromCString(name));
    envelope.Serialize(child.flags, *child.item, true);
}

} // namespace

void YSignalGenerator::SerializeShapeSettings(const YArchive& archive) {
    const YArchive operations = archive.Child(YString("Operations"));
    YSignalShapeSettings& s = editedSettings;
    yarchive::Double(operations, "Phase", s.Phase, 0.0);
    yarchive::Double(operations, "Skew", s.Skew, 0.0);
    yarchive::Double(operations, "FullSkew", s.FullSkew, 0.0);
    yarchive::Double(operations, "Halve", s.Halve, 0.0);
    yarchive::Bool(operations, "PostEnable", s.PostEnable, false);
    yarchive::Bool(operations, "PostWrap", s.PostWrap, false);
    yarchive::Double(operations, "PostScale", s.PostScale, 1.0);
    yarchive::Double(operations, "PostAdd", s.PostAdd, 0.0);
    yarchive::Bool(operations, "TransformEnable", TransformEnable, false);
    yarchive::Bool(operations, "AmplitudeTransformEnable", AmplitudeTransformEnable, false);
    // Keys carry the harmonic's number while the arrays start at the second: "Harmonic2" is
    // element 0 and "Harmonic8" element 6.
    for (int32_t n = 2; n <= 8; ++n) {
        const YString number = YString::FromInteger(n);
        YString harmonic("Harmonic");
        harmonic.Append(number);
        YString phase("HarmonicPhase");
        phase.Append(number);
        yarchive::Double(operations, YHashedString(harmonic), s.Harmonic[n - 2], 0.0);
        yarchive::Double(operations, YHashedString(phase), s.HarmonicPhase[n - 2], 0.0);
    }
    yarchive::Double(operations, "Fundamental", Fundamental, 1.0);
    // The flag must have been serialized before this test, because on loading it decides whether
    // the envelope is read. With the flag off, the envelope in memory is left as it was.
    if (TransformEnable) SerializeEnvelope(operations, "Transform", Transform);
    if (AmplitudeTransformEnable) SerializeEnvelope(operations, "AmplitudeTransform", AmplitudeTransform);

    YXMLItem& item = *archive.item;
    if (archive.IsSaving()) {
        if (customSamplePresent) {
            YXMLItem& element = item.GetOrAddSubItem(YString("CustomSample"));
            YVariant depth;
            depth.SetDouble(s.Depth);
            element.SetAttribute("Depth", depth);
            YSampleBuffer view;
            float* channel = customSample.data();
            // The view works directly on customSample, which keeps ownership, so it is detached on
            // the normal path and on the failing one.
            view.Attach(&channel, 1, N, 0);
            YMemoryStream stream;
            try {
                view.SaveFLAC(stream);
            } catch (...) {
                view.Detach();
                throw;
            }
            view.Detach();
            element.SetValueData(stream.GetData(), stream.GetSize(), false);
            YVariant flac;
            // Loading checks only that this attribute exists, not its value; without it the
            // element is read as N raw floats.
            flac.SetInt8(1);
            element.SetAttribute("flac", flac);
        }
    } else if (item.HasSubItem(YString("CustomSample"))) {
        YXMLItem& element = item.GetCachedSubItem();
        customSamplePresent = true;
        // An element without a depth leaves the current Depth unchanged.
        if (element.HasAttribute("Depth")) s.Depth = element.GetCachedAttribute().ToDouble();
        if (element.HasAttribute("flac")) {
            YMemoryStream stream;
            element.WriteValueToStream(stream, true);
            YSampleBuffer decoded;
            decoded.LoadFLAC(stream, 2147483647);
            // A decoded sample of another length is replaced by silence, yet the custom sample
            // still counts as present.
            if (decoded.GetLength() == N && decoded.GetChannelCount() >= 1)
                std::copy(decoded.GetChannel(0), decoded.GetChannel(0) + N, customSample.begin());
            else
                customSample.fill(0.0f);
        } else {
            element.ReadValueData(customSample.data(), N * 4, true, 0);
        }
    } else {
        customSamplePresent = false;
        s.Depth = 0.0;
    }
    activeSettings = editedSettings;
    // Comes after the last use of the child, whose item must not be touched once destroyed.
    if (yarchive::IsEmptyElement(*operations.item)) operations.item->Destroy();
}
