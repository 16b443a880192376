// A panel for the real-X tests: a dock window along one edge of the screen that reserves its
// strip for itself, as desktop panels and task bars do (_NET_WM_STRUT_PARTIAL and
// _NET_WM_STRUT, window type dock). It paints itself one colour and runs until it is killed.
//
//   strut_panel top|bottom|left|right <thickness> [#RRGGBB]
//
// Prints "ready" on stdout once the server has mapped it. Exit 2 for bad arguments, 1 when
// the display can't be opened.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum Side { Left, Right, Top, Bottom };

bool parse_side(char const* text, Side& side)
{
    static char const* const names[] = { "left", "right", "top", "bottom" };
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(text, names[i]) == 0) {
            side = static_cast<Side>(i);
            return true;
        }
    return false;
}

}

int main(int argc, char** argv)
{
    Side side = Bottom;
    long thickness = 0;
    unsigned long rgb = 0x3050A0;
    if (argc < 3 || argc > 4 || !parse_side(argv[1], side) || (thickness = std::strtol(argv[2], nullptr, 10)) <= 0
        || (argc == 4 && (argv[3][0] != '#' || std::strlen(argv[3]) != 7))) {
        std::fprintf(stderr, "usage: strut_panel top|bottom|left|right <thickness> [#RRGGBB]\n");
        return 2;
    }
    if (argc == 4)
        rgb = std::strtoul(argv[3] + 1, nullptr, 16);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "strut_panel: cannot open the display\n");
        return 1;
    }
    int const screen = DefaultScreen(display);
    long const w = DisplayWidth(display, screen), h = DisplayHeight(display, screen);
    long x = 0, y = 0, cx = w, cy = h;
    if (side == Left)
        cx = thickness;
    else if (side == Right)
        x = w - thickness, cx = thickness;
    else if (side == Top)
        cy = thickness;
    else
        y = h - thickness, cy = thickness;

    XSetWindowAttributes attributes {};
    attributes.background_pixel = rgb; // a 24-bit TrueColor default visual, as the tests run
    attributes.event_mask = StructureNotifyMask;
    ::Window window = XCreateWindow(display, RootWindow(display, screen), static_cast<int>(x), static_cast<int>(y),
        static_cast<unsigned>(cx), static_cast<unsigned>(cy), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "strut panel");
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize;
    hints->x = static_cast<int>(x);
    hints->y = static_cast<int>(y);
    hints->width = static_cast<int>(cx);
    hints->height = static_cast<int>(cy);
    XSetWMNormalHints(display, window, hints);
    XFree(hints);

    Atom const type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom const dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(const_cast<Atom*>(&dock)), 1);
    // left, right, top, bottom, then the start and end of each along its edge
    long partial[12] = {};
    partial[side] = thickness;
    bool const vertical = side == Left || side == Right;
    partial[4 + 2 * side] = 0;
    partial[5 + 2 * side] = (vertical ? h : w) - 1;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<unsigned char*>(partial), 12);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(partial), 4);
    XMapWindow(display, window);

    bool announced = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !announced) {
            announced = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
