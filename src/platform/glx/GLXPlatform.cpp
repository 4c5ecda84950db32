#include "platform/glx/GLXPlatform.h"

#include "platform/window/WindowCore.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>
#include <mutex>

namespace platform::glx {

struct GLXPlatform::State {
    Display* display = nullptr;
    int screen = 0;
    XVisualInfo* visual = nullptr; // the chosen pixel format
    std::atomic<bool> lost{false};
    std::string lastError;
    // Contexts made here, so that a lost connection can still tell them from stray numbers.
    bool Usable() const { return display && !lost.load(); }
};

namespace {

std::atomic<int32_t> g_protocolErrors{0};
// The handler that was in place before ours (the display driver's), told of every error too.
std::atomic<XErrorHandler> g_previousHandler{nullptr};

int OnProtocolError(Display* display, XErrorEvent* event) {
    // A refused GLX request (a window of the wrong visual, a context that cannot share): the
    // caller sees its failure by its result; the program goes on.
    g_protocolErrors.fetch_add(1);
    if (XErrorHandler previous = g_previousHandler.load()) previous(display, event);
    return 0;
}

// Puts our handler in place, keeping one that someone else set; Xlib's own default ends the
// program and is never passed on to.
void InstallErrorHandler() {
    const XErrorHandler current = XSetErrorHandler(nullptr);
    const XErrorHandler standard = XSetErrorHandler(current);
    if (current == &OnProtocolError) return;
    g_previousHandler.store(current != standard ? current : nullptr);
    XSetErrorHandler(&OnProtocolError);
}

int OnConnectionBroken(Display*) { return 0; }

void OnConnectionLost(Display*, void* user) {
    // Called instead of ending the program: the drawer gives up its contexts and the windows go
    // on in software.
    static_cast<GLXPlatform::State*>(user)->lost.store(true);
}

bool DrawsGL(Display* display, XVisualInfo* info) {
    int value = 0;
    if (glXGetConfig(display, info, GLX_USE_GL, &value) != 0 || !value) return false;
    if (glXGetConfig(display, info, GLX_RGBA, &value) != 0 || !value) return false;
    if (glXGetConfig(display, info, GLX_DOUBLEBUFFER, &value) != 0 || !value) return false;
    return glXGetConfig(display, info, GLX_RED_SIZE, &value) == 0 && value >= 8;
}

} // namespace

GLXPlatform::GLXPlatform() : m_state(std::make_unique<State>()) {}

std::shared_ptr<GLXPlatform> GLXPlatform::Open(const char* displayName) {
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    int errorBase = 0;
    int eventBase = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase)) {
        XCloseDisplay(display);
        return nullptr;
    }
    std::shared_ptr<GLXPlatform> platform(new GLXPlatform);
    State& s = *platform->m_state;
    s.display = display;
    s.screen = DefaultScreen(display);
    InstallErrorHandler();
    XSetIOErrorHandler(&OnConnectionBroken);
    XSetIOErrorExitHandler(display, &OnConnectionLost, &s);
    return platform;
}

GLXPlatform::~GLXPlatform() {
    State& s = *m_state;
    if (s.visual) XFree(s.visual);
    // A broken connection is left alone: closing it could wait on a lock its failure kept.
    if (s.display && !s.lost.load()) XCloseDisplay(s.display);
}

bool GLXPlatform::LoadLibrary() { return m_state->Usable(); }

uint64_t GLXPlatform::CreateBackgroundSurface() {
    State& s = *m_state;
    if (!s.Usable()) return 0;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(s.display, RootWindow(s.display, s.screen), -10, -10, 1, 1, 0,
                                        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                                        &attributes);
    XSync(s.display, False);
    if (!window) s.lastError = "The X server refused the background window.";
    return window;
}

void GLXPlatform::DestroyBackgroundSurface(uint64_t surface) {
    State& s = *m_state;
    if (!surface || !s.Usable()) return;
    XDestroyWindow(s.display, static_cast<Window>(surface));
    XFlush(s.display);
}

uint64_t GLXPlatform::GetWindowSurface(uint64_t layerWindow) {
    if (!m_state->Usable()) return 0;
    const uint64_t id = window::GetNativeId(layerWindow);
    if (!id) m_state->lastError = "The window has no X window.";
    return id;
}

