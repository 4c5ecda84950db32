// The envelope graph as a preset target: save, load, a preview of the stored curve, and window state.

#include "graph/editors/YEnvelopeGraph.h"

#include "gui/drawing/text/YText.h"
#include "graph/editors/YEnvelopePointsText.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YText.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "presets/YPresetManager.h"
#include "xml/YXMLItem.h"

#include <cmath>

namespace {

constexpr uint8_t kSaving = 1;
constexpr uint8_t kLoading = 0;

void SetDouble(YXMLItem& item, const char* name, double value) {
    YVariant v;
    v.SetDouble(value);
    item.SetAttribute(YHashedString(name), v);
}

// Marks the document that holds the item for the duration of a scope.
class YPresetMarkScope {
public:
    explicit YPresetMarkScope(YXMLItem& item) : m_root(&item) {
        while (m_root->GetParent()) m_root = m_root->GetParent();
        m_was = (m_root->GetMarks() & kPresetMark) != 0;
        SetPresetMark(*m_root, true);
    }
    ~YPresetMarkScope() { SetPresetMark(*m_root, m_was); }
    YPresetMarkScope(const YPresetMarkScope&) = delete;
    YPresetMarkScope& operator=(const YPresetMarkScope&) = delete;

private:
    YXMLItem* m_root;
    bool m_was;
};

} // namespace

bool YEnvelopeGraph::SavePreset(YXMLItem& preset, int32_t, YControl*, bool, const YString&) {
    YLockGuard guard(GetEnvelopeLock(), true, kEnvelopeShared);
    YEnvelope& e = *GetEnvelope();
    e.Serialize(kSaving, preset, true);
    SetDouble(preset, "minx", e.MinX);
    SetDouble(preset, "maxx", e.MaxX);
    SetDouble(preset, "miny", e.MinY);
    SetDouble(preset, "maxy", e.MaxY);
    return true;
}

bool YEnvelopeGraph::LoadPreset(YXMLItem& preset, YControl*) {
    // Presets also come from the clipboard: they are read aside and held to the bounds of a point
    // file, so that a text with too many points leaves the envelope as it was.
    YEnvelope incoming;
    {
        YLockGuard guard(GetEnvelopeLock(), true, kEnvelopeShared);
        incoming.CopyFrom(*GetEnvelope());
    }
    incoming.Serialize(kLoading, preset, true);
    CheckLoadedEnvelope(incoming);
    {
        YLockGuard guard(GetEnvelopeLock(), true, kEnvelopeExclusive);
        GetEnvelope()->CopyFrom(incoming);
        // A copy is always assignable; the loaded envelope keeps the switch its preset stored.
        GetEnvelope()->Assignable = incoming.Assignable;
    }
    NotifyEnvelopeChanged();
    return true;
}

void CheckLoadedEnvelope(const YEnvelope& e, int32_t limit) {
    if (e.GetCount() > limit) throw YException("Too many points.");
}

bool YEnvelopeGraph::SaveState(YXMLItem& state) {
    m_envelope->Serialize(kSaving, state, true);
    return true;
}

void YEnvelopeGraph::LoadState(const YXMLItem& state) {
    m_envelope->Serialize(kLoading, const_cast<YXMLItem&>(state), true);
}

std::unique_ptr<YBitmap> YEnvelopeGraph::MakePresetPreview(YXMLItem& preset, YControl& control) {
    YLockGuard guard(GetEnvelopeLock(), true, kEnvelopeShared);
    YEnvelope temporary;
    temporary.MinX = m_envelope->MinX;
    temporary.MaxX = m_envelope->MaxX;
    temporary.MinY = m_envelope->MinY;
    temporary.MaxY = m_envelope->MaxY;
    {
        YPresetMarkScope mark(preset);
        temporary.Serialize(kLoading, preset, true);
    }
    const double factor = control.GetStyle().GetScaleFactor();
    const int32_t side = std::fabs(factor - 1) < 0.01 ? 48 : static_cast<int32_t>(std::lround(48 * factor));
    auto bitmap = std::make_unique<YBitmap>(side, side);
    YColor background;
    auto* style = dynamic_cast<YDrawerStyle*>(&control.GetStyle());
    YControlDrawerToYBitmap drawer(bitmap.get(), &control, control.GetPaintState(), style, false, 0);
    drawer.GetColor(background, 4);
    bitmap->Fill(YColor{background.blue, background.green, background.red, 0});
    const uint8_t frameAlpha = static_cast<uint8_t>(((background.alpha + 1) >> 3) & 0x3f);
    bitmap->DrawFrame({0, 0, side - 1, side - 1}, YColor{background.blue, background.green, background.red, frameAlpha});
    DrawEnvelopeCurve(temporary, drawer, 13);
    return bitmap;
}

bool YEnvelopeGraph::GetPresetCaption(YXMLItem& preset, YString& caption, YControl* parentWindow) {
    // Lists that show plain texts show the preset's name; the others the picture beside it.
    return YGraph::GetPresetCaption(preset, caption, parentWindow);
}

bool YEnvelopeGraph::GetPresetCaption(YXMLItem& preset, YSharedText& caption, YControl* control) {
    if (!control) return false;
    caption.Edit().AttachBitmap(MakePresetPreview(preset, *control));
    return true;
}
