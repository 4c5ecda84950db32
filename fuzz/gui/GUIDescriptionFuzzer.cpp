// libFuzzer target for GUI descriptions: any bytes loaded as a document (every stored form) and
// built into a control tree under the root by the type registry, then measured and laid out. A
// description may be refused only with a YException; whatever it builds must lay out and be
// deleted whole. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "gui/control/YGUITypeRegistry.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Scratch::Get();
    YMemoryStream stream;
    stream.AttachBuffer(data, static_cast<int64_t>(size));
    YXMLItem item;
    std::unique_ptr<YControl> control;
    try {
        item.LoadFromStream(stream);
        control.reset(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &YControl::GetRoot(), item));
        if (!control) return 0;
        const YSize minimal = control->GetMinimalSize();
        control->LayoutWindow();
        volatile int32_t sink = minimal.width + minimal.height + control->GetSize().width;
        (void)sink;
    } catch (const YException&) {
    }
    return 0;
}
