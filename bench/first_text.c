/* Watches the screen for the start-up benchmark: for each new top-level window, the moment
 * it is mapped and the moment its first text is on the screen, in microseconds of
 * CLOCK_REALTIME (the clock of bash's EPOCHREALTIME), one line each on standard output:
 *
 *   ready                       the watcher listens; start the program now
 *   map 0x400001 1766548000123456
 *   text 0x400001 1766548000124567
 *
 * Text is on the screen at the first damage after which the window holds at least
 * TEXT_COLOURS colours: antialiased glyphs bring dozens of shades, while the server's own
 * background paint at the map, a program's fill before its glyphs, a frame's bevelled edges
 * or a small bitmap bring a few. The time is taken when the damage is read, before the
 * window's pixels are fetched to look at them.
 *
 *   first_text [-v]     -v: every damage on standard error, with the colours it left
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_WINDOWS 64
#define MAX_COLOURS 64
#define TEXT_COLOURS 16

struct watched {
    Window window;
    Damage damage;
    int width, height;
    int mapped, done;
};

static struct watched windows[MAX_WINDOWS];
static int window_count;
static int verbose;

static long long now_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

/* A window that goes away before it is looked at, or lies partly off the screen, makes
 * GetImage fail; that is no reason to stop watching the others. */
static int ignore_errors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

static struct watched* find(Window window)
{
    for (int i = 0; i < window_count; ++i)
        if (windows[i].window == window)
            return &windows[i];
    return NULL;
}

/* The number of distinct colours in the window's pixels, counted up to MAX_COLOURS. */
static int colours(Display* display, struct watched const* w)
{
    XImage* image = XGetImage(display, w->window, 0, 0, (unsigned)w->width, (unsigned)w->height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long seen[MAX_COLOURS];
    int count = 0;
    for (int y = 0; y < w->height && count < MAX_COLOURS; ++y)
        for (int x = 0; x < w->width && count < MAX_COLOURS; ++x) {
            unsigned long const pixel = XGetPixel(image, x, y);
            int known = 0;
            for (int i = 0; i < count && !known; ++i)
                known = seen[i] == pixel;
            if (!known)
                seen[count++] = pixel;
        }
    XDestroyImage(image);
    return count;
}

static void on_damage(Display* display, XDamageNotifyEvent const* event)
{
    long long const t = now_us();
    struct watched* w = find(event->drawable);
    if (!w || w->done)
        return;
    /* Cleared before the pixels are read, so drawing that lands after the look reports anew. */
    XDamageSubtract(display, w->damage, None, None);
    int const count = w->mapped ? colours(display, w) : 0;
    int const text = count >= TEXT_COLOURS;
    if (verbose)
        fprintf(stderr, "damage 0x%lx %lld %dx%d+%d+%d: %s, %d colours\n", w->window, t, event->area.width,
            event->area.height, event->area.x, event->area.y, w->mapped ? "mapped" : "unmapped", count);
    if (!text)
        return;
    w->done = 1;
    printf("text 0x%lx %lld\n", w->window, t);
    fflush(stdout);
}

int main(int argc, char** argv)
{
    verbose = argc > 1 && strcmp(argv[1], "-v") == 0;
    Display* display = XOpenDisplay(NULL);
    int damage_event = 0, damage_error = 0;
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
        fprintf(stderr, "first_text: no display, or no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    Window const root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root && window_count < MAX_WINDOWS) {
            struct watched* w = &windows[window_count++];
            *w = (struct watched) { 0 };
            w->window = event.xcreatewindow.window;
            w->width = event.xcreatewindow.width;
            w->height = event.xcreatewindow.height;
            w->damage = XDamageCreate(display, w->window, XDamageReportNonEmpty);
            XFlush(display);
        } else if (event.type == DestroyNotify) {
            /* A later client may be given the same window id. */
            struct watched* w = find(event.xdestroywindow.window);
            if (w)
                *w = windows[--window_count];
        } else if (event.type == ConfigureNotify) {
            struct watched* w = find(event.xconfigure.window);
            if (w) {
                w->width = event.xconfigure.width;
                w->height = event.xconfigure.height;
            }
        } else if (event.type == MapNotify) {
            long long const t = now_us();
            struct watched* w = find(event.xmap.window);
            if (w && !w->mapped) {
                w->mapped = 1;
                printf("map 0x%lx %lld\n", w->window, t);
                fflush(stdout);
            }
        } else if (event.type == damage_event + XDamageNotify) {
            on_damage(display, (XDamageNotifyEvent const*)&event);
        }
    }
}
