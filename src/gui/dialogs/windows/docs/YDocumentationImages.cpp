/*
 * Makes the PNG pictures of the documentation pages and the user's window screenshots.
 * SaveControlImage cuts a control out of the context's window picture, which must have been
 * painted before; SaveCaptionButtonImage does the same for a button shown there and otherwise
 * paints its icon. Both save through SavePageImage, which finds a free name and records the file
 * in the context, and answer attributes for an image tag, or an empty text when there is no
 * picture. SaveWindowScreenshot needs no context and shows a YException to the user itself.
 */
#include "gui/dialogs/windows/docs/YDocumentationImages.h"

#include "core/text/YPathText.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/YException.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"

#include <algorithm>
#include <cmath>

namespace {

struct Box {
    int32_t left, top, right, bottom; // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
};

Box BoxOf(const YControl& control) {
    const YRect r = control.GetRectInWindow();
    YSize size = control.GetSize();
    // A collapsed control takes its collapsed height but the larger of both widths: 200 by 150,
    // collapsed to 120 by 20, counts as 200 by 20.
    if (control.IsCollapsed()) size = {std::max(size.width, control.collapsedSize.width), control.collapsedSize.height};
    return {r.left, r.top, r.left + size.width, r.top + size.height};
}

Box Union(const Box& a, const Box& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Chooses the area to show: the control together with its linked label, the label alone when the
// control has no area, or for a kEmpty container the part its children cover.
Box PictureBox(YControl& control) {
    Box box = BoxOf(control);
    if (const YControl* label = control.GetLinkedLabel()) {
        const Box l = BoxOf(*label);
        if (!box.Empty()) return l.Empty() ? box : Union(box, l);
        return l;
    }
    if (control.GetControlType() == YControl::kEmpty && !control.GetChildren().empty()) {
        Box covered = BoxOf(*control.GetChildren().front());
        for (const YControl* child : control.GetChildren()) {
            const Box c = BoxOf(*child);
            if (covered.Empty())
                covered = c;
            else if (!c.Empty())
                covered = Union(covered, c);
        }
        // The children's area is cut to the container: children from 10 to 60 and 50 to 130 in a
        // container from 0 to 100 give 10 to 100. Without overlap the box comes out empty and no
        // picture is made.
        return {std::max(covered.left, box.left), std::max(covered.top, box.top), std::min(covered.right, box.right),
                std::min(covered.bottom, box.bottom)};
    }
    return box;
}

// A file name from the identifier path: no folder separators, nothing that would break the page.
// Outside text (control names) never reaches the page or the path unchecked.
YString ImageBaseName(const YString& prefix, const YControl& control) {
    YString name = prefix;
    name.Append(control.GetIdentifierPath());
    // The characters are dropped, not replaced, so "a/b" and "ab" give the same name;
    // UniqueImageName then keeps the files apart.
    for (const char* removed : {"/", "\\", "\"", "<", ">", "&"}) name.Replace(YString::FromCString(removed), YString(), true);
    return name;
}

} // namespace

int32_t ShownImageWidth(int32_t pixels) {
    // Three quarters of the pixel width, at most 800: 200 gives 150, and 1200 gives 800 instead of
    // 900.
    return static_cast<int32_t>(std::min(std::nearbyint(0.75 * pixels), 800.0));
}

YString UniqueImageName(const YString& folder, const YString& name) {
    YString candidate = name;
    candidate.Append(YString(".png"));
    if (!YFile::Exists(CombinePaths(folder, candidate))) return candidate;
    for (int32_t i = 0; i <= 999; ++i) {
        candidate = name;
        candidate.Append(YString::FromInteger(i));
        candidate.Append(YString(".png"));
        // The names tried are "x.png", "x0.png", "x1.png" and so on. "x999.png" is answered
        // without a look at the folder, so the search always ends.
        if (i == 999 || !YFile::Exists(CombinePaths(folder, candidate))) return candidate;
    }
    return candidate;
}

namespace {

// Writes the picture into the pages' image folder under a name of its own; the image tag's source
// attribute, followed by a blank.
YString SavePageImage(const YBitmap& image, const YString& name, YDocumentationContext& context) {
    const YString file = UniqueImageName(context.imagesFolder, name);
    const YString path = CombinePaths(context.imagesFolder, file);
    YBitmap::SaveToPNGFile(image, path);
    // Recorded after saving, so a failure that throws leaves no entry for a file that was not
    // written.
    context.imageFiles.push_back(path);
    YString attributes(" src=\"images/");
    attributes.Append(file);
    attributes.Append(YString("\" "));
    return attributes;
}

} // namespace

YString SaveControlImage(YControl& control, YDocumentationContext& context, const YString& prefix) {
    const YBitmap* picture = context.windowPicture;
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return YString();
    const Box box = PictureBox(control);
    // Only the part inside the window picture is copied; an empty part gives no picture at all.
    const Box clipped{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, picture->GetWidth()),
                      std::min(box.bottom, picture->GetHeight())};
    if (box.Empty() || clipped.Empty()) return YString();
    // The image keeps the full size of the box, and copied pixels keep their place in it. For a
    // box from 90 to 130 and a picture 100 wide, the image is 40 wide and columns 0 to 9 are
    // filled.
    YBitmap image(box.right - box.left, box.bottom - box.top);
    for (int32_t y = clipped.top; y < clipped.bottom; ++y)
        for (int32_t x = clipped.left; x < clipped.right; ++x)
            image.PixelAt(x - box.left, y - box.top) = picture->PixelAt(x, y);

