#include "app/window/YPluginPicture.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "system/files/YFile.h"

#include <utility>

bool YPluginPictureBitmap::Prepare(const YString& path) {
    Clear();
    if (!m_data.LoadFromFile(path)) return false;
    // The size without the pixels: layout measures it, and the first paint decodes.
    SetGeometry(m_data.GetWidth(), m_data.GetHeight());
    return true;
}

bool YPluginPictureBitmap::Realize() {
    if (m_data.IsEmpty()) return GetPixels() != nullptr;
    const bool decoded = m_data.Decode(*this);
    m_data.Clear();
    if (!decoded) {
        Clear();
        return false;
    }
    // Premultiplied once, here: the picture never changes after it, so no paint prepares it again.
    // Without the copy (no memory for it) the first paint tries again.
    ClearModified();
    try {
        CreateAlphaSystemBitmap();
    } catch (const YException&) {
    }
    return true;
}

YPluginPicture::YPluginPicture(YControl* parent, YPluginPictureBitmap& bitmap, const YString& file,
                               std::function<void()> dropped)
    : YStatic(parent, YString(), YSharedText(), false), m_bitmap(bitmap), m_file(file), m_dropped(std::move(dropped)) {
    if (bitmap.GetWidth() > 0) {
        YSharedText text;
        MakeSharedBitmapText(text, &bitmap, 0);
        text.Edit().alignment = 4; // centred across, at the top
        SetCaption(text);
    }
}

void YPluginPicture::Realize() {
    if (!m_bitmap.IsPending() || m_bitmap.Realize()) return;
    RunGuarded(YString("Delete image"), [&] { YFile::Delete(m_file); });
    SetCaption(YSharedText());
    if (m_dropped) m_dropped();
}

void YPluginPicture::PaintContent(YDrawer& drawer) {
    Realize();
    YStatic::PaintContent(drawer);
}
