/*
 * Extends the window run so that a test can compare what the program believes it shows with what
 * the X server holds. Window ids come from xdotool, pictures from xwd, and both are polled while
 * the program's messages are pumped, because a window is mapped and painted some time after the
 * click that asks for it. Modal runs have loops of their own, so pop-ups are handled by a timer
 * inside them and dialogs by script steps. SetUp must have run first, since it registers the
 * controls and installs the document opener.
 */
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
    // Each call appends its first argument as one line, which OpenedDocuments reads back. The
    // stream is a temporary, closed when the statement ends, so the script is complete before it
    // can be executed.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << (m_opener / "opened.txt") << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    setenv("KW_OPENER", opener.c_str(), 1);
}

void WindowTour::TearDown() {
    // The environment belongs to the whole process, so a variable left set would point later tests
    // at this fixture's temporary folder.
    unsetenv("KW_OPENER");
    WindowRun::TearDown();
}

std::set<uint64_t> WindowTour::MappedWindows() {
    std::set<uint64_t> ids;
    std::istringstream lines(xvfb.Capture("xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null"));
    // The search can list the root window too, so its id is asked for once, parsed from
    // hexadecimal and kept in m_root for later calls. The ids from xdotool are decimal.
    if (m_root == 0)
        m_root = std::strtoull(xvfb.Capture("xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'").c_str(),
                               nullptr, 16);
    for (std::string line; std::getline(lines, line);) {
        const uint64_t id = std::strtoull(line.c_str(), nullptr, 10);
        // A line that holds no number parses as 0 and is dropped here.
        if (id != 0 && id != m_root) ids.insert(id);
    }
    return ids;
}

ScreenPicture WindowTour::Shoot(uint64_t id) {
    return ParseXwd(xvfb.Capture("xwd -silent -id " + std::to_string(id) + " 2>/dev/null"));
}

YControl* WindowTour::ControlOfWindow(uint64_t id) {
    // The window's user data holds the control's address as an integer. An id without a handle
    // gives null.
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
            // The loop does not stop at a match, so of several windows with the same title the
            // highest id is returned.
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
    // Taken anew after the wait, so the picture kept is also the one the failure message
    // describes.
    const ScreenPicture picture = Shoot(id);
    KeepPicture(picture, what);
    if (!whole) ADD_FAILURE() << what << " is not painted whole: " << UnpaintedPart(picture);
}

void WindowTour::KeepPicture(const ScreenPicture& picture, const std::string& name) {
    const char* folder = std::getenv("KW_TOUR_PICTURES");
    if (!folder || !*folder || picture.width == 0) return;
    std::string file = name;
    // Only letters and digits survive, so "tab 1" becomes "tab_1.ppm" and a slash in a title
    // cannot name another folder. Names that differ only in punctuation share a file, and the
    // later picture replaces the earlier.
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    std::ofstream out(fs::path(folder) / (file + ".ppm"), std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (uint32_t pixel : picture.pixels) {
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x112233 is written as the
        // bytes 11 22 33.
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
    // Taken before the action, so that a window missing from this set counts as the pop-up.
    const std::set<uint64_t> before = MappedWindows();
    uint64_t popup = 0;
    bool done = false, escaped = false, late = false;
    const auto end = std::chrono::steady_clock::now() + kPopupTime;
    // Runs every 50 ms as a small state machine: find the new window, wait until it is whole,
    // inspect it, send Escape if it is still mapped, then wait until it has gone. Returning true
    // stops the timer. The lambda holds references to this function's locals, so the watcher must
    // be stopped before they go.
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
        // The inspection may already have closed the pop-up, for instance by choosing a row; then
        // no Escape is sent.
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
    // Covers an action that returns while the pop-up is still open. The extra 5 seconds let the
    // watcher's own 20-second limit set late first.
    PumpUntil([&] { return done || late; }, static_cast<int>(kPopupTime.count()) + 5);
    watcher.Stop();
    if (popup == 0) {
        ADD_FAILURE() << what << ": no window came up";
        return 0;
    }
    const ScreenPicture picture = Shoot(popup);
    // Neither flag set means the pop-up never got past the paint check. Escaped without done means
    // it stayed mapped after Escape.
    if (!escaped && !done) {
        KeepPicture(picture, what);
        ADD_FAILURE() << what << " is not painted whole: " << UnpaintedPart(picture);
    }
    else if (!done)
        ADD_FAILURE() << what << " did not close";
    return popup;
}

DialogStep WindowTour::ShootDialog() {
    // Shared by the step's two functions, which outlive this call; each run of the first one
    // restarts the 20 seconds.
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
                    // Afterwards the start time is moved far into the future, which makes the
                    // elapsed time negative, so later polls do not report the failure again.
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

// Reads the file afresh on each call. The script only appends, so a caller can detect a new
// document by comparing the size before and after.
std::vector<std::string> WindowTour::OpenedDocuments() const {
    std::vector<std::string> opened;
    std::istringstream lines(ReadFile(m_opener / "opened.txt"));
    for (std::string line; std::getline(lines, line);) opened.push_back(line);
    return opened;
}

} // namespace windowrun
