// The 1080p gallery of the textured style's element pictures, painted into a window on a private
// Xvfb by the OpenGL drawer (Mesa's llvmpipe) and by the software drawer (its bitmap put on the
// window), in alternating pairs within one run. Both frame times count the whole frame up to the
// picture being on the window; the texture uploads of the OpenGL frames are counted once the
// textures are made (goal: none while nothing changes).

#include "gui/softdraw/PairedTiming.h"
#include "gui/window/PrivateXvfb.h"
#include "support/BenchSupport.h"

#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YOpenGLState.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YTexturedStyle.h"
#include "platform/glx/GLXPlatform.h"
#include "platform/window/WindowCore.h"
#include "platform/window/WindowMessages.h"
#include "platform/x11/X11Driver.h"
#include "xml/YXMLItem.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pw = platform::window;

const std::string kFolder = std::string(KW_SOURCE_DIR) + "/data/styles";
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// Set during static initialisation, ahead of the style loading that TheScene() starts later. The
// folder name differs from the generator benchmark's, so the two don't share user data.
const bool kFolders = [] {
    const auto root = std::filesystem::temp_directory_path() / "kw-opengl-bench";
    for (const char* sub : {"user", "common", "home"}) std::filesystem::create_directories(root / sub);
    ::setenv("KW_USER_DATA_DIR", (root / "user").c_str(), 1);
    ::setenv("KW_COMMON_DATA_DIR", (root / "common").c_str(), 1);
    ::setenv("KW_HOME_DIR", (root / "home").c_str(), 1);
    return true;
}();

// The folder and the settings are given to the style before ReadDefinition is called. The caller
// owns the result and must keep it as long as cells made from it are in use.
std::unique_ptr<YTexturedStyle> LoadStyle(const char* name) {
    auto style = std::make_unique<YTexturedStyle>();
    style->styleFolder = YString::FromCString(kFolder.c_str());
    YXMLItem settings;
    YVariant v;
    v.SetText(YString::FromCString(name));
    settings.SetAttribute(YHashedString("Style"), v);
    v.SetDouble(1.0);
    settings.SetAttribute(YHashedString("Resize"), v);
    style->ApplySettings(settings);
    style->ReadDefinition(nullptr);
    return style;
}

// One picture to paint. The states pointer is borrowed from the style's element entry, not owned.
struct Cell {
    const YStyleElementStates* states;
    YRect rect;
    uint8_t state;
};

// The gallery of the style benchmark: 1920 x 1080 of element cells, every element row and state.
std::vector<Cell> GalleryCells(YTexturedStyle& style) {
    std::vector<Cell> cells;
    const uint8_t states[] = {1, 3, 5, 13, 0};
    int32_t index = 0;
    // Cells are 120 x 40 with gaps of 4, and one that would cross the edge is left out. The last
    // row starts at y = 1016 and the last column at x = 1740, which gives 24 rows of 15, or 360
    // cells.
    for (int32_t y = 4; y + 40 <= kHeight; y += 44)
        for (int32_t x = 4; x + 120 <= kWidth; x += 124, ++index) {
            // Codes run from 2 to 24 and states repeat every 5 cells. As 23 and 5 share no factor,
            // the pairing repeats after 115 cells, well within the 360. Code 7 is replaced, so
            // index 5 and index 6 both show code 8.
            int32_t code = 2 + index % 23;
            if (code == 7) code = 8;
            cells.push_back({style.GetElementEntry(code).states, {x, y, x + 119, y + 39}, states[index % 5]});
        }
    return cells;
}

// Both drawers come through here by their common base, so they get identical calls in identical
// order. The background goes first because the cells are painted over it.
void PaintGallery(const std::vector<Cell>& cells, YDrawer& drawer) {
    YRect all{0, 0, kWidth - 1, kHeight - 1};
    drawer.FillRectangle(all, YColor{40, 40, 40, 255}, 12);
    for (const Cell& cell : cells) cell.states->Paint(nullptr, drawer, cell.rect, cell.state, true);
}

// The display, the window and both drawers, made once for the whole program.
struct Scene {
    pid_t server = -1;
    std::string display;
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::shared_ptr<platform::glx::GLXPlatform> glx;
    pw::Handle window = 0;
    std::unique_ptr<YTexturedStyle> style;
    std::vector<Cell> cells;
    std::unique_ptr<YDrawerOpenGL> gl;
    std::unique_ptr<YBitmap> buffer;
    std::unique_ptr<YDrawerToYBitmap> software;
    // Empty means the scene is ready. Each early return in the constructor sets it first, and
    // users must test it before drawing a frame.
    std::string failure;

