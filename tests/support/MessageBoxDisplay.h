#pragma once

// A display that has nothing but its plain message box: each box the layer asks for goes to the
// test's handler, which answers whether it showed one. Windows made meanwhile exist in the core only.

#include "platform/window/DisplayDriver.h"
#include "platform/window/WindowCore.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kwtest {

class MessageBoxDisplay final : public platform::window::DisplayDriver {
public:
    using Handler = std::function<bool(const std::string& title, const std::string& text)>;

    explicit MessageBoxDisplay(Handler handler) : m_handler(std::move(handler)) {}

    uint64_t CreateNativeWindow(const platform::window::WindowDescription&) override { return 0; }
    void DestroyNativeWindow(uint64_t) override {}
    void ShowNativeWindow(uint64_t, bool) override {}
    void PlaceNativeWindow(uint64_t, const platform::window::Rect&) override {}
    void SetNativeTitle(uint64_t, const std::string&) override {}
    void SetNativeParent(uint64_t, uint64_t, const platform::window::Rect&) override {}
    void RaiseAndFocus(uint64_t) override {}
    void ShowCursor(uint32_t, const uint32_t*, int32_t, int32_t, int32_t, int32_t, bool) override {}
    void WarpPointer(platform::window::Point) override {}
    void GrabPointer(uint64_t) override {}
    bool PutPixels(uint64_t, const uint32_t*, int32_t, int32_t, int32_t) override { return false; }
    void OfferClipboardText(const std::string&) override {}
    bool ReadClipboardText(std::string&) override { return false; }
    std::vector<platform::window::Monitor> QueryMonitors() override { return {}; }
    bool ShowMessageBox(const std::string& title, const std::string& text) override { return m_handler(title, text); }

private:
    Handler m_handler;
};

// Connects such a display to the window layer for the object's life.
class ConnectedMessageBoxDisplay {
public:
    explicit ConnectedMessageBoxDisplay(MessageBoxDisplay::Handler handler) {
        platform::window::InstallDriver(std::make_shared<MessageBoxDisplay>(std::move(handler)));
    }
    ~ConnectedMessageBoxDisplay() { platform::window::RemoveDriver(); }
    ConnectedMessageBoxDisplay(const ConnectedMessageBoxDisplay&) = delete;
    ConnectedMessageBoxDisplay& operator=(const ConnectedMessageBoxDisplay&) = delete;
};

} // namespace kwtest
