// Watches what a new top-level window shows from its map to its first text, for the real-X
// tests: one line each on standard output,
//
//   ready                          the watcher listens; start the program now
//   map 0x400003 674x21            the window's size as it is mapped
//   damage 0x400003 674x21 64      a damage once mapped: the window's size, colours it left
//   late 0x400003                  the watch began once the window was mapped: nothing to say
//
// Lines for a window stop after its first damage that leaves text (at least text_colours
// colours: antialiased glyphs bring dozens of shades, a fill or a bevelled edge a few).
// Each window is also watched itself, so its map and sizes are seen inside a manager's frame.
//
// A window without a background is damaged whole when it is mapped, before its program has
// drawn anything: it shows the root through it then. The watcher paints the root a colour of
// its own, so that damage is told from a program's first picture and left out.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int max_colours = 64;
constexpr int text_colours = 16;
unsigned long g_root_pixel = 0;

struct Watched {
    ::Window window = None;
    Damage damage = None;
    int width = 0;
    int height = 0;
    bool mapped = false;
    bool done = false;
};

std::vector<Watched> g_windows;

// A window that goes away before it is looked at makes its requests fail; watch on.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

Watched* find(::Window window)
{
    auto const it
        = std::find_if(g_windows.begin(), g_windows.end(), [&](Watched const& w) { return w.window == window; });
    return it == g_windows.end() ? nullptr : &*it;
}

// The number of distinct colours in the window's pixels, counted up to max_colours; 0 when
// the window shows nothing but the root.
int colours(Display* display, Watched const& w)
{
    XImage* image = XGetImage(
        display, w.window, 0, 0, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    std::vector<unsigned long> seen;
    for (int y = 0; y < w.height && seen.size() < max_colours; ++y)
        for (int x = 0; x < w.width && seen.size() < max_colours; ++x) {
            unsigned long const pixel = XGetPixel(image, x, y);
            if (std::find(seen.begin(), seen.end(), pixel) == seen.end())
                seen.push_back(pixel);
        }
    XDestroyImage(image);
    if (seen.size() == 1 && seen.front() == g_root_pixel)
        return 0;
    return static_cast<int>(seen.size());
}

void on_create(Display* display, XCreateWindowEvent const& event)
{
    if (event.parent != DefaultRootWindow(display) || find(event.window))
        return;
    Watched w;
    w.window = event.window;
    w.width = event.width;
    w.height = event.height;
    w.damage = XDamageCreate(display, w.window, XDamageReportNonEmpty);
    XSelectInput(display, w.window, StructureNotifyMask);
    // On a busy machine the creation may be read only after the window was mapped (and in a
    // manager's frame its map is then not seen at all): its first picture may have gone by.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, w.window, &attributes) && attributes.map_state != IsUnmapped) {
        w.mapped = w.done = true;
        std::printf("late 0x%lx\n", w.window);
        std::fflush(stdout);
    }
    g_windows.push_back(w);
}

void on_map(::Window window)
{
    Watched* w = find(window);
    if (!w || w->mapped)
        return;
    w->mapped = true;
    std::printf("map 0x%lx %dx%d\n", w->window, w->width, w->height);
    std::fflush(stdout);
}

void on_damage(Display* display, XDamageNotifyEvent const& event)
{
    Watched* w = find(event.drawable);
    if (!w || w->done)
        return;
    // Cleared before the pixels are read, so drawing that lands after the look reports anew.
    XDamageSubtract(display, w->damage, None, None);
    if (!w->mapped)
        return;
    // The size as the server has it now: configures not yet read may have changed it.
    ::Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (XGetGeometry(display, w->window, &root, &x, &y, &width, &height, &border, &depth)) {
        w->width = static_cast<int>(width);
        w->height = static_cast<int>(height);
    }
    int const count = colours(display, *w);
    if (count == 0)
        return; // only the root shows: nothing is drawn yet
    w->done = count >= text_colours;
    std::printf("damage 0x%lx %dx%d %d\n", w->window, w->width, w->height, count);
    std::fflush(stdout);
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    int damage_event = 0, damage_error = 0;
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "paint_watch: no display, or no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    // A colour no program here draws with.
    XColor root_colour {};
    root_colour.red = 0x5a00;
    root_colour.green = 0x1f00;
    root_colour.blue = 0x7c00;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &root_colour);
    g_root_pixel = root_colour.pixel;
    XSetWindowBackground(display, DefaultRootWindow(display), g_root_pixel);
    XClearWindow(display, DefaultRootWindow(display));
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            on_create(display, event.xcreatewindow);
        } else if (event.type == DestroyNotify) {
            // A later client may be given the same window id; the root and the window itself
            // both report it.
            std::erase_if(g_windows, [&](Watched const& w) { return w.window == event.xdestroywindow.window; });
        } else if (event.type == ConfigureNotify) {
            if (Watched* w = find(event.xconfigure.window)) {
                w->width = event.xconfigure.width;
                w->height = event.xconfigure.height;
            }
        } else if (event.type == MapNotify) {
            on_map(event.xmap.window);
        } else if (event.type == damage_event + XDamageNotify) {
            on_damage(display, *reinterpret_cast<XDamageNotifyEvent const*>(&event));
        }
    }
}
