#include "graph/editors/YEnvelopeGraphMenu.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YGraphEditor.h"

#include <algorithm>

using namespace yenvelopeflags;

namespace {

// The program-wide 48-bit generator the envelope code draws from.
uint32_t NextRandom() {
    static uint64_t state = 0x1234ABCD330EULL;
    state = (state * 0x5DEECE66DULL + 11) & ((uint64_t{1} << 48) - 1);
    const auto r = static_cast<uint32_t>(state >> 16);
    return r == 0xFFFFFFFFu ? 0 : r;
}

void SetFlag(YEnvelopePoint& p, uint8_t bit, bool on) {
    p.flags = static_cast<uint8_t>(on ? p.flags | bit : p.flags & ~bit);
}

} // namespace

YEnvelopeGraphMenu::StepEditor& YEnvelopeGraphMenu::GetStepEditor() {
    static StepEditor editor;
    return editor;
}

YEnvelopeGraphMenu::YEnvelopeGraphMenu(YControl* owner, YEnvelopeGraph& graph, const YPoint* click,
                                       std::vector<YEnvelopePoint*>& targets, bool insert)
    : YControl(WindowTag{}, owner ? owner->GetWindow() : nullptr, YString("EnvelopeMenu")),
      ownerControl(owner),
      envelope(graph.GetEnvelope()),
      envelopeGraph(&graph),
      targetPoints(&targets),
      clickPosition(click ? *click : YPoint{}) {
    try {
        Build(insert);
    } catch (const YException&) {
        // A failure leaves the entries built so far; the caller shows that menu.
    }
}

YEnvelopeGraphMenu::~YEnvelopeGraphMenu() = default;

void YEnvelopeGraphMenu::Build(bool insert) {
    (void)insert;
    for (YEnvelopePoint* p : *targetPoints)
        if (p->flags & kLocked) ++lockedCount;
    envelope->kind = std::clamp(envelope->kind, 0, 2);
    const size_t n = targetPoints->size();
    locked = lockedCount == static_cast<int32_t>(n) ? 1 : 0;
    snapX = envelope->SnapToGridX ? 1 : 0;
    snapY = envelope->SnapToGridY ? 1 : 0;
    hasPointPanels = n >= 1;
    if (n >= 1) {
        const YEnvelopePoint& first = *(*targetPoints)[0];
        curveType = std::clamp(first.type, 0, kEnvelopePointTypeCount - 1);
        integralCurvature = (first.flags & kIntegralCurvature) != 0;
        lockSides = (first.flags & kLockSides) != 0;
        proportional = (first.flags & kProportional) != 0;
        fasterSmoothing = first.smoothingType == 1;
    }
    YString caption;
    if (static_cast<int32_t>(n) == envelope->GetCount()) {
        caption = YString("Properties of all points");
    } else if (n == 1) {
        caption = YString("Point properties");
    } else {
        caption = YString("Properties of ");
        caption.Append(YString::FromInteger(static_cast<int64_t>(n)));
        caption.Append(YString(" points"));
    }
    SetCaption(caption, 2);
    presets.SetTarget(envelopeGraph, YString("yenvelope"), this, YString());
}

void YEnvelopeGraphMenu::Notify() {
    envelopeGraph->NotifyEnvelopeChanged();
    if (ownerControl) ownerControl->Invalidate();
}

template <class Edit> void YEnvelopeGraphMenu::LockedEdit(Edit edit, bool globalAfter) {
    try {
        {
            YLockGuard guard(envelope->lock, true, kEnvelopeExclusive);
            edit();
        }
        if (globalAfter) OnGlobalChange();
        Notify();
    } catch (const YException&) {
        // The lock could not be taken: nothing changed and nothing is shown.
    }
}

void YEnvelopeGraphMenu::OnGlobalChange() {
    envelope->SnapToGridX = snapX != 0;
    envelope->SnapToGridY = snapY != 0;
    envelope->AdvanceStamp();
    envelopeGraph->CollectMenuPoints(*targetPoints);
    if (ownerControl) ownerControl->Invalidate();
}

void YEnvelopeGraphMenu::OnSnapUnits(int32_t axis, int32_t chosen) {
    if (chosen < 0) return;
    const int32_t units = chosen < 3 ? 0 : std::min(chosen, 16);
    (axis == 0 ? envelope->OverrideUnitsX : envelope->OverrideUnitsY) = units;
    if (ownerControl)
        if (auto* editor = dynamic_cast<YGraphEditor*>(ownerControl)) envelopeGraph->UpdateGridOverrides(*editor);
    if (ownerControl) ownerControl->Invalidate();
}

void YEnvelopeGraphMenu::OnLockChange() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints) SetFlag(*p, kLocked, locked != 0);
    });
}

void YEnvelopeGraphMenu::OnDistribute() {
    LockedEdit([&] {
        const size_t n = targetPoints->size();
        if (n <= 2) return;
        const double first = (*targetPoints)[0]->x, last = (*targetPoints)[n - 1]->x;
        for (size_t i = 1; i + 1 < n; ++i)
            (*targetPoints)[i]->x = first + static_cast<double>(i) * (last - first) / static_cast<double>(n - 1);
        envelope->SortPoints();
    });
}

