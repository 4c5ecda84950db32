#pragma once

#include <cstdint>
#include <string>

namespace platform::window {

// The system's OpenGL rendering contexts, for the OpenGL drawer: a hidden background surface that
// carries the pixel format and the process-wide shared context, and one context per window that
// shares its texture names with it. Surfaces and contexts are opaque numbers, 0 = none. A context
// is current on the calling thread between MakeCurrent with it and MakeCurrent(0, 0).
class GLPlatform {
public:
    virtual ~GLPlatform() = default;

    // Whether the system's OpenGL is there at all.
    virtual bool LoadLibrary() = 0;
    // A hidden 1 x 1 surface of our own; 0 when it cannot be made.
    virtual uint64_t CreateBackgroundSurface() = 0;
    virtual void DestroyBackgroundSurface(uint64_t surface) = 0;
    // The drawing surface of a window of the window layer; 0 when it has none on the screen.
    virtual uint64_t GetWindowSurface(uint64_t layerWindow) = 0;
    virtual void ReleaseWindowSurface(uint64_t layerWindow, uint64_t surface) = 0;
    // A pixel format for 24-bit RGB, double buffered, with a 16-bit depth buffer; 0 when none.
    virtual int32_t ChoosePixelFormat(uint64_t surface) = 0;
    // Whether the surface can be drawn with the format.
    virtual bool SetPixelFormat(uint64_t surface, int32_t format) = 0;
    // A context for the surface that shares its objects with shareWith (0: shares with nothing).
    virtual uint64_t CreateContext(uint64_t surface, uint64_t shareWith) = 0;
    virtual void DeleteContext(uint64_t context) = 0;
    // MakeCurrent(0, 0) releases the thread's context.
    virtual bool MakeCurrent(uint64_t surface, uint64_t context) = 0;
    virtual void SwapBuffers(uint64_t surface) = 0;
    // True once the connection to the screen broke; nothing of it may be used then.
    virtual bool IsLost() = 0;
    // The text of the last failure, for the messages of the caller.
    virtual std::string GetLastErrorText() = 0;
};

} // namespace platform::window
