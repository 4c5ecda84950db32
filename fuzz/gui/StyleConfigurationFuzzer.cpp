// libFuzzer target for the style configuration "StyleSettingsV13.cfg": the input after its first
// byte is the module's own file or, with that byte odd, the common one standing in for a missing
// own file. The
// module loads it as it does when it creates its style, and the configuration's attributes are
// read as a style reads them. A damaged file may fail only with a YException, which leaves the
// module to the override or an empty configuration. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/values/YVariant.h"
#include "gui/control/YWindowsModule.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>

namespace {

YWindowsModule& Module() {
    fuzzsupport::Scratch::Get();
    static YWindowsModule module;
    return module;
}

uint32_t ReadAsAStyle(const YXMLItem& item) {
    uint32_t sum = 0;
    for (const char* key : {"Style", "ColorScheme", "MainColor", "InvertColors", "EnableUpperCase", "Resize"}) {
        const YXMLAttributeNode* node = item.FindAttribute(YHashedString(YString::FromCString(key)));
        if (!node) continue;
        try {
            sum += fuzzsupport::Touch(node->GetValue().ToText());
            sum += static_cast<uint32_t>(node->GetValue().ToInt32());
            sum += static_cast<uint32_t>(node->GetValue().ToDouble() > 0);
        } catch (const YException&) {
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YWindowsModule& module = Module();
    const bool common = size > 0 && (data[0] & 1);
    const std::string own = fuzzsupport::Utf8(module.GetStyleConfigurationPath(true));
    const std::string shared = fuzzsupport::Utf8(module.GetStyleConfigurationPath(false));
    std::remove(own.c_str());
    std::remove(shared.c_str());
    const std::string_view file = size > 0 ? std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string_view();
    fuzzsupport::WriteBytes(common ? shared : own, file);
    YXMLItem item;
    uint32_t sum = 0;
    try {
        const bool stoodIn = module.LoadStyleConfiguration(item);
        if (own != shared && stoodIn != common) std::abort();
        sum += ReadAsAStyle(item);
    } catch (const YException&) {
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
