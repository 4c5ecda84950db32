#pragma once

#include "core/containers/YHashMap.h"
#include "core/text/YString.h"
#include "gui/drawing/raster/YBitmap.h"

#include <cstdint>
#include <string>
#include <vector>

class YControl;
class YStream;

// The state of one documentation run: the page being written, the picture of the window being
// documented, the images folder beside the page, the control types met so far and the nesting of
// the sections.
class YDocumentationContext {
public:
    YDocumentationContext(YStream& page, const YString& imagesFolder, int32_t mode)
        : page(page), imagesFolder(imagesFolder), mode(mode) {}

    // True when the title was documented before in this run; otherwise it is remembered.
    bool CheckAndAddTitle(const YString& title);
    void Write(const YString& text);
    void WriteLine(const YString& text);

    YStream& page;
    YBitmap* windowPicture = nullptr;
    YString imagesFolder;
    // Control type name (letter case and accents aside) -> its block for the "Used controls" list,
    // listed in the map's order: buckets in turn, names in order within each.
    YStringTextMap usedControlTypes;
    int32_t depth = 0;
    int32_t level = 1;
    bool inWindowRoot = false;
    // 0 off (the help window's page), 1 or 2 on.
    int32_t mode = 0;
    // The files the run wrote into the images folder.
    std::vector<YString> imageFiles;

private:
    std::vector<YString> m_titles;
};

// The picture of a window as its software paint gives it: every visible control painted into a
// bitmap of the window's size. No display is needed.
void PaintWindowPicture(YControl& window, YBitmap& picture);
