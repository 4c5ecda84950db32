#pragma once

#include "gui/controls/YStatic.h"
#include "gui/drawing/images/YPNGData.h"
#include "gui/drawing/raster/YBitmap.h"

#include <functional>
#include <memory>

// The bitmap of a plug-in's picture: the size of its cached file, with its pixels decoded only when
// the picture is first painted. A start-up with hundreds of plug-ins then decodes only the pictures
// in view, while every tile is laid out at the size it will have. Until Realize succeeds the bitmap
// has a size but no pixels, and only its picture control may draw it.
class YPluginPictureBitmap : public YBitmap {
public:
    // Reads and checks the cached file and takes the size it declares; false when it is not a
    // well-formed PNG (the bitmap stays empty then).
    bool Prepare(const YString& path);
    // Whether the pixels are still to be decoded.
    bool IsPending() const { return !m_data.IsEmpty(); }
    // Decodes the pixels when they are still to come; false when they do not decode (the bitmap is
    // empty afterwards).
    bool Realize();

private:
    YPNGData m_data;
};

// A tile's picture control: a static text showing the plug-in's picture, whose pixels it decodes
// before it first paints them. A picture whose data turns out not to decode goes the way of every
// unreadable picture: its file is deleted, the control shows nothing, and the drop callback lets
// the window lay the tile out again without it. No message is shown.
class YPluginPicture : public YStatic {
public:
    // bitmap: the picture shown (may be empty); file: its cached file.
    YPluginPicture(YControl* parent, YPluginPictureBitmap& bitmap, const YString& file,
                   std::function<void()> dropped);
    void PaintContent(YDrawer& drawer) override;
    // Decodes the picture if it is still pending (as the first paint does).
    void Realize();

private:
    YPluginPictureBitmap& m_bitmap;
    YString m_file;
    std::function<void()> m_dropped;
};
