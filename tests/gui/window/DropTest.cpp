// Files dropped from another program on a window under Xvfb: a small drag source on its own
// connection speaks the drop protocol to the window.

#include "WindowTestFixture.h"
#include "core/codecs/HostPath.h"

#include "platform/x11/X11Driver.h"
#include "support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// The list is split at both CRLF and bare LF. The "#" line and the http entry yield no path, "%20"
// becomes a space, a host name is kept as a "//server" prefix, and "localhost" is dropped, so five
// lines give three paths.
TEST(UriList, GivesLocalAndNetworkPaths) {
    const std::vector<std::string> paths = platform::x11::PathsOfUriList(
        "# comment\r\nfile:///home/u/My%20Song.wav\r\nfile://server/share/a.wav\r\nhttp://x/y\r\n"
        "file://localhost/tmp/b\n");
    EXPECT_EQ(paths, (std::vector<std::string>{"/home/u/My Song.wav", "//server/share/a.wav", "/tmp/b"}));
}

// The other program's side of a drag: enter, position, drop, then hand over the list.
class DragSource {
public:
    // XOpenDisplay gives null when the display can't be reached. Drop checks for that and returns
    // false.
    explicit DragSource(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~DragSource() {
        if (m_display) XCloseDisplay(m_display);
    }
    // Drops the list on the target window at a root point; true when the target finished the drop.
    bool Drop(Window target, int x, int y, const std::string& list) {
        if (!m_display) return false;
        Display* d = m_display;
        // This window is never mapped. It only identifies the source, and the target's replies and
        // selection requests arrive on it.
        const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        const Atom uriList = XInternAtom(d, "text/uri-list", False);
        const Atom selection = XInternAtom(d, "XdndSelection", False);
        // Ownership is taken before the first message, so the list can be requested as soon as the
        // target knows of the drag.
        XSetSelectionOwner(d, selection, source, CurrentTime);
        // The top byte of the second value carries protocol version 5. Its low bit stays clear
        // because the one offered type fits in the message itself.
        Send(target, "XdndEnter", static_cast<long>(source), 5L << 24, static_cast<long>(uriList));
        // The root point is packed with x in the high 16 bits and y in the low 16: 150, 150 gives
        // 9830550. A negative y would overwrite the x half.
        Send(target, "XdndPosition", static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y,
             CurrentTime, static_cast<long>(XInternAtom(d, "XdndActionCopy", False)));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool dropped = false;
        while (std::chrono::steady_clock::now() < end) {
            // XNextEvent blocks on an empty queue, so it is called only when an event is pending.
            // Otherwise the deadline would not be looked at again.
            if (!XPending(d)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ClientMessage &&
                event.xclient.message_type == XInternAtom(d, "XdndStatus", False)) {
                // Bit 0 set means the target accepts the drop. Only one position is sent, so a
                // refusal or a second status ends the drag as failed.
                if (!(event.xclient.data.l[1] & 1) || dropped) return false;
                dropped = true;
                Send(target, "XdndDrop", static_cast<long>(source), 0, CurrentTime);
            } else if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                // The data must be on the requestor's window before the notify goes out, since the
                // notify tells it to read the property. Format 8 makes the length a count of
                // bytes.
                XChangeProperty(d, request.requestor, request.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()),
                                static_cast<int>(list.size()));
                XEvent notify{};
                notify.xselection.type = SelectionNotify;
                notify.xselection.requestor = request.requestor;
                notify.xselection.selection = request.selection;
                notify.xselection.target = request.target;
                notify.xselection.property = request.property;
                notify.xselection.time = request.time;
                XSendEvent(d, request.requestor, False, NoEventMask, &notify);
                XFlush(d);
            } else if (event.type == ClientMessage &&
                       event.xclient.message_type == XInternAtom(d, "XdndFinished", False)) {
                return (event.xclient.data.l[1] & 1) != 0;
            }
        }
        return false;
    }

private:
    void Send(Window target, const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0) {
        // Zeroing the event clears the fields not set below. Format 32 means five long values,
        // even where a long has 64 bits.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(m_display, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(m_display, target, False, NoEventMask, &event);
        XFlush(m_display);
    }

    Display* m_display;
};

class DropTest : public WindowTest {
protected:
    // The server must run before the driver can open its display. A failed assertion returns from
    // this function at once, so the later steps are not tried.
    void BeforeBackEnd() override {
        pw::UseManualClock(false);
        ASSERT_TRUE(server.Start(800, 600)) << server.GetError();
        driver = platform::x11::X11Driver::Open(server.GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
    }
    // The base class tears down while the driver reference is still held. The server, declared
    // before the driver, is destroyed after it.
    void TearDown() override {
        WindowTest::TearDown();
        driver.reset();
    }

    kwtest::XvfbServer server;
    std::shared_ptr<platform::x11::X11Driver> driver;
};

TEST_F(DropTest, DroppedFilesReachTheControlBaseAsFrameworkPaths) {
    YControl* window = MakeWindow({100, 100}, {200, 200});
    // A window takes dropped files once a paint has seen its flag.
    window->state.acceptsFiles = true;
    pw::InvalidateRect(Native(window), nullptr);
    Pump();
    driver->Sync();
    // -1 means no result yet; Drop's bool is stored as 0 or 1.
    std::atomic<int> finished{-1};
    // Drop waits for replies that the window sends only while this thread processes messages, so
    // it needs a thread of its own.
    std::thread other([&] {
        DragSource source(server.GetDisplayName());
        finished = source.Drop(static_cast<Window>(pw::GetNativeId(Native(window))), 150, 150,
                               "file:///tmp/a%20b.wav\r\nfile://nas/share/c.wav\r\nfile:///tmp/caf%E9.wav\r\n");
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (window->drops.empty() && std::chrono::steady_clock::now() < end) {
        backEnd->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The join can't wait for ever, because Drop's event loop has its own five-second limit.
    other.join();
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(window->drops.size(), 1u);
    ASSERT_EQ(window->drops[0].size(), 3u);
    EXPECT_EQ(window->drops[0][0].CompareNoCase(YString("/tmp/a b.wav")), 0);
    EXPECT_EQ(window->drops[0][1].CompareNoCase(YString("//nas/share/c.wav")), 0);
    // A name in another encoding than UTF-8 names the same file again.
    EXPECT_EQ(ToHostPath(window->drops[0][2]), "/tmp/caf\xE9.wav");
    // The other program held the pointer during the drag; the drop point is where it is now, so
    // that the files go to the control under it.
    YWindowPoint at;
    backEnd->GetMousePosition(at, window);
    // The window's origin is at 100, 100, so the root point 150, 150 is 50, 50 inside it.
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 50);
}

} // namespace

namespace {

TEST_F(DropTest, ClipboardTextIsServedToAndReadFromOtherPrograms) {
    auto other = platform::x11::X11Driver::Open(server.GetDisplayName().c_str());
    ASSERT_NE(other, nullptr);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would become part of \x9F.
    pw::SetClipboardText("Gr\xC3\xBC\xC3\x9F"
                         "e from Kestrawin");
    std::string text;
    ASSERT_TRUE(other->ReadClipboardText(text));
    EXPECT_EQ(text, "Gr\xC3\xBC\xC3\x9F"
                    "e from Kestrawin");
    // Another program takes the clipboard over; its text is read back.
    other->OfferClipboardText("from elsewhere");

    // The text set earlier through pw must no longer be returned once the other connection owns
    // the clipboard.
    EXPECT_EQ(pw::GetClipboardText(), "from elsewhere");
}

} // namespace
