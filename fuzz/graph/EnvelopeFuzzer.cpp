// libFuzzer target for envelope documents and point files: the input holds an envelope document
// (any stored form; its "ENVPRESET" key is the compact form of a two-point line) and a CSV point
// text, cut by "\n%%\n", and a last part whose first byte picks the ranges and whether the
// document is a preset (read into this envelope's ranges). Each envelope read is compiled into its
// curve pieces, sampled across and beyond its X range, and saved again. A document or point file
// may be refused only with a YException, which leaves the envelope as it was. Built by
// scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "graph/YEnvelope.h"
#include "graph/YEnvelopeSegments.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YEnvelopePointsText.h"
#include "xml/YXMLItem.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint8_t kLoad = 0;
constexpr uint8_t kSave = 1;

// The ranges of the envelopes the program keeps: unit, bipolar, and a wide time axis.
void SetRanges(YEnvelope& envelope, uint8_t choice) {
    static constexpr double kRanges[][4] = {{0, 1, 0, 1}, {0, 1, -1, 1}, {0, 10, -48, 12}, {-1, 1, 0, 100}};
    const auto& r = kRanges[choice % 4];
    envelope.MinX = r[0], envelope.MaxX = r[1], envelope.MinY = r[2], envelope.MaxY = r[3];
}

// Compiles and samples the envelope as a renderer and an editor do.
void Exercise(YEnvelope& envelope) {
    YEnvelopeSegments segments;
    segments.Update(envelope, false, true);
    float block[67];
    const double span = envelope.MaxX - envelope.MinX;
    segments.RenderSweep(block, envelope.MinX - span / 8, span / 48, 67);
    double values[33];
    segments.Render(values, envelope.MinX, span / 32, 33);
    double sum = 0;
    for (int32_t i = 0; i <= 16; ++i) sum += segments.ValueAt(envelope.MinX + span * i / 16);
    sum += segments.ValueAt(envelope.MaxX + span) + segments.ValueAt(envelope.MinX - span);
    for (int32_t i = 0; i < envelope.GetCount(); ++i) sum += envelope.GetPoint(i).GetCurvatureText().GetLength();
    volatile double sink = sum + block[66] + values[32];
    (void)sink;
    YXMLItem saved(YString("Envelope"));
    envelope.Serialize(kSave, saved, true);
}

void ReadDocument(std::string_view bytes, uint8_t options) {
    YXMLItem item;
    YMemoryStream stream;
    stream.AttachBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    try {
        item.LoadFromStream(stream);
    } catch (const YException&) {
        return;
    }
    if (options & 4) item.SetMarks(1);
    YEnvelope envelope;
    SetRanges(envelope, options);
    try {
        envelope.Serialize(kLoad, item, true);
        CheckLoadedEnvelope(envelope);
    } catch (const YException&) {
        return;
    }
    Exercise(envelope);
}

void ReadPointFile(std::string_view text, uint8_t options) {
    YEnvelope envelope;
    SetRanges(envelope, options >> 4);
    envelope.ResetToLine(envelope.MinY, envelope.MaxY);
    try {
        StoreCSVPoints(envelope, ParseEnvelopeCSV(text), (options & 8) != 0);
    } catch (const YException&) {
        return;
    }
    for (int32_t i = 0; i < envelope.GetCount(); ++i) {
        const YEnvelopePoint& p = envelope.GetPoint(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    }
    Exercise(envelope);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Scratch::Get();
    const auto parts = fuzzsupport::Parts(data, size, 3);
    const uint8_t options = parts[2].empty() ? 0 : static_cast<uint8_t>(parts[2][0]);
    ReadDocument(parts[0], options);
    ReadPointFile(parts[1], options);
    return 0;
}
