// The window system's list of shared styles: modules whose style configurations agree hold one
// style object, counted; a holder that changes its style first splits off a copy of its own.

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YSharedStyle.h"
#include "gui/window/YWindows.h"
#include "xml/YXMLItem.h"

#include <algorithm>

void YWindows::RegisterStyle(YSharedStyle* style) {
    YLockGuard lock(&m_styleLock);
    style->m_references.fetch_add(1);
    m_styles.push_back(style);
}

void YWindows::ReleaseStyle(YSharedStyle* style) {
    YLockGuard lock(&m_styleLock);
    if (style->m_references.fetch_sub(1) - 1 > 0) return;
    const auto found = std::find(m_styles.begin(), m_styles.end(), style);
    if (found != m_styles.end()) m_styles.erase(found);
    delete style;
}

YSharedStyle* YWindows::FindOrCreateStyle(YModule& module, YXMLItem& configuration, StyleMaker maker) {
    {
        YLockGuard lock(&m_styleLock);
        for (YSharedStyle* style : m_styles) {
            if (!style->MatchesConfiguration(configuration)) continue;
            style->m_references.fetch_add(1);
            return style;
        }
    }
    if (!maker) return nullptr;
    YSharedStyle* style = maker(module, configuration);
    if (!style) return nullptr;
    RegisterStyle(style);
    style->SetOwnerModule(&module);
    return style;
}

YSharedStyle* YWindows::MakeStyleUnique(YSharedStyle* style) {
    if (YControlServices* services = GetControlServices())
        for (size_t i = 0; i < m_windows.size(); ++i) services->ClosePopupIfStyled(m_windows[i], style);
    YLockGuard lock(&m_styleLock);
    if (style->m_references.load() < 2) return style;
    YSharedStyle* copy = style->CloneStyle();
    copy->m_references.fetch_add(1);
    m_styles.push_back(copy);
    style->m_references.fetch_sub(1);
    try {
        YXMLItem settings;
        style->SaveConfiguration(settings);
        copy->SetOwnerModule(style->GetOwnerModule());
        copy->LoadConfiguration(settings);
        copy->Prepare(style->GetOwnerModule());
    } catch (...) {
        // The copy never reached its holder: it goes, and the holder keeps its reference.
        m_styles.erase(std::find(m_styles.begin(), m_styles.end(), copy));
        style->m_references.fetch_add(1);
        delete copy;
        throw;
    }
    return copy;
}

std::vector<YSharedStyle*> YWindows::GetStyleList() {
    YLockGuard lock(&m_styleLock);
    return m_styles;
}
