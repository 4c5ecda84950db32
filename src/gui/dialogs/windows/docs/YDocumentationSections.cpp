/*
 * Documents live windows as HTML by walking their controls and writing each section through the
 * shared context. A sub-window step lays the window out, paints it into one picture and hands over
 * to the recursive control step, which writes heading, picture and help, then the caption buttons,
 * then the children. Control images are cut from that picture, so it has to be painted first. The
 * context carries nesting level, recursion depth, the window-root flag and the control types
 * already met. Outside mode 0, buttons are clicked and controls add their own documentation, which
 * can lead back into the sub-window step.
 */
#include "gui/dialogs/windows/docs/YDocumentationSections.h"

#include "core/YException.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YControlDocumentation.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YZoomer.h"
#include "gui/controls/piano/YPiano.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/controls/tree/YTreeControl.h"
#include "gui/controls/vector/YVectorEditor.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/dialogs/windows/docs/YDocumentationGenerator.h"
#include "gui/dialogs/windows/docs/YDocumentationImages.h"
#include "gui/dialogs/windows/docs/YHelpMarkupHTML.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "gui/values/controls/YValueControl.h"
#include "gui/window/YWindows.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A missing attribute reads as an empty text, which the callers take as "nothing to describe".
YString Attribute(const YXMLItem& item, const char* key) {
    YString text;
    item.GetAttributeText(text, YHashedString(YString::FromCString(key)), YString());
    return text;
}

// The walk stops before the root, so the root's own visibility does not count; a single hidden
// parent is enough to answer false.
bool ShownWithAncestors(const YControl& control) {
    for (const YControl* c = &control; c && !c->IsRoot(); c = c->GetParent())
        if (!c->IsVisible()) return false;
    return true;
}

// The control's own help text is not counted, only that of its descendants at any depth, hidden
// ones included.
bool HasHelpInSubtree(const YControl& control) {
    for (const YControl* child : control.GetChildren())
        if (!child->GetHelpText().IsEmpty() || HasHelpInSubtree(*child)) return true;
    return false;
}

// An unframed panel draws nothing of its own: it is documented as the group it forms, like a framed one.
bool IsTransparentPanel(const YControl& control) {
    return dynamic_cast<const YPanel*>(&control) && control.GetControlType() != YControl::kPanel;
}

// Capped at 5: level 3 gives "3", level 7 gives "5", so deeper nesting reuses h5 and container5
// while the level in the context goes on counting.
YString Level(int32_t n) { return YString::FromInteger(std::min(n, 5)); }

// Restores the exclusive window and the window picture when a documentation step ends.
class YSubWindowScope {
public:
    // Has to be constructed before the context is pointed at a new picture, because the pointer
    // found here is the one put back at the end.
    YSubWindowScope(YDocumentationContext& context, YControl* window)
        : m_context(context), m_picture(context.windowPicture) {
        if (YWindows* windows = GetWindows()) {
            m_previous = windows->exclusiveWindow;
            windows->exclusiveWindow = window;
        }
    }
    // Also runs when an exception leaves the step, so the context is not left pointing at the
    // step's local picture.
    ~YSubWindowScope() {
        m_context.windowPicture = m_picture;
        if (YWindows* windows = GetWindows()) windows->exclusiveWindow = m_previous;
    }
    YSubWindowScope(const YSubWindowScope&) = delete;
    YSubWindowScope& operator=(const YSubWindowScope&) = delete;

private:
    YDocumentationContext& m_context;
    YBitmap* m_picture;
    YControl* m_previous = nullptr;
};

// A given title counts only if it starts with A to Z, so "#", an empty text or "options" falls
// through. Then the main window takes the product name, and other controls take the name in their
// help, their caption or their control name, whichever is first not empty.
YString Title(const YControl& control, const YString& given, const YString& help) {
    if (!given.IsEmpty() && given.GetAt(0) >= u'A' && given.GetAt(0) <= u'Z') return given;
    if (control.mainWindow) return GetDocumentationSettings().productName;
    YString title = ExtractHelpName(help);
    if (title.IsEmpty()) title = control.GetCaption();
    if (title.IsEmpty()) title = control.GetName();
    return title;
}