    YString name = ImageBaseName(prefix, control);
    // A longer folder path leaves less room for the name: 100 characters leave 150. The number and
    // ".png" are added after this cut.
    const int32_t limit = std::max(250 - context.imagesFolder.GetLength(), 0);
    if (name.GetLength() > limit) name = name.Mid(0, limit);
    YString attributes = SavePageImage(image, name, context);
    attributes.Append(YString("width=\""));
    attributes.Append(YString::FromInteger(ShownImageWidth(image.GetWidth())));
    attributes.Append(YString("\" "));
    return attributes;
}

YString SaveCaptionButtonImage(YControl& control, YCaptionButton& button, YDocumentationContext& context,
                               const YString& prefix) {
    const YBitmap* picture = context.windowPicture;
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return YString();
    // The caption bar's own button for it shows in the window picture.
    if (button.button) return SaveControlImage(*button.button, context, YString());
    YSharedText icon = button.iconCaption;
    if (!icon.Get()) return YString();
    // Measuring needs a drawer and a drawer needs a bitmap, so one pixel serves until the icon's
    // size is known.
    YBitmap measure(1, 1);
    YControlDrawerToYBitmap measurer(&measure, &control, control.GetPaintState(),
                                     dynamic_cast<YDrawerStyle*>(&control.GetStyle()), false, 0);
    int32_t width = 0, height = 0;
    icon.Edit().GetSize(&control, measurer, width, height);
    if (width <= 0 || height <= 0) return YString();
    YBitmap image(width, height);
    YControlDrawerToYBitmap drawer(&image, &control, control.GetPaintState(),
                                   dynamic_cast<YDrawerStyle*>(&control.GetStyle()), false, 0);
    // This rectangle includes its right and bottom edge, unlike Box: an icon 16 wide runs from 0
    // to 15.
    icon.Edit().Paint(&control, drawer, {0, 0, width - 1, height - 1}, -1, 255);
    YString name = ImageBaseName(prefix, control);
    name.Append(YString("_"));
    name.Append(button.name);
    // The button's name was added after ImageBaseName had removed the separators, so a slash in it
    // is removed here.
    name.Replace(YString("/"), YString(), true);
    return SavePageImage(image, name, context);
}

namespace {

// Switches the busy cursor on for one scope, and off again also after a failure.
class YBusyCursorScope {
public:
    YBusyCursorScope() {
        if (YWindows* windows = GetWindows()) windows->BeginBusyCursor();
    }
    ~YBusyCursorScope() {
        if (YWindows* windows = GetWindows()) windows->EndBusyCursor();
    }
    // A copy would end the busy cursor a second time for a single begin.
    YBusyCursorScope(const YBusyCursorScope&) = delete;
    YBusyCursorScope& operator=(const YBusyCursorScope&) = delete;
};

} // namespace

YString SaveWindowScreenshot(YControl& control, const YString& productName) {
    YBusyCursorScope busy;
    try {
        YControl* window = control.GetWindow() ? control.GetWindow() : &control;
        YBitmap picture;
        // The window as the screen shows it; without a display its software paint.
        YWin32WindowSystem* backEnd = GetWindows() ? GetWindows()->GetBackEnd() : nullptr;
        // The order matters: the screenshot is tried once a back end and a system window are known
        // to exist. A failed or empty one falls back to the software paint.
        if (!backEnd || !window->HasSystemWindow() || !backEnd->TakeScreenshot(window, &picture) ||
            picture.GetWidth() <= 0)
            PaintWindowPicture(*window, picture);
        YString product = productName;
        product.Replace(YString("Tovarine "), YString(), true);
        product.ReplaceCharacter(u'/', u'_');
        // Replacing slashes leaves "" and ".." as names that would lead to the folder itself or
        // its parent.
        if (product.IsEmpty() || product.CompareNoCase(YString("..")) == 0) product = YString("Screenshot");
        const YString folder = CombinePaths(YModule::GetDataPath_File_User(YString("SCREENSHOTS"), false), product);
        YFile::CreatePath(folder);
        const YString base = CombinePaths(folder, product);
        YString path;
        // Takes the first free number from "00" to "99", with a leading zero below 10. When all
        // are taken, the path stays at "99" and that file is the one written.
        for (int32_t i = 0; i <= 99; ++i) {
            path = base;
            if (i < 10) path.Append(YString("0"));
            path.Append(YString::FromInteger(i));
            path.Append(YString(".png"));
            if (!YFile::Exists(path)) break;
        }
        YBitmap::SaveToPNGFile(picture, path);
        return path;
    } catch (const YException& failure) {
        ShowErrorMessage(&control, EscapeMarkup(failure.GetMessage()), YString());
        return YString();
    }
}
