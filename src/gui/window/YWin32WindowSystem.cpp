#include "gui/window/YWin32WindowSystem.h"

#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWindowText.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cstdint>

namespace pw = platform::window;

namespace {
// Style of the class: double clicks, and the parent's device context.
constexpr uint32_t kClassStyle = pw::kClassDoubleClicks | pw::kClassParentDC;
} // namespace

YWin32WindowSystem* GetBackEnd() {
    YWindows* windows = GetWindows();
    return windows ? windows->GetBackEnd() : nullptr;
}

YWin32WindowSystem::YWin32WindowSystem() = default;

YWin32WindowSystem::~YWin32WindowSystem() {
    if (m_classRegistered) pw::UnregisterWindowClass(ToUTF8(m_className));
}

YString YWin32WindowSystem::MakeWindowClassName(uint64_t address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    YString name("YWindow");
    for (int shift = 60; shift >= 0; shift -= 4)
        name.Append(static_cast<char16_t>(kDigits[(address >> shift) & 0xF]));
    return name;
}

// ---- the thread guard ----

YMessageLoopGuard::YMessageLoopGuard(YWin32WindowSystem* backEnd, uint8_t mode)
    : m_backEnd(backEnd), m_mode(mode) {
    const uint64_t thread = pw::CurrentThreadId();
    YLockGuard lock(&m_backEnd->m_guardLock);
    if (m_mode == kOperation) {
        ++m_backEnd->m_operationCounter;
        m_backEnd->m_operationThread = thread;
    } else if (thread != m_backEnd->m_operationThread && m_backEnd->m_operationCounter > 0) {
        throw YException("MessageLoopCounter not available.", YErrorCode::General);
    }
}

YMessageLoopGuard::~YMessageLoopGuard() {
    if (m_mode != kOperation) return;
    try {
        YLockGuard lock(&m_backEnd->m_guardLock);
        --m_backEnd->m_operationCounter;
    } catch (...) {
        // A destructor never throws; the lock is re-entrant and taken with waiting, so this
        // cannot happen in practice.
    }
}

// ---- the object ----

void YWin32WindowSystem::GetCapabilities(uint32_t& capabilities) {
    // Bit 0: the window system reports when the mouse leaves a window; bit 1: no drag frame.
    capabilities = 3;
}

void YWin32WindowSystem::GetDescription(YComponentDescription& description) {
    description.value = 0;
    description.description = YString("Win32 native window-system");
    description.origin = YString("Kestrawin window layer");
}

void YWin32WindowSystem::Initialize(YWindows* windows) {
    m_windows = windows;
    m_guiThread = pw::CurrentThreadId();
    m_className = MakeWindowClassName(reinterpret_cast<uintptr_t>(this));
    m_systemCursorsEnabled = 1;
    // A failed registration shows itself when the first native window cannot be created.
    m_classRegistered = pw::RegisterWindowClass(ToUTF8(m_className), kClassStyle, &YWindowProc);
    if (!windows || !windows->GetSettings().hdpi) return;
    m_dpiFunctions = pw::FindDpiFunctions();
    if (m_dpiFunctions.setProcessAwareness) {
        // The answer is not tested: the process counts as aware even when the call fails.
        m_dpiAwareness = 2;
        m_dpiFunctions.setProcessAwareness(2);
    }
    if (m_dpiAwareness == 2 && m_dpiFunctions.dpiForMonitor) {
        uint32_t dpiX = 0;
        uint32_t dpiY = 0;
        if (m_dpiFunctions.dpiForMonitor(pw::MonitorFromPoint({0, 0}, false), dpiX, dpiY))
            m_globalScale = std::max(dpiX / 96.0, 1.0);
    }
}

void YWin32WindowSystem::OnPopupClosed(YControl* /*control*/) {}

int32_t YWin32WindowSystem::ReservedQuery() { return 0; }

bool YWin32WindowSystem::HandlesWindowDrag(YControl* /*window*/) { return false; }

void YWin32WindowSystem::DrawDragFrame(YControl* /*window*/, int32_t /*x*/, int32_t /*y*/, int32_t /*width*/,
                                       int32_t /*height*/, bool /*flag*/) {
    // The capabilities tell the control base that no drag frame is drawn (bit 1), so nothing
    // calls this; the screen has no inverting device context here to draw one on.
}
