#pragma once

// For test programs that draw with Mesa's OpenGL: its driver keeps a few small records for the life
// of the process and unloads itself at exit, after which the leak checker cannot name it. It stays
// loaded here so that its records are named and passed over, while every leak of our own is still
// reported. Include from one or more files of the program.

#include <dlfcn.h>

extern "C" inline const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libglapi.so\n";
}

namespace kwtest {
struct KeepMesaLoaded {
    KeepMesaLoaded() {
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
};
inline KeepMesaLoaded g_keepMesaLoaded;
} // namespace kwtest
