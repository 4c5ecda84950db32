/*
 * Shows a warning box with an OK button on an X connection opened just for it, and returns once
 * the user has closed it or the connection is lost. ShowMessageBox owns the connection and the
 * loss flag; the box object borrows both, so it has to be gone before the connection is closed.
 * The text is turned into Latin-1 and then cut into lines, and those lines fix the size of the
 * window. Events then run through one loop, which repaints on exposure and button changes and ends
 * on a key, a click or a close request.
 */
#include "platform/x11/X11MessageBox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::x11 {

namespace {

// The same gap is used at the window's edges, between sign and text, and between text and button.
constexpr int kMargin = 16;
constexpr int kSign = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kMinimumWidth = 260;
// Longer lines are wrapped at a blank before this many characters; the box stays readable on a
// small screen whatever an exception's message holds.
constexpr size_t kWrapColumn = 80;

// The core fixed font draws Latin-1: every character outside it shows as "?", and so does every
// byte that is no part of valid UTF-8.
std::string Latin1Of(const std::string& utf8) {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[at]);
        // The lead byte gives the length of the sequence, and 0 marks a byte that cannot start
        // one. 0xC0 and 0xC1 could only begin an overlong form of ASCII, and anything above 0xF4
        // would lie beyond the Unicode range.
        int length = lead < 0x80                    ? 1
                     : lead >= 0xC2 && lead <= 0xDF ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
        // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. The bytes C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9, which is also
        // the Latin-1 code of that letter.
        uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            if (at + i >= utf8.size() || (static_cast<uint8_t>(utf8[at + i]) & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            value = value << 6 | (static_cast<uint8_t>(utf8[at + i]) & 0x3F);
        }
        if (length == 0) {
            out += '?';
            ++at;
            continue;
        }
        at += static_cast<size_t>(length);
        if (value == '\t') value = ' ';
        // Line feeds are kept because LinesOf splits at them. Other control characters below 0x20,
        // carriage returns among them, turn into "?".
        out += value < 0x100 && (value >= 0x20 || value == '\n') ? static_cast<char>(value) : '?';
    }
    return out;
}

// Splits at line feeds, then wraps what is still too long. The result has at least one line, even
// for empty text.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (line.size() > kWrapColumn) {
            // A blank at index 80 itself still counts, as the piece before it is then exactly 80
            // characters long. Without a usable blank the line is cut hard: 100 letters in a row
            // give pieces of 80 and 20.
            size_t cut = line.rfind(' ', kWrapColumn);
            if (cut == std::string::npos || cut == 0) cut = kWrapColumn;
            lines.push_back(line.substr(0, cut));
            // The blank at the cut is dropped so that the next row does not start with it. At
            // least one character goes each time, which ends the loop.
            line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Line feeds at the end of a message give no empty rows at the bottom of the box.
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

// A lost server ends the box instead of the program: Xlib calls this in place of exiting. The
// display lock that its error path holds for a program about to end is given back, since we go on.
void OnBoxConnectionLost(Display* display, void* user) {
    *static_cast<bool*>(user) = true;
    XUnlockDisplay(display);
}

