#include "WindowTestSupport.h"

namespace {

// Every host folder points into the suite's sandbox before anything resolves a special folder.
const bool g_foldersReady = !kwtest::SandboxRoot("appwindow").empty();

} // namespace
