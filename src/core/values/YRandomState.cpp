/*
 * Keeps one generator, shared by reference.
 */
#include "core/values/YRandomState.h"

namespace {

// Initialized at compile time, so other static constructors may draw; starts at state 0.
constinit YRandomState g_randomState;

} // namespace

YRandomState& GetRandomState() { return g_randomState; }
