/*
 * Makes the pages' controls in one uniform way: texts go through Caption and so carry the same
 * flags, and each control is created under the parent passed in. Optional help texts and handlers
 * are attached only when given.
 */
#include "app/window/YPageControls.h"

#include "gui/control/layouts/YLayout.h"

namespace pages {

YSharedText Caption(const YString& text) { return YSharedText(text, kCaptionFlags); }

YSharedText ButtonCaption(const YString& text) {
    YSharedText caption = Caption(text);
    // Zero alignment centres the text both ways, which the flags set by Caption do not cover.
    caption.Edit().alignment = 0;
    return caption;
}

YButton* AddButton(YControl* parent, const YString& name, const YString& caption, const YString& help,
                   std::function<void(YControl&)> click) {
    auto* button = new YButton(parent, name, Caption(caption));
    if (!help.IsEmpty()) button->SetHelpText(help);
    // An empty std::function throws when called, so only a real handler joins the event.
    if (click) button->GetClickEvent(YControl::kClick).Add(std::move(click));
    return button;
}

YCheckBox* AddCheckBox(YControl* parent, const YString& name, const YString& caption, int8_t& state,
                       const YString& help, std::function<void(YControl&)> change) {
    // The box is bound to the caller's own byte, so that byte must outlive it.
    auto* box = new YCheckBox(parent, name, Caption(caption), YBinding<int8_t>::To(state));
    if (!help.IsEmpty()) box->SetHelpText(help);
    if (change) box->GetNotifyEvent(YControl::kOnChange).Add(std::move(change));
    return box;
}

YStatic* AddStatic(YControl* parent, const YString& caption, bool takesWidth) {
    return new YStatic(parent, YString(), Caption(caption), takesWidth);
}

YControl* AddSpacer(YControl* parent) {
    auto* spacer = new YControl(parent, YString());
    spacer->tabStop = false;
    spacer->minClientSize = {8, 8};
    spacer->layoutRatioX = 0;
    spacer->layoutRatioY = 0;
    return spacer;
}

YSideLayout* AddRow(YControl* parent, int32_t side, std::initializer_list<YControl*> controls) {
    auto* row = new YSideLayout(parent, side);
    // Controls join the row in list order; an empty list leaves an empty row.
    for (YControl* control : controls) row->AddChild(control);
    return row;
}

} // namespace pages
