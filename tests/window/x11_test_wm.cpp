// A small reparenting window manager for the window tests, as a desktop's would behave where
// the window test needs it: a 20-pixel title bar and 1-pixel borders told in
// _NET_FRAME_EXTENTS, the whole screen as the work area, a window placed with its frame's
// corner where it asks (nothing moved on screen for it) and maximised on request.
// Usage: x11_test_wm               manage the display's windows until killed; prints "ready"
//        x11_test_wm --maximize ID  ask the running one to maximise window ID, as its
//                                   maximise button would
// The display comes from DISPLAY.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr int title_px = 20;
constexpr int border_px = 1;

struct Atoms {
    Atom net_supported, net_check, net_wm_name, utf8, net_workarea, net_desktops,
        net_current_desktop, net_frame_extents, net_request_frame_extents, net_wm_state,
        max_vert, max_horz;
    explicit Atoms(Display* d)
        : net_supported(XInternAtom(d, "_NET_SUPPORTED", False)),
          net_check(XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False)),
          net_wm_name(XInternAtom(d, "_NET_WM_NAME", False)),
          utf8(XInternAtom(d, "UTF8_STRING", False)),
          net_workarea(XInternAtom(d, "_NET_WORKAREA", False)),
          net_desktops(XInternAtom(d, "_NET_NUMBER_OF_DESKTOPS", False)),
          net_current_desktop(XInternAtom(d, "_NET_CURRENT_DESKTOP", False)),
          net_frame_extents(XInternAtom(d, "_NET_FRAME_EXTENTS", False)),
          net_request_frame_extents(XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False)),
          net_wm_state(XInternAtom(d, "_NET_WM_STATE", False)),
          max_vert(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
          max_horz(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)) {}
};

struct Client {
    Window frame = 0;
    int x = 0, y = 0, w = 0, h = 0; // the frame's corner and the client's size
    bool maximised = false;
    int saved_x = 0, saved_y = 0, saved_w = 0, saved_h = 0; // before maximising
};

// Windows go away while requests about them are on their way; that is no failure here.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

bool other_wm = false;
int note_other_wm(Display*, XErrorEvent*) {
    other_wm = true;
    return 0;
}

void set_cardinals(Display* d, Window w, Atom prop, const long* values, int n) {
    XChangeProperty(d, w, prop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), n);
}

void set_frame_extents(Display* d, const Atoms& a, Window w) {
    const long extents[4] = {border_px, border_px, title_px, border_px}; // left right top bottom
    set_cardinals(d, w, a.net_frame_extents, extents, 4);
}

// Tells the client where it is on the root window, as ICCCM asks of a reparenting manager.
void send_configure(Display* d, Window w, const Client& c) {
    XEvent ev{};
    ev.xconfigure.type = ConfigureNotify;
    ev.xconfigure.event = w;
    ev.xconfigure.window = w;
    ev.xconfigure.x = c.x + border_px;
    ev.xconfigure.y = c.y + title_px;
    ev.xconfigure.width = c.w;
    ev.xconfigure.height = c.h;
    ev.xconfigure.above = None;
    XSendEvent(d, w, False, StructureNotifyMask, &ev);
}

void place(Display* d, Window w, const Client& c) {
    XMoveResizeWindow(d, c.frame, c.x, c.y, static_cast<unsigned>(c.w + 2 * border_px),
                      static_cast<unsigned>(c.h + title_px + border_px));
    XMoveResizeWindow(d, w, border_px, title_px, static_cast<unsigned>(c.w),
                      static_cast<unsigned>(c.h));
    send_configure(d, w, c);
}

void set_maximised(Display* d, const Atoms& a, Window w, Client& c, bool on) {
    if (on == c.maximised) return;
    if (on) {
        c.saved_x = c.x, c.saved_y = c.y, c.saved_w = c.w, c.saved_h = c.h;
        c.x = 0;
        c.y = 0;
        c.w = DisplayWidth(d, DefaultScreen(d)) - 2 * border_px;
        c.h = DisplayHeight(d, DefaultScreen(d)) - title_px - border_px;
        const long state[2] = {static_cast<long>(a.max_vert), static_cast<long>(a.max_horz)};
        XChangeProperty(d, w, a.net_wm_state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
    } else {
        c.x = c.saved_x, c.y = c.saved_y, c.w = c.saved_w, c.h = c.saved_h;
        XChangeProperty(d, w, a.net_wm_state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
    c.maximised = on;
    place(d, w, c);
}

int ask_to_maximise(Display* d, Window w) {
    const Atoms a(d);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = a.net_wm_state;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1; // add
    ev.xclient.data.l[1] = static_cast<long>(a.max_vert);
    ev.xclient.data.l[2] = static_cast<long>(a.max_horz);
    ev.xclient.data.l[3] = 2; // from the user
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ev);
    XSync(d, False);
    return 0;
}

void announce(Display* d, const Atoms& a, Window root) {
    const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const long check_id = static_cast<long>(check);
    XChangeProperty(d, root, a.net_check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check_id), 1);
    XChangeProperty(d, check, a.net_check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check_id), 1);
    const char name[] = "x11_test_wm";
    XChangeProperty(d, check, a.net_wm_name, a.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    const long supported[] = {
        static_cast<long>(a.net_check),         static_cast<long>(a.net_workarea),
        static_cast<long>(a.net_frame_extents), static_cast<long>(a.net_request_frame_extents),
        static_cast<long>(a.net_wm_state),      static_cast<long>(a.max_vert),
        static_cast<long>(a.max_horz)};
    XChangeProperty(d, root, a.net_supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported),
                    sizeof supported / sizeof supported[0]);
    const long workarea[4] = {0, 0, DisplayWidth(d, DefaultScreen(d)),
                              DisplayHeight(d, DefaultScreen(d))};
    set_cardinals(d, root, a.net_workarea, workarea, 4);
    const long one = 1;
    const long zero = 0;
    set_cardinals(d, root, a.net_desktops, &one, 1);
    set_cardinals(d, root, a.net_current_desktop, &zero, 1);
}

