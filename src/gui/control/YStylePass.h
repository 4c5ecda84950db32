#pragma once

#include <atomic>
#include <cstdint>

class YControl;
class YStyleBase;

// One pass over a window's controls (a layout) in which neither a style nor the window's scale
// changes: the window's scaled style is looked up once for the pass, not each of the thousands of
// times its controls ask for it (every lookup would find the window's scale and the style's copy
// for it again). Passes over the same window nest. Any change of a style or of a window's scale
// ends what every running pass holds, and lookups go the whole way again.
class YStylePass {
public:
    explicit YStylePass(YControl& window);
    ~YStylePass();
    YStylePass(const YStylePass&) = delete;
    YStylePass& operator=(const YStylePass&) = delete;

    // The scaled style of the window's controls that take the window's style; null once a change
    // has ended the pass's hold.
    YStyleBase* GetStyle() const {
        return m_generation == s_generation.load(std::memory_order_relaxed) ? m_style : nullptr;
    }
    // Called on every change of a style, of the default style or of a window's scale.
    static void Invalidate() { s_generation.fetch_add(1, std::memory_order_relaxed); }

private:
    YControl& m_window;
    YStylePass* m_previous;
    YStyleBase* m_style;
    uint32_t m_generation;
    static inline std::atomic<uint32_t> s_generation{0};
};
