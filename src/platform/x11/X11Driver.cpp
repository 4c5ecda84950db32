#include "platform/x11/X11Driver.h"

#include "platform/window/WindowCore.h"
#include "platform/x11/X11MessageBox.h"
#include "platform/x11/X11Selection.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace platform::x11 {

namespace pw = platform::window;

namespace {

std::atomic<int32_t> g_errors{0};

// Writes to the server's socket report EPIPE instead of raising SIGPIPE, unless the program has
// chosen its own disposition.
void IgnoreBrokenPipes() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
}

int OnConnectionBroken(Display*) {
    // Nothing to print and no reason to end the program: the exit handler takes it from here.
    return 0;
}

int OnProtocolError(Display*, XErrorEvent*) {
    // A window that vanished or a request that came too early: counted and survived.
    g_errors.fetch_add(1);
    return 0;
}

// The character of a symbol that the Latin-1 lookup does not spell: the symbols that carry a
// Unicode value of the first plane, and the euro sign; 0 for any other symbol.
char16_t CharacterOfSymbol(KeySym keysym) {
    if (keysym >= 0x01000020 && keysym <= 0x0100FFFF) return static_cast<char16_t>(keysym - 0x01000000);
    return keysym == XK_EuroSign ? u'\u20AC' : 0;
}

// The keypad's keys by the symbol that Num Lock chose; 0 for any other symbol.
uint32_t KeypadKeyOf(KeySym keysym) {
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<uint32_t>(0x60 + (keysym - XK_KP_0));
    switch (keysym) {
    case XK_KP_Multiply: return 0x6A;
    case XK_KP_Add: return 0x6B;
    case XK_KP_Separator: return 0x6C;
    case XK_KP_Subtract: return 0x6D;
    case XK_KP_Decimal: return 0x6E;
    case XK_KP_Divide: return 0x6F;
    case XK_KP_Enter: return 0x0D;
    case XK_KP_Home: return 0x24;
    case XK_KP_End: return 0x23;
    case XK_KP_Left: return 0x25;
    case XK_KP_Up: return 0x26;
    case XK_KP_Right: return 0x27;
    case XK_KP_Down: return 0x28;
    case XK_KP_Prior: return 0x21;
    case XK_KP_Next: return 0x22;
    case XK_KP_Insert: return 0x2D;
    case XK_KP_Delete: return 0x2E;
    case XK_KP_Begin: return 0x0C;
    default: return 0;
    }
}

// The key code of a key: the keypad by what Num Lock made of it, every other key by its plain
// symbol, so that Shift or a layout's second level never turns a key into another one (Shift+Tab
// stays Tab, Shift+1 stays 1). Keys without a code of their own answer 0.
uint32_t VirtualKeyOf(XKeyEvent& event, KeySym typed) {
    if (const uint32_t keypad = KeypadKeyOf(typed)) return keypad;
    const KeySym keysym = XLookupKeysym(&event, 0);
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<uint32_t>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<uint32_t>('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<uint32_t>('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<uint32_t>(0x70 + (keysym - XK_F1));
    switch (keysym) {
    case XK_BackSpace: return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab: return 0x09;
    case XK_Return: return 0x0D;
    case XK_Shift_L:
    case XK_Shift_R: return 0x10;
    case XK_Control_L:
    case XK_Control_R: return 0x11;
    case XK_Alt_L:
    case XK_Alt_R: return 0x12;
    case XK_Pause: return 0x13;
    case XK_Caps_Lock: return 0x14;
    case XK_Escape: return 0x1B;
    case XK_space: return 0x20;
    case XK_Prior: return 0x21;
    case XK_Next: return 0x22;
    case XK_End: return 0x23;
    case XK_Home: return 0x24;
    case XK_Left: return 0x25;
    case XK_Up: return 0x26;
    case XK_Right: return 0x27;
    case XK_Down: return 0x28;
    case XK_Print: return 0x2C;
    case XK_Insert: return 0x2D;
    case XK_Delete: return 0x2E;
    case XK_Super_L: return 0x5B;
    case XK_Super_R: return 0x5C;
    case XK_Menu: return 0x5D;
    case XK_Num_Lock: return 0x90;
    case XK_Scroll_Lock: return 0x91;
    case XK_semicolon: return 0xBA;
    case XK_equal: return 0xBB;
    case XK_comma: return 0xBC;
    case XK_minus: return 0xBD;
    case XK_period: return 0xBE;
    case XK_slash: return 0xBF;
    case XK_grave: return 0xC0;
    case XK_bracketleft: return 0xDB;
    case XK_backslash: return 0xDC;
    case XK_bracketright: return 0xDD;
    case XK_apostrophe: return 0xDE;
    case XK_less: return 0xE2;
    default: return 0;
    }
}

unsigned int FontShapeOf(uint32_t systemId) {
    switch (systemId) {
    case pw::cursor::kIBeam: return XC_xterm;
    case pw::cursor::kWait: return XC_watch;
    case pw::cursor::kCross: return XC_crosshair;
    case pw::cursor::kSizeNWSE: return XC_bottom_right_corner;
    case pw::cursor::kSizeWE: return XC_sb_h_double_arrow;
    case pw::cursor::kSizeNS: return XC_sb_v_double_arrow;
    case pw::cursor::kSizeAll: return XC_fleur;
    case pw::cursor::kNo: return XC_X_cursor;
    case pw::cursor::kHand: return XC_hand2;
    case pw::cursor::kPin: return XC_center_ptr;
    default: return XC_left_ptr;
    }
}

} // namespace

namespace {

// A picture in a System V shared-memory segment that the server has attached: XShmPutImage reads
// its pixels where they lie. Empty until made; the owner releases it, telling the server while the
// connection lasts.
struct SharedSegment {
    XImage* image = nullptr;
    XShmSegmentInfo info{};

    SharedSegment() = default;
    SharedSegment(SharedSegment&& other) noexcept
        : image(std::exchange(other.image, nullptr)), info(other.info) {
        // The picture names its segment's record by address.
        if (image) image->obdata = reinterpret_cast<char*>(&info);
    }
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;
    SharedSegment& operator=(SharedSegment&&) = delete;

    int32_t Width() const { return image ? image->width : 0; }
    int32_t Height() const { return image ? image->height : 0; }