void YEnvelopeGraphMenu::OnRandomize() {
    LockedEdit([&] {
        const double range = envelope->MaxY - envelope->MinY;
        for (int32_t i = 0; i < envelope->GetCount(); ++i) {
            YEnvelopePoint& p = envelope->GetPoint(i);
            if (p.flags & kYFixed) continue;
            p.y += 0.1 * range * (NextRandom() * 4.656612874161595e-10 - 1);
        }
        envelope->SortPoints();
        envelope->Validate();
    });
}

void YEnvelopeGraphMenu::OnInvertX() {
    LockedEdit(
        [&] {
            std::vector<YEnvelopePoint*>& t = *targetPoints;
            for (YEnvelopePoint* p : t)
                if (!(p->flags & kXFixed)) p->x = envelope->MaxX - (p->x - envelope->MinX);
            if (t.size() >= 2 && (t.front()->flags & kXFixed) && (t.back()->flags & kXFixed))
                std::swap(t.front()->y, t.back()->y);
            envelope->SortPoints();
            envelope->Validate();
        },
        true);
}

void YEnvelopeGraphMenu::OnInvertY() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints)
            if (!(p->flags & kYFixed)) p->y = envelope->MaxY - (p->y - envelope->MinY);
    });
}

void YEnvelopeGraphMenu::OnCurvatureChange() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints) p->type = curveType;
    });
}

void YEnvelopeGraphMenu::OnClearCurvature() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints) p->cx = p->c = 0;
    });
}

void YEnvelopeGraphMenu::OnIntegralCurvature() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints) SetFlag(*p, kIntegralCurvature, integralCurvature);
    });
}

void YEnvelopeGraphMenu::OnLockSidesChange() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints) SetFlag(*p, kLockSides, lockSides);
    });
}

void YEnvelopeGraphMenu::OnProportionalChange() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints) SetFlag(*p, kProportional, proportional);
    });
}

void YEnvelopeGraphMenu::OnSmoothnessCheckChange() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints) p->smoothingType = fasterSmoothing ? 1 : 0;
    });
}

void YEnvelopeGraphMenu::OnClearSmoothing() {
    LockedEdit([&] {
        for (YEnvelopePoint* p : *targetPoints) p->SmoothX1 = p->SmoothX2 = 0;
    });
}

void YEnvelopeGraphMenu::OnStepSequencer() {
    YEnvelopeGraph& g = *envelopeGraph;
    if (g.stepCount < 0) {
        g.stepCount = 8;
        for (double& v : g.stepValues) v = static_cast<float>(envelope->baseValue);
    }
    StepEditor& editor = GetStepEditor();
    if (!editor || !editor(*this, g.stepCount, g.stepValues)) return;
    ApplySteps();
    if (IsRunningModal()) EndModal(1);
}

void YEnvelopeGraphMenu::ApplySteps() {
    YEnvelopeGraph& g = *envelopeGraph;
    const int32_t n = std::clamp(g.stepCount, 2, 32);
    LockedEdit([&] {
        YEnvelope& e = *envelope;
        const int32_t count = e.GetCount();
        const uint8_t firstFixed = count > 0 ? e.GetPoint(0).flags & kXFixed : 0;
        const uint8_t lastFixed = count > 1 ? e.GetPoint(count - 1).flags & kXFixed : 0;
        e.points.DeleteAll();
        e.AdvanceStamp();
        for (int32_t i = 0; i <= n; ++i) {
            auto* p = new YEnvelopePoint((e.MaxX - e.MinX) * (static_cast<double>(i) / n) + e.MinX,
                                         g.stepValues[std::min(i, n - 1)], 0.0);
            p->type = 8;
            e.AppendPoint(p);
        }
        SetFlag(e.GetPoint(0), kXFixed, firstFixed != 0);
        SetFlag(e.GetPoint(n), kXFixed, lastFixed != 0);
    });
    RefreshTargets();
}

void YEnvelopeGraphMenu::ExecuteMenu() {
    int32_t result = 0;
    try {
        result = PopupAtCursor();
    } catch (const YException&) {
        return;
    }
    FinishMenu(result);
}

void YEnvelopeGraphMenu::FinishMenu(int32_t result) {
    if (result == kModalInsert) {
        if (auto* editor = dynamic_cast<YGraphEditor*>(ownerControl))
            envelopeGraph->InsertPointAt(*editor, 0, clickPosition.x, clickPosition.y, 0, false);
        envelopeGraph->GetInput(0).Reset();
        return;
    }
    if (result != kModalClear) return;
    try {
        {
            YLockGuard guard(envelope->lock, true, kEnvelopeExclusive);
            for (YEnvelopePoint* p : *targetPoints) {
                if (p->flags & (kXFixed | kYFixed)) continue;
                int32_t index = -1;
                for (int32_t i = 0; i < envelope->GetCount(); ++i)
                    if (&envelope->GetPoint(i) == p) index = i;
                envelope->RemovePoint(index, false, true);
            }
        }
        Notify();
    } catch (const YException&) {
        // A target that is gone ends the deletion; what was removed stays removed.
    }
}
