#pragma once

// Fixtures of the standard controls' suite: the headless window system with the controls
// registered, scripted messages and the queue of pending notifications, and the textured style
// with its fonts taken from the DejaVu files by path, so that text measures and paints alike on
// every machine.

#include "../control/HeadlessWindows.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/StandardControlMakers.h"
#include "gui/controls/YStandardControls.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/YTexturedStyle.h"
#include "support/TempFiles.h"
#include "support/WindowSystemTick.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace controlstest {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Whether the host folders already are this process's sandbox, made by a suite above this one in
// the same executable (kwtest::SandboxRoot: "<temp>/kw-<name>-<pid>/home").
inline bool InProcessSandbox() {
    const char* home = std::getenv("KW_HOME_DIR");
    if (!home) return false;
    const std::filesystem::path root = std::filesystem::path(home).parent_path();
    const std::string name = root.filename().string();
    const std::string pid = "-" + std::to_string(::getpid());
    return root.parent_path() == std::filesystem::temp_directory_path() && name.rfind("kw-", 0) == 0 &&
           name.size() > pid.size() && name.compare(name.size() - pid.size(), pid.size(), pid) == 0;
}

// A private data-folder root for the process, set before any folder is resolved: the user, common
// and home folders only, the others (the fonts among them) stay the machine's. Where a suite above
// has already put the process in its sandbox, that one stays: a second tree would move three of its
// folders away from the rest after they were resolved.
inline const std::string& DataRoot() {
    static const YTempFolder folder("kw-controls");
    static const std::string root = [] {
        if (InProcessSandbox()) return std::filesystem::path(std::getenv("KW_HOME_DIR")).parent_path().string();
        const std::filesystem::path path = folder.Path();
        for (const char* sub : {"user", "common", "home"}) std::filesystem::create_directories(path / sub);
        ::setenv("KW_USER_DATA_DIR", (path / "user").c_str(), 1);
        ::setenv("KW_COMMON_DATA_DIR", (path / "common").c_str(), 1);
        ::setenv("KW_HOME_DIR", (path / "home").c_str(), 1);
        return path.string();
    }();
    return root;
}

// A shipped textured style at the scale, its eight fonts reloaded from the DejaVu files at the
// sizes the style chose.
inline std::unique_ptr<YTexturedStyle> MakeShippedStyle(const char* name, int32_t scale) {
    DataRoot();
    auto style = std::make_unique<YTexturedStyle>();
    style->styleFolder = YString::FromCString((std::string(KW_SOURCE_DIR) + "/data/styles").c_str());
    YXMLItem settings;
    YVariant v;
    v.SetText(YString::FromCString(name));
    settings.SetAttribute(YHashedString("Style"), v);
    v.SetInt32(scale);
    settings.SetAttribute(YHashedString("Resize"), v);
    style->ApplySettings(settings);
    style->ReadDefinition(nullptr);
    for (int32_t index = 0; index < 8; ++index) {
        YFont& font = style->GetFont(index, nullptr, 0);
        const int32_t height = font.GetFace() ? font.GetFace()->GetHeight() : 12 * scale;
        const int32_t width = font.GetFace() ? font.GetFace()->GetWidth() : 0;
        const bool bold = index == 1;
        font.Clear();
        YFileStream file(YString::FromCString(bold ? kDejaVuBold : kDejaVu), YFileStream::kRead);
        font.LoadFromStream(file, bold, index == 2, height, width);
    }
    return style;
}

// The headless window system with the standard controls registered and its tick running, as the
// GUI module starts it.
class ControlsTest : public HeadlessWindows {
protected:
    void SetUp() override {
        HeadlessWindows::SetUp();
        windows->StartTick();
        RegisterStandardControls();
    }
    void TearDown() override {
        HeadlessWindows::TearDown();
        ClearStandardControlMakers();
    }

    // A message routed through the window as the window system would route it (window coordinates).
    static int32_t Send(YControl* window, int32_t type, YPoint point = {}, uint32_t key = 0, uint8_t inputState = 0) {
        YControlMessage message;
        message.type = type;
        message.position = {point.x, point.y};
        message.key = key;
        message.inputState = inputState;
        return YControl::DispatchMessage(window, message);
    }
    // One tick of the window system: it runs the queued change notifications and clicks.
    static void RunPending() { kwtest::RunWindowSystemTick(); }
    // The centre of a control in its window's coordinates.
    static YPoint CentreOf(const YControl* control) {
        const YRect rect = control->GetRectInWindow();
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // Builds the children of the window from a description's sub-items.
    static void Describe(YControl* window, const std::string& xml) {
        YXMLItem item;
        ReadDescription(item, xml);
        window->LoadDescription(item);
    }
};

} // namespace controlstest