// Icon tags in a title give way to the picture the maker answers.
template <class MakeImage> bool ReplaceIcons(YString& title, MakeImage makeImage) {
    // Each tag found calls makeImage once, so two icons in a title save two pictures. The loop
    // ends because the text put in starts with "<img" and the answered attributes, which must not
    // begin with " icon".
    bool had = false;
    for (;;) {
        const int32_t start = title.FindNoCase(YString("<img icon"));
        if (start < 0) return had;
        had = true;
        const int32_t close = title.Find(YString(">"), start);
        // An icon tag that never closes is taken to reach the end of the title.
        const int32_t end = close < 0 ? title.GetLength() : close + 1;
        YString image("<img");
        image.Append(makeImage());
        image.Append(YString("/>"));
        YString rest = title.Mid(end, title.GetLength() - end);
        title = title.Mid(0, start);
        title.Append(image);
        title.Append(rest);
    }
}

// Icons in a title show the control's picture.
bool ReplaceTitleIcons(YString& title, YControl& control, YDocumentationContext& context) {
    return ReplaceIcons(title, [&] { return SaveControlImage(control, context, YString()); });
}

void DocumentPlainControl(YControl& control, YDocumentationContext& context, const YString& title, bool& opened) {
    const YSize size = control.GetSize();
    // Only controls under 8 pixels in both directions are left out: 7 by 7 is dropped, 7 by 20 is
    // kept.
    if (std::max(size.width, size.height) < 8) return;
    const YString n = Level(context.level);
    YString s("<p></p>");
    // Directly inside a sub-window block the surrounding div already exists, so no container is
    // opened. Otherwise opened tells DocumentControl to write the closing div, which it does only
    // after the children.
    if (!context.inWindowRoot) {
        s.Append(YString("\n\n\n<div class=\"container"));
        s.Append(n);
        s.Append(YString("\">"));
        opened = true;
    }
    if (!title.IsEmpty()) {
        s.Append(YString("\n<h"));
        s.Append(n);
        s.Append(YString(">"));
        s.Append(EscapeHTML(title));
        s.Append(YString("</h"));
        s.Append(n);
        s.Append(YString(">\n"));
    }
    s.Append(YString("<div align=\"center\"><img class=\"mainscreenshot\" "));
    s.Append(SaveControlImage(control, context, YString()));
    s.Append(YString("/></div>\n"));
    context.Write(s);
}

// Collects one entry per control type for the context; nothing is written to the page here. The
// first control met with a type name supplies its picture and text.
void AddControlType(YControl& control, YDocumentationContext& context, const YXMLItem& help) {
    YControl* window = control.GetWindow();
    // Controls in a window that has an owner add no entry.
    if (window && window->GetOwner()) return;
    const YString type = Attribute(help, "controlname");
    if (type.IsEmpty()) return;
    // Tested before the block is built, so a repeated type does not save another picture.
    if (context.usedControlTypes.Find(type)) return;
    YString block("<h3>");
    block.Append(EscapeHTML(type));
    block.Append(YString("</h3>\n\n<div align=\"center\"><img"));
    block.Append(SaveControlImage(control, context, YString("CONTROLS_")));
    block.Append(YString("/></div>\n\n<div class=\"controltypeinfo\">"));
    block.Append(SanitizeHelpMarkup(Attribute(help, "control")));
    block.Append(YString("</div>\n\n<ul>"));
    for (const YXMLItem* sub = help.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(YString("controlitem")) != 0) continue;
        block.Append(YString("<li>"));
        block.Append(SanitizeHelpMarkup(sub->GetValue().ToText()));
        block.Append(YString("</li>\n"));
    }
    block.Append(YString("</ul>"));
    // The whole block passes through the tag conversion, so the HTML put together above must not
    // use tags from its table: a "<p>" would turn into a line break. The h3, div, ul and li tags
    // used here are not in it.
    context.usedControlTypes.Insert(type, HelpMarkupToHTML(block));
}