void manage(Display* d, const Atoms& a, Window root, Window w, std::map<Window, Client>& clients) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(d, w, &attrs) || attrs.override_redirect) {
        XMapWindow(d, w);
        return;
    }
    Client c;
    c.x = attrs.x;
    c.y = attrs.y;
    c.w = attrs.width;
    c.h = attrs.height;
    c.frame = XCreateSimpleWindow(d, root, c.x, c.y, static_cast<unsigned>(c.w + 2 * border_px),
                                  static_cast<unsigned>(c.h + title_px + border_px), 0,
                                  BlackPixel(d, DefaultScreen(d)),
                                  WhitePixel(d, DefaultScreen(d)));
    XSelectInput(d, c.frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XSelectInput(d, w, StructureNotifyMask);
    XAddToSaveSet(d, w);
    XReparentWindow(d, w, c.frame, border_px, title_px);
    set_frame_extents(d, a, w);
    XMapWindow(d, c.frame);
    XMapWindow(d, w);
    send_configure(d, w, c);
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    clients[w] = c;
}

void forget(Display* d, Window w, std::map<Window, Client>& clients) {
    const auto it = clients.find(w);
    if (it == clients.end()) return;
    XDestroyWindow(d, it->second.frame);
    clients.erase(it);
}

void configure(Display* d, const XConfigureRequestEvent& e, std::map<Window, Client>& clients) {
    const auto it = clients.find(e.window);
    if (it == clients.end()) { // not yet shown: as it asks
        XWindowChanges ch{};
        ch.x = e.x;
        ch.y = e.y;
        ch.width = e.width;
        ch.height = e.height;
        ch.border_width = e.border_width;
        ch.sibling = e.above;
        ch.stack_mode = e.detail;
        XConfigureWindow(d, e.window, static_cast<unsigned>(e.value_mask), &ch);
        return;
    }
    Client& c = it->second;
    if (!c.maximised) {
        // North-west gravity: the frame's corner goes where the window asks to be.
        if (e.value_mask & CWX) c.x = e.x;
        if (e.value_mask & CWY) c.y = e.y;
        if (e.value_mask & CWWidth) c.w = e.width;
        if (e.value_mask & CWHeight) c.h = e.height;
    }
    place(d, e.window, c);
}

void state_message(Display* d, const Atoms& a, const XClientMessageEvent& e,
                   std::map<Window, Client>& clients) {
    const auto it = clients.find(e.window);
    if (it == clients.end()) return;
    const long action = e.data.l[0];
    const bool about_max = static_cast<Atom>(e.data.l[1]) == a.max_vert ||
                           static_cast<Atom>(e.data.l[1]) == a.max_horz ||
                           static_cast<Atom>(e.data.l[2]) == a.max_vert ||
                           static_cast<Atom>(e.data.l[2]) == a.max_horz;
    if (!about_max) return;
    const bool on = action == 2 ? !it->second.maximised : action == 1;
    set_maximised(d, a, e.window, it->second, on);
}

} // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11_test_wm: cannot open the display\n");
        return 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "--maximize") == 0) {
        const int status =
            ask_to_maximise(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
        XCloseDisplay(d);
        return status;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: x11_test_wm [--maximize WINDOW_ID]\n");
        XCloseDisplay(d);
        return 2;
    }
    const Window root = DefaultRootWindow(d);
    XSetErrorHandler(note_other_wm);
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d, False);
    if (other_wm) {
        std::fprintf(stderr, "x11_test_wm: another window manager runs\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    const Atoms a(d);
    announce(d, a, root);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);

    std::map<Window, Client> clients;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        switch (ev.type) {
        case MapRequest:
            if (clients.count(ev.xmaprequest.window))
                XMapWindow(d, ev.xmaprequest.window);
            else
                manage(d, a, root, ev.xmaprequest.window, clients);
            break;
        case ConfigureRequest:
            configure(d, ev.xconfigurerequest, clients);
            break;
        case ClientMessage:
            if (ev.xclient.message_type == a.net_wm_state)
                state_message(d, a, ev.xclient, clients);
            else if (ev.xclient.message_type == a.net_request_frame_extents)
                set_frame_extents(d, a, ev.xclient.window);
            break;
        case UnmapNotify:
            if (ev.xunmap.event == ev.xunmap.window) {
                const auto it = clients.find(ev.xunmap.window);
                if (it != clients.end()) {
                    XReparentWindow(d, it->first, root, it->second.x, it->second.y);
                    forget(d, ev.xunmap.window, clients);
                }
            }
            break;
        case DestroyNotify:
            forget(d, ev.xdestroywindow.window, clients);
            break;
        default:
            break;
        }
        XFlush(d);
    }
}
