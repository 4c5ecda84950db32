/*
 * Construction pushes a pass onto its thread's chain and destruction restores the previous head,
 * so passes must end in reverse order.
 */
#include "gui/control/YStylePass.h"

#include "gui/control/YControl.h"

YStylePass::YStylePass(YControl& window)
    : m_window(window), m_outer(t_innermost), m_style(&window.GetStyle()),
      m_generation(s_generation.load(std::memory_order_relaxed)) {
    t_innermost = this;
}

YStylePass::~YStylePass() { t_innermost = m_outer; }