// A caption button clicked as the user would, with the run at hand for a handler that opens a
// window. A failure inside the handler leaves that window out, not the run.
void ClickCaptionButton(YControl& control, YCaptionButton& record, YDocumentationContext& context) {
    if (context.mode == 0) return;
    YDocumentationClickScope scope(context);
    try {
        // Only a YException is swallowed; other exception types leave the run.
        record.events[0].Fire(control);
    } catch (const YException&) {
    }
}

// The sections of the window's own caption buttons that carry a help text: heading with the
// button's picture, then the help; in documentation mode every such button is clicked after its
// section (one without help only clicked), so the windows it opens are documented too.
void DocumentCaptionButtons(YControl& control, YDocumentationContext& context) {
    if (control.GetCaptionType() == 0 || !control.documentChildren) return;
    // Iterates over a copy of the list, as a clicked handler may change the original; the shared
    // pointers in the copy keep each record alive during its own click.
    for (const std::shared_ptr<YCaptionButton>& record :
         std::vector<std::shared_ptr<YCaptionButton>>(control.GetCaptionButtonList())) {
        // Both bits are required: flags of 0x80 or 0x01 alone do not qualify.
        if (!record || (record->flags1 & 0x81) != 0x81) continue;
        if (record->helpText.IsEmpty()) {
            ClickCaptionButton(control, *record, context);
            continue;
        }
        YString title = SanitizeHelpMarkup(ExtractHelpName(record->helpText));
        // Help without a usable name gives neither a section nor a click.
        if (title.IsEmpty()) continue;
        YString html = HelpMarkupToHTML(SanitizeHelpMarkup(record->helpText));
        // Has to be asked before the replacement, which removes the tag looked for. With an icon
        // in the title the button's picture goes in its place; without one it is put in front of
        // the title.
        const bool titleIcon = title.FindNoCase(YString("<img icon")) >= 0;
        if (titleIcon) ReplaceIcons(title, [&] { return SaveCaptionButtonImage(control, *record, context, YString()); });
        RemoveHelpIcons(html);
        YString s;
        if (!titleIcon) {
            s.Append(YString("\n\n<h6><img"));
            s.Append(SaveCaptionButtonImage(control, *record, context, YString()));
            s.Append(YString("/>\n"));
            s.Append(title);
            s.Append(YString("</h6>"));
        } else {
            s.Append(YString("\n<h6>"));
            s.Append(title);
            s.Append(YString("</h6>\n"));
        }
        s.Append(YString("\n<p>\n"));
        s.Append(html);
        s.Append(YString("\n</p>"));
        context.Write(s);
        ClickCaptionButton(control, *record, context);
    }
}

} // namespace

// Both searches start at the beginning of the text, so a "</name>" before the first "<name>" gives
// an empty answer. The 6 is the length of "<name>": in "<name>Volume</name>" the tags are at 0 and
// 12, and 6 characters from position 6 give "Volume".
YString ExtractHelpName(const YString& help) {
    const int32_t open = help.FindNoCase(YString("<name>"));
    const int32_t close = help.FindNoCase(YString("</name>"));
    if (open < 0 || close < 0 || close < open) return YString();
    return help.Mid(open + 6, close - open - 6);
}

namespace {

// The list is a function-local static, built at the first call, so a writer can be added even
// while other static objects are still being initialised.
std::vector<YControlHelpWriter>& HelpWriters() {
    static std::vector<YControlHelpWriter> writers;
    return writers;
}

} // namespace

// Adding the same function twice has no effect; its first place in the order stays.
void AddControlHelpWriter(YControlHelpWriter writer) {
    std::vector<YControlHelpWriter>& writers = HelpWriters();
    if (std::find(writers.begin(), writers.end(), writer) == writers.end()) writers.push_back(writer);
}

