// The documentation hooks of controls.

#include "gui/control/YControlDocumentation.h"

#include "gui/control/YControl.h"

#include <memory>

namespace {
YSubWindowDocumenter& Documenter() {
    static YSubWindowDocumenter documenter;
    return documenter;
}
// Returns a reference to the pointer, so that the click scope can both replace and restore it.
YDocumentationContext*& ClickingContext() {
    static YDocumentationContext* context = nullptr;
    return context;
}
} // namespace

YDocumentationContext* GetClickingDocumentation() { return ClickingContext(); }

// Keeps the context that was set before, so scopes can nest: B opened inside A gives A back when
// it ends. Only the address is stored, so the context must outlive the scope.
YDocumentationClickScope::YDocumentationClickScope(YDocumentationContext& context) : m_previous(ClickingContext()) {
    ClickingContext() = &context;
}

YDocumentationClickScope::~YDocumentationClickScope() { ClickingContext() = m_previous; }

void SetSubWindowDocumenter(YSubWindowDocumenter documenter) { Documenter() = std::move(documenter); }
const YSubWindowDocumenter& GetSubWindowDocumenter() { return Documenter(); }

void YControl::AddDocumentation(YDocumentationContext& /*context*/) {}

void YControl::DocumentAsSubWindow(YDocumentationContext& context, const YString& title, int32_t placement) {
    YControl* window = m_window ? m_window : this;
    // The documenter may destroy the window; the token, taken beforehand, keeps RequestClose from
    // being called on a deleted object.
    const std::weak_ptr<char> alive = window->GetAliveToken();
    // The generator pictures what is on screen: the window is shown while it is documented.
    window->ShowWindow();
    // Without an installed documenter the window is still shown and then asked to close.
    if (Documenter()) Documenter()(context, *window, title, placement, false);
    if (!alive.expired()) window->RequestClose();
}
