// The pointer's shape, the monitors' work areas and the DPI scale of windows.

#include "gui/window/YWindowCursors.h"

#include "core/YException.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cmath>

namespace pw = platform::window;

namespace {

// Answers three kinds of request with platform calls: which pointer shape to show, which screen
// area a window may use, and how far a window is scaled. A cursor request takes a system cursor
// when those are enabled and the kind is 0 to 15, otherwise one built from the picture and kept in
// its table for reuse. Work areas fall back to the primary monitor and are turned here from
// exclusive to inclusive edges, so 0 to 1920 becomes 0 to 1919. The scale is kept in the window's
// record: one method measures and stores it, another only reads it.
YWindowRect Inclusive(const pw::Rect& rect) { return {rect.left, rect.top, rect.right - 1, rect.bottom - 1}; }

} // namespace

pw::CursorHandle SystemCursorOfKind(int32_t kind) {
    static constexpr uint32_t kCursors[16] = {pw::cursor::kArrow,    pw::cursor::kWait,
                                              pw::cursor::kCross,    pw::cursor::kIBeam,
                                              pw::cursor::kHand,     pw::cursor::kNo,
                                              pw::cursor::kArrow,    pw::cursor::kArrow,
                                              pw::cursor::kArrow,    pw::cursor::kSizeAll,
                                              pw::cursor::kSizeNWSE, pw::cursor::kSizeNS,
                                              pw::cursor::kSizeWE,   0,
                                              pw::cursor::kPin,      pw::cursor::kHand};
    if (kind < 0 || kind > 15) return pw::cursor::kArrow;
    // The zero entry must bypass LoadSystemCursor, since it stands for no cursor; an out-of-range
    // kind gives the arrow instead.
    return kCursors[kind] ? pw::LoadSystemCursor(kCursors[kind]) : 0;
}

YWin32CursorData::YWin32CursorData(const YCursorImage& picture) {
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    // Negative sizes are clamped before the cast, because -1 as size_t would ask the vectors for a
    // huge allocation.
    const size_t count = static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height));
    std::vector<uint32_t> mask(count, 0xFFFFFF);
    std::vector<uint32_t> colours(count, 0);
    // With fewer pixels than the size promises, the loop is skipped and the initial fill stays, so
    // each position has the values of a transparent pixel and nothing is read past the end.
    if (picture.pixels.size() >= count) {
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < height; ++y) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                const uint32_t pixel = picture.pixels[i];
                // Alpha only decides between shown and hidden and is then dropped. With a
                // threshold of 128, 0x80FF0000 gives mask 0 and colour 0xFF0000, while 0x7FFF0000
                // becomes transparent.
                if ((pixel >> 24) < picture.alphaThreshold) {
                    mask[i] = 0xFFFFFF;
                    colours[i] = 0;
                } else {
                    mask[i] = 0;
                    colours[i] = pixel & 0xFFFFFF;
                }
            }
        }
    }
    m_cursor = pw::CreatePictureCursor(width, height, mask, colours, picture.hotX, picture.hotY);
    if (!m_cursor) throw YException("Could not create system cursor.", YErrorCode::General);
}

YWin32CursorData::~YWin32CursorData() { pw::DestroyCursor(m_cursor); }

void YWin32WindowSystem::SetMouseCursor(YControl* /*window*/, YCursorImage* picture, int32_t kind) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    // A kind outside 0 to 15, or disabled system cursors, leads to the picture; without a picture
    // the pointer keeps its present shape.
    if (m_systemCursorsEnabled && kind >= 0 && kind <= 15) {
        pw::SetCursor(SystemCursorOfKind(kind));
        return;
    }
    if (!picture) return;
    // The picture is converted once and then found by its tag, so pixels changed afterwards do not
    // alter the stored cursor.
    auto* cursor = static_cast<YWin32CursorData*>(picture->entries.FindObject(YWin32CursorData::kTag));
    if (!cursor) {
        auto made = std::make_unique<YWin32CursorData>(*picture);
        if (!picture->entries.Set(YWin32CursorData::kTag, made.get(), true)) {
            pw::SetCursor(made->GetCursor());
            return;
        }
        // The table owns the object now; releasing it here prevents a second delete by the
        // unique_ptr.
        cursor = made.release();
    }
    pw::SetCursor(cursor->GetCursor());
}

void YWin32WindowSystem::ClearBorderCursor(YControl* /*window*/) {}

void YWin32WindowSystem::GetWindowWorkArea(YWindowRect& area, YControl* window) {
    YWin32WindowData* data = FindWindowData(window);
    if (!data || !data->nativeWindow) {
        GetWorkArea(area, nullptr);
        return;
    }
    pw::Monitor monitor;
    if (pw::GetMonitorInfo(pw::MonitorFromWindow(data->nativeWindow), monitor))
        area = Inclusive(monitor.workArea);
    else
        GetWorkArea(area, nullptr);
}

void YWin32WindowSystem::GetWorkArea(YWindowRect& area, const YWindowPoint* point) {
    if (!point) {
        area = Inclusive(pw::GetPrimaryWorkArea());
        return;
    }
    pw::Monitor monitor;
    if (pw::GetMonitorInfo(pw::MonitorFromPoint({point->x, point->y}, true), monitor))
        area = Inclusive(monitor.workArea);
    else
        area = Inclusive(pw::GetPrimaryWorkArea());
}

void YWin32WindowSystem::RefreshWindowScale(YControl* window) { UpdateWindowScale(window, false); }

double YWin32WindowSystem::GetWindowScale(YControl* window) {
    // Asked for by every style lookup: the window's record is looked for only when windows can
    // have scales of their own.
    if (!m_windows || !m_windows->GetSettings().hdpi || m_dpiAwareness == 0) return m_globalScale;
    YWin32WindowData* data = FindWindowData(window);
    if (!data || !data->nativeWindow) return m_globalScale;
    return data->scale;
}

double YWin32WindowSystem::GetDefaultScale() { return 1.0; }

void YWin32WindowSystem::UpdateWindowScale(YControl* window, bool force) {
    if (!m_windows || !m_windows->GetSettings().hdpi || m_dpiAwareness == 0) return;
    YWin32WindowData* data = FindWindowData(window);
    if (!data || !data->nativeWindow) return;
    double scale = m_globalScale;
    if (m_dpiFunctions.dpiForWindow) {
        // The factor is 1/96, as 96 DPI is scale 1: 144 DPI gives 1.5.
        scale = m_dpiFunctions.dpiForWindow(data->nativeWindow) * 0.010416666666666666;
    } else if (m_dpiFunctions.dpiForMonitor) {
        YWindowRect rect;
        GetWindowRectangle(rect, window);
        // The centre picks the monitor for a window that spans two. Edges 100 and 299 give 199.
        const pw::Point centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        uint32_t dpiX = 0;
        uint32_t dpiY = 0;
        if (m_dpiFunctions.dpiForMonitor(pw::MonitorFromPoint(centre, true), dpiX, dpiY))
            scale = std::max(dpiX / 96.0, 1.0);
    }
    // Tiny rounding differences do not count as a change, which spares the controls a needless
    // rescale; force applies the scale even when it is equal.
    if (!force && std::fabs(scale - data->scale) < 1e-10) return;
    const double old = data->scale;
    // Stored before the services are called, so that GetWindowScale already gives the new value
    // while they apply it; the old one is passed along separately.
    data->scale = scale;
    if (YControlServices* services = GetControlServices()) services->ApplyWindowScale(window, old, scale);
}
