#include "gui/drawing/fonts/YFont.h"

YFontFace::~YFontFace() = default;
YFont::~YFont() = default;
