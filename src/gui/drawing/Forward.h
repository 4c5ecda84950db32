#pragma once

// The drawing classes, for headers that only pass them by reference or pointer.

class YRaster;
class YBitmap;
class YAlphaMask;
class YSystemBitmap;
class YDrawer;
class YOffsetDrawer;
class YDrawerStyle;
class YDrawerClipSaver;
class YFont;
class YFontFace;
class YFontList;
class YCharacterSource;
class YTextLineIterator;
struct YGlyph;
struct YGlyphRecord;
class YControl;
class YImageResources;
struct YLineStyle;
class YPointArray;
class YPointArrayF;
struct YColorTransform;
