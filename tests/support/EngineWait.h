#pragma once

// Waiting for the installer engine's worker by its own signals, never by sleeping: a loaded
// machine only makes the wait longer, never wrong. Header-only, for the suites that link the
// installer engine.

#include "installer/YKestrawinEngine.h"

#include <chrono>
#include <cstdint>

namespace kwtest {

// Generous: a request of the tests takes well under a second on an idle machine.
constexpr uint32_t kWorkerWaitMs = 180000;

// Runs the GUI thread's side of a request until its operation ends: waits for the worker to go
// idle (or end), then polls the flags as the GUI timer would. False when the request is still
// running at the time limit.
inline bool RunUntilRequestEnds(YKestrawinEngine& engine, uint32_t limitMs = kWorkerWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (engine.GetOperation() != YKestrawinEngine::kOperationNone) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const bool running = engine.IsWorkerRunning();
        engine.WaitUntilWorkerIdle(static_cast<uint32_t>(left.count()));
        engine.OnTimer();
        if (!running) return engine.GetOperation() == YKestrawinEngine::kOperationNone;
    }
    return true;
}

// Waits until a worker that stops by itself (a silent run) has ended and joins it.
inline bool WaitForWorkerEnd(YKestrawinEngine& engine, uint32_t limitMs = kWorkerWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!engine.IsWorkerStopRequested()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        engine.WaitUntilWorkerIdle(static_cast<uint32_t>(left.count()));
    }
    engine.StopWorker();
    return true;
}

} // namespace kwtest
