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
// that a frame reaches the screen without a copy; in memory of its own otherwise. True for the
// display's memory.
bool SizeBackBuffer(YBitmap& buffer, int32_t width, int32_t height) {
    std::shared_ptr<pw::DisplayPixels> shown = pw::AllocateDisplayPixels(width, height);
    if (!shown) {
        buffer.SetSizeWithSystemBitmap({width, height});
        return false;
    }
    YColor* pixels = reinterpret_cast<YColor*>(shown->GetPixels());
    buffer.SetSizeWithSystemBitmap({width, height}, pixels, std::move(shown));
    return true;
}

// From this size a new buffer has its pages backed ahead of its first paint: below it, backing
// them costs more than faulting them.
constexpr size_t kBackedAheadBytes = size_t{2} << 20;

size_t BufferBytes(int32_t width, int32_t height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(YColor);
}

// Backs the pages of a new buffer ahead of its first paint. The process's own block is backed here
// at once: with a page per 2 MiB, a thread backing one while the paint writes it would have both
// clear it. The display's shared memory has a page per 4 KiB, many times dearer to back, so a
// thread backs it while the window is laid out, made and shown; the answer runs it until it goes.
std::unique_ptr<platform::LargeBlockPopulator> BackPages(YBitmap& buffer, bool shown) {
    const size_t bytes = BufferBytes(buffer.GetWidth(), buffer.GetHeight());
    if (bytes < kBackedAheadBytes) return nullptr;
    if (!shown) {
        platform::BackLargeBlock(buffer.GetPixels(), bytes);
        return nullptr;
    }
    auto backing = std::make_unique<platform::LargeBlockPopulator>();
    const platform::LargeBlockRange range{buffer.GetPixels(), bytes};
    backing->Start({&range, 1});
    return backing;
}
} // namespace

void PrepareBackBuffer(YWin32WindowData& data, int32_t width, int32_t height,
                       std::unique_ptr<YBackBufferAhead> ahead) {
    if (data.backBuffer || width < 1 || height < 1) return;
    data.backBufferPainted = false;
    if (ahead && ahead->buffer->GetWidth() == width && ahead->buffer->GetHeight() == height) {
        data.backing.reset();
        data.backBuffer = std::move(ahead->buffer);
        data.backing = std::move(ahead->backing);
        return;
    }
    // A buffer of another size goes before the new one is made.
    ahead.reset();
    auto buffer = std::make_unique<YBitmap>();
    bool shown = false;
    try {
        shown = SizeBackBuffer(*buffer, width, height);
    } catch (const YException&) {
        return;
    }
    data.backing.reset();
    data.backBuffer = std::move(buffer);
    data.backing = BackPages(*data.backBuffer, shown);
}

void YWin32WindowSystem::PrepareBufferAhead(YControl* window, YWindowPoint size) {
    if (!window || size.x < 1 || size.y < 1) return;
    if (const YBitmap* made = GetBufferAhead(window); made && made->GetWidth() == size.x && made->GetHeight() == size.y)
        return;
    DropBufferAhead();
    // A window that will paint through the GPU has no use for it, nor a small one.
    const bool gpu = m_windows && m_windows->GetSettings().enable != 0 && m_windows->GetOpenGLDrawerMaker();
    if (gpu || BufferBytes(size.x, size.y) < kBackedAheadBytes) return;
    auto ahead = std::make_unique<YBackBufferAhead>();
    ahead->window = window;
    ahead->buffer = std::make_unique<YBitmap>();
    try {
        const bool shown = SizeBackBuffer(*ahead->buffer, size.x, size.y);
        ahead->backing = BackPages(*ahead->buffer, shown);
    } catch (const YException&) {
        return;
    }
    m_bufferAhead = std::move(ahead);
}

void YWin32WindowSystem::DropBufferAhead() { m_bufferAhead.reset(); }

const YBitmap* YWin32WindowSystem::GetBufferAhead(YControl* window) const {
    return m_bufferAhead && m_bufferAhead->window == window ? m_bufferAhead->buffer.get() : nullptr;
}

std::unique_ptr<YBackBufferAhead> YWin32WindowSystem::TakeBufferAhead(YControl* window) {
    std::unique_ptr<YBackBufferAhead> ahead = std::move(m_bufferAhead);
    if (ahead && ahead->window != window) ahead.reset();
    return ahead;
}

