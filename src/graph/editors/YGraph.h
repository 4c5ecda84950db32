#pragma once

#include "core/text/YString.h"
#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "presets/target/YPresetTarget.h"

#include <cstdint>
#include <memory>

class YControl;
class YDocumentationContext;
class YDrawer;
struct YRowSpan;
struct YRowWeights;
class YGraphEditor;
class YXMLItem;
struct YControlMessage;

// The factor of a graph's value-to-pixel mapping: a span of no width (a plot of one pixel, a view
// or range of no extent) maps everything onto the origin instead of dividing by zero.
inline double MappingRatio(double a, double b) { return b != 0 ? a / b : 0; }

// An object whose life can be bound to a graph's (an owner's helper that goes with it).
class YGraphAttachment {
public:
    virtual ~YGraphAttachment() = default;
};

// The base of everything a graph editor shows in its plot: a graph paints its own content in the
// editor's coordinates, may take the input and choose the cursor, adds help and documentation,
// keeps its own state, and is a preset target. An editor lists its graphs without owning them;
// destroying either side unlinks them.
class YGraph : public YPresetTarget {
public:
    // Flag bits.
    static constexpr uint8_t kEnabled = 0x01;
    static constexpr uint8_t kShown = 0x02;
    static constexpr uint8_t kWantsCompanion = 0x04;
    static constexpr uint8_t kSecondPass = 0x08;
    static constexpr uint8_t kShowName = 0x10;
    static constexpr uint8_t kFollowViewX = 0x20;
    static constexpr uint8_t kFollowViewY = 0x40;

    YGraph() = default;
    // Leaves its editor first: the editor's list loses the graph and the companion control goes.
    ~YGraph() override;

    // The preset slots: captions need no content, and nothing loads by default.
    bool CaptionNeedsContent() override { return false; }
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;

    // The explicit colour (when its alpha is not 0) or the style colour, alpha scaled by the
    // opacity and never below 1.
    virtual YColor GetColor(YGraphEditor& editor, YDrawer& drawer);
    virtual void GetRange(double& minX, double& maxX, double& minY, double& maxY);
    virtual void Paint(YGraphEditor& editor, YDrawer& drawer);
    // Paint in two steps, for a graph that offers them (true from PreparePaint): PreparePaint works
    // out and keeps what the paint computes, on the painting thread; PaintPrepared then draws from
    // what was kept, changing nothing else, and may run on several threads at once, each through a
    // drawer of its own for other rows of the same pixels (`rows`, which it may use to leave out
    // what lies outside them). Paint is the two in turn. The others paint through Paint.
    virtual bool PreparePaint(YGraphEditor& editor, YDrawer& drawer);
    // PreparePaint in three steps, so that the middle one may run beside other painting. The
    // first reads on the painting thread what the preparation needs from the editor and the drawer
    // (true for a graph that paints in two steps); PreparePaintApart then works it out from the
    // graph's own state alone, and may run on another thread while the painting thread paints
    // into the drawer; FinishPreparePaint ends it on the painting thread, in the graph's turn of
    // the paint. By default the first step is the whole of PreparePaint.
    virtual bool BeginPreparePaint(YGraphEditor& editor, YDrawer& drawer) { return PreparePaint(editor, drawer); }
    // Whether the graph paints in two steps whose first (BeginPreparePaint) may be taken ahead of the
    // editor's paint, checked by BeginsAlike then. False by default.
    virtual bool BeginsAhead() const { return false; }
    // Whether the first step, taken again now, would read what the last BeginPreparePaint read, so
    // that a middle step started from that one holds for a paint now. False by default.
    virtual bool BeginsAlike(YGraphEditor& /*editor*/, YDrawer& /*drawer*/) { return false; }
    virtual void PreparePaintApart() {}
    virtual void FinishPreparePaint(YGraphEditor& /*editor*/) {}
    virtual void PaintPrepared(YGraphEditor& editor, YDrawer& drawer, YRowSpan rows) const;
    // Adds to `weights` (the editor's rows from its first) what PaintPrepared takes to draw each
    // row, in pixels painted, so that bands of rows can be cut to take about as long; after
    // PreparePaint. Nothing by default.
    virtual void AddRowWeights(YRowWeights& weights) const;
    virtual void GetContentSize(YSize& size, YGraphEditor& editor);
    // Non-zero: handled.
    virtual int32_t OnMessage(YGraphEditor& editor, YControlMessage& message);
    // A cursor code, or -1 to leave the choice to others.
    virtual int32_t GetCursor(YGraphEditor& editor, YPoint point);
    virtual void SaveHelpText(YXMLItem& help);
    virtual void OnParentStateChanged(YGraphEditor& editor);
    virtual void WriteDocumentation(YGraphEditor& editor, YDocumentationContext& context);
    // Recomputes the value-to-pixel mapping from the editor's plot and view.
    virtual void UpdateTransform(YGraphEditor& editor);
    virtual bool SaveState(YXMLItem& state);
    virtual void LoadState(const YXMLItem& state);

    YControl* companion = nullptr;
    YGraphEditor* owner = nullptr;
    int32_t colorIndex = 1;
    YColor explicitColor{255, 255, 255, 0};
    float opacity = 1.0f;
    YString name;
    std::unique_ptr<YGraphAttachment> attached;
    uint8_t flags = 0x73;

    bool IsShown() const { return (flags & kShown) != 0; }
    bool TakesInput() const { return (flags & (kEnabled | kShown)) == (kEnabled | kShown); }
};
