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
