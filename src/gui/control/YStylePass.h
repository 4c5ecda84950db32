#pragma once

#include <atomic>
#include <cstdint>

class YControl;
class YStyleBase;

// One pass over a window's controls (a layout, a paint) in which neither a style nor the window's
// scale changes: the window's scaled style is looked up once for the pass, not each of the
// thousands of times its controls ask for it (every lookup would find the window's scale and the
// style's copy for it again). Passes nest. A pass holds only for the thread that runs it: another
// thread asking for a style meanwhile looks it up the whole way. Any change of a style or of a
// window's scale ends what every running pass holds, and lookups go the whole way again.
class YStylePass {
public:
    explicit YStylePass(YControl& window);
    ~YStylePass();
    YStylePass(const YStylePass&) = delete;
    YStylePass& operator=(const YStylePass&) = delete;

    // The scaled style of the window's controls that take the window's style, as the innermost
    // pass of this thread over the window holds it; null without one or once a change has ended
    // its hold.
    static YStyleBase* HeldStyleOf(const YControl& window) {
        for (const YStylePass* pass = t_innermost; pass; pass = pass->m_outer)
            if (&pass->m_window == &window) return pass->GetStyle();
        return nullptr;
    }
    // Called on every change of a style, of the default style or of a window's scale.
    static void Invalidate() { s_generation.fetch_add(1, std::memory_order_relaxed); }

private:
    YStyleBase* GetStyle() const {
        return m_generation == s_generation.load(std::memory_order_relaxed) ? m_style : nullptr;
    }

    const YControl& m_window;
    const YStylePass* m_outer;
    YStyleBase* m_style;
    uint32_t m_generation;
    static inline std::atomic<uint32_t> s_generation{0};
    static inline thread_local const YStylePass* t_innermost = nullptr;
};
