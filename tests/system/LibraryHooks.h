#pragma once

// Lets a test take over the zlib and bzip2 calls of the system library, to show how the streams
// handle results that real data cannot provoke (lack of memory, calls without progress). The
// test executable is linked with --wrap for these functions; without a hook a call goes straight
// to the library.

#include <functional>

enum class LibraryCall {
    DeflateInit,
    InflateInit,
    Deflate,
    DeflateEnd,
    Inflate,
    InflateEnd,
    BzCompressInit,
    BzCompress,
    BzCompressEnd,
    BzDecompressInit,
    BzDecompress,
    BzDecompressEnd,
    Count
};

// Receives the library's stream record and the real call, and returns what the caller sees.
using LibraryHandler = std::function<int(void* stream, const std::function<int()>& real)>;

// Installs a handler for one function while it lives.
class ScopedLibraryHook {
public:
    ScopedLibraryHook(LibraryCall call, LibraryHandler handler);
    ~ScopedLibraryHook();
    ScopedLibraryHook(const ScopedLibraryHook&) = delete;
    ScopedLibraryHook& operator=(const ScopedLibraryHook&) = delete;

private:
    LibraryCall m_call;
};

// A handler that lets `skip` calls through and then answers `result` to every call. With
// callReal the real call still runs first (so that ending calls free their memory).
LibraryHandler FailAfter(int skip, int result, bool callReal = false);