    // Makes a zeroed width x height segment and attaches it to the server; false (and empty) when
    // either side refused it.
    bool Make(Display* display, Visual* visual, int32_t width, int32_t height) {
        XImage* made = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &info,
                                       static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!made) return false;
        info.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(made->bytes_per_line) * made->height, IPC_CREAT | 0600);
        if (info.shmid < 0) {
            XDestroyImage(made);
            return false;
        }
        info.shmaddr = made->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        const bool attached = info.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &info);
        XSync(display, False);
        // Marked for removal at once: the segment goes when both sides let go, even after a crash.
        shmctl(info.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info.shmaddr);
            made->data = nullptr;
            XDestroyImage(made);
            return false;
        }
        image = made;
        return true;
    }
    // Detaches the server first when `display` is given (a connection that still works), then this
    // side; the picture's structure is plain client memory, freed without a word to the server.
    void Release(Display* display) {
        if (!image) return;
        if (display) {
            XShmDetach(display, &info);
            XSync(display, False);
        }
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(info.shmaddr);
        image = nullptr;
    }
};

class SharedBlock;

} // namespace

// The window buffers in shared memory of one driver, and the lock of every shared-memory put. A
// block outlives its driver safely: the driver clears `state` (under the lock) before it closes
// the connection, which frees the server's side of every segment.
struct SharedBlocks {
    std::mutex mutex;
    X11Driver::State* state = nullptr;
    std::vector<SharedBlock*> blocks;
};

struct X11Driver::State {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 24;
    Atom deleteWindow = 0;
    Atom protocols = 0;
    Atom netWmName = 0;
    Atom utf8String = 0;
    Atom motifHints = 0;
    Atom netWorkArea = 0;
    Atom netCurrentDesktop = 0;
    // The drop protocol: files dragged from other programs arrive as a list of file addresses.
    Atom xdndAware = 0;
    Atom xdndEnter = 0;
    Atom xdndPosition = 0;
    Atom xdndStatus = 0;
    Atom xdndLeave = 0;
    Atom xdndDrop = 0;
    Atom xdndFinished = 0;
    Atom xdndSelection = 0;
    Atom xdndTypeList = 0;
    Atom xdndActionCopy = 0;
    Atom uriList = 0;
    Atom dropProperty = 0;
    // The clipboard: served from a hidden window while this program owns the selection.
    Window clipboardWindow = 0;
    Atom clipboard = 0;
    Atom targets = 0;
    Atom textAtom = 0;
    Atom clipboardProperty = 0;
    std::mutex clipboardMutex;
    std::condition_variable clipboardReply;
    std::string clipboardText;
    std::string clipboardReceived;
    bool clipboardAnswered = false;
    bool clipboardFailed = false;
    SelectionReceiver clipboardReceiver;
    // Large texts handed to other programs in pieces (event thread only).
    SelectionSender clipboardSender;
    Window dragSource = 0;
    Window dragTarget = 0;
    bool dragOffersFiles = false;
    bool dragAccepted = false;
    std::set<Window> windows;
    // The unmanaged windows that a minimise only hid (under the windows lock): they come back when
    // a window of the program is shown again.
    std::set<Window> hiddenByMinimize;
    std::mutex windowsMutex;
    Cursor cursor = 0;
    bool shmAvailable = false;
    // The shared-memory picture that puts of other pixels are copied into, kept while it is large
    // enough; and the blocks that windows paint into, put where they lie.
    SharedSegment shmCopy;
    std::shared_ptr<SharedBlocks> shmBlocks = std::make_shared<SharedBlocks>();
    int wakePipe[2] = {-1, -1};
    std::thread reader;
    std::atomic<bool> stop{false};
    std::atomic<bool> lost{false};
    // The reader waits on its pipe alone, as the connection holds a reply that another thread reads.
    std::atomic<bool> readerAside{false};
    // The reader's passes over the connection, for tests.
    std::atomic<int64_t> readerPasses{0};
    pw::Point lastPointer{-1, -1};
    // The number of the program's last request for the keyboard focus. The server's focus reports
    // carry the number of the last request it had done when it made them: a report from before
    // that request tells of a focus the program has since moved on from.
    std::atomic<unsigned long> focusRequest{0};

    bool Usable() const { return display && !lost.load(); }

    // A round trip on another thread (a sync, a picture read back) reads the events that came with
    // its reply into Xlib's queue, where the reader, waiting on the connection, would see them only
    // at its next time-out: such a call wakes it when events wait there.
    void WakeReaderIfEventsQueued() {
        if (wakePipe[1] < 0 || !Usable()) return;
        XLockDisplay(display);
        const bool queued = XQLength(display) > 0;
        XUnlockDisplay(display);
        // A reader set aside for this round trip goes back to the connection at once.
        if (queued || readerAside.load()) {
            const char byte = 0;
            (void)!write(wakePipe[1], &byte, 1);
        }
    }
};

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<std::string> PathsOfUriList(const std::string& list) {
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0) continue;
        // "file:///path" is a local file; "file://host/path" a file on another machine, which keeps
        // its leading double slash as a network path.
        std::string rest = line.substr(7);
        std::string path;
        if (rest.compare(0, 1, "/") == 0)
            path = rest;
        else if (rest.compare(0, 10, "localhost/") == 0)
            path = rest.substr(9);
        else
            path = "//" + rest;
        std::string decoded;
        for (size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 &&
                HexValue(path[i + 2]) >= 0) {
                decoded.push_back(static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2])));
                i += 2;
            } else {
                decoded.push_back(path[i]);
            }
        }
        paths.push_back(decoded);
    }
    return paths;
}

namespace {

void SendDropReply(X11Driver::State& state, Window to, Atom type, long l1, long l2) {
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = state.display;
    reply.xclient.window = to;
    reply.xclient.message_type = type;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(state.dragTarget);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[4] = l2;
    if (type == state.xdndFinished) reply.xclient.data.l[2] = l2;
    XSendEvent(state.display, to, False, NoEventMask, &reply);
    XFlush(state.display);
}

void OnDropMessage(X11Driver::State& state, const XClientMessageEvent& message) {
    const Atom type = message.message_type;
    const auto source = static_cast<Window>(message.data.l[0]);
    if (type == state.xdndEnter) {
        state.dragSource = source;
        state.dragTarget = message.window;
        state.dragOffersFiles = false;
        state.dragAccepted = false;
        if (message.data.l[1] & 1) {
            // More than three types: the source lists them in a property.
            Atom actual = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(state.display, source, state.xdndTypeList, 0, 64, False, XA_ATOM, &actual,
                                   &format, &count, &after, &data) == Success &&
                data) {
                const auto* atoms = reinterpret_cast<const Atom*>(data);
                for (unsigned long i = 0; i < count; ++i) state.dragOffersFiles |= atoms[i] == state.uriList;
                XFree(data);
            }
        } else {
            for (int i = 2; i <= 4; ++i)
                state.dragOffersFiles |= static_cast<Atom>(message.data.l[i]) == state.uriList;
        }
    } else if (type == state.xdndPosition && source == state.dragSource) {
        // The source holds the pointer: its position messages are the only news of where it is.
        const long at = message.data.l[2];
        pw::InjectHeldPointerPosition(
            {static_cast<int16_t>((at >> 16) & 0xFFFF), static_cast<int16_t>(at & 0xFFFF)});
        const pw::Handle window = pw::FindByNativeId(state.dragTarget);
        state.dragAccepted = state.dragOffersFiles && window && pw::AcceptsDroppedFiles(window);
        SendDropReply(state, source, state.xdndStatus, state.dragAccepted ? 1 : 0,
                      state.dragAccepted ? static_cast<long>(state.xdndActionCopy) : 0);
    } else if (type == state.xdndLeave && source == state.dragSource) {
        state.dragSource = 0;
    } else if (type == state.xdndDrop && source == state.dragSource) {
        if (state.dragAccepted) {
            XConvertSelection(state.display, state.xdndSelection, state.uriList, state.dropProperty,
                              state.dragTarget, static_cast<Time>(message.data.l[2]));
            XFlush(state.display);
        } else {
            SendDropReply(state, source, state.xdndFinished, 0, 0);
            state.dragSource = 0;
        }
    }
}

