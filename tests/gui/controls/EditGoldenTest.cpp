// A window of edits painted through the window system: a selection, a placeholder, a masked edit
// with its Show button, a read-only edit and a wrapped multi-line edit with a selection over two
// lines. The picture is kept as a golden (written when missing, to be looked at); on an X server
// the screenshot and the server's pixels must equal it as well.

#include "EditSupport.h"
#include "KeptPictures.h"
#include "StandardControlMakers.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YEditWithShowButton.h"
#include "gui/drawing/raster/YBitmap.h"
#include "support/GalleryWindows.h"

using namespace edittest;

namespace {

class EditGolden : public kwtest::GalleryTest<EditStyle, WithoutStandardControls<>> {
protected:
    template <class Edit = YEdit> Edit* Add(YLayout& layout, const char* text, bool multiLine = false) {
        auto* edit = new Edit(window.get(), YString("Edit"), Text(text), false);
        if (multiLine) {
            edit->SetMultiLine(true);
            edit->SetRows(4);
        }
        layout.AddChild(edit);
        return edit;
    }
    void Build() {
        style = std::make_unique<EditStyle>();
        style->layoutBorder = 4;
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("EditGolden"));
        window->SetStyle(style.get());
        window->SetControlType(YControl::kWindow);
        auto* column = new YStackLayout(window.get(), YStackLayout::kVertical, 2);
        YEdit* selected = Add(*column, "Selected words here");
        selected->SetSelection(9, 14);
        YEdit* placeholder = Add(*column, "");
        placeholder->SetPlaceholder(Text("Type a name"));
        Add<YEditWithShowButton>(*column, "hunter2");
        YEdit* readOnly = Add(*column, "Read-only text, centred");
        readOnly->SetReadOnly(true);
        readOnly->SetCenterText(true);
        YEdit* lines = Add(*column, "A wrapped edit breaks its long lines between words.\nSecond paragraph.", true);
        lines->SetSelection(20, 60);
        window->CreateWindow(YString("Edits"), {260, 220});
        window->ShowWindow();
        // No edit has the focus, so no caret blinks in the picture.
        window->SetFocus();
    }
};

} // namespace

TEST_F(EditGolden, HeadlessTheEditsPaintAsKept) {
    gallery.StartHeadless();
    Build();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("EditWindow"));
}

TEST_F(EditGolden, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    ASSERT_TRUE(gallery.StartOnXvfb(640, 480));
    Build();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("EditWindow"));
}
