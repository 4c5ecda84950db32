// libFuzzer target for the help markup turned into documentation pages: the input holds the help
// texts of a window, a panel in it and two controls in the panel (a button and an edit), cut by
// "\n%%\n", and a last part whose first byte picks whether plain controls are included. The texts
// go through the markup conversions one by one, then the window's sections are written into a page
// as the help window writes it. The page must never carry a script element that came from a help
// text. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YStandardControls.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/dialogs/windows/docs/YDocumentationSections.h"
#include "gui/dialogs/windows/docs/YHelpMarkupHTML.h"
#include "xml/YXMLItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

uint32_t Convert(const YString& help) {
    uint32_t sum = fuzzsupport::Touch(HelpMarkupToHTML(help));
    sum += fuzzsupport::Touch(SanitizeHelpMarkup(help));
    sum += fuzzsupport::Touch(EscapeHTML(help));
    sum += fuzzsupport::Touch(ExtractHelpName(help));
    YString withoutIcons = help;
    RemoveHelpIcons(withoutIcons);
    return sum + fuzzsupport::Touch(withoutIcons);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Scratch::Get();
    RegisterStandardControls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 5);
    const uint8_t options = parts[4].empty() ? 0 : static_cast<uint8_t>(parts[4][0]);
    YString texts[4];
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        texts[i] = fuzzsupport::Text(parts[static_cast<size_t>(i)]);
        sum += Convert(texts[i]);
    }
    auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("Help"));
    window->SetControlType(YControl::kWindow);
    window->SetHelpText(texts[0]);
    auto* panel = new YPanel(window.get(), YString("Filter"), true);
    panel->SetHelpText(texts[1]);
    window->SetClientControl(panel);
    auto* button = new YButton(panel, YString("Apply"), YSharedText(YString("Apply"), 0));
    button->SetHelpText(texts[2]);
    auto* edit = new YEdit(panel, YString("Cutoff"), YString("1000"), false);
    edit->SetHelpText(texts[3]);
    window->SetSize({320, 200});
    window->LayoutWindow();
    YMemoryStream page;
    const auto images = fuzzsupport::Scratch::Get().Fresh("images");
    YDocumentationContext context(page, fuzzsupport::PathText(images), 0);
    try {
        DocumentControl(*window, context, YString("Help"), (options & 1) != 0);
        YXMLItem record(YString("help"));
        CollectControlHelp(*edit, record);
    } catch (const YException&) {
    }
    const std::string html(reinterpret_cast<const char*>(page.GetData()), static_cast<size_t>(page.GetSize()));
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        std::string tag = html.substr(at + 1, 6);
        for (char& c : tag) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (tag == "script") std::abort();
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