void OnDropData(X11Driver::State& state, const XSelectionEvent& event) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string list;
    if (XGetWindowProperty(state.display, event.requestor, state.dropProperty, 0, 1 << 20, True,
                           AnyPropertyType, &actual, &format, &count, &after, &data) == Success &&
        data) {
        list.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    const std::vector<std::string> paths = PathsOfUriList(list);
    const pw::Handle window = pw::FindByNativeId(event.requestor);
    if (window && !paths.empty()) pw::InjectDropFiles(window, paths);
    if (state.dragSource)
        SendDropReply(state, state.dragSource, state.xdndFinished, paths.empty() ? 0 : 1,
                      static_cast<long>(state.xdndActionCopy));
    state.dragSource = 0;
}

void ServeClipboard(X11Driver::State& state, const XSelectionRequestEvent& request) {
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.time = request.time;
    notify.xselection.property = None; // refused unless answered below
    const Atom property = request.property != None ? request.property : request.target;
    if (request.selection == state.clipboard && request.owner == state.clipboardWindow) {
        std::string text;
        {
            std::lock_guard lock(state.clipboardMutex);
            text = state.clipboardText;
        }
        if (request.target == state.targets) {
            const Atom offered[] = {state.targets, state.utf8String, XA_STRING, state.textAtom};
            XChangeProperty(state.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
            notify.xselection.property = property;
        } else if (request.target == state.utf8String || request.target == XA_STRING ||
                   request.target == state.textAtom) {
            const Atom type = request.target == XA_STRING ? XA_STRING : state.utf8String;
            state.clipboardSender.Send(state.display, request.requestor, property, type, text);
            notify.xselection.property = property;
        }
    }
    XSendEvent(state.display, request.requestor, False, NoEventMask, &notify);
    XFlush(state.display);
}

// Called with the clipboard lock held: the reader waits on it for the answer or the next piece.
void FinishClipboardRead(X11Driver::State& state, SelectionReceiver::Step step) {
    if (step != SelectionReceiver::Step::kMore) {
        // A refusal answers the read: the clipboard holds no text.
        state.clipboardReceived =
            step == SelectionReceiver::Step::kDone ? state.clipboardReceiver.GetText() : std::string();
        state.clipboardFailed = step == SelectionReceiver::Step::kFailed;
        state.clipboardAnswered = true;
    }
    state.clipboardReply.notify_all();
}

void OnClipboardData(X11Driver::State& state, const XSelectionEvent& event) {
    std::lock_guard lock(state.clipboardMutex);
    FinishClipboardRead(
        state, state.clipboardReceiver.OnNotify(state.display, state.clipboardWindow, event.property));
}

void OnClipboardPiece(X11Driver::State& state, const XPropertyEvent& event) {
    if (event.atom != state.clipboardProperty || event.state != PropertyNewValue) return;
    std::lock_guard lock(state.clipboardMutex);
    if (!state.clipboardReceiver.IsIncremental() || state.clipboardAnswered) return;
    FinishClipboardRead(
        state, state.clipboardReceiver.OnPropertyNewValue(state.display, state.clipboardWindow, event.atom));
}

// The modifiers held when the event happened (before a key event's own key).
void SyncModifiers(unsigned int held) {
    pw::SyncModifierKeys((held & ShiftMask) != 0, (held & ControlMask) != 0, (held & Mod1Mask) != 0);
}

std::vector<pw::Monitor> ReadMonitors(X11Driver::State& s);

void TranslateEvent(X11Driver::State& state, XEvent& event) {
    const uint64_t id = event.xany.window;
    if (id == state.root) {
        if (event.type == ConfigureNotify ||
            (event.type == PropertyNotify && event.xproperty.atom == state.netWorkArea)) {
            const std::vector<pw::Monitor> monitors = ReadMonitors(state);
            if (!monitors.empty()) pw::SetMonitors(monitors);
        }
        return;
    }
    switch (event.type) {
    case Expose:
        pw::DriverWindowExposed(id, {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                     event.xexpose.y + event.xexpose.height});
        break;
    case ConfigureNotify: {
        int x = event.xconfigure.x;
        int y = event.xconfigure.y;
        if (!event.xconfigure.send_event) {
            Window child = 0;
            XTranslateCoordinates(state.display, event.xconfigure.window, state.root, 0, 0, &x, &y, &child);
        }
        pw::DriverWindowPlaced(event.xconfigure.window,
                               {x, y, x + event.xconfigure.width, y + event.xconfigure.height});
        break;
    }
    case MotionNotify:
        SyncModifiers(event.xmotion.state);
        state.lastPointer = {event.xmotion.x_root, event.xmotion.y_root};
        // The server reports the program's own pointer moves too; the window layer has taken
        // such a move already, and it must cause no mouse message.
        if (!(state.lastPointer == pw::GetCursorPos())) pw::InjectMouseMove(state.lastPointer);
        break;
    case LeaveNotify:
        state.lastPointer = {event.xcrossing.x_root, event.xcrossing.y_root};
        pw::InjectMouseMove(state.lastPointer);
        break;
    case ButtonPress:
    case ButtonRelease: {
        SyncModifiers(event.xbutton.state);
        const pw::Point at{event.xbutton.x_root, event.xbutton.y_root};
        if (!(at == pw::GetCursorPos())) pw::InjectMouseMove(at);
        const bool down = event.type == ButtonPress;
        switch (event.xbutton.button) {
        case Button1: pw::InjectMouseButton(0, down); break;
        case Button2: pw::InjectMouseButton(2, down); break;
        case Button3: pw::InjectMouseButton(1, down); break;
        case Button4:
            if (down) pw::InjectWheel(pw::kWheelDelta);
            break;
        case Button5:
            if (down) pw::InjectWheel(-pw::kWheelDelta);
            break;
        default: break;
        }
        break;
    }
    case KeyPress:
    case KeyRelease: {
        char text[8] = {};
        KeySym keysym = 0;
        const int length = XLookupString(&event.xkey, text, sizeof(text), &keysym, nullptr);
        SyncModifiers(event.xkey.state);
        const uint32_t key = VirtualKeyOf(event.xkey, keysym);
        char16_t character = 0;
        if (event.type == KeyPress)
            character = length > 0 ? static_cast<char16_t>(static_cast<unsigned char>(text[0]))
                                   : CharacterOfSymbol(keysym);
        // The Delete keys type nothing; what the server spells for them would land in the text.
        if (key == 0x2E) character = 0;
        // Ctrl makes control characters of the keys that have one and types nothing with the
        // others (Ctrl+1 is a shortcut, not a digit); with Alt as well it is the layout's second level.
        if ((event.xkey.state & ControlMask) && !(event.xkey.state & Mod1Mask) && character > 0x20 &&
            character != 0x7F)
            character = 0;
        pw::InjectKey(key, event.type == KeyPress, character, event.xkey.window);
        break;
    }
    case FocusIn:
    case FocusOut:
        if ((event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) &&
            event.xfocus.serial >= state.focusRequest.load())
            pw::DriverFocusChanged(id, event.type == FocusIn);
        break;
    case ClientMessage:
        if (event.xclient.message_type == state.protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == state.deleteWindow)
            pw::DriverCloseRequested(id);
        else
            OnDropMessage(state, event.xclient);
        break;
    case MapNotify: {
        std::set<Window> hidden;
        {
            std::lock_guard lock(state.windowsMutex);
            if (!state.hiddenByMinimize.count(event.xmap.window)) hidden.swap(state.hiddenByMinimize);
        }
        for (const Window window : hidden) XMapRaised(state.display, window);
        if (!hidden.empty()) XFlush(state.display);
        pw::DriverWindowMapped(event.xmap.window);
        break;
    }
    case DestroyNotify: {
        // A window that another client destroyed (a window manager, `xdotool windowclose`); the
        // program's own are out of the set before they go.
        bool foreign = false;
        {
            std::lock_guard lock(state.windowsMutex);
            foreign = state.windows.erase(event.xdestroywindow.window) > 0;
        }
        if (foreign) pw::DriverWindowDestroyed(event.xdestroywindow.window);
        break;
    }
    case SelectionNotify:
        if (event.xselection.property == state.dropProperty)
            OnDropData(state, event.xselection);
        else if (event.xselection.requestor == state.clipboardWindow)
            OnClipboardData(state, event.xselection);
        break;
    case SelectionRequest: ServeClipboard(state, event.xselectionrequest); break;
    case PropertyNotify:
        if (event.xproperty.window == state.clipboardWindow)
            OnClipboardPiece(state, event.xproperty);
        else if (event.xproperty.state == PropertyDelete)
            state.clipboardSender.OnPropertyDelete(state.display, event.xproperty.window,
                                                   event.xproperty.atom);
        break;
    default: break;
    }
}

std::atomic<int32_t> g_runningReaders{0};

// While another thread waits for a reply, the reply lies on the connection until that thread reads
// it, and a poll of the connection returns at once: a pass that finds it readable with no event for
// the reader sets the reader aside to wait on its pipe alone for a while, instead of spinning
// beside the round trip. The round trips of the driver's own calls wake it when they end.
constexpr int kAsideMilliseconds = 2;

void ReadEvents(X11Driver::State* state) {
    const int fd = ConnectionNumber(state->display);
    while (!state->stop.load() && !state->lost.load()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {state->wakePipe[0], POLLIN, 0}};
        const bool aside = state->readerAside.load();
        if ((aside ? poll(fds + 1, 1, kAsideMilliseconds) : poll(fds, 2, 100)) < 0) continue;
        state->readerAside.store(false);
        if (state->stop.load()) break;
        state->readerPasses.fetch_add(1, std::memory_order_relaxed);
        if (fds[1].revents & POLLIN) {
            char bytes[64];
            while (read(state->wakePipe[0], bytes, sizeof bytes) > 0) {
            }
        }
        XLockDisplay(state->display);
        // XPending reads what arrived; a broken connection calls the exit handler from in here.
        bool any = false;
        while (!state->lost.load() && XPending(state->display) > 0) {
            XEvent event;
            XNextEvent(state->display, &event);
            TranslateEvent(*state, event);
            any = true;
        }
        XUnlockDisplay(state->display);
        if (!aside && !any && (fds[0].revents & POLLIN)) state->readerAside.store(true);
    }
    g_runningReaders.fetch_sub(1);
}

} // namespace

