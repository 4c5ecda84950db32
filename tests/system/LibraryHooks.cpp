/*
 * Stands between the tested code and the compression libraries. The linker sends each wrapped call
 * to its __wrap_ function, which packs the __real_ call into a closure and passes both to
 * Dispatch. Dispatch looks up the slot for that function in one global table, filled and cleared
 * by ScopedLibraryHook. The table has no lock, so hooks must not change while another thread is
 * compressing or decompressing.
 */
#include "LibraryHooks.h"

#include <bzlib.h>
#include <zlib.h>

#include <array>
#include <memory>

namespace {

std::array<LibraryHandler, static_cast<std::size_t>(LibraryCall::Count)> g_handlers;

int Dispatch(LibraryCall call, void* stream, const std::function<int()>& real) {
    // Held by reference, so a handler must not remove or replace its own hook while it runs.
    const LibraryHandler& handler = g_handlers[static_cast<std::size_t>(call)];
    return handler ? handler(stream, real) : real();
}

} // namespace

ScopedLibraryHook::ScopedLibraryHook(LibraryCall call, LibraryHandler handler) : m_call(call) {
    g_handlers[static_cast<std::size_t>(call)] = std::move(handler);
}

// Empties the slot rather than bringing back an earlier handler: after two nested hooks on the
// same function, the end of the inner one leaves none installed.
ScopedLibraryHook::~ScopedLibraryHook() { g_handlers[static_cast<std::size_t>(m_call)] = nullptr; }

LibraryHandler FailAfter(int skip, int result, bool callReal) {
    // The count is shared because std::function may copy the handler, and all copies must count
    // down together. With skip 2, the first two calls reach the library and the third and later
    // ones give the result.
    auto remaining = std::make_shared<int>(skip);
    return [=](void*, const std::function<int()>& real) {
        if (*remaining > 0) {
            --*remaining;
            return real();
        }
        // The library's own result is dropped here; the caller sees only the chosen one.
        if (callReal) real();
        return result;
    };
}

extern "C" {

int __real_deflateInit_(z_streamp, int, const char*, int);
int __real_inflateInit_(z_streamp, const char*, int);
int __real_deflate(z_streamp, int);
int __real_deflateEnd(z_streamp);
int __real_inflate(z_streamp, int);
int __real_inflateEnd(z_streamp);
int __real_BZ2_bzCompressInit(bz_stream*, int, int, int);
int __real_BZ2_bzCompress(bz_stream*, int);
int __real_BZ2_bzCompressEnd(bz_stream*);
int __real_BZ2_bzDecompressInit(bz_stream*, int, int);
int __real_BZ2_bzDecompress(bz_stream*);
int __real_BZ2_bzDecompressEnd(bz_stream*);

// In zlib, deflateInit is a macro that calls deflateInit_ with the header's version and the
// structure size, so the name with the underscore is the one to wrap.
int __wrap_deflateInit_(z_streamp s, int level, const char* version, int size) {
    return Dispatch(LibraryCall::DeflateInit, s,
                    [&] { return __real_deflateInit_(s, level, version, size); });
}
int __wrap_inflateInit_(z_streamp s, const char* version, int size) {
    return Dispatch(LibraryCall::InflateInit, s, [&] { return __real_inflateInit_(s, version, size); });
}
int __wrap_deflate(z_streamp s, int flush) {
    return Dispatch(LibraryCall::Deflate, s, [&] { return __real_deflate(s, flush); });
}
int __wrap_deflateEnd(z_streamp s) {
    return Dispatch(LibraryCall::DeflateEnd, s, [&] { return __real_deflateEnd(s); });
}
int __wrap_inflate(z_streamp s, int flush) {
    return Dispatch(LibraryCall::Inflate, s, [&] { return __real_inflate(s, flush); });
}
int __wrap_inflateEnd(z_streamp s) {
    return Dispatch(LibraryCall::InflateEnd, s, [&] { return __real_inflateEnd(s); });
}
int __wrap_BZ2_bzCompressInit(bz_stream* s, int blockSize, int verbosity, int workFactor) {
    return Dispatch(LibraryCall::BzCompressInit, s,
                    [&] { return __real_BZ2_bzCompressInit(s, blockSize, verbosity, workFactor); });
}
int __wrap_BZ2_bzCompress(bz_stream* s, int action) {
    return Dispatch(LibraryCall::BzCompress, s, [&] { return __real_BZ2_bzCompress(s, action); });
}
int __wrap_BZ2_bzCompressEnd(bz_stream* s) {
    return Dispatch(LibraryCall::BzCompressEnd, s, [&] { return __real_BZ2_bzCompressEnd(s); });
}
int __wrap_BZ2_bzDecompressInit(bz_stream* s, int verbosity, int small) {
    return Dispatch(LibraryCall::BzDecompressInit, s,
                    [&] { return __real_BZ2_bzDecompressInit(s, verbosity, small); });
}
int __wrap_BZ2_bzDecompress(bz_stream* s) {
    return Dispatch(LibraryCall::BzDecompress, s, [&] { return __real_BZ2_bzDecompress(s); });
}
int __wrap_BZ2_bzDecompressEnd(bz_stream* s) {
    return Dispatch(LibraryCall::BzDecompressEnd, s, [&] { return __real_BZ2_bzDecompressEnd(s); });
}

} // extern "C"
