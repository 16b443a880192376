/* The reference the whole-process benchmark measures the bar against: the plainest status bar
 * one would write by hand with Xlib and cairo. One window, the bar's text in its font, composed
 * with printf from proc/meminfo (read once, as the bar reads it), proc/uptime, statvfs and the
 * clock and drawn afresh every 3 seconds straight onto the window; a raise every second. It
 * does nothing clever.
 *
 *   minibar [seconds]      "seconds" shows the clock's seconds, as the bar can
 */
#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>
#include <time.h>

/* The three figures the text shows, in MB, from one reading of proc/meminfo, as the bar
 * reads it once per refresh. */
struct Meminfo {
    double available, swap_total, swap_free;
};

static struct Meminfo read_meminfo(void)
{
    struct Meminfo m = { 0, 0, 0 };
    struct {
        char const* name;
        double* mb;
    } const wanted[]
        = { { "MemAvailable:", &m.available }, { "SwapTotal:", &m.swap_total }, { "SwapFree:", &m.swap_free } };
    FILE* f = fopen("/proc/meminfo", "r");
    char line[256];
    int found = 0;
    while (f && found < 3 && fgets(line, sizeof line, f)) {
        for (int i = 0; i < 3; ++i) {
            size_t n = strlen(wanted[i].name);
            if (strncmp(line, wanted[i].name, n) == 0) {
                *wanted[i].mb = strtod(line + n, NULL) / 1024;
                ++found;
                break;
            }
        }
    }
    if (f)
        fclose(f);
    return m;
}

static void compose(char* text, size_t size, int seconds)
{
    time_t now = time(NULL);
    struct tm tm;
    localtime_r(&now, &tm);
    char clock[32];
    strftime(clock, sizeof clock, seconds ? "%m/%d/%Y %H:%M:%S" : "%m/%d/%Y %H:%M", &tm);
    double uptime = 0;
    FILE* f = fopen("/proc/uptime", "r");
    if (f) {
        if (fscanf(f, "%lf", &uptime) != 1)
            uptime = 0;
        fclose(f);
    }
    struct statvfs st;
    double disk = statvfs("/", &st) == 0 ? (double)st.f_bavail * st.f_frsize / 1048576.0 : 0;
    struct Meminfo m = read_meminfo();
    long minutes = (long)uptime / 60;
    snprintf(text, size, " %s VMem: %.1fM  PMem: %.1fM Swap: %.1fM UpTime: %ldd %ldh %ldm C: %.1fM  ", clock,
        m.available + m.swap_free, m.available, m.swap_total - m.swap_free, minutes / 1440, minutes / 60 % 24,
        minutes % 60, disk);
}

static void draw(cairo_t* cr, char const* text, int width, int height)
{
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 2, height - 5);
    cairo_show_text(cr, text);
    cairo_surface_flush(cairo_get_target(cr));
}

int main(int argc, char** argv)
{
    int const seconds = argc > 1 && strcmp(argv[1], "seconds") == 0;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "minibar: no display\n");
        return 1;
    }
    int const screen = DefaultScreen(display);
    /* The window fits the text, as a bar's does: the font is loaded before the window shows. */
    char text[256];
    compose(text, sizeof text, seconds);
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* measure = cairo_create(probe);
    cairo_select_font_face(measure, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(measure, 12);
    cairo_text_extents_t extents;
    cairo_text_extents(measure, text, &extents);
    cairo_destroy(measure);
    cairo_surface_destroy(probe);
    int const width = (int)extents.x_advance + 4, height = 18;
    Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), 10, 10, width, height, 0, 0, WhitePixel(display, screen));
    XStoreName(display, window, "minibar");
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    cairo_surface_t* surface
        = cairo_xlib_surface_create(display, window, DefaultVisual(display, screen), width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);

    struct pollfd fd = { ConnectionNumber(display), POLLIN, 0 };
    time_t next_draw = time(NULL) + 3;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.count == 0)
                draw(cr, text, width, height);
        }
        XFlush(display);
        if (poll(&fd, 1, 1000) > 0)
            continue;
        XRaiseWindow(display, window);
        if (time(NULL) >= next_draw) {
            next_draw += 3;
            compose(text, sizeof text, seconds);
            draw(cr, text, width, height);
        }
    }
}