// Keeps the reader out of Xlib while a picture is put: a connection that breaks then breaks inside
// one thread only, which Xlib's error path needs.
struct X11Driver::DisplayLock {
    explicit DisplayLock(State& state) : display(state.display) { XLockDisplay(display); }
    ~DisplayLock() { XUnlockDisplay(display); }
    Display* display;
};

namespace {

// A window's buffer in a segment of its own, which puts read in place.
class SharedBlock final : public pw::DisplayPixels {
public:
    SharedBlock(std::shared_ptr<SharedBlocks> owner, SharedSegment&& segment)
        : m_owner(std::move(owner)), m_segment(std::move(segment)) {
        m_pixels = reinterpret_cast<uint32_t*>(m_segment.image->data);
        m_owner->blocks.push_back(this);
    }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    ~SharedBlock() override {
        std::lock_guard lock(m_owner->mutex);
        std::erase(m_owner->blocks, this);
        X11Driver::State* state = m_owner->state;
        if (!state || !state->Usable()) {
            m_segment.Release(nullptr);
            return;
        }
        X11Driver::DisplayLock display(*state);
        m_segment.Release(state->Usable() ? state->display : nullptr);
    }

    const XImage* Image() const { return m_segment.image; }
    // Whether the width x height block at `bgra` (rows of `stride` bytes) lies inside this one, and
    // where.
    bool Holds(const uint32_t* bgra, int32_t width, int32_t height, int32_t stride, int32_t& x,
               int32_t& y) const {
        const XImage& image = *m_segment.image;
        if (stride != image.bytes_per_line) return false;
        const auto first = reinterpret_cast<uintptr_t>(image.data);
        const auto at = reinterpret_cast<uintptr_t>(bgra);
        if (at < first || (at - first) % 4 != 0) return false;
        const uintptr_t offset = at - first;
        const auto row = static_cast<int64_t>(offset / static_cast<uintptr_t>(stride));
        const auto column = static_cast<int64_t>(offset % static_cast<uintptr_t>(stride) / 4);
        if (row + height > image.height || column + width > image.width) return false;
        x = static_cast<int32_t>(column);
        y = static_cast<int32_t>(row);
        return true;
    }

private:
    std::shared_ptr<SharedBlocks> m_owner;
    SharedSegment m_segment;
};

} // namespace