// X colour channels have 16 bits, and multiplying by 257 repeats the byte in both halves: 0xF0
// becomes 0xF0F0, and 0xFF the full 0xFFFF. The fallback pixel is used when the colour map cannot
// supply the colour.
unsigned long ColourOf(Display* display, int screen, unsigned short red, unsigned short green,
                       unsigned short blue, unsigned long fallback) {
    XColor colour{};
    colour.red = static_cast<unsigned short>(red * 257);
    colour.green = static_cast<unsigned short>(green * 257);
    colour.blue = static_cast<unsigned short>(blue * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    return XAllocColor(display, DefaultColormap(display, screen), &colour) ? colour.pixel : fallback;
}

// One open box: its connection, window, font and layout. Everything goes with the object.
class MessageBoxWindow {
public:
    // The text is converted before it is split, so one byte is one character for both the wrapping
    // and the font's measuring. The flag is held by reference and must outlive the box.
    MessageBoxWindow(Display* display, const std::string& title, const std::string& text, const bool& lost)
        : m_display(display), m_lines(LinesOf(Latin1Of(text))), m_lost(lost) {
        m_screen = DefaultScreen(display);
        m_font = XLoadQueryFont(display, "fixed");
        // Without the font there is no window either; IsOpen then reports false and the destructor
        // skips what was never made.
        if (!m_font) return;
        m_lineHeight = m_font->ascent + m_font->descent;
        int textWidth = 0;
        for (const std::string& line : m_lines)
            textWidth = std::max(textWidth, XTextWidth(m_font, line.data(), static_cast<int>(line.size())));
        m_textLeft = 2 * kMargin + kSign;
        // With a font 6 wide and 13 high, one line of 40 characters gives 64 + 240 + 16 = 320
        // across and 16 + 32 + 16 + 26 + 16 = 106 down, which puts the button at (116, 64).
        m_width = std::max(m_textLeft + textWidth + kMargin, kMinimumWidth);
        // The text area is never lower than the sign beside it, so a single line does not let the
        // sign run into the button.
        const int textHeight = std::max(static_cast<int>(m_lines.size()) * m_lineHeight, kSign);
        m_height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
        m_button = {(m_width - kButtonWidth) / 2, m_height - kMargin - kButtonHeight};

        m_face = ColourOf(display, m_screen, 0xF0, 0xF0, 0xF0, WhitePixel(display, m_screen));
        m_ink = BlackPixel(display, m_screen);
        m_warning = ColourOf(display, m_screen, 0xFF, 0xC8, 0x00, m_ink);
        m_edge = ColourOf(display, m_screen, 0x80, 0x80, 0x80, m_ink);
        m_pressedFace = ColourOf(display, m_screen, 0xD0, 0xD0, 0xD0, m_face);

        const Window root = RootWindow(display, m_screen);
        // A box larger than the screen starts at 0, which keeps its top left corner visible.
        const int x = std::max(0, (DisplayWidth(display, m_screen) - m_width) / 2);
        const int y = std::max(0, (DisplayHeight(display, m_screen) - m_height) / 2);
        m_window = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(m_width),
                                       static_cast<unsigned>(m_height), 1, m_edge, m_face);
        // Events are selected before the window is mapped; otherwise the first MapNotify and
        // Expose could be missed, and with them the focus and the first painting.
        XSelectInput(display, m_window,
                     ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
        Name(title);
        // A fixed size at the asked place, and the desktop asked to close instead of killing us.
        XSizeHints hints{};
        hints.flags = PPosition | PMinSize | PMaxSize;
        hints.x = x;
        hints.y = y;
        hints.min_width = hints.max_width = m_width;
        hints.min_height = hints.max_height = m_height;
        XSetWMNormalHints(display, m_window, &hints);
        m_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, m_window, &m_deleteWindow, 1);
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        // Xlib takes format 32 data as an array of longs, which is what an Atom is, so its address
        // can be passed as it stands.
        XChangeProperty(display, m_window, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
        m_gc = XCreateGC(display, m_window, 0, nullptr);
        XSetFont(display, m_gc, m_font->fid);
        XMapRaised(display, m_window);
    }
    ~MessageBoxWindow() {
        if (m_lost) return; // nothing more can be asked of a dead connection
        if (m_gc) XFreeGC(m_display, m_gc);
        if (m_window) XDestroyWindow(m_display, m_window);
        if (m_font) XFreeFont(m_display, m_font);
        XFlush(m_display);
    }
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    bool IsOpen() const { return m_window != 0; }

    // Handles the box's events until it is closed; false when the connection went first.
    bool Run() {
        const int fd = ConnectionNumber(m_display);
        bool closed = false;
        while (!closed && !m_lost) {
            // XPending also sends buffered requests and reads what has arrived. XNextEvent is
            // reached only with an event queued, so it does not block past the bounded wait below.
            if (XPending(m_display) == 0) {
                XFlush(m_display);
                pollfd wait{fd, POLLIN, 0};
                // A bounded wait, so a lost server is noticed even when no event announces it.
                if (poll(&wait, 1, 200) < 0) continue;
                // A closed connection shows as readable: the next XPending meets the end of it and
                // reports the loss.
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            closed = Handle(event);
        }
        return closed;
    }

private:
    struct Corner {
        int x, y;
    };

    void Name(const std::string& title) {
        // WM_NAME is set for window managers that know only the old property; the second one
        // carries the same bytes marked as UTF-8.
        XStoreName(m_display, m_window, title.c_str());
        const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        XChangeProperty(m_display, m_window, name, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }

    // The right and lower edges are exclusive, matching the pixels that Paint fills for the
    // button.
    bool OnButton(int x, int y) const {
        return x >= m_button.x && x < m_button.x + kButtonWidth && y >= m_button.y &&
               y < m_button.y + kButtonHeight;
    }

    // True when the event closes the box.
    bool Handle(XEvent& event) {
        switch (event.type) {
        case Expose:
            // The count tells how many Expose events of the same series still follow. Paint
            // redraws the whole window, so once, at the last of them, is enough.
            if (event.xexpose.count == 0) Paint();
            return false;
        case MapNotify:
            // Keys reach the box without a desktop to give it the focus.
            XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
            return false;
        case KeyPress: {
            // Index 0 is the key without modifiers, so Shift with Return closes the box as well.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1 && OnButton(event.xbutton.x, event.xbutton.y)) {
                m_pressed = true;
                Paint();
            }
            return false;
        case ButtonRelease: {
            // A click counts only if it both began and ended on the button. Dragging off before
            // letting go cancels it; the server still delivers that release here because a press
            // grabs the pointer.
            if (event.xbutton.button != Button1 || !m_pressed) return false;
            m_pressed = false;
            Paint();
            return OnButton(event.xbutton.x, event.xbutton.y);
        }
        // The first data item of a window manager's protocol message names the protocol, here the
        // one registered in the constructor.
        case ClientMessage: return static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow;
        default: return false;
        }
    }

    // Draws from the back to the front, as each step covers what lies beneath it. The graphics
    // context is shared, so the colour is set again after PaintSign.
    void Paint() {
        XSetForeground(m_display, m_gc, m_face);
        XFillRectangle(m_display, m_window, m_gc, 0, 0, static_cast<unsigned>(m_width),
                       static_cast<unsigned>(m_height));
        PaintSign();
        XSetForeground(m_display, m_gc, m_ink);
        // XDrawString places text by its baseline, so the first row starts one ascent below the
        // margin.
        int baseline = kMargin + m_font->ascent;
        for (const std::string& line : m_lines) {
            XDrawString(m_display, m_window, m_gc, m_textLeft, baseline, line.data(),
                        static_cast<int>(line.size()));
            baseline += m_lineHeight;
        }
        XSetForeground(m_display, m_gc, m_pressed ? m_pressedFace : m_face);
        XFillRectangle(m_display, m_window, m_gc, m_button.x, m_button.y, kButtonWidth, kButtonHeight);
        XSetForeground(m_display, m_gc, m_ink);
        // XDrawRectangle covers one pixel more than the given size each way; the 1 taken off keeps
        // the frame on the filled area.
        XDrawRectangle(m_display, m_window, m_gc, m_button.x, m_button.y, kButtonWidth - 1,
                       kButtonHeight - 1);
        static const char kOk[] = "OK";
        const int okWidth = XTextWidth(m_font, kOk, 2);
        // Centres the font's full height: with ascent 11 and descent 2 the baseline lies (26 + 11
        // - 2) / 2 = 17 below the button's top.
        XDrawString(m_display, m_window, m_gc, m_button.x + (kButtonWidth - okWidth) / 2,
                    m_button.y + (kButtonHeight + m_font->ascent - m_font->descent) / 2, kOk, 2);
        XFlush(m_display);
    }

    // A yellow warning triangle with an exclamation mark.
    void PaintSign() {
        XPoint corners[3] = {{static_cast<short>(kMargin + kSign / 2), static_cast<short>(kMargin)},
                             {static_cast<short>(kMargin + kSign), static_cast<short>(kMargin + kSign - 2)},
                             {static_cast<short>(kMargin), static_cast<short>(kMargin + kSign - 2)}};
        XSetForeground(m_display, m_gc, m_warning);
        XFillPolygon(m_display, m_window, m_gc, corners, 3, Convex, CoordModeOrigin);
        XSetForeground(m_display, m_gc, m_ink);
        // XDrawLines does not close a figure by itself, so the first corner is repeated.
        XPoint outline[4] = {corners[0], corners[1], corners[2], corners[0]};
        XDrawLines(m_display, m_window, m_gc, outline, 4, CoordModeOrigin);
        const int middle = kMargin + kSign / 2;
        // The mark is a bar 3 wide and 11 high with a square dot below it, 2 pixels apart and
        // centred on the triangle's tip.
        XFillRectangle(m_display, m_window, m_gc, middle - 1, kMargin + 10, 3, 11);
        XFillRectangle(m_display, m_window, m_gc, middle - 1, kMargin + 23, 3, 3);
    }

    Display* m_display;
    std::vector<std::string> m_lines;
    int m_screen = 0;
    XFontStruct* m_font = nullptr;
    Window m_window = 0;
    GC m_gc = nullptr;
    Atom m_deleteWindow = 0;
    int m_lineHeight = 0, m_textLeft = 0, m_width = 0, m_height = 0;
    Corner m_button{0, 0};
    unsigned long m_face = 0, m_ink = 0, m_warning = 0, m_edge = 0, m_pressedFace = 0;
    // Set from a left press on the button until the next left release; Paint picks the darker face
    // by it.
    bool m_pressed = false;
    // Set by the connection's exit handler.
    const bool& m_lost;
};

} // namespace

// Blocks until the box is closed. False means that the user may not have seen the message: no
// display, no font, or a connection lost before the box was closed.
bool ShowMessageBox(const std::string& displayName, const std::string& title, const std::string& text) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    bool lost = false;
    // Installed before the first request, as Xlib would otherwise end the program on a lost
    // connection.
    XSetIOErrorExitHandler(display, &OnBoxConnectionLost, &lost);
    bool closed = false;
    {
        // The inner block ends the box before the connection is closed, since its destructor still
        // sends requests.
        MessageBoxWindow box(display, title, text, lost);
        if (box.IsOpen()) closed = box.Run();
    }
    if (!lost) XCloseDisplay(display);
    return closed;
}

} // namespace platform::x11
