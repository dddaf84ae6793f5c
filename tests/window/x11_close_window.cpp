// Asks an X11 window to close, as a window manager's close button does (WM_DELETE_WINDOW),
// so the window test can check what the program does when the player closes it. Xvfb has
// no window manager, and xdotool only destroys windows or kills their clients.
// Usage: x11_close_window WINDOW_ID   that window
//        x11_close_window --dialog    the first dialog shown on the screen (a message box);
//                                     exit status 3 while there is none
// The display comes from DISPLAY.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool is_shown_dialog(Display* display, Window w) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(display, w, &attrs) || attrs.map_state != IsViewable) return false;
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, w, type, 0, 16, False, XA_ATOM, &actual_type, &actual_format,
                           &count, &after, &data) == Success &&
        data && actual_format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            found = found || atoms[i] == dialog;
    }
    if (data) XFree(data);
    return found;
}

Window find_dialog(Display* display) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            if (is_shown_dialog(display, children[i])) found = children[i];
        if (children) XFree(children);
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW_ID | --dialog\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_close_window: cannot open the display\n");
        return 1;
    }
    Window window = 0;
    if (std::strcmp(argv[1], "--dialog") == 0) {
        window = find_dialog(display);
        if (!window) {
            XCloseDisplay(display);
            return 3;
        }
    } else {
        window = std::strtoul(argv[1], nullptr, 0);
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &ev);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
