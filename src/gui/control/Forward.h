#pragma once

// The control base's classes, for headers that only pass them by reference or pointer.

class YControl;
class YControlCallbacks;
class YLayout;
class YSideLayout;
class YStackLayout;
class YGridLayout;
class YOverlayLayout;
class YPlacementLayout;
class YStyleBase;
class YGUITypeRegistry;
struct YControlMessage;
class YCaptionButton;
class YCornerLayout;
class YControlReparent;
class YSharedText;
