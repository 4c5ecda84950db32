// Window painting: the control tree paints its dirty controls into the window's back buffer through
// the software drawer, and the painted rectangle is copied from the buffer to the window.

#include "core/YException.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YGPUDrawer.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "gui/window/gdi/YGDIWrappers.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowCore.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pw = platform::window;

YWin32WindowData::~YWin32WindowData() = default;

namespace {
YControl* TopLevelOf(YControl* control) {
    YControlServices* services = GetControlServices();
    YControl* window = services && control ? services->GetTopLevelWindow(control) : nullptr;
    return window ? window : control;
}

YDrawerToYBitmap& SoftwareDrawerOf(YWin32WindowData& data) {
    if (!data.softwareDrawer) data.softwareDrawer = std::make_unique<YDrawerToYBitmap>(data.backBuffer.get());
    return *data.softwareDrawer;
}

// The window's OpenGL drawer while it has a rendering context, else null.
YGPUDrawer* GPUDrawerOf(YWin32WindowData& data) {
    return data.gpuDrawer && data.gpuDrawer->HasContext() ? data.gpuDrawer.get() : nullptr;
}

// Sizes the window's buffer in memory that the display reads in place where it offers such, so
// that a frame reaches the screen without a copy; in memory of its own otherwise.
void SizeBackBuffer(YBitmap& buffer, int32_t width, int32_t height) {
    std::shared_ptr<pw::DisplayPixels> shown = pw::AllocateDisplayPixels(width, height);
    if (!shown) {
        buffer.SetSizeWithSystemBitmap({width, height});
        return;
    }
    YColor* pixels = reinterpret_cast<YColor*>(shown->GetPixels());
    buffer.SetSizeWithSystemBitmap({width, height}, pixels, std::move(shown));
}

// Clears the record's paint context when the copy ends, however it ends.
struct PaintContextScope {
    YWin32WindowData& data;
    ~PaintContextScope() { data.paintDC = nullptr; }
};
} // namespace

// The rows [top, end) of a paint's rectangle, put on the window from the back buffer as the pass
// finishes them. The puts do not wait for the display to read the buffer: the pass paints no row it
// has put, unless it reopens the row, which waits for the reads first; and the presenter waits for
// every read when it goes.
class YRowPresenter {
public:
    YRowPresenter(YDeviceContext& windowDC, YDeviceContext& memoryDC, int32_t left, int32_t width, int32_t top,
                  int32_t end)
        : m_windowDC(windowDC), m_memoryDC(memoryDC), m_left(left), m_width(width), m_top(top), m_end(end),
          m_put(static_cast<size_t>(std::max(end - top, 0)), 0) {
        m_deferral.emplace();
    }
    YRowPresenter(const YRowPresenter&) = delete;
    YRowPresenter& operator=(const YRowPresenter&) = delete;

    int32_t Top() const { return m_top; }
    int32_t End() const { return m_end; }
    void Present(int32_t first, int32_t end) {
        first = std::max(first, m_top);
        end = std::min(end, m_end);
        for (int32_t row = first; row < end;) {
            if (m_put[Index(row)]) {
                ++row;
                continue;
            }
            const int32_t from = row;
            while (row < end && !m_put[Index(row)]) m_put[Index(row++)] = 1;
            m_windowDC.BitBlt(m_left, from, m_width, row - from, m_memoryDC, m_left, from, platform::gdi::kSrcCopy);
        }
    }
    void Reopen(int32_t first, int32_t end) {
        first = std::max(first, m_top);
        end = std::min(end, m_end);
        bool reopened = false;
        for (int32_t row = first; row < end; ++row) {
            reopened = reopened || m_put[Index(row)];
            m_put[Index(row)] = 0;
        }
        if (!reopened) return;
        // The display reads what it was given before those pixels change.
        m_deferral.reset();
        m_deferral.emplace();
    }

private:
    size_t Index(int32_t row) const { return static_cast<size_t>(row - m_top); }

    YDeviceContext& m_windowDC;
    YDeviceContext& m_memoryDC;
    int32_t m_left;
    int32_t m_width;
    int32_t m_top;
    int32_t m_end;
    std::vector<uint8_t> m_put;
    std::optional<pw::DeferredPuts> m_deferral;
};

namespace {
// The back end's presenter while a paint runs; the one before it comes back when the paint ends.
class PresenterScope {
public:
    PresenterScope(YRowPresenter*& slot, YRowPresenter& presenter) : m_slot(slot), m_saved(slot) {
        slot = &presenter;
    }
    ~PresenterScope() { m_slot = m_saved; }
    PresenterScope(const PresenterScope&) = delete;
    PresenterScope& operator=(const PresenterScope&) = delete;

private:
    YRowPresenter*& m_slot;
    YRowPresenter* m_saved;
};
} // namespace

bool YWin32WindowSystem::PresentsFinishedRows(int32_t& top, int32_t& end) const {
    if (!m_rowPresenter) return false;
    top = m_rowPresenter->Top();
    end = m_rowPresenter->End();
    return true;
}

void YWin32WindowSystem::PresentRows(int32_t first, int32_t end) {
    if (m_rowPresenter) m_rowPresenter->Present(first, end);
}

