#pragma once

// The classes of the styles layer, for headers that only pass them on.

class YStyle;
class YTexturedStyle;
class YStyleSettingsPresets;
struct YStyleCursor;
struct YStyleClassInfo;
struct YColorChange;
struct YStylePlacement;
struct YStyleDrawing;
struct YStyleImage;
struct YStyleImageVariant;
struct YStyleElementStates;
struct YStyleElementEntry;
struct YStyleCaption;
struct YStyleBackgroundElement;
struct YStyleButton;
struct YStyleCheck;
struct YStyleTracker;
struct YStyleKnob;
struct YStyleScrollBar;
struct YStyleList;
struct YStyleCheckIcons;
class YCaptionBar;
class YCaptionPanel;
class YCaptionTextArea;
class YCaptionButtonHolder;
class YStyledCaptionButton;
