#pragma once

// The graph editors' classes, for headers that only pass them by reference or pointer.

class YGraph;
class YGraphAttachment;
class YGraphCompanion;
class YGraphEditor;
class YGraphGrid;
class YPositionMarker;
class YSampleGraph;
class YScaleGraph;
struct YGraphGridLabel;
struct YGraphGridLayout;
struct YGraphGridLine;
struct YGraphViewRange;
