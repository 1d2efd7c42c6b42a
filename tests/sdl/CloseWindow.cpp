// close_window TITLE SECONDS: waits for the top-level window named TITLE to be mapped and to show a
// drawn picture (many colours, not a blank window), then asks it to close the way a window manager's
// close button does (WM_DELETE_WINDOW). Exits 0 once asked, 1 when the window never came or stayed
// blank, 2 on bad arguments or no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

Window FindByName(Display* display, Window parent, const std::string& title) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (!found) found = FindByName(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

// Distinct colours on a coarse grid of the window's pixels; 0 when it cannot be read (not mapped yet).
size_t ColoursShown(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 0;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image) return 0;
    std::set<unsigned long> colours;
    for (int y = 0; y < image->height; y += 7) {
        for (int x = 0; x < image->width; x += 7)
            colours.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return colours.size();
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}  // a window may go between two calls

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: close_window TITLE SECONDS\n");
        return 2;
    }
    const std::string title = argv[1];
    const double seconds = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "close_window: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    constexpr size_t kDrawn = 20;  // a blank or cleared window shows one or two
    const auto start = std::chrono::steady_clock::now();
    Window window = 0;
    size_t colours = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        if (!window) window = FindByName(display, DefaultRootWindow(display), title);
        if (window && (colours = ColoursShown(display, window)) >= kDrawn) break;
        usleep(100000);
    }
    if (colours < kDrawn) {
        std::fprintf(stderr, "close_window: %s\n", window ? "the window stayed blank" : "no such window");
        XCloseDisplay(display);
        return 1;
    }
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    std::printf("close_window: %zu colours shown, asked to close\n", colours);
    XCloseDisplay(display);
    return 0;
}