void YWin32WindowSystem::ReopenRows(int32_t first, int32_t end) {
    if (m_rowPresenter) m_rowPresenter->Reopen(first, end);
}

void YWin32WindowSystem::InvalidateWindowRect(YControl* control, const YWindowRect& rect) {
    YWin32WindowData* data = FindWindowData(TopLevelOf(control));
    if (!data || !data->nativeWindow) return;
    // The window layer's rectangles end before right and bottom; a one-pixel rectangle must not
    // reach it as an empty one, which it would drop.
    const pw::Rect area{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    pw::InvalidateRect(data->nativeWindow, &area);
}

void YWin32WindowSystem::UpdateNativeWindow(YControl* control) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(TopLevelOf(control));
    if (!data || !data->nativeWindow || !pw::GetUpdateRect(data->nativeWindow, nullptr)) return;
    pw::SendMessage(data->nativeWindow, pw::msg::kPaint, 0, 0);
}

bool YWin32WindowSystem::DrawsWithGPU(YControl* window) {
    YWin32WindowData* data = FindWindowData(window);
    return data && GPUDrawerOf(*data);
}

YDrawer* YWin32WindowSystem::GetWindowDrawer(YControl* window) {
    YWin32WindowData* data = FindWindowData(window);
    if (!data) return nullptr;
    if (YGPUDrawer* gpu = GPUDrawerOf(*data)) {
        gpu->SetClipRectangle({0, 0, gpu->GetWidth() - 1, gpu->GetHeight() - 1});
        return gpu;
    }
    YDrawerToYBitmap& drawer = SoftwareDrawerOf(*data);
    drawer.SetClipRectangle({0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1});
    return &drawer;
}

bool YWin32WindowSystem::TakeScreenshot(YControl* window, YBitmap* bitmap) {
    // Twice: a paint may leave a repaint behind (a control that invalidated itself while painting).
    for (int pass = 0; pass < 2; ++pass) UpdateNativeWindow(window);
    YWin32WindowData* data = FindWindowData(window);
    if (!bitmap) return true;
    if (YGPUDrawer* gpu = data ? GPUDrawerOf(*data) : nullptr) {
        gpu->GetScreenShot(*bitmap);
        return true;
    }
    if (data && data->backBuffer)
        bitmap->Assign(*data->backBuffer);
    else
        bitmap->Clear();
    bitmap->SetAlpha(255);
    return true;
}

void YWin32WindowSystem::PaintWindow(YControl* window, const YWindowRect& given, uint64_t dcHandle) {
    YWin32WindowData* data = FindWindowData(window);
    YControlServices* services = GetControlServices();
    if (!data || !services) return;
    YWindowRect rect = given;
    const YWindowPoint size = services->GetClientSize(window);
    if (rect.right <= rect.left && rect.bottom <= rect.top) {
        if (!m_windows || m_windows->GetSettings().doc == 0) return;
        rect = {0, 0, size.x - 1, size.y - 1};
    }
    if (size.x < 1 || size.y < 1) return;
    if (YGPUDrawer* gpu = GPUDrawerOf(*data)) {
        const double scale[2] = {1.0, 1.0};
        gpu->BeginFrame(size.x, size.y, scale);
        services->PerformPaintDispatch(window);
        YColor tint{};
        services->GetFrameTint(window, tint);
        gpu->EndFrame(tint);
        // A frame that lost the GPU on its way leaves the window to the software drawer, which
        // paints it in full.
        if (!gpu->HasContext()) services->InvalidateWholeWindow(window);
        return;
    }

    YDeviceContext windowDC = YDeviceContext::Borrow(dcHandle);
    if (!data->backBuffer) data->backBuffer = std::make_unique<YBitmap>();
    YBitmap& buffer = *data->backBuffer;
    YDrawerToYBitmap& drawer = SoftwareDrawerOf(*data);
    if (buffer.GetWidth() != size.x || buffer.GetHeight() != size.y || !buffer.GetSystemBitmap()) {
        SizeBackBuffer(buffer, size.x, size.y);
        drawer.SetTarget(&buffer);
        services->InvalidateWholeWindow(window);
        rect = {0, 0, size.x - 1, size.y - 1};
    }
    drawer.SetTarget(&buffer);

    YDeviceContext memoryDC;
    memoryDC.CreateCompatible(windowDC);
    YGDIObject bitmap(reinterpret_cast<uintptr_t>(buffer.GetSystemBitmap()->GetHandle()), false);
    memoryDC.SelectObject(bitmap);
    // Right and bottom count as inclusive: the copy takes one more column and row than the
    // system's rectangle, so every pixel of it is covered.
    const int32_t right = rect.right + 1;
    const int32_t bottom = rect.bottom + 1;
    try {
        YRowPresenter presenter(windowDC, memoryDC, rect.left, right - rect.left + 1, rect.top, bottom + 1);
        {
            PresenterScope presenting(m_rowPresenter, presenter);
            services->PerformPaintDispatch(window);
        }
        data->paintDC = &memoryDC;
        PaintContextScope scope{*data};
        presenter.Present(rect.top, bottom + 1);
    } catch (...) {
        memoryDC.RestoreObject(bitmap);
        throw;
    }
    memoryDC.RestoreObject(bitmap);
}