namespace {

void ExitHandler(Display* display, void* user) {
    auto* state = static_cast<X11Driver::State*>(user);
    // Called instead of ending the program: the layer goes on headless and every loop ends.
    state->lost.store(true);
    // Xlib's error path takes the display's user lock for a program that is about to end, and never
    // gives it back. We go on, so it is given back here: otherwise every other thread of ours (the
    // event reader first) would wait for it for ever. Each later call on the dead connection comes
    // through here again, taking and giving back once more.
    XUnlockDisplay(display);
    pw::DriverDisplayLost();
}

// The atoms the driver uses, each with the member that holds it.
struct NamedAtom {
    const char* name;
    Atom X11Driver::State::*member;
};

const NamedAtom kNamedAtoms[] = {
    {"WM_DELETE_WINDOW", &X11Driver::State::deleteWindow},
    {"WM_PROTOCOLS", &X11Driver::State::protocols},
    {"_NET_WM_NAME", &X11Driver::State::netWmName},
    {"UTF8_STRING", &X11Driver::State::utf8String},
    {"_MOTIF_WM_HINTS", &X11Driver::State::motifHints},
    {"_NET_WORKAREA", &X11Driver::State::netWorkArea},
    {"_NET_CURRENT_DESKTOP", &X11Driver::State::netCurrentDesktop},
    {"XdndAware", &X11Driver::State::xdndAware},
    {"XdndEnter", &X11Driver::State::xdndEnter},
    {"XdndPosition", &X11Driver::State::xdndPosition},
    {"XdndStatus", &X11Driver::State::xdndStatus},
    {"XdndLeave", &X11Driver::State::xdndLeave},
    {"XdndDrop", &X11Driver::State::xdndDrop},
    {"XdndFinished", &X11Driver::State::xdndFinished},
    {"XdndSelection", &X11Driver::State::xdndSelection},
    {"XdndTypeList", &X11Driver::State::xdndTypeList},
    {"XdndActionCopy", &X11Driver::State::xdndActionCopy},
    {"text/uri-list", &X11Driver::State::uriList},
    {"KW_DROPPED_FILES", &X11Driver::State::dropProperty},
    {"CLIPBOARD", &X11Driver::State::clipboard},
    {"TARGETS", &X11Driver::State::targets},
    {"TEXT", &X11Driver::State::textAtom},
    {"KW_CLIPBOARD", &X11Driver::State::clipboardProperty},
};

// All of them in one request: interned one by one, each would wait for its own reply.
void InternAtoms(X11Driver::State& s) {
    constexpr size_t kCount = std::size(kNamedAtoms);
    char* names[kCount];
    Atom atoms[kCount] = {};
    for (size_t i = 0; i < kCount; ++i) names[i] = const_cast<char*>(kNamedAtoms[i].name);
    XInternAtoms(s.display, names, static_cast<int>(kCount), False, atoms);
    for (size_t i = 0; i < kCount; ++i) s.*kNamedAtoms[i].member = atoms[i];
}

} // namespace

X11Driver::X11Driver() : m_state(std::make_unique<State>()) {}

