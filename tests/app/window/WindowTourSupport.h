#pragma once

// The window tour's fixture: the window run with the program's own window start-up (its dialog
// presenter, help window and documentation generator, value controls and style windows), and the
// means to look at windows as the X server has them: the list of mapped top-level windows, a
// window found by its title, and a picture of a window taken from the screen with xwd.

#include "WindowRunSupport.h"
#include "support/ScreenPictures.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace windowrun {

using kwtest::ParseXwd;
using kwtest::ScreenPicture;
using kwtest::UnpaintedPart;

class WindowTour : public WindowRun {
protected:
    void SetUp() override;
    void TearDown() override;

    // The mapped top-level windows of the server.
    std::set<uint64_t> MappedWindows();
    // The picture of the window from the screen (empty when xwd cannot take it).
    ScreenPicture Shoot(uint64_t id);
    // Pumps until a mapped window of exactly that title is listed; 0 after the time.
    uint64_t WaitForWindowNamed(const std::string& title, int seconds = 20);
    // The program's window behind a window of the server; null when it is none of the program's.
    YControl* ControlOfWindow(uint64_t id);
    // The window's title as the server has it.
    std::string TitleOf(uint64_t id);
    // Pumps until the window's picture is painted whole; a failure names what was left unpainted.
    // The picture is kept where KW_TOUR_PICTURES names a folder.
    void ExpectPaintedWhole(uint64_t id, const std::string& what, int seconds = 20);
    // The same from inside a modal run (a dialog's or a menu's), where the run's loop paints: true
    // once the picture is whole.
    bool IsPaintedWhole(uint64_t id);
    // Keeps the picture in the folder that KW_TOUR_PICTURES names, as a PPM file.
    void KeepPicture(const ScreenPicture& picture, const std::string& name);

    // The action (a click that opens a pop-up menu or list) runs; inside the pop-up's own run a
    // watcher finds the new top-level window in the server's list, waits until it is painted whole,
    // then hands it to the inspection (which may choose a row) or closes it with Escape. The new
    // window's id; 0 when none came within the time.
    uint64_t OpenPopup(const std::function<void()>& action, const std::string& what,
                       const std::function<void(uint64_t id)>& inspect = nullptr);

    // A dialog step that waits for the dialog's window in the server's list of mapped windows, then
    // for its picture painted whole; its title as the server has it joins WindowsSeen.
    DialogStep ShootDialog();
    // A dialog step that closes the dialog as its caption's close button does, by Escape to its
    // window through the X server.
    DialogStep EscapeDialog();

    // The titles of the windows that ShootDialog found, in order.
    const std::vector<std::string>& WindowsSeen() const { return m_seen; }

    // The folder the help window's "Display in web browser" writes the pages into.
    std::string DocumentationFolder() const;
    // The documents the program asked the user's application to open, in order.
    std::vector<std::string> OpenedDocuments() const;

private:
    YTempFolder m_opener{"kw-tour-opener"};
    uint64_t m_root = 0;
    std::vector<std::string> m_seen;
};

} // namespace windowrun
