#pragma once

#include "core/values/YColor.h"

#include <gif_lib.h>

#include <cstdint>

namespace images {

// The first picture of a GIF file as giflib reads its records: the steps before its code data, which
// the reader and anything that decodes the codes another way share.
struct YGIFPictureHead {
    // The graphic control block's transparent index before the picture, -1 without one.
    int transparent = -1;
    // The logical screen, or the picture's own size where the screen has none.
    int32_t width = 0;
    int32_t height = 0;
    // The picture's colours: its local table, else the global one; opaque black past the table's end
    // and the transparent index clear.
    YColor palette[256];
};

// Reads the records up to and with the first picture's descriptor; false where the file fails or ends
// first, or where the screen or the picture cannot be as large as they say for a file of fileSize
// bytes.
bool ReadGIFPictureHead(GifFileType* gif, int64_t fileSize, YGIFPictureHead& head);

} // namespace images
