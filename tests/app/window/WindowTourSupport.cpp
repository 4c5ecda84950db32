#include "WindowTourSupport.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/docs/YDocumentationGenerator.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/generator/YSignalGeneratorEditor.h"
#include "gui/style/windows/YStyleConfiguration.h"
#include "gui/values/controls/YValueControls.h"
#include "gui/window/YTimer.h"
#include "gui/window/YWindows.h"
#include "graph/editors/YEnvelopeEditor.h"
#include "platform/window/WindowCore.h"
#include "presets/gui/YPresetBarButtons.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
namespace pw = platform::window;
using namespace mainwindowtest;

namespace windowrun {

namespace {

uint32_t BigEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// An area of pure black at least this wide and high is no glyph, border or shadow.
constexpr int32_t kUnpaintedBlock = 12;

} // namespace

ScreenPicture ParseXwd(const std::string& bytes) {
    ScreenPicture picture;
    if (bytes.size() < 100) return picture;
    const uint32_t headerSize = BigEndian32(bytes, 0);
    const uint32_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
    const uint32_t byteOrder = BigEndian32(bytes, 28);
    const uint32_t bitsPerPixel = BigEndian32(bytes, 44), bytesPerLine = BigEndian32(bytes, 48);
    const uint32_t colours = BigEndian32(bytes, 76);
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192 ||
        bytes.size() < start + static_cast<size_t>(bytesPerLine) * height)
        return picture;
    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + start + y * bytesPerLine + x * 4);
            // Least significant byte first: blue, green, red, pad.
            const uint32_t pixel = byteOrder == 0 ? (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                                  : (uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            picture.pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    return picture;
}

std::string UnpaintedPart(const ScreenPicture& picture) {
    if (picture.width == 0) return "no picture";
    // Every area of pure black, found by filling from each black pixel not yet seen.
    const size_t count = picture.pixels.size();
    std::vector<uint8_t> seen(count, 0);
    std::vector<size_t> stack;
    for (size_t start = 0; start < count; ++start) {
        if (seen[start] || picture.pixels[start] != 0) continue;
        int32_t left = picture.width, top = picture.height, right = -1, bottom = -1;
        size_t pixels = 0;
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            ++pixels;
            const int32_t x = static_cast<int32_t>(at % static_cast<size_t>(picture.width));
            const int32_t y = static_cast<int32_t>(at / static_cast<size_t>(picture.width));
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            const auto visit = [&](int32_t nx, int32_t ny) {
                if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) return;
                const size_t next = static_cast<size_t>(ny) * static_cast<size_t>(picture.width) + static_cast<size_t>(nx);
                if (seen[next] || picture.pixels[next] != 0) return;
                seen[next] = 1;
                stack.push_back(next);
            };
            visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
        }
        const int32_t width = right - left + 1, height = bottom - top + 1;
        // Glyphs, lines and shadows are thin or sparse; a solid area is a swatch of black inside
        // a frame, or a part no paint reached: that one reaches the window's edge (a window that
        // grew after its paint) or covers a good part of it.
        if (width < kUnpaintedBlock || height < kUnpaintedBlock) continue;
        if (pixels * 10 < static_cast<size_t>(width) * static_cast<size_t>(height) * 9) continue;
        const bool atEdge = left == 0 || top == 0 || right == picture.width - 1 || bottom == picture.height - 1;
        if (!atEdge && pixels * 4 < count) continue;
        std::ostringstream where;
        where << "a black area of " << width << "x" << height << " at (" << left << ", " << top << ") of "
              << picture.width << "x" << picture.height;
        return where.str();
    }
    return std::string();
}

void WindowTour::SetUp() {
    WindowRun::SetUp();
    if (HasFatalFailure()) return;
    // What the program's module registers and installs before a window run.
    RegisterValueControls();
    RegisterFileList(EnsureTypeRegistry());
    RegisterEnvelopeControls();
    RegisterSignalGeneratorEditor(EnsureTypeRegistry());
    RegisterStyleWindows(EnsureTypeRegistry());
    InstallStyleWindows();
    InstallPresetControls(true);
    InstallWindowDialogPresenter();
    ShowDialogsAsWindows();
    // The user's application for documents is a script that writes down what it was given.
    const std::string opener = m_opener / "open";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << (m_opener / "opened.txt") << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    setenv("KW_OPENER", opener.c_str(), 1);
}

void WindowTour::TearDown() {
    unsetenv("KW_OPENER");
    WindowRun::TearDown();
}

std::set<uint64_t> WindowTour::MappedWindows() {
    std::set<uint64_t> ids;
    std::istringstream lines(xvfb.Capture("xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null"));
    if (m_root == 0)
        m_root = std::strtoull(xvfb.Capture("xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'").c_str(),
                               nullptr, 16);
    for (std::string line; std::getline(lines, line);) {
        const uint64_t id = std::strtoull(line.c_str(), nullptr, 10);
        if (id != 0 && id != m_root) ids.insert(id);
    }
    return ids;
}

ScreenPicture WindowTour::Shoot(uint64_t id) {
    return ParseXwd(xvfb.Capture("xwd -silent -id " + std::to_string(id) + " 2>/dev/null"));
}

YControl* WindowTour::ControlOfWindow(uint64_t id) {
    const pw::Handle handle = pw::FindByNativeId(id);
    return handle ? reinterpret_cast<YControl*>(static_cast<uintptr_t>(pw::GetUserData(handle))) : nullptr;
}

