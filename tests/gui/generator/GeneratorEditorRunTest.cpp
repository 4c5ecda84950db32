// A window run of the generator editor example as its user meets it: the program started on a
// private Xvfb, driven with xdotool, judged only by the screen's pixels and by the process's own
// CPU time. Where its controls stand is read from the same editor laid out here at the window's
// size.

#include "../control/HeadlessWindows.h"
#include "../controls/StandardControlMakers.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YStandardControls.h"
#include "gui/generator/YSignalGeneratorEditor.h"
#include "gui/generator/YSignalWaveViewer.h"
#include "gui/control/YCaptionButton.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/values/controls/YValueControls.h"
#include "core/values/YVariant.h"
#include "presets/YPresetManager.h"
#include "presets/gui/YPresetBarButtons.h"
#include "system/module/YModule.h"
#include "support/HostFolderSandbox.h"
#include "support/ScreenPictures.h"
#include "support/ShippedStyles.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <set>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kwtest {
// The example program in this build's tree (written by the build beside the suite).
extern const char kGeneratorEditorProgram[];
} // namespace kwtest

namespace {

constexpr YSize kWindowSize{720, 460};

// A rectangle of the screen.
struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// RGB pixels of an area of the screen.
struct Shot {
    Area area;
    std::string rgb;
    bool Valid() const { return !rgb.empty() && rgb.size() == static_cast<size_t>(area.width) * area.height * 3; }
    // The share of pixels that differ from the other shot's by more than a trace.
    double DifferenceFrom(const Shot& other) const {
        if (!Valid() || !other.Valid() || rgb.size() != other.rgb.size()) return 1.0;
        size_t differing = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            int32_t delta = 0;
            for (size_t c = 0; c < 3; ++c)
                delta = std::max(delta, std::abs(static_cast<uint8_t>(rgb[i + c]) - static_cast<uint8_t>(other.rgb[i + c])));
            if (delta > 8) ++differing;
        }
        return static_cast<double>(differing) / static_cast<double>(rgb.size() / 3);
    }
    // The share of pixels that are black.
    double BlackShare() const {
        if (!Valid()) return 1.0;
        size_t black = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0) ++black;
        return static_cast<double>(black) / static_cast<double>(rgb.size() / 3);
    }
};