// The first match fills the item and ends the search. Added writers come before the built-in
// classes, so they can override them. A writer answering false should leave the item untouched,
// since the same item goes on to the next one. Among the casts, a class derived from another one
// tested here must stand before its base, or the base's help is used.
void CollectControlHelp(YControl& control, YXMLItem& item) {
    for (YControlHelpWriter writer : HelpWriters())
        if (writer(control, item)) return;
    if (auto* value = dynamic_cast<YValueControl*>(&control)) return value->SaveHelpText(item);
    if (auto* edit = dynamic_cast<YEdit*>(&control)) return edit->SaveHelpText(item);
    if (auto* tree = dynamic_cast<YTreeControl*>(&control)) return tree->SaveHelpText(item);
    if (auto* selector = dynamic_cast<YFileSelector*>(&control)) return selector->SaveHelpText(item);
    if (auto* tabs = dynamic_cast<YTabSet*>(&control)) return tabs->SaveHelpText(item);
    if (auto* piano = dynamic_cast<YPiano*>(&control)) return piano->SaveHelpText(item);
    if (auto* list = dynamic_cast<YListBox*>(&control)) return list->SaveHelpText(item);
    if (auto* zoomer = dynamic_cast<YZoomer*>(&control)) return zoomer->SaveHelpText(item);
    if (auto* bar = dynamic_cast<YProgressBar*>(&control)) return bar->SaveHelpText(item);
    if (auto* vector = dynamic_cast<YVectorEditor*>(&control)) return vector->SaveHelpText(item);
    if (!control.GetHelpText().IsEmpty()) controlattributes::SetText(item, "info", control.GetHelpText());
}

void DocumentSubWindow(YControl& control, YDocumentationContext& context, const YString& title, int32_t placement,
                       bool includePlain) {
    // The title "#" skips the once-per-run test and is not recorded. An empty title is recorded
    // under the control's name.
    if (title.CompareNoCase(YString("#")) != 0) {
        const YString shown = title.IsEmpty() ? control.GetName() : title;
        if (context.CheckAndAddTitle(shown)) return;
    }
    YControl* window = control.GetWindow() ? control.GetWindow() : &control;
    YSubWindowScope scope(context, window);
    // Layout and the event's handlers come before the picture, so that it shows their result.
    if (context.mode != 0) {
        control.OnParentStateChanged();
        window->RecomputeMinimalSize(false);
        if (window->IsLaidOut()) {
            if (window->IsTopLevel()) {
                window->LayoutWindow();
            } else if (window->IsVisible()) {
                window->Invalidate();
                window->MarkForLayout();
            }
        }
        if (YWindows* windows = GetWindows()) windows->documentWindowEvent.ExecuteImmediately({nullptr, &control, 0});
        control.OnParentStateChanged();
    }
    YBitmap picture;
    const YSize size = control.GetSize();
    // Checked after the event, since a handler can have hidden or resized the control. The
    // exception leaves the title recorded, so a second attempt under it returns at once.
    if (size.width <= 0 || size.height <= 0 || !ShownWithAncestors(control))
        throw YException(YString("Window has been unexpectedly closed."));
    PaintWindowPicture(*window, picture);
    context.windowPicture = &picture;
    // Placement -1 is inline at depth 0 and nested at depth 1 or more. Only the inline form passes
    // the given title on; nested forms let the control find its own.
    if (placement == 0 || (placement < 0 && context.depth <= 0)) {
        DocumentControl(control, context, title, includePlain);
    } else if (control.IsTopLevel()) {
        const bool raise = control.GetControlType() != YControl::kWindow;
        if (raise) ++context.level;
        context.WriteLine(YString("<div class=\"subwindow\">"));
        // Keeps the first control from opening a container of its own inside the block;
        // DocumentControl clears the flag before it reaches the children.
        context.inWindowRoot = true;
        DocumentControl(control, context, YString(), includePlain);
        context.inWindowRoot = false;
        context.WriteLine(YString("</div>"));
        if (raise) --context.level;
    } else {
        ++context.level;
        DocumentControl(control, context, YString(), includePlain);
        --context.level;
    }
}