std::string WindowTour::TitleOf(uint64_t id) {
    std::string title = xvfb.Capture("xdotool getwindowname " + std::to_string(id) + " 2>/dev/null");
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

uint64_t WindowTour::WaitForWindowNamed(const std::string& title, int seconds) {
    uint64_t found = 0;
    PumpUntil(
        [&] {
            for (uint64_t id : MappedWindows())
                if (TitleOf(id) == title) found = id;
            return found != 0;
        },
        seconds);
    return found;
}

bool WindowTour::IsPaintedWhole(uint64_t id) {
    driver->Sync();
    const ScreenPicture picture = Shoot(id);
    if (UnpaintedPart(picture).empty()) return true;
    // The last picture that was not whole is kept, for a step that fails on it.
    KeepPicture(picture, "unpainted " + TitleOf(id));
    return false;
}

void WindowTour::ExpectPaintedWhole(uint64_t id, const std::string& what, int seconds) {
    const bool whole = PumpUntil([&] { return IsPaintedWhole(id); }, seconds);
    const ScreenPicture picture = Shoot(id);
    KeepPicture(picture, what);
    if (!whole) ADD_FAILURE() << what << " is not painted whole: " << UnpaintedPart(picture);
}

void WindowTour::KeepPicture(const ScreenPicture& picture, const std::string& name) {
    const char* folder = std::getenv("KW_TOUR_PICTURES");
    if (!folder || !*folder || picture.width == 0) return;
    std::string file = name;
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    std::ofstream out(fs::path(folder) / (file + ".ppm"), std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (uint32_t pixel : picture.pixels) {
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, 3);
    }
}

namespace {

// Watches for the pop-up from inside its own run.
class PopupWatcher : public YTimer {
public:
    PopupWatcher(std::function<bool()> step) : m_step(std::move(step)) {}
    void OnTimer() override {
        if (m_step()) Stop();
    }

private:
    std::function<bool()> m_step;
};

constexpr auto kPopupTime = std::chrono::seconds(20);

} // namespace

uint64_t WindowTour::OpenPopup(const std::function<void()>& action, const std::string& what,
                               const std::function<void(uint64_t id)>& inspect) {
    const std::set<uint64_t> before = MappedWindows();
    uint64_t popup = 0;
    bool done = false, escaped = false, late = false;
    const auto end = std::chrono::steady_clock::now() + kPopupTime;
    PopupWatcher watcher([&] {
        if (std::chrono::steady_clock::now() > end) {
            late = true;
            return true;
        }
        if (popup == 0) {
            for (uint64_t id : MappedWindows())
                if (!before.count(id)) popup = id;
            return false;
        }
        if (escaped) {
            // Gone from the list once its run has ended.
            done = !MappedWindows().count(popup);
            return done;
        }
        if (!IsPaintedWhole(popup)) return false;
        KeepPicture(Shoot(popup), what);
        if (inspect) inspect(popup);
        if (MappedWindows().count(popup)) {
            xvfb.Run("xdotool key --window " + std::to_string(popup) + " Escape");
            escaped = true;
            return false;
        }
        done = true;
        return true;
    });
    watcher.Start(50);
    action();
    PumpUntil([&] { return done || late; }, static_cast<int>(kPopupTime.count()) + 5);
    watcher.Stop();
    if (popup == 0) {
        ADD_FAILURE() << what << ": no window came up";
        return 0;
    }
    const ScreenPicture picture = Shoot(popup);
    if (!escaped && !done) {
        KeepPicture(picture, what);
        ADD_FAILURE() << what << " is not painted whole: " << UnpaintedPart(picture);
    }
    else if (!done)
        ADD_FAILURE() << what << " did not close";
    return popup;
}

DialogStep WindowTour::ShootDialog() {
    auto since = std::make_shared<std::chrono::steady_clock::time_point>();
    return {[since](YControl&) { *since = std::chrono::steady_clock::now(); },
            [this, since](YControl& dialog) {
                const uint64_t id = NativeIdOf(&dialog);
                const bool mapped = MappedWindows().count(id) != 0;
                if (mapped && IsPaintedWhole(id)) {
                    m_seen.push_back(TitleOf(id));
                    return true;
                }
                // Said once, before the dialog's script gives up on the step.
                if (std::chrono::steady_clock::now() - *since > std::chrono::seconds(20)) {
                    ADD_FAILURE() << "the dialog " << Text(dialog.GetName())
                                  << (mapped ? " is not painted whole: " + UnpaintedPart(Shoot(id))
                                             : " is not among the server's mapped windows");
                    *since = std::chrono::steady_clock::time_point::max() - std::chrono::hours(1);
                }
                return false;
            }};
}

DialogStep WindowTour::EscapeDialog() {
    return {[this](YControl& dialog) { xvfb.Run("xdotool key --window " + std::to_string(NativeIdOf(&dialog)) + " Escape"); },
            nullptr};
}

std::string WindowTour::DocumentationFolder() const { return Text(GetDocumentationFolder()); }

std::vector<std::string> WindowTour::OpenedDocuments() const {
    std::vector<std::string> opened;
    std::istringstream lines(ReadFile(m_opener / "opened.txt"));
    for (std::string line; std::getline(lines, line);) opened.push_back(line);
    return opened;
}

} // namespace windowrun