std::shared_ptr<X11Driver> X11Driver::Open(const char* displayName) {
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    std::shared_ptr<X11Driver> driver(new X11Driver);
    State& s = *driver->m_state;
    s.display = display;
    // A held key repeats only its press, as key messages do: a release in between would let
    // modifiers flicker and act on every repeat of a key that acts when released.
    Bool repeatsDetectable = False;
    XkbSetDetectableAutoRepeat(display, True, &repeatsDetectable);
    s.shmBlocks->state = &s;
    s.screen = DefaultScreen(display);
    s.root = RootWindow(display, s.screen);
    s.visual = DefaultVisual(display, s.screen);
    s.depth = DefaultDepth(display, s.screen);
    InternAtoms(s);
    s.clipboardWindow = XCreateSimpleWindow(display, s.root, -10, -10, 1, 1, 0, 0, 0);
    // Large clipboard texts arrive in pieces, each announced by a change of our property.
    XSelectInput(display, s.clipboardWindow, PropertyChangeMask);
    // A new screen size or a new free area of the desktop changes the monitors' work areas.
    XSelectInput(display, s.root, StructureNotifyMask | PropertyChangeMask);
    XSetErrorHandler(&OnProtocolError);
    // A server that goes away while a request is being written must end in the broken-connection
    // handler, not in SIGPIPE's default, which ends the process before the window can go on
    // headless. A handler the program installed itself is left alone.
    IgnoreBrokenPipes();
    XSetIOErrorHandler(&OnConnectionBroken);
    XSetIOErrorExitHandler(display, &ExitHandler, &s);
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    // Shared memory only works on the same machine; a remote display falls back to plain pictures.
    s.shmAvailable = XShmQueryVersion(display, &major, &minor, &pixmaps) && s.depth == 24;
    // Neither end blocks: a full pipe already holds a wake-up, and the reader empties it.
    if (pipe2(s.wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) s.wakePipe[0] = s.wakePipe[1] = -1;
    g_runningReaders.fetch_add(1);
    s.reader = std::thread(&ReadEvents, &s);
    return driver;
}

X11Driver::~X11Driver() {
    State& s = *m_state;
    s.stop.store(true);
    if (s.wakePipe[1] >= 0) {
        const char byte = 1;
        (void)!write(s.wakePipe[1], &byte, 1);
    }
    // The reader wakes from its poll through the pipe, or sees the lost connection, and ends.
    if (s.reader.joinable()) s.reader.join();
    std::lock_guard lock(s.shmBlocks->mutex);
    // Window buffers still in shared memory stay usable as plain memory; closing the connection
    // frees the server's side of them.
    s.shmBlocks->state = nullptr;
    if (!s.lost.load()) {
        s.shmCopy.Release(s.display);
        if (s.cursor) XFreeCursor(s.display, s.cursor);
        for (Window w : s.windows) XDestroyWindow(s.display, w);
        XCloseDisplay(s.display);
    }
    // A lost connection is left as it is: closing it would only run Xlib's error path again, with
    // this state half gone. The few bytes Xlib holds for it are the price.
    if (s.lost.load()) s.shmCopy.Release(nullptr);
    if (s.wakePipe[0] >= 0) close(s.wakePipe[0]);
    if (s.wakePipe[1] >= 0) close(s.wakePipe[1]);
}

uint64_t X11Driver::CreateNativeWindow(const window::WindowDescription& description) {
    State& s = *m_state;
    if (!s.Usable()) return 0;
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                            LeaveWindowMask;
    attributes.background_pixel = BlackPixel(s.display, s.screen);
    // Windows outside the taskbar (pop-ups, menus, tool windows) are placed exactly and never
    // managed; the others are plain windows that only lose their frame.
    const bool popup = (description.exStyle & pw::kExStyleToolWindow) != 0 && !description.parentNative;
    attributes.override_redirect = popup ? True : False;
    const Window parent = description.parentNative ? static_cast<Window>(description.parentNative) : s.root;
    const pw::Rect& r = description.rect;
    const Window w =
        XCreateWindow(s.display, parent, r.left, r.top, static_cast<unsigned>(std::max(1, r.Width())),
                      static_cast<unsigned>(std::max(1, r.Height())), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWEventMask | CWBackPixel | CWOverrideRedirect, &attributes);
    if (!w) return 0;
    XSetWMProtocols(s.display, w, &s.deleteWindow, 1);
    const Atom xdndVersion = 5;
    XChangeProperty(s.display, w, s.xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&xdndVersion), 1);
    // No decorations: the toolkit draws its own caption.
    const long hints[5] = {2, 0, 0, 0, 0};
    XChangeProperty(s.display, w, s.motifHints, s.motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = r.left;
    size.y = r.top;
    size.width = r.Width();
    size.height = r.Height();
    XSetWMNormalHints(s.display, w, &size);
    if (s.cursor) XDefineCursor(s.display, w, s.cursor);
    {
        std::lock_guard lock(s.windowsMutex);
        s.windows.insert(w);
    }
    // Waited for, not only sent: the OpenGL contexts reach the window through a connection of
    // their own, whose requests the server may otherwise handle before the window exists.
    XSync(s.display, False);
    SetNativeTitle(w, description.title);
    return w;
}

void X11Driver::DestroyNativeWindow(uint64_t id) {
    State& s = *m_state;
    {
        std::lock_guard lock(s.windowsMutex);
        s.windows.erase(id);
        s.hiddenByMinimize.erase(id);
    }
    if (!s.Usable()) return;
    XDestroyWindow(s.display, id);
    XFlush(s.display);
}

void X11Driver::ShowNativeWindow(uint64_t id, bool visible) {
    State& s = *m_state;
    {
        std::lock_guard lock(s.windowsMutex);
        s.hiddenByMinimize.erase(id);
    }
    if (!s.Usable()) return;
    if (visible)
        XMapRaised(s.display, id);
    else
        XUnmapWindow(s.display, id);
    XFlush(s.display);
}

// The window manager keeps an iconified window where the user can restore it; a window that is
// only unmapped would vanish from the desktop's task list.
void X11Driver::MinimizeNativeWindow(uint64_t id) {
    State& s = *m_state;
    if (!s.Usable()) return;
    // A window inside another one, or one that the window manager does not manage (a pop-up or
    // tool window), has no place on the desktop of its own: it is only hidden.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const bool queried = XQueryTree(s.display, id, &root, &parent, &children, &count) != 0;
    if (children) XFree(children);
    XWindowAttributes attributes{};
    const bool unmanaged = XGetWindowAttributes(s.display, id, &attributes) && attributes.override_redirect;
    if ((queried && parent != s.root) || unmanaged) {
        ShowNativeWindow(id, false);
        std::lock_guard lock(s.windowsMutex);
        if (parent == s.root) s.hiddenByMinimize.insert(id);
        return;
    }
    XIconifyWindow(s.display, id, s.screen);
    XFlush(s.display);
}

void X11Driver::PlaceNativeWindow(uint64_t id, const window::Rect& rect) {
    State& s = *m_state;
    if (!s.Usable()) return;
    XMoveResizeWindow(s.display, id, rect.left, rect.top, static_cast<unsigned>(std::max(1, rect.Width())),
                      static_cast<unsigned>(std::max(1, rect.Height())));
    XFlush(s.display);
}

void X11Driver::SetNativeTitle(uint64_t id, const std::string& title) {
    State& s = *m_state;
    if (!s.Usable()) return;
    XStoreName(s.display, id, title.c_str());
    XChangeProperty(s.display, id, s.netWmName, s.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(s.display);
}

void X11Driver::SetNativeParent(uint64_t id, uint64_t parentId, const window::Rect& rect) {
    State& s = *m_state;
    if (!s.Usable()) return;
    XReparentWindow(s.display, id, parentId ? static_cast<Window>(parentId) : s.root, rect.left, rect.top);
    XFlush(s.display);
}

void X11Driver::RaiseAndFocus(uint64_t id) {
    State& s = *m_state;
    if (!s.Usable()) return;
    {
        // The reader stays out until the request is made: what it reads later from before it is
        // known for an older focus.
        DisplayLock lock(s);
        s.focusRequest.store(NextRequest(s.display));
        XRaiseWindow(s.display, id);
        XWindowAttributes attributes{};
        // The focus can only go to a window that is on the screen.
        if (XGetWindowAttributes(s.display, id, &attributes) && attributes.map_state == IsViewable)
            XSetInputFocus(s.display, id, RevertToParent, CurrentTime);
    }
    XFlush(s.display);
}

void X11Driver::ShowCursor(uint32_t systemId, const uint32_t* argbPixels, int32_t width, int32_t height,
                           int32_t hotX, int32_t hotY, bool hidden) {
    State& s = *m_state;
    if (!s.Usable()) return;
    Cursor cursor = 0;
    if (hidden) {
        XcursorImage* image = XcursorImageCreate(1, 1);
        image->pixels[0] = 0;
        cursor = XcursorImageLoadCursor(s.display, image);
        XcursorImageDestroy(image);
    } else if (argbPixels && width > 0 && height > 0) {
        XcursorImage* image = XcursorImageCreate(width, height);
        image->xhot = static_cast<XcursorDim>(std::clamp(hotX, 0, width - 1));
        image->yhot = static_cast<XcursorDim>(std::clamp(hotY, 0, height - 1));
        // Xcursor wants premultiplied alpha; the pixels are either opaque or fully transparent.
        std::memcpy(image->pixels, argbPixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        cursor = XcursorImageLoadCursor(s.display, image);
        XcursorImageDestroy(image);
    } else {
        cursor = XCreateFontCursor(s.display, FontShapeOf(systemId));
    }
    {
        std::lock_guard lock(s.windowsMutex);
        for (Window w : s.windows) XDefineCursor(s.display, w, cursor);
    }
    if (s.cursor) XFreeCursor(s.display, s.cursor);
    s.cursor = cursor;
    XFlush(s.display);
}

void X11Driver::WarpPointer(window::Point screen) {
    State& s = *m_state;
    if (!s.Usable()) return;
    XWarpPointer(s.display, None, s.root, 0, 0, 0, 0, screen.x, screen.y);
    XFlush(s.display);
}

void X11Driver::GrabPointer(uint64_t id) {
    State& s = *m_state;
    if (!s.Usable()) return;
    if (id)
        XGrabPointer(s.display, id, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    else
        XUngrabPointer(s.display, CurrentTime);
    XFlush(s.display);
}

bool X11Driver::PutPixels(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride) {
    return PutPixelsAt(id, bgra, width, height, stride, 0, 0);
}

bool X11Driver::PutPixelsAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride,
                            int32_t x, int32_t y) {
    if (m_state->shmAvailable && PutPixelsSharedAt(id, bgra, width, height, stride, x, y)) return true;
    return PutPixelsPlainAt(id, bgra, width, height, stride, x, y);
}

bool X11Driver::PutPixelsQueuedAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height,
                                  int32_t stride, int32_t x, int32_t y) {
    if (m_state->shmAvailable && PutPixelsSharedAt(id, bgra, width, height, stride, x, y, true)) return true;
    return PutPixelsPlainAt(id, bgra, width, height, stride, x, y);
}

void X11Driver::WaitForPuts() {
    State& s = *m_state;
    if (!s.Usable()) return;
    XSync(s.display, False);
    s.WakeReaderIfEventsQueued();
}

bool X11Driver::HasSharedMemory() const { return m_state->shmAvailable; }

bool X11Driver::PutPixelsShared(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height,
                                int32_t stride) {
    return PutPixelsSharedAt(id, bgra, width, height, stride, 0, 0);
}

bool X11Driver::PutPixelsPlain(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height,
                               int32_t stride) {
    return PutPixelsPlainAt(id, bgra, width, height, stride, 0, 0);
}

std::unique_ptr<pw::DisplayPixels> X11Driver::AllocateDisplayPixels(int32_t width, int32_t height) {
    State& s = *m_state;
    if (!s.Usable() || !s.shmAvailable || width <= 0 || height <= 0) return nullptr;
    std::lock_guard lock(s.shmBlocks->mutex);
    DisplayLock display(s);
    if (!s.Usable()) return nullptr;
    SharedSegment segment;
    if (!segment.Make(s.display, s.visual, width, height)) return nullptr;
    // Puts name the block's rows by the caller's stride, which is the width.
    if (segment.image->bytes_per_line != width * 4 || segment.image->bits_per_pixel != 32) {
        segment.Release(s.display);
        return nullptr;
    }
    return std::make_unique<SharedBlock>(s.shmBlocks, std::move(segment));
}

bool X11Driver::PutPixelsSharedAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height,
                                  int32_t stride, int32_t x, int32_t y, bool queued) {
    State& s = *m_state;
    if (!s.Usable() || !s.shmAvailable || width <= 0 || height <= 0) return false;
    std::lock_guard lock(s.shmBlocks->mutex);
    DisplayLock display(s);
    if (!s.Usable()) return false;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    const XImage* image = nullptr;
    for (const SharedBlock* block : s.shmBlocks->blocks)
        if (block->Holds(bgra, width, height, stride, sourceX, sourceY)) image = block->Image();
    if (!image) {
        // The segment only grows, so that blocks of changing sizes reuse it.
        if (s.shmCopy.Width() < width || s.shmCopy.Height() < height) {
            const int32_t segmentWidth = std::max(width, s.shmCopy.Width());
            const int32_t segmentHeight = std::max(height, s.shmCopy.Height());
            s.shmCopy.Release(s.display);
            if (!s.shmCopy.Make(s.display, s.visual, segmentWidth, segmentHeight)) {
                s.shmAvailable = false;
                return false;
            }
        }
        // The back buffer's 32-bit BGRA rows are the server's own pixel layout: rows are copied as
        // they are.
        XImage& copy = *s.shmCopy.image;
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(copy.data + static_cast<size_t>(row) * static_cast<size_t>(copy.bytes_per_line),
                        reinterpret_cast<const char*>(bgra) +
                            static_cast<size_t>(row) * static_cast<size_t>(stride),
                        rowBytes);
        image = &copy;
        queued = false;
    }
    GC gc = DefaultGC(s.display, s.screen);
    XShmPutImage(s.display, id, gc, const_cast<XImage*>(image), sourceX, sourceY, x, y,
                 static_cast<unsigned>(width), static_cast<unsigned>(height), False);
    // The server reads the segment after the call returns: it must be done before the pixels change,
    // here or, for a queued put, in the caller's WaitForPuts.
    if (queued) {
        XFlush(s.display);
        return true;
    }
    XSync(s.display, False);
    s.WakeReaderIfEventsQueued();
    return true;
}

int64_t X11Driver::CountReaderPasses() const { return m_state->readerPasses.load(); }

bool X11Driver::PutPixelsPlainAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height,
                                 int32_t stride, int32_t x, int32_t y) {
    State& s = *m_state;
    if (!s.Usable() || width <= 0 || height <= 0) return false;
    DisplayLock display(s);
    if (!s.Usable()) return false;
    XImage* image = XCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(bgra)),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, stride);
    if (!image) return false;
    GC gc = DefaultGC(s.display, s.screen);
    XPutImage(s.display, id, gc, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    image->data = nullptr; // the pixels belong to the caller
    XDestroyImage(image);
    XFlush(s.display);
    return true;
}