void DocumentControl(YControl& control, YDocumentationContext& context, const YString& given, bool includePlain) {
    ++context.depth;
    const int32_t level0 = context.level;
    bool opened = false;
    YXMLItem help;
    CollectControlHelp(control, help);
    const YString helpText = Attribute(help, "info");
    const int32_t type = control.GetControlType();
    const bool container = type == 2 || type == 3 || type == 4 || type == 23;
    const YSize size = control.GetSize();

    // A lambda, so that its early returns skip only this control's own section; caption buttons,
    // control type and children still follow.
    const auto body = [&]() {
        // A container without help of its own still gets a heading when something below it has
        // help, so those sections have a parent.
        if (helpText.IsEmpty() && !(container && HasHelpInSubtree(control))) {
            if (includePlain) DocumentPlainControl(control, context, YString(), opened);
            return;
        }
        YString title = Title(control, given, helpText);
        if (helpText.IsEmpty() && title.IsEmpty()) return;
        YString named("<name>");
        named.Append(title);
        named.Append(YString("</name>"));
        // Help that holds nothing but the title, such as "<name>Mixer</name>" for "Mixer", has no
        // text to show and is treated as a plain control.
        if (helpText.CompareNoCase(named) == 0) {
            if (includePlain) DocumentPlainControl(control, context, title, opened);
            return;
        }
        // Help texts are the framework's markup; anything a browser would run stays text.
        YString html = HelpMarkupToHTML(SanitizeHelpMarkup(helpText));
        // Sanitizing comes before the icons are replaced: the picture tags contain quotes and
        // would be turned into visible text by it.
        YString shownTitle = SanitizeHelpMarkup(title);
        const bool titleIcon = ReplaceTitleIcons(shownTitle, control, context);
        RemoveHelpIcons(html);
        YString s;
        if ((container || IsTransparentPanel(control)) && std::max(size.width, size.height) >= 8) {
            const YString n = Level(context.level);
            // Raised after n is taken: a container at level 2 gets h2, and containers among its
            // children get h3.
            ++context.level;
            if (!context.inWindowRoot) {
                s.Append(YString("\n\n\n<div class=\"container"));
                s.Append(n);
                s.Append(YString("\">"));
                opened = true;
            }
            s.Append(YString("\n<h"));
            s.Append(n);
            s.Append(YString(">"));
            s.Append(shownTitle);
            s.Append(YString("</h"));
            s.Append(n);
            s.Append(YString(">\n<div align=\"center\"><img class=\"mainscreenshot\" "));
            s.Append(SaveControlImage(control, context, YString()));
            s.Append(YString("/></div>\n"));
        } else if (!titleIcon) {
            s.Append(YString("\n\n<h6><img"));
            s.Append(SaveControlImage(control, context, YString()));
            s.Append(YString("/>\n"));
            s.Append(shownTitle);
            s.Append(YString("</h6>"));
        } else {
            s.Append(YString("\n\n<h6>"));
            s.Append(shownTitle);
            s.Append(YString("</h6>"));
        }
        if (!html.IsEmpty()) {
            s.Append(YString("\n<p>\n"));
            s.Append(html);
            s.Append(YString("\n</p>"));
        }
        context.Write(s);
    };
    body();
    context.inWindowRoot = false;
    DocumentCaptionButtons(control, context);
    AddControlType(control, context, help);
    // A copy again, because documenting a child may add or remove children.
    if (control.documentChildren)
        for (YControl* child : std::vector<YControl*>(control.GetChildren())) {
            if (child->captionPanelMark) continue;
            // Also decides on the repaint below: a child as large as the whole picture, say 300 by
            // 200 in both, causes none.
            const YSize childSize = child->GetSize();
            if (childSize.width <= 0 || childSize.height <= 0 || !ShownWithAncestors(*child)) continue;
            // A documented child gets its AddDocumentation call at the end of its own
            // DocumentControl; the others get it directly, so neither kind is asked twice.
            if (child->documented)
                DocumentControl(*child, context, YString(), false);
            else if (context.mode != 0)
                child->AddDocumentation(context);
            // Documenting a child may change what the window shows: the later pictures show it as it is now.
            if (context.windowPicture && childSize != context.windowPicture->GetSize())
                PaintWindowPicture(control.GetWindow() ? *control.GetWindow() : control, *context.windowPicture);
        }
    // Written after the children, so their sections lie inside this control's container.
    if (opened) context.Write(YString("</div>"));
    context.level = level0;
    --context.depth;
    // Comes after level and depth are restored: for the outermost control the depth is 0 again, so
    // a sub-window documented from here with placement -1 is written inline.
    if (context.mode != 0) control.AddDocumentation(context);
}
