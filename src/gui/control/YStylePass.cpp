#include "gui/control/YStylePass.h"

#include "gui/control/YControl.h"

YStylePass::YStylePass(YControl& window)
    : m_window(window), m_previous(window.m_stylePass), m_style(&window.GetStyle()),
      m_generation(s_generation.load(std::memory_order_relaxed)) {
    window.m_stylePass = this;
}

YStylePass::~YStylePass() { m_window.m_stylePass = m_previous; }
