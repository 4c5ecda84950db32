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
#include "presets/gui/YPresetBarButtons.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace mainwindowtest;

namespace windowrun {

namespace {

uint32_t BigEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// A block this wide and high of pure black is no glyph, border or shadow of the shipped styles.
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
    // Columns of pure black ending at each pixel of the row, then the widest run of columns at
    // least a block high: a block of the size anywhere is found in one pass.
    std::vector<int32_t> heights(static_cast<size_t>(picture.width), 0);
    for (int32_t y = 0; y < picture.height; ++y) {
        int32_t run = 0;
        for (int32_t x = 0; x < picture.width; ++x) {
            int32_t& h = heights[static_cast<size_t>(x)];
            h = picture.At(x, y) == 0 ? h + 1 : 0;
            run = h >= kUnpaintedBlock ? run + 1 : 0;
            if (run >= kUnpaintedBlock) {
                std::ostringstream where;
                where << "a black block ends at (" << x << ", " << y << ") of " << picture.width << "x"
                      << picture.height;
                return where.str();
            }
        }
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
    bool done = false, escaped = false;
    const auto end = std::chrono::steady_clock::now() + kPopupTime;
    PopupWatcher watcher([&] {
        if (std::chrono::steady_clock::now() > end) {
            done = true;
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
    PumpUntil([&] { return done; }, static_cast<int>(kPopupTime.count()) + 5);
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
    return popup;
}

DialogStep WindowTour::ShootDialog() {
    return {[](YControl&) {},
            [this](YControl& dialog) {
                const uint64_t id = NativeIdOf(&dialog);
                if (!MappedWindows().count(id) || !IsPaintedWhole(id)) return false;
                m_seen.push_back(TitleOf(id));
                return true;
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
