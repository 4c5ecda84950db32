#pragma once

#include "gui/control/Forward.h"

#include <cstdint>

// A long operation that forced the busy cursor must show the normal one while a box waits for the
// user, and the busy one again afterwards.
struct YForcedCursorState {
    YControl* control = nullptr;
    int32_t savedForcedCursor = -1;
};

void SuspendForcedCursor(YForcedCursorState& state, YControl* control);
void RestoreForcedCursor(const YForcedCursorState& state);

// Suspends for one scope; restores also when the scope ends by an exception.
class YForcedCursorGuard {
public:
    explicit YForcedCursorGuard(YControl* control) { SuspendForcedCursor(m_state, control); }
    ~YForcedCursorGuard() { RestoreForcedCursor(m_state); }
    YForcedCursorGuard(const YForcedCursorGuard&) = delete;
    YForcedCursorGuard& operator=(const YForcedCursorGuard&) = delete;

private:
    YForcedCursorState m_state;
};