void GLXPlatform::ReleaseWindowSurface(uint64_t /*layerWindow*/, uint64_t /*surface*/) {
    // The X window belongs to the display driver; nothing was taken from it.
}

int32_t GLXPlatform::ChoosePixelFormat(uint64_t surface) {
    State& s = *m_state;
    if (!s.Usable() || !surface) return 0;
    if (s.visual) return static_cast<int32_t>(s.visual->visualid);
    // The windows of the display driver have the screen's default visual, so that one is taken
    // when GLX draws into it; GLX picks one otherwise, and windows of another visual are refused.
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(s.display, s.screen));
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(s.display, VisualIDMask, &wanted, &count);
    if (info && count > 0 && DrawsGL(s.display, info)) {
        s.visual = info;
    } else {
        if (info) XFree(info);
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                            GLX_DEPTH_SIZE, 16, None};
        s.visual = glXChooseVisual(s.display, s.screen, attributes);
    }
    if (!s.visual) {
        s.lastError = "No visual of the display draws double-buffered RGBA with OpenGL.";
        return 0;
    }
    return static_cast<int32_t>(s.visual->visualid);
}

bool GLXPlatform::SetPixelFormat(uint64_t surface, int32_t format) {
    State& s = *m_state;
    if (!s.Usable() || !surface || !s.visual || format != static_cast<int32_t>(s.visual->visualid)) return false;
    // An X window keeps the visual it was made with: the format fits or it does not.
    XWindowAttributes attributes{};
    const int32_t errors = g_protocolErrors.load();
    if (!XGetWindowAttributes(s.display, static_cast<Window>(surface), &attributes) ||
        g_protocolErrors.load() != errors) {
        s.lastError = "The window is gone.";
        return false;
    }
    if (XVisualIDFromVisual(attributes.visual) != s.visual->visualid) {
        s.lastError = "The window's visual does not draw with OpenGL.";
        return false;
    }
    return true;
}

uint64_t GLXPlatform::CreateContext(uint64_t surface, uint64_t shareWith) {
    State& s = *m_state;
    if (!s.Usable() || !surface || !s.visual) return 0;
    const int32_t errors = g_protocolErrors.load();
    GLXContext context = glXCreateContext(s.display, s.visual, reinterpret_cast<GLXContext>(shareWith), True);
    XSync(s.display, False);
    if (context && g_protocolErrors.load() != errors) {
        glXDestroyContext(s.display, context);
        context = nullptr;
    }
    if (!context) s.lastError = "GLX refused the rendering context.";
    return reinterpret_cast<uint64_t>(context);
}

void GLXPlatform::DeleteContext(uint64_t context) {
    State& s = *m_state;
    if (!context || !s.Usable()) return;
    glXDestroyContext(s.display, reinterpret_cast<GLXContext>(context));
}

bool GLXPlatform::MakeCurrent(uint64_t surface, uint64_t context) {
    State& s = *m_state;
    if (!s.Usable()) return false;
    if (!context) return glXMakeCurrent(s.display, None, nullptr) == True;
    const bool made =
        glXMakeCurrent(s.display, static_cast<GLXDrawable>(surface), reinterpret_cast<GLXContext>(context)) == True;
    if (!made) s.lastError = "GLX could not make the context current.";
    return made;
}

void GLXPlatform::SwapBuffers(uint64_t surface) {
    State& s = *m_state;
    if (!s.Usable() || !surface) return;
    glXSwapBuffers(s.display, static_cast<GLXDrawable>(surface));
}

bool GLXPlatform::IsLost() {
    State& s = *m_state;
    if (!s.display) return true;
    if (s.lost.load()) return true;
    // A server that went away shows as a readable connection with nothing to read: reading it
    // runs Xlib's failure path, which marks the connection lost instead of ending the program.
    pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0) XPending(s.display);
    return s.lost.load();
}

std::string GLXPlatform::GetLastErrorText() {
    const std::string text = m_state->lastError.empty() ? "No error description available." : m_state->lastError;
    return text;
}

} // namespace platform::glx