void X11Driver::Sync() {
    State& s = *m_state;
    if (!s.Usable()) return;
    XSync(s.display, False);
    s.WakeReaderIfEventsQueued();
}

std::vector<uint32_t> X11Driver::ReadPixels(uint64_t id, int32_t width, int32_t height) {
    State& s = *m_state;
    std::vector<uint32_t> pixels;
    if (!s.Usable()) return pixels;
    XImage* image = XGetImage(s.display, id, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    s.WakeReaderIfEventsQueued();
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

bool X11Driver::ReadCursor(int32_t& width, int32_t& height, std::vector<uint32_t>& argb) {
    State& s = *m_state;
    if (!s.Usable()) return false;
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(s.display, &eventBase, &errorBase)) return false;
    XFixesCursorImage* image = XFixesGetCursorImage(s.display);
    if (!image) return false;
    width = image->width;
    height = image->height;
    argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = static_cast<uint32_t>(image->pixels[i]);
    XFree(image);
    return true;
}

void X11Driver::OfferClipboardText(const std::string& text) {
    State& s = *m_state;
    if (!s.Usable()) return;
    {
        std::lock_guard lock(s.clipboardMutex);
        s.clipboardText = text;
    }
    XSetSelectionOwner(s.display, s.clipboard, s.clipboardWindow, CurrentTime);
    // Synchronous, so that a program asked right after finds this one as the owner.
    XSync(s.display, False);
}

bool X11Driver::ReadClipboardText(std::string& text) {
    State& s = *m_state;
    if (!s.Usable()) return false;
    const Window owner = XGetSelectionOwner(s.display, s.clipboard);
    if (owner == s.clipboardWindow) {
        std::lock_guard lock(s.clipboardMutex);
        text = s.clipboardText;
        return true;
    }
    // Nobody holds the clipboard: it is empty, whatever this program put there before.
    if (owner == None) {
        text.clear();
        return true;
    }
    std::unique_lock lock(s.clipboardMutex);
    s.clipboardAnswered = false;
    s.clipboardFailed = false;
    s.clipboardReceiver.Reset();
    // The event thread takes the clipboard lock while it holds the display: ask without it.
    lock.unlock();
    XConvertSelection(s.display, s.clipboard, s.utf8String, s.clipboardProperty, s.clipboardWindow,
                      CurrentTime);
    XFlush(s.display);
    lock.lock();
    // The answer arrives on the event thread. An owner that stays silent for a second is given up;
    // a large text that keeps arriving in pieces is waited for.
    for (;;) {
        const uint64_t progress = s.clipboardReceiver.GetProgress();
        if (s.clipboardReply.wait_for(lock, std::chrono::seconds(1), [&] {
                return s.clipboardAnswered || s.clipboardReceiver.GetProgress() != progress;
            })) {
            if (s.clipboardAnswered) break;
            continue;
        }
        return false;
    }
    if (s.clipboardFailed) return false;
    text = s.clipboardReceived;
    return true;
}

namespace {

// The part of the desktop that the desktop's panels leave free, as the window manager publishes it
// on the root window (one x, y, width, height per virtual desktop; the current one counts); none
// when no window manager publishes it.
std::optional<pw::Rect> ReadDesktopWorkArea(const X11Driver::State& s) {
    Display* display = s.display;
    const auto cardinals = [&](Atom property, long count, std::vector<long>& values) {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(display, s.root, property, 0, count, False, XA_CARDINAL, &actual,
                                             &format, &items, &after, &data) == Success &&
                          data && actual == XA_CARDINAL && format == 32;
        if (read) {
            const auto* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + items);
        }
        if (data) XFree(data);
        return read;
    };
    std::vector<long> desktop;
    const long current = cardinals(s.netCurrentDesktop, 1, desktop) && !desktop.empty() ? desktop[0] : 0;
    std::vector<long> areas;
    if (current < 0 || !cardinals(s.netWorkArea, 4 * (current + 1), areas) ||
        areas.size() < static_cast<size_t>(4 * (current + 1)))
        return std::nullopt;
    const long* area = &areas[static_cast<size_t>(4 * current)];
    if (area[2] <= 0 || area[3] <= 0) return std::nullopt;
    return pw::Rect{static_cast<int32_t>(area[0]), static_cast<int32_t>(area[1]),
                    static_cast<int32_t>(area[0] + area[2]), static_cast<int32_t>(area[1] + area[3])};
}

// A monitor's work area: its part of the desktop's free area, or the whole monitor when the free
// area leaves none of it.
pw::Rect MonitorWorkArea(const pw::Rect& bounds, const std::optional<pw::Rect>& free) {
    if (!free) return bounds;
    const pw::Rect area{std::max(bounds.left, free->left), std::max(bounds.top, free->top),
                        std::min(bounds.right, free->right), std::min(bounds.bottom, free->bottom)};
    if (area.right <= area.left || area.bottom <= area.top) return bounds;
    return area;
}

} // namespace

