#pragma once

#include "graph/YSmallPointerArray.h"

#include "core/text/YString.h"
#include "system/events/YEvent.h"

#include <cstdint>

class YLock;
class YXMLItem;

// Flag bits of a control point.
namespace yenvelopeflags {
constexpr uint8_t kXFixed = 0x01;
constexpr uint8_t kYFixed = 0x02;
constexpr uint8_t kLockSides = 0x04;
constexpr uint8_t kProportional = 0x08;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kLocked = 0x40;
constexpr uint8_t kIntegralCurvature = 0x80;
constexpr uint8_t kNewPoint = 0x8C;
} // namespace yenvelopeflags

// One row of the point type table.
struct YEnvelopePointType {
    const char* name;
    int32_t capabilities; // 1 uses cx, 2 uses c, 4 curvature handle in the middle of the segment
    const char* help;
};

constexpr int32_t kEnvelopePointTypeCount = 13;
extern const YEnvelopePointType kEnvelopePointTypes[kEnvelopePointTypeCount];
extern const char* const kEnvelopeSmoothingTypeNames[2];
extern const char* const kEnvelopeKindNames[3];

// One control point: where it is and the curve of the segment that starts at it.
struct YEnvelopePoint {
    YEnvelopePoint(double x, double y, double c);

    // Takes the curve settings of another point: type, smoothing type and the flags 0x04, 0x08, 0x80.
    void CopyTypeFrom(const YEnvelopePoint& other);
    // The short description of the curvature shown beside a curvature handle.
    YString GetCurvatureText() const;
    // Loads or saves the attributes through the archive (bit 0 of the flags set: saving).
    void Serialize(uint8_t archiveFlags, YXMLItem& item);

    double x;
    double y;
    uint8_t flags = yenvelopeflags::kNewPoint;
    double cx = 0.0;
    double c;
    double SmoothX1 = 0.0;
    double SmoothX2 = 0.0;
    int32_t type = 1;
    int32_t smoothingType = 0;
};

// The repetition count of the repeating curve types for a curvature c.
double EnvelopeRepetitions(double c, bool integral);

// The curve model: control points in x order inside an X and a Y range.
class YEnvelope {
public:
    YEnvelope();
    YEnvelope(const YEnvelope&) = delete;
    YEnvelope& operator=(const YEnvelope&) = delete;
    ~YEnvelope() = default;

    int32_t GetCount() const { return points.GetCount(); }
    YEnvelopePoint& GetPoint(int32_t index) const { return *points[index]; }
    void AppendPoint(YEnvelopePoint* point) { points.Append(point); }

    void CopyFrom(const YEnvelope& other);
    void CopyPoints(const YEnvelope& other);
    // CopyFrom for a copy kept between uses (the graph's paint): the points it already holds are
    // overwritten in place, only missing ones are made and extra ones deleted.
    void CopyFromInPlace(const YEnvelope& other);
    void Clear();
    void ResetToLine(double startY, double endY);
    // The signal generator's custom-shape default: (0, 0), (0.25, 1), (0.75, -1), (1, 0) on a y
    // range from -1, its end points fixed in y.
    void ResetToDefaultWave();
    bool IsDefaultWave() const;
    void Normalize();
    void Validate();
    void SortPoints();
    void RemovePoint(int32_t index, bool keep, bool shrink);
    void RemoveDuplicatePoints();
    int32_t FindSegment(double x) const;
    int32_t CountSelected() const;
    void SelectAll();
    void DeselectAll();
    void DeleteSelectedPoints();
    void AdvanceStamp();

    // Loads or saves the whole envelope through the archive {flags, item}.
    void Serialize(uint8_t archiveFlags, YXMLItem& item, bool validate);
    void SerializePoints(uint8_t archiveFlags, YXMLItem& item, const YString& childName, bool clear);

    // A stamp drawn from the program-wide random generator; never -1.
    static int32_t DrawStamp();
    // The stamp that follows: -1 and above count up with 32-bit wrap-around, anything lower restarts at 0.
    static int32_t NextStamp(int32_t stamp);

    YSmallPointerArray<YEnvelopePoint> points;
    int32_t kind = 0;
    double MinX = 0.0;
    double MaxX = 1.0;
    double MinY = 0.0;
    double MaxY = 1.0;
    double baseValue = 0.0;
    int32_t changeStamp;
    YLock* lock = nullptr;
    // Fired by editors after they change points: {-, the sending graph, point index or -1 for all}.
    YEvent32B pointChanged;
    // A general notification that editors connect to their repaint.
    YNotifyEvent redraw;
    int32_t OverrideUnitsX = 0;
    int32_t OverrideUnitsY = 0;
    bool SnapToGridX = false;
    bool SnapToGridY = false;
    bool Assignable = true;

private:
    void CopySettings(const YEnvelope& other);
    bool SaveCompactForm(YXMLItem& item) const;
    void LoadCompactForm(int32_t code);
    void MapPresetRanges(YXMLItem& item);
};
