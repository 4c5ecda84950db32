#pragma once

#include "core/text/YString.h"

#include <cstdint>
#include <functional>

class YControl;
// The documentation generator's record of the document it writes; defined by the generator.
class YDocumentationContext;

// The documentation generator's entry for one window documented as a sub-window of another
// (title, placement, whether plain controls are included). The generator installs it; until then
// documenting a sub-window does nothing.
using YSubWindowDocumenter = std::function<void(YDocumentationContext& context, YControl& window,
                                                const YString& title, int32_t placement, bool includePlain)>;
void SetSubWindowDocumenter(YSubWindowDocumenter documenter);
const YSubWindowDocumenter& GetSubWindowDocumenter();

// The documentation run that is clicking a caption button, for the button's handler: a handler
// that opens a window documents it into this run (YControl::DocumentAsSubWindow). Null while the
// user clicks.
YDocumentationContext* GetClickingDocumentation();
// Sets the run for the time of one documentation click.
class YDocumentationClickScope {
public:
    explicit YDocumentationClickScope(YDocumentationContext& context);
    ~YDocumentationClickScope();
    YDocumentationClickScope(const YDocumentationClickScope&) = delete;
    YDocumentationClickScope& operator=(const YDocumentationClickScope&) = delete;

private:
    YDocumentationContext* m_previous;
};
