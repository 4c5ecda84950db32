// Copy and paste of an edit through the X selections of a private Xvfb, with xclip playing the
// other program.

#include "EditSupport.h"
#include "KeyCodes.h"

#include "gui/control/XvfbClipboardFixture.h"
#include "gui/control/YClipboard.h"
#include "gui/controls/YEditWithShowButton.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace edittest;

namespace {
// Runs an edit's copy, paste and select-all keys against a real X server, with a second process
// holding or reading the clipboard. SetUp starts the window system and builds a plain window, Make
// puts a focused edit in it, and Key dispatches key messages straight to that window. Only the
// Ctrl+A test creates a native window and takes its keys from the server.
class EditX11Clipboard : public XvfbClipboardFixture {
protected:
    void SetUp() override {
        XvfbClipboardFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before anything uses the server.
        if (IsSkipped() || HasFatalFailure()) return;
        windows = StartWindowSystem();
        style = std::make_unique<EditStyle>();
        window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("EditWindow"));
        window->SetStyle(style.get());
        window->SetSize({240, 60});
    }
    void TearDown() override {
        // The window goes first, while the window system and the style it points to still exist.
        window.reset();
        windows.reset();
        XvfbClipboardFixture::TearDown();
    }
    template <class Edit> Edit* Make(const char* text) {
        auto* edit = new Edit(window.get(), YString("Edit"), Text(text), false);
        window->SetClientControl(edit);
        window->LayoutWindow();
        edit->SetFocus();
        return edit;
    }
    void Key(uint32_t key, uint8_t modifiers) {
        YControlMessage message;
        message.type = YControlMessage::kKeyDown;
        message.key = key;
        message.inputState = modifiers;
        YControl::DispatchMessage(window.get(), message);
    }
    // xclip takes the clipboard with the text; waits until this program reads it there.
    void Offer(const std::string& utf8) {
        // The text travels through a file, so its line breaks and quotes need no shell escaping.
        const std::string path = files / "offer";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(utf8.data(), 1, utf8.size(), file);
        std::fclose(file);
        ASSERT_EQ(server.Run("timeout 20 xclip -i -selection clipboard " + path + " >/dev/null 2>&1"), 0);
        // Up to 500 tries with 10 ms pauses, about five seconds. A read that throws counts as not
        // ready yet, and the text starts empty each time so an earlier result cannot match.
        for (int attempt = 0; attempt < 500; ++attempt) {
            YString text;
            try {
                YClipboard::GetUnicodeText(text);
            } catch (const YException&) {
            }
            if (Utf8(text) == utf8) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "xclip did not take the clipboard";
    }

    std::unique_ptr<YWindows> windows;
    std::unique_ptr<EditStyle> style;
    std::unique_ptr<YControl> window;
};
} // namespace

TEST_F(EditX11Clipboard, CopiedTextReachesTheOtherProgramAndItsTextPastes) {
    YEdit* edit = Make<YEdit>("Grüße aus Kestrawin");
    Key('A', kCtrl);
    Key('C', kCtrl);
    EXPECT_EQ(Read(), "Grüße aus Kestrawin");

    Offer("line one\nline\ttwo \xe2\x82\xac");
    edit->SetText(YString());
    Key('V', kCtrl);
    // A single line takes the breaks and tabs as blanks.
    EXPECT_EQ(Utf8(edit->GetText()), "line one line two €");
}

// The clipboard holds a known text first, so a copy that did get out would replace it and be
// noticed.
TEST_F(EditX11Clipboard, TheOtherProgramNeverSeesASecret) {
    Offer("unchanged");
    Make<YEditWithShowButton>("hunter2");
    Key('A', kCtrl);
    Key('C', kCtrl);
    EXPECT_EQ(Read(), "unchanged");
}

TEST_F(EditX11Clipboard, CtrlATypedOnTheServerSelectsTheWholeText) {
    YEdit* edit = Make<YEdit>("select me");
    window->CreateWindow(YString("EditWindow"), {240, 60});
    window->ShowWindow();
    edit->SetFocus();
    YWin32WindowSystem* backEnd = windows->GetBackEnd();
    backEnd->ActivateNativeWindow(window.get());
    driver->Sync();
    ASSERT_FALSE(edit->HasSelection());
    // xdotool presses and releases Ctrl around the A before the loop handles the first of them.
    ASSERT_EQ(server.Run("xdotool key ctrl+a"), 0);
    // Handles messages until the selection appears, for at most about five seconds of pauses; the
    // second check skips the pause once it is there.
    for (int attempt = 0; attempt < 500 && !edit->HasSelection(); ++attempt) {
        backEnd->ProcessMessages();
        if (!edit->HasSelection()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int32_t first = -1;
    int32_t last = -1;
    edit->GetSelectionRange(first, last);
    EXPECT_EQ(first, 0);
    // The last index is inclusive: nine characters give 0 to 8.
    EXPECT_EQ(last, 8);
    EXPECT_EQ(Utf8(edit->GetText()), "select me");
}