std::vector<window::Monitor> X11Driver::QueryMonitors() { return ReadMonitors(*m_state); }

namespace {

std::vector<pw::Monitor> ReadMonitors(X11Driver::State& s) {
    std::vector<window::Monitor> monitors;
    if (!s.Usable()) return monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(s.display, s.root, True, &count);
    for (int i = 0; info && i < count; ++i) {
        window::Monitor monitor;
        monitor.bounds = {info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
        monitor.workArea = monitor.bounds;
        // The effective DPI from the physical width; a monitor that reports no size counts as 96.
        monitor.dpi = info[i].mwidth > 0
                          ? static_cast<uint32_t>(std::lround(info[i].width * 25.4 / info[i].mwidth))
                          : 96;
        monitor.primary = info[i].primary != 0;
        monitors.push_back(monitor);
    }
    if (info) XRRFreeMonitors(info);
    const int w = DisplayWidth(s.display, s.screen);
    const int h = DisplayHeight(s.display, s.screen);
    const int mm = DisplayWidthMM(s.display, s.screen);
    const uint32_t screenDpi = mm > 0 ? static_cast<uint32_t>(std::lround(w * 25.4 / mm)) : 96;
    if (monitors.empty()) {
        window::Monitor monitor;
        monitor.bounds = monitor.workArea = {0, 0, w, h};
        monitors.push_back(monitor);
    }
    // With one monitor the screen's resolution is the one the user set (it may differ from the size
    // the monitor reports of itself); with several, each monitor's own size decides.
    if (monitors.size() == 1) monitors[0].dpi = screenDpi;
    bool primary = false;
    for (const window::Monitor& monitor : monitors) primary |= monitor.primary;
    if (!primary) monitors[0].primary = true;
    const std::optional<pw::Rect> free = ReadDesktopWorkArea(s);
    for (window::Monitor& monitor : monitors) monitor.workArea = MonitorWorkArea(monitor.bounds, free);
    return monitors;
}

} // namespace

int32_t X11Driver::CountErrors() const { return g_errors.load(); }

bool X11Driver::IsLost() const { return m_state->lost.load(); }

int32_t X11Driver::CountRunningReaders() { return g_runningReaders.load(); }

bool X11Driver::ShowMessageBox(const std::string& title, const std::string& text) {
    State& s = *m_state;
    if (s.lost.load()) return false;
    return platform::x11::ShowMessageBox(DisplayString(s.display), title, text);
}

bool ConnectDisplay() {
    std::shared_ptr<X11Driver> driver = X11Driver::Open(nullptr);
    if (!driver) return false;
    pw::InstallDriver(driver);
    return true;
}

} // namespace platform::x11