    Scene() {
        server = benchx11::StartXvfb(display);
        if (display.empty()) {
            failure = "Xvfb did not start";
            return;
        }
        driver = platform::x11::X11Driver::Open(display.c_str());
        glx = platform::glx::GLXPlatform::Open(display.c_str());
        if (!driver || !glx) {
            failure = "no X display or no GLX on it";
            return;
        }
        pw::InstallDriver(driver);
        SetOpenGLPlatform(glx);
        window = pw::CreateNativeWindow(0, "STATIC", "gallery", 0x840B0000u, 0, 0, kWidth, kHeight, 0);
        pw::ShowNativeWindow(window, pw::kShowNormal);
        style = LoadStyle("Charcoal");
        // Needs the loaded style, since the cells keep pointers taken from its entries.
        cells = GalleryCells(*style);
        gl = std::make_unique<YDrawerOpenGL>();
        if (!gl->CreateContext(window)) {
            failure = "no OpenGL context";
            return;
        }
        gl->AttachWindow(nullptr);
        // The software drawer paints into this bitmap, so it has to outlive the drawer. Members
        // are destroyed in reverse order of declaration, which removes the drawer first.
        buffer = std::make_unique<YBitmap>(kWidth, kHeight);
        software = std::make_unique<YDrawerToYBitmap>(buffer.get(), false);
        // Rectangles include their right and bottom edges, hence 1919 and 1079 for the whole
        // bitmap.
        software->SetClipRectangle({0, 0, kWidth - 1, kHeight - 1});
    }
    // The drawer goes before the shared OpenGL state, and both before the window the context was
    // made on. The server is stopped last, once its clients are gone; the pid test keeps kill from
    // being called with -1.
    ~Scene() {
        gl.reset();
        ShutdownOpenGL();
        if (window) pw::DestroyNativeWindow(window);
        pw::RemoveDriver();
        glx.reset();
        driver.reset();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    void OpenGLFrame() {
        const double scale[2] = {1.0, 1.0};
        gl->BeginFrame(kWidth, kHeight, scale);
        PaintGallery(cells, *gl);
        gl->EndFrame(YColor{});
    }
    void SoftwareFrame() {
        PaintGallery(cells, *software);
        // The bitmap has to be sent to the window for this to be a whole frame like the OpenGL
        // one. Rows are 1920 * 4 = 7680 bytes apart, and Sync is part of the measured time.
        driver->PutPixels(pw::GetNativeId(window), reinterpret_cast<const uint32_t*>(buffer->GetPixels()), kWidth,
                          kHeight, kWidth * 4);
        driver->Sync();
    }
};

// The scene is built on the first call and destroyed at program exit, so the benchmarks and the
// summary use the same window and textures.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_GalleryFrameOpenGL(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.failure.empty()) {
        state.SkipWithError(scene.failure.c_str());
        return;
    }
    // An untimed frame makes the textures before the upload counter is read; without it their
    // first uploads would count against the steady frames.
    scene.OpenGLFrame();
    const int64_t before = GetOpenGLGlobals().uploads;
    for (auto _ : state) scene.OpenGLFrame();
    // The counter is global and keeps growing, so the difference is divided by the frames run: 3
    // uploads in 300 frames would show as 0.01.
    state.counters["uploads_per_frame"] =
        static_cast<double>(GetOpenGLGlobals().uploads - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GalleryFrameOpenGL)->Unit(benchmark::kMillisecond);

void BM_GalleryFrameSoftware(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.failure.empty()) {
        state.SkipWithError(scene.failure.c_str());
        return;
    }
    for (auto _ : state) scene.SoftwareFrame();
}
BENCHMARK(BM_GalleryFrameSoftware)->Unit(benchmark::kMillisecond);

// Takes its own measurements and ignores the runs passed in, because the pair has to alternate
// within one measurement.
const bool kSummary = bench::AddSummary([](const bench::Runs&) {
    Scene& scene = TheScene();
    if (!scene.failure.empty()) {
        std::printf("FAILED OpenGL gallery: %s\n", scene.failure.c_str());
        // A missing display makes the program fail instead of ending with a success code.
        // std::exit still destroys the static scene, which stops the server.
        std::exit(1);
    }
    std::printf("\n1080p gallery frame, OpenGL on llvmpipe beside the software drawer "
                "(five alternating rounds; ratio = software time / OpenGL time)\n");
    scene.OpenGLFrame();
    const int64_t uploadsBefore = GetOpenGLGlobals().uploads;
    int64_t frames = 0;
    // Batches are capped at 64 calls. OpenGL is passed as ours, so the ratio is software time over
    // OpenGL time: 8 ms against 4 ms gives 2.00.
    const softbench::PairedTimes times = softbench::TimePair(
        [&] {
            scene.OpenGLFrame();
            // Counts the warm-up and calibration calls inside TimePair too, since their uploads
            // also reach the global counter.
            ++frames;
        },
        [&] { scene.SoftwareFrame(); }, 64);
    const double uploads = frames ? static_cast<double>(GetOpenGLGlobals().uploads - uploadsBefore) / frames : 0;
    std::printf("  %-30s OpenGL %8.2f ms  software %8.2f ms  ratio %5.2f (median of 5 pairs, spread %.2f-%.2f)\n",
                "frame time", times.ours * 1e3, times.theirs * 1e3, times.ratio, times.lowest, times.highest);
    // The goal is met at exactly zero; a single upload in any of these frames marks it as missed.
    std::printf("  %-30s %.3f over %lld steady frames  goal 0%s\n", "texture uploads per frame", uploads,
                static_cast<long long>(frames), uploads == 0 ? "" : "  (missed)");
});

} // namespace