namespace {
// Clears the record's paint context when the copy ends, however it ends.
struct PaintContextScope {
    YWin32WindowData& data;
    ~PaintContextScope() { data.paintDC = nullptr; }
};

// Takes the back buffer's bitmap out of the memory context again, however the paint ends.
struct SelectionScope {
    YDeviceContext& context;
    YGDIObject& bitmap;
    ~SelectionScope() { context.RestoreObject(bitmap); }
};

// Waits for the display to have read every put of the frame, however the paint ends.
struct PutsScope {
    ~PutsScope() { pw::WaitForPuts(); }
};

// The rows of a band of a software paint: the display copies a band while the next one paints,
// and reads it while it is still in the cache.
constexpr int32_t kBandRows = 192;

// The puts of a frame painted in bands, over the area (window coordinates, inclusive): each band's
// rows once painted, and before that the parts of them that the dispatch tells are final, put
// once each.
class BandPuts {
public:
    BandPuts(platform::gdi::Handle window, platform::gdi::Handle memory, const YWindowRect& area)
        : m_window(window), m_memory(memory), m_area(area), m_putFrom(area.top) {}

    // A part of the band under way that is final: put at once when it goes on from the last one,
    // in its columns.
    void Final(const YWindowRect& told) {
        const YWindowRect rect = Within(told, m_putFrom, m_area.bottom);
        if (rect.IsEmpty()) return;
        if (!m_early.IsEmpty() &&
            (rect.left != m_early.left || rect.right != m_early.right || rect.top != m_early.bottom + 1))
            return;
        if (!Put(rect)) return;
        if (m_early.IsEmpty()) m_early = rect;
        else m_early.bottom = rect.bottom;
    }

    // The band's rows are painted: what is not put of them yet goes, unless an earlier band's put
    // failed, which leaves the rest to the end.
    void Painted(int32_t top, int32_t last) {
        if (top == m_putFrom && PutBeside(m_early, top, last)) m_putFrom = last + 1;
        m_early = {};
    }

    // The rows that no band put: all of them when the dispatch painted in one go.
    void Rest() {
        if (m_putFrom <= m_area.bottom) PutBeside(m_early, m_putFrom, m_area.bottom);
    }

private:
    YWindowRect Within(const YWindowRect& rect, int32_t top, int32_t bottom) const {
        return {std::max(rect.left, m_area.left), std::max({rect.top, m_area.top, top}),
                std::min(rect.right, m_area.right), std::min({rect.bottom, m_area.bottom, bottom})};
    }
    bool Put(const YWindowRect& rect) const {
        return rect.IsEmpty() || platform::gdi::BitBltQueued(m_window, rect.left, rect.top, rect.Width(),
                                                             rect.bottom - rect.top + 1, m_memory, rect.left,
                                                             rect.top, platform::gdi::kSrcCopy);
    }
    // Puts the rows from top to last of the area but for the rectangle that is put already: the
    // rows above and below it in full, those beside it left and right of it.
    bool PutBeside(const YWindowRect& put, int32_t top, int32_t last) const {
        const YWindowRect done = Within(put, top, last);
        if (done.IsEmpty()) return Put(Within(m_area, top, last));
        bool all = Put(Within(m_area, top, done.top - 1));
        all = Put(Within({m_area.left, done.top, done.left - 1, done.bottom}, top, last)) && all;
        all = Put(Within({done.right + 1, done.top, m_area.right, done.bottom}, top, last)) && all;
        return Put(Within(m_area, done.bottom + 1, last)) && all;
    }

    platform::gdi::Handle m_window;
    platform::gdi::Handle m_memory;
    YWindowRect m_area;
    int32_t m_putFrom;
    // What was put of the band under way before it ended (empty: nothing).
    YWindowRect m_early;
};
} // namespace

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
        // The pages of the old buffer may still be being backed.
        data->backing.reset();
        SizeBackBuffer(buffer, size.x, size.y);
        data->backBufferPainted = false;
    }
    if (!data->backBufferPainted) {
        drawer.SetTarget(&buffer);
        // A new buffer holds nothing yet: this paint covers all of it. The system is not asked
        // for another paint, which would walk the whole window again right after this one.
        services->RequestFullRepaint(window);
        rect = {0, 0, size.x - 1, size.y - 1};
        data->backBufferPainted = true;
    }
    drawer.SetTarget(&buffer);

    YDeviceContext memoryDC;
    memoryDC.CreateCompatible(windowDC);
    YGDIObject bitmap(reinterpret_cast<uintptr_t>(buffer.GetSystemBitmap()->GetHandle()), false);
    memoryDC.SelectObject(bitmap);
    const SelectionScope selection{memoryDC, bitmap};
    // The display reads the rows put so far while the next band paints; the frame is done, and
    // the buffer free to change, once it has read them all.
    const PutsScope waitForPuts;
    // Right and bottom count as inclusive: the copy takes one more column and row than the
    // system's rectangle, so every pixel of it is covered.
    const YWindowRect area{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    BandPuts puts{windowDC.GetHandle(), memoryDC.GetHandle(), area};
    YPaintBands bands{area.top, area.bottom, kBandRows, [&puts](int32_t top, int32_t last) { puts.Painted(top, last); },
                      [&puts](const YWindowRect& told) { puts.Final(told); }};
    services->PerformBandedPaintDispatch(window, bands);

    data->paintDC = &memoryDC;
    PaintContextScope scope{*data};
    puts.Rest();
}
