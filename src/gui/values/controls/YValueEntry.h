#pragma once

// Direct entry of a value as text: what the value controls need of the small edit dialog in which
// the user types a value. The dialogs arrive with their own subsystem, which installs the maker;
// until one is installed a value control offers no direct entry.

#include "core/text/YString.h"

#include <functional>
#include <memory>

class YCharacterFilter;
class YControl;

// Implemented by the dialog window (a YControl) beside its control base.
class YValueEntryDialog {
public:
    virtual ~YValueEntryDialog() = default;
    // The text of the one-line editor.
    virtual YString GetEntryText() const = 0;
    virtual void SetEntryText(const YString& text) = 0;
    // Where controls that assist typing go (below the editor); null when the dialog has none.
    virtual YControl* GetExtensionContainer() = 0;
};

struct YValueEntryRequest {
    YControl* parent = nullptr;
    // "ValueByText" for a value, "EditDialog" for the upper end of an interval, like every other
    // one-line edit dialog; the name also names the dialog's saved window state.
    YString name;
    YString caption;
    YString text;
    const YCharacterFilter* filter = nullptr;
    // Called on OK with the accepted text: false, with the message to show, when the text is
    // refused.
    std::function<bool(const YString& text, YString& error)> accept;
};

// Makes the dialog window, not yet shown: the value control adds its helpers, places it below
// itself and shows it without a modal loop. The window (which must also be a YValueEntryDialog)
// is owned by the caller. Null when no dialog can be made.
using YValueEntryMaker = std::function<std::unique_ptr<YControl>(const YValueEntryRequest& request)>;
void SetValueEntryMaker(YValueEntryMaker maker);
const YValueEntryMaker& GetValueEntryMaker();