// The example program, started with its display and host folders; killed when the object goes.
class ExampleProcess {
public:
    ExampleProcess(const std::string& display, const std::filesystem::path& sandbox) {
        std::vector<std::string> texts = {"DISPLAY=" + display, "PATH=/usr/bin:/bin",
                                          "ASAN_OPTIONS=detect_leaks=0"};
        for (const auto& [variable, folder] : kwtest::kHostFolders)
            texts.push_back(std::string(variable) + "=" + (sandbox / folder).string());
        std::vector<char*> environment;
        for (std::string& text : texts) environment.push_back(text.data());
        environment.push_back(nullptr);
        std::string program = kwtest::kGeneratorEditorProgram;
        char* argv[] = {program.data(), nullptr};
        m_pid = fork();
        if (m_pid == 0) {
            execve(argv[0], argv, environment.data());
            _exit(127);
        }
        m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    }
    ~ExampleProcess() {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_pidfd >= 0) close(m_pidfd);
    }
    ExampleProcess(const ExampleProcess&) = delete;
    ExampleProcess& operator=(const ExampleProcess&) = delete;

    int Pid() const { return m_pid; }
    // Waits until the process ends, at most the time; true when it ended.
    bool EndsWithin(int milliseconds) {
        pollfd entry{m_pidfd, POLLIN, 0};
        if (poll(&entry, 1, milliseconds) <= 0) return false;
        waitpid(m_pid, nullptr, 0);
        m_ended = true;
        return true;
    }
    // Processor time used so far (user and system), in clock ticks.
    int64_t CpuTicks() const {
        std::ifstream file("/proc/" + std::to_string(m_pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The fields after the command's closing parenthesis, from the state (field 3) on.
        std::istringstream rest(stat.substr(stat.rfind(')') + 2));
        std::vector<std::string> fields;
        for (std::string field; rest >> field;) fields.push_back(field);
        if (fields.size() < 13) return -1;
        return std::stoll(fields[11]) + std::stoll(fields[12]); // utime, stime
    }

private:
    int m_pid = -1;
    int m_pidfd = -1;
    bool m_ended = false;
};

// The example's window, laid out here as the program builds it: the places of its controls.
class ExampleLayout : public HeadlessWindows {
protected:
    void SetUp() override {
        HeadlessWindows::SetUp();
        RegisterStandardControls();
        // The example's preset bars are the presets' own controls.
        InstallPresetControls(false);
        RegisterValueControls();
        style = kwtest::MakeShippedStyle("Charcoal");
        window = MakeWindow("GeneratorEditorDemo", kWindowSize, false);
        window->SetStyle(style.get());
        window->SetControlType(YControl::kWindow);
        new YSideLayout(window, YSideLayout::kTop);
        editor = new YSignalGeneratorEditor(window, YString("Editor"));
        editor->SetCaptionType(2);
        window->SetClientControl(editor);
        window->CreateWindow(YString("Signal generator"), kWindowSize);
    }
    void TearDown() override {
        owned.clear();
        RemovePresetControls();
        style.reset();
        HeadlessWindows::TearDown();
        ClearStandardControlMakers();
    }
    Area AreaOf(YControl* control) const {
        const YRect r = control->GetRectInWindow();
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    // A button of the control's caption bar.
    Area CaptionButtonOf(YControl& control, const char* name) {
        for (const auto& record : control.GetCaptionButtonList())
            if (record->name.CompareNoCase(YString::FromCString(name)) == 0 && record->button)
                return AreaOf(record->button);
        ADD_FAILURE() << "no caption button " << name;
        return {};
    }
    YControl* Named(const char* name) {
        YControl* found = editor->FindChild(YString::FromCString(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<YTexturedStyle> style;
    YControl* window = nullptr;
    YSignalGeneratorEditor* editor = nullptr;
};

class GeneratorEditorRun : public ExampleLayout {
protected:
    void SetUp() override {
        ExampleLayout::SetUp();
        ASSERT_TRUE(server.Start(1024, 768)) << server.GetError();
    }
    void TearDown() override {
        example.reset();
        server.Stop();
        ExampleLayout::TearDown();
    }

    // Starts the example and finds its window on the screen.
    void StartExample() {
        example = std::make_unique<ExampleProcess>(server.GetDisplayName(), sandbox.Root());
        const std::string id =
            server.Capture("timeout 30 xdotool search --sync --onlyvisible --name '^Signal generator$' | head -1");
        ASSERT_FALSE(id.empty()) << "the example's window never appeared";
        windowId = id.substr(0, id.find('\n'));
        const std::string geometry = server.Capture("xdotool getwindowgeometry --shell " + windowId);
        std::map<std::string, int32_t> values;
        std::istringstream lines(geometry);
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = std::atoi(line.substr(eq + 1).c_str());
        origin = {values["X"], values["Y"]};
    }
    // The area in screen coordinates.
    Area OnScreen(Area area) const { return {area.x + origin.x, area.y + origin.y, area.width, area.height}; }
    // The area's pixels from a dump of the whole screen (xwd's format: a header of big-endian
    // 32-bit fields, the colour table, then the pixels as the server keeps them).
    Shot Take(Area screen) {
        Shot shot{screen, {}};
        const std::string dump = server.Capture("xwd -root -silent");
        const auto field = [&](size_t index) -> uint32_t {
            const size_t at = index * 4;
            if (dump.size() < at + 4) return 0;
            return (static_cast<uint32_t>(static_cast<uint8_t>(dump[at])) << 24) |
                   (static_cast<uint32_t>(static_cast<uint8_t>(dump[at + 1])) << 16) |
                   (static_cast<uint32_t>(static_cast<uint8_t>(dump[at + 2])) << 8) |
                   static_cast<uint32_t>(static_cast<uint8_t>(dump[at + 3]));
        };
        const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                       bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        const uint32_t masks[3] = {field(13), field(14), field(15)};
        if (bitsPerPixel != 32 || screen.x < 0 || screen.y < 0 || screen.x + screen.width > static_cast<int32_t>(width) ||
            screen.y + screen.height > static_cast<int32_t>(height))
            return shot;
        const size_t pixels = headerSize + static_cast<size_t>(colours) * 12;
        if (dump.size() < pixels + static_cast<size_t>(bytesPerLine) * height) return shot;
        shot.rgb.reserve(static_cast<size_t>(screen.width) * screen.height * 3);
        for (int32_t y = screen.y; y < screen.y + screen.height; ++y) {
            for (int32_t x = screen.x; x < screen.x + screen.width; ++x) {
                const auto* p = reinterpret_cast<const uint8_t*>(dump.data() + pixels +
                                                                 static_cast<size_t>(y) * bytesPerLine + x * 4u);
                const uint32_t value = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                                                      : (static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
                for (uint32_t mask : masks) {
                    const uint32_t shift = mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0;
                    shot.rgb.push_back(static_cast<char>((value & mask) >> shift));
                }
            }
        }
        return shot;
    }
    // Takes shots of the area until one passes, at most the time; the last shot taken.
    Shot WaitFor(Area screen, const std::function<bool(const Shot&)>& passes, int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        Shot shot = Take(screen);
        while (!passes(shot) && std::chrono::steady_clock::now() < end) shot = Take(screen);
        return shot;
    }
    void Xdotool(const std::string& arguments) { ASSERT_EQ(server.Run("xdotool " + arguments), 0) << arguments; }
    // A click of the button in the middle of the area (screen coordinates); then the pointer rests
    // over a corner of the window, away from the controls looked at. Hiding a window (a menu, a
    // hint, a closed window) swallows every window's clicks for 100 ms, so that clicks meant for the
    // window that went do not land on the one below it. Like a user's, the clicks come farther apart,
    // and the pointer comes to rest before it clicks: the move itself may hide a hint that the
    // resting pointer brought up.
    void ClickIn(Area screen, int button = 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Xdotool("mousemove " + std::to_string(screen.x + screen.width / 2) + " " +
                std::to_string(screen.y + screen.height / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Xdotool("click " + std::to_string(button));
    }
    void RestPointer() { Xdotool("mousemove " + std::to_string(origin.x + 2) + " " + std::to_string(origin.y + kWindowSize.height - 3)); }

    // The server's mapped top-level windows.
    std::set<std::string> MappedWindows() {
        std::set<std::string> ids;
        std::istringstream lines(server.Capture("xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null"));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) ids.insert(line);
        return ids;
    }
    // The mapped window of exactly that title; empty when none came within the time.
    std::string WaitForWindow(const std::string& title) {
        const std::string id =
            server.Capture("timeout 20 xdotool search --sync --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1");
        return id.substr(0, id.find('\n'));
    }
    // Waits until no mapped window has that title; false after the time.
    bool WaitForWindowGone(const std::string& title) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::string search = "xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null";
        while (!server.Capture(search).empty())
            if (std::chrono::steady_clock::now() > end) return false;
        return true;
    }
    // Waits until the window's picture is painted whole; what was left unpainted after the time.
    std::string UnpaintedAfterWaiting(const std::string& id) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string unpainted;
        do unpainted = kwtest::UnpaintedPart(kwtest::ParseXwd(server.Capture("xwd -silent -id " + id + " 2>/dev/null")));
        while (!unpainted.empty() && std::chrono::steady_clock::now() < end);
        return unpainted;
    }
    // The window's place and size on the screen.
    Area GeometryOf(const std::string& id) {
        std::map<std::string, int32_t> values;
        std::istringstream lines(server.Capture("xdotool getwindowgeometry --shell " + id));
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = std::atoi(line.substr(eq + 1).c_str());
        return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
    }

    kwtest::XvfbServer server;
    kwtest::HostFolderSandbox sandbox{"generator-run"};
    std::unique_ptr<ExampleProcess> example;
    std::string windowId;
    YPoint origin;
};

TEST_F(GeneratorEditorRun, TheEditorIdlesAnswersItsButtonsAndAppliesTheShapeChosenInItsMenu) {
    const Area viewer = OnScreen(AreaOf(editor->GetViewer()));
    ASSERT_GT(viewer.width, 50);
    ASSERT_GT(viewer.height, 30);
    StartExample();
    ASSERT_FALSE(HasFatalFailure());

    // The first picture: the wave drawn (not a black window), and steady.
    Shot sine = WaitFor(viewer, [](const Shot& s) { return s.Valid() && s.BlackShare() < 0.9; });
    sine = WaitFor(viewer, [&](const Shot& s) {
        const bool same = s.DifferenceFrom(sine) == 0;
        sine = s;
        return same;
    });
    ASSERT_LT(sine.BlackShare(), 0.9) << "the viewer is never drawn";

    // Idle: the window has nothing to do, so the process sleeps between ticks.
    const int64_t ticksPerSecond = sysconf(_SC_CLK_TCK);
    const int64_t before = example->CpuTicks();
    constexpr int kIdleMilliseconds = 3000;
    ASSERT_FALSE(example->EndsWithin(kIdleMilliseconds)) << "the example ended by itself";
    const int64_t used = example->CpuTicks() - before;
    ASSERT_GE(before, 0);
    EXPECT_LT(static_cast<double>(used) / static_cast<double>(ticksPerSecond) * 1000.0, kIdleMilliseconds * 0.05)
        << "an idle window used " << used << " of " << ticksPerSecond << " clock ticks a second over "
        << kIdleMilliseconds << " ms";

    // The quick shape buttons: each gives its own picture, and the same button the same picture.
    const auto pictureAfterClicking = [&](const char* button, const Shot& previous) {
        ClickIn(OnScreen(AreaOf(Named(button))));
        RestPointer();
        return WaitFor(viewer, [&](const Shot& s) { return s.DifferenceFrom(previous) > 0.01; });
    };
    const Shot saw = pictureAfterClicking("saw", sine);
    EXPECT_GT(saw.DifferenceFrom(sine), 0.01) << "the saw button is dead";
    const Shot triangle = pictureAfterClicking("tri", saw);
    EXPECT_GT(triangle.DifferenceFrom(saw), 0.01) << "the triangle button is dead";
    const Shot sawAgain = pictureAfterClicking("saw", triangle);
    EXPECT_LT(sawAgain.DifferenceFrom(saw), 0.005);
    const Shot rectangle = pictureAfterClicking("rect", sawAgain);
    EXPECT_GT(rectangle.DifferenceFrom(saw), 0.01) << "the rectangle button is dead";
    pictureAfterClicking("sin", rectangle);

    // The shape menu at the viewer's right click, its left edge at the pointer and its rows over the
    // screen's height: drawn, not a black box.
    const Area menuArea{viewer.x + viewer.width / 2 + 4, viewer.y + viewer.height / 2 - 60, 48, 120};
    const Shot beforeMenu = Take(menuArea);
    ClickIn(viewer, 3);
    const Shot menu =
        WaitFor(menuArea, [&](const Shot& s) { return s.DifferenceFrom(beforeMenu) > 0.2 && s.BlackShare() < 0.9; });
    EXPECT_GT(menu.DifferenceFrom(beforeMenu), 0.2) << "no menu came up";
    EXPECT_LT(menu.BlackShare(), 0.9) << "the menu came up black";

    // Its keyboard: shape 11 is the rectangle, one row of four above the last shape (the pointer
    // rests on some row, so End first); the viewer shows what the rectangle button gave.
    Xdotool("key End Up Return");
    RestPointer();
    const Shot chosen = WaitFor(viewer, [&](const Shot& s) { return s.DifferenceFrom(rectangle) < 0.005; });
    EXPECT_LT(chosen.DifferenceFrom(rectangle), 0.005) << "the viewer does not show the rectangle chosen in the menu";

    // Escape closes the menu and leaves the shape as it was. The viewer may show the chosen shape
    // before the menu has left the screen: the picture without the menu is the area once the menu
    // has gone from it and it holds still.
    Shot withoutMenu = WaitFor(menuArea, [&](const Shot& s) { return s.DifferenceFrom(menu) > 0.2; });
    withoutMenu = WaitFor(menuArea, [&](const Shot& s) {
        const bool same = s.DifferenceFrom(withoutMenu) == 0;
        withoutMenu = s;
        return same;
    });
    ClickIn(viewer, 3);
    const Shot again = WaitFor(menuArea, [&](const Shot& s) { return s.DifferenceFrom(withoutMenu) > 0.2; });
    EXPECT_GT(again.DifferenceFrom(withoutMenu), 0.2) << "the menu did not come up a second time";
    Xdotool("key Escape");
    RestPointer();
    const Shot closed = WaitFor(menuArea, [&](const Shot& s) { return s.DifferenceFrom(withoutMenu) < 0.005; });
    EXPECT_LT(closed.DifferenceFrom(withoutMenu), 0.005) << "Escape did not close the menu";
    EXPECT_LT(Take(viewer).DifferenceFrom(rectangle), 0.005) << "Escape changed the shape";

    // The caption bar's close button ends the program.
    YControl* close = window->FindChild(YString("Close"));
    ASSERT_NE(close, nullptr);
    ClickIn(OnScreen(AreaOf(close)));
    EXPECT_TRUE(example->EndsWithin(20000)) << "the example did not end with its window";
}

// The tour of what the example shows its user: the editor's window, each window its buttons open
// (found on the server by its title, painted whole, then closed by its caption's close button), and
// the shape menu, a flat grid of the shapes with no sub-menu, whose row chosen with the mouse reaches
// the viewer.
TEST_F(GeneratorEditorRun, TourOfTheWindowsTheButtonsOpenAndOfTheShapeMenu) {
    // Where the controls stand in the window, in the Normal panel and then in the Harmonics panel.
    const Area viewerInWindow = AreaOf(editor->GetViewer());
    const Area advancedInWindow = AreaOf(Named("Advanced"));
    const Area presetsInWindow = AreaOf(Named("Presets"));
    YControl* stepPanel = Named("Step");
    ASSERT_NE(stepPanel, nullptr);
    YControl* stepEdit = stepPanel->FindChild(YString("edit"));
    ASSERT_NE(stepEdit, nullptr);
    const Area stepEditInWindow = AreaOf(stepEdit);
    YControl* customPanel = Named("Custom");
    ASSERT_NE(customPanel, nullptr);
    const Area customEditInWindow = AreaOf(customPanel->FindChild(YString("edit")));
    const Area nextInWindow = CaptionButtonOf(*editor, "Next");
    const Area previousInWindow = CaptionButtonOf(*editor, "Previous");
    // Two presets of the generator in the user's presets, where the example finds them: a saw and a
    // triangle.
    YModule::ResetSpecialFoldersForTesting();
    YPresetManager& presets = editor->GetGenerator().GetPresetManager();
    for (const auto& [name, shape] : {std::pair{"Saw", 13.0}, std::pair{"Triangle", 1.0}}) {
        editor->GetGenerator().editedSettings.value = shape;
        presets.CreatePreset(nullptr, YString::FromCString(name), false, true);
    }
    editor->GetGenerator().editedSettings.value = 5.0;
    const Area harmonicsModeInWindow = AreaOf(editor->harmonicsButton);
    editor->OnModeButton(*editor->harmonicsButton);
    Pump();
    const Area generatorInWindow = AreaOf(Named("Generator"));
    ASSERT_GT(generatorInWindow.width, 0) << "the Harmonics panel is not laid out";
    // The sub-windows wear the editor window's style: their close button stands where the main
    // window's does, measured from the right edge.
    YControl* close = window->FindChild(YString("Close"));
    ASSERT_NE(close, nullptr);
    const Area closeInWindow = AreaOf(close);
    const int32_t closeFromRight = kWindowSize.width - (closeInWindow.x + closeInWindow.width / 2);
    const int32_t closeFromTop = closeInWindow.y + closeInWindow.height / 2;

    StartExample();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(UnpaintedAfterWaiting(windowId), "") << "the editor's window is not painted whole";
    const Area viewer = OnScreen(viewerInWindow);
    const Shot sine = WaitFor(viewer, [](const Shot& s) { return s.Valid() && s.BlackShare() < 0.9; });

    const auto visit = [&](const Area& button, const std::string& title,
                           const std::function<void(const Area&)>& check = {}) {
        ClickIn(button);
        RestPointer();
        const std::string id = WaitForWindow(title);
        ASSERT_FALSE(id.empty()) << "the button did not open \"" << title << "\"";
        EXPECT_EQ(UnpaintedAfterWaiting(id), "") << "\"" << title << "\" is not painted whole";
        const Area where = GeometryOf(id);
        if (check) check(where);
        ClickIn({where.x + where.width - closeFromRight, where.y + closeFromTop, 0, 0});
        RestPointer();
        EXPECT_TRUE(WaitForWindowGone(title)) << "\"" << title << "\" did not close";
    };
    visit(OnScreen(advancedInWindow), "Advanced settings");
    visit(OnScreen(stepEditInWindow), "Step sequencer");
    visit(OnScreen(presetsInWindow), "Presets");
    // The custom shape window opens at the size of its graph, not as an empty frame.
    visit(OnScreen(customEditInWindow), "Edit the signal shape", [&](const Area& where) {
        EXPECT_GE(where.width, 400) << "the custom shape window opened without room for its graph";
        EXPECT_GE(where.height, 400) << "the custom shape window opened without room for its graph";
    });

    // The editor's preset bar: its arrows load the saw, the triangle, and back the saw.
    const auto pictureAfterClicking = [&](const Area& button, const Shot& previous) {
        ClickIn(OnScreen(button));
        RestPointer();
        return WaitFor(viewer, [&](const Shot& s) { return s.DifferenceFrom(previous) > 0.01; });
    };
    const Shot saw = pictureAfterClicking(nextInWindow, sine);
    EXPECT_GT(saw.DifferenceFrom(sine), 0.01) << "the preset bar's next arrow loaded nothing";
    const Shot triangle = pictureAfterClicking(nextInWindow, saw);
    EXPECT_GT(triangle.DifferenceFrom(saw), 0.01) << "the second next arrow loaded nothing";
    const Shot sawAgain = pictureAfterClicking(previousInWindow, triangle);
    EXPECT_LT(sawAgain.DifferenceFrom(saw), 0.005) << "the previous arrow did not bring back the saw";
    const Shot beforeMenu = sawAgain;

    // The shape menu: a new window of the server, painted whole; its last row, chosen with the
    // mouse, is another shape than the saw the preset bar left.
    const std::set<std::string> before = MappedWindows();
    ClickIn(viewer, 3);
    std::string menu;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (menu.empty() && std::chrono::steady_clock::now() < end)
        for (const std::string& id : MappedWindows())
            if (!before.count(id)) menu = id;
    ASSERT_FALSE(menu.empty()) << "no menu came up";
    EXPECT_EQ(UnpaintedAfterWaiting(menu), "") << "the shape menu is not painted whole";
    const Area rows = GeometryOf(menu);
    ClickIn({rows.x + rows.width * 7 / 8, rows.y + rows.height * 7 / 8, 0, 0});
    RestPointer();
    const Shot chosen = WaitFor(viewer, [&](const Shot& s) { return s.DifferenceFrom(beforeMenu) > 0.01; });
    EXPECT_GT(chosen.DifferenceFrom(beforeMenu), 0.01) << "the shape chosen with the mouse did not reach the viewer";

    // The Harmonics panel's Generator button, clicked once the panel has taken the place of the
    // Normal one (the mode button's click runs at the next tick) and painted.
    const Area generatorOnScreen = OnScreen(generatorInWindow);
    const Shot normalPanel = Take(generatorOnScreen);
    ClickIn(OnScreen(harmonicsModeInWindow));
    RestPointer();
    Shot harmonicsPanel = WaitFor(generatorOnScreen, [&](const Shot& s) { return s.DifferenceFrom(normalPanel) > 0.05; });
    ASSERT_GT(harmonicsPanel.DifferenceFrom(normalPanel), 0.05) << "the Harmonics mode button did not show its panel";
    harmonicsPanel = WaitFor(generatorOnScreen, [&](const Shot& s) {
        const bool same = s.DifferenceFrom(harmonicsPanel) == 0;
        harmonicsPanel = s;
        return same;
    });
    visit(generatorOnScreen, "Harmonics generator");
}

} // namespace
