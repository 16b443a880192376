/* Watches a Wayland compositor's first output for the start-up benchmark: the moment the
 * first text of a new program is on the output, in microseconds of CLOCK_REALTIME (the clock
 * of bash's EPOCHREALTIME), one line each on standard output:
 *
 *   ready                       the watcher has the output as it is; start the program now
 *   text 1766548000124567
 *
 * It copies the output frame by frame through the screen-copy protocol, each copy waiting
 * for damage, so that it sees what the compositor puts on the output whoever drew it: a
 * Wayland client's buffer or an X client's through the compositor's X server. Text is there
 * at the first copied frame whose damaged part holds at least TEXT_COLOURS colours, as in
 * first_text.c. The time is taken when the copied frame's first event is read, before its
 * pixels are looked at.
 *
 *   first_text_wayland [-v]     -v: every frame on standard error, with the colours it had
 */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-screencopy-unstable-v1-client.h>

#define MAX_RECTS 64
#define MAX_COLOURS 64
#define TEXT_COLOURS 16

struct rect {
    uint32_t x, y, cx, cy;
};

static struct wl_shm* shm;
static struct wl_output* output;
static struct zwlr_screencopy_manager_v1* manager;

static struct wl_buffer* buffer;
static unsigned char* pixels;
static uint32_t buffer_cx, buffer_cy, buffer_stride;

static struct rect damage[MAX_RECTS];
static int damage_count;
static int y_inverted;
static long long copied_at;
static int frame_over, frame_failed;
static int verbose;

static long long now_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static void on_global(void* data, struct wl_registry* registry, uint32_t name, char const* interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, wl_output_interface.name) == 0 && !output)
        output = wl_registry_bind(registry, name, &wl_output_interface, 1);
    else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && version >= 2)
        manager = wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 2);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static struct wl_registry_listener const registry_listener = { on_global, on_global_remove };

/* One buffer for every copy: the output keeps its size while the watcher runs. */
static int make_buffer(uint32_t format, uint32_t cx, uint32_t cy, uint32_t stride)
{
    size_t const size = (size_t)stride * cy;
    int const fd = memfd_create("first-text", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)size) < 0)
        return 0;
    pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return 0;
    }
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
    buffer = wl_shm_pool_create_buffer(pool, 0, (int32_t)cx, (int32_t)cy, (int32_t)stride, format);
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer_cx = cx;
    buffer_cy = cy;
    buffer_stride = stride;
    return 1;
}

static void on_buffer(
    void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t cx, uint32_t cy, uint32_t stride)
{
    int const first = *(int*)data;
    if (!buffer && !make_buffer(format, cx, cy, stride)) {
        frame_failed = frame_over = 1;
        return;
    }
    /* The first copy takes the output as it is; every later one waits for a change. */
    if (first)
        zwlr_screencopy_frame_v1_copy(frame, buffer);
    else
        zwlr_screencopy_frame_v1_copy_with_damage(frame, buffer);
}

static void on_flags(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t flags)
{
    (void)data;
    (void)frame;
    copied_at = now_us();
    y_inverted = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

static void on_damage(
    void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t x, uint32_t y, uint32_t cx, uint32_t cy)
{
    (void)data;
    (void)frame;
    if (damage_count < MAX_RECTS) {
        damage[damage_count++] = (struct rect) { x, y, cx, cy };
    } else { /* More rectangles than kept: the whole output is looked at. */
        damage[0] = (struct rect) { 0, 0, buffer_cx, buffer_cy };
        damage_count = 1;
    }
}

static void on_ready(
    void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec)
{
    (void)data;
    (void)frame;
    (void)sec_hi;
    (void)sec_lo;
    (void)nsec;
    frame_over = 1;
}

static void on_failed(void* data, struct zwlr_screencopy_frame_v1* frame)
{
    (void)data;
    (void)frame;
    frame_failed = frame_over = 1;
}

static void on_dmabuf(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t cx, uint32_t cy)
{
    (void)data;
    (void)frame;
    (void)format;
    (void)cx;
    (void)cy;
}

static void on_buffer_done(void* data, struct zwlr_screencopy_frame_v1* frame)
{
    (void)data;
    (void)frame;
}

static struct zwlr_screencopy_frame_v1_listener const frame_listener
    = { on_buffer, on_flags, on_ready, on_failed, on_damage, on_dmabuf, on_buffer_done };

/* The number of distinct colours in the damaged part of the copy, counted up to MAX_COLOURS. */
static int colours(void)
{
    uint32_t seen[MAX_COLOURS];
    int count = 0;
    for (int i = 0; i < damage_count && count < MAX_COLOURS; ++i) {
        struct rect const r = damage[i];
        uint32_t const x1 = r.x + r.cx < buffer_cx ? r.x + r.cx : buffer_cx;
        uint32_t const y1 = r.y + r.cy < buffer_cy ? r.y + r.cy : buffer_cy;
        for (uint32_t y = r.y; y < y1 && count < MAX_COLOURS; ++y) {
            uint32_t const row = y_inverted ? buffer_cy - 1 - y : y;
            uint32_t const* line = (uint32_t const*)(pixels + (size_t)row * buffer_stride);
            for (uint32_t x = r.x; x < x1 && count < MAX_COLOURS; ++x) {
                uint32_t const pixel = line[x] & 0xFFFFFFu;
                int known = 0;
                for (int k = 0; k < count && !known; ++k)
                    known = seen[k] == pixel;
                if (!known)
                    seen[count++] = pixel;
            }
        }
    }
    return count;
}

/* One copy of the output; 0 when the compositor could not make it. */
static int copy_frame(struct wl_display* display, int first)
{
    damage_count = 0;
    frame_over = frame_failed = 0;
    struct zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output(manager, 0, output);
    zwlr_screencopy_frame_v1_add_listener(frame, &frame_listener, &first);
    while (!frame_over)
        if (wl_display_dispatch(display) < 0)
            return 0;
    zwlr_screencopy_frame_v1_destroy(frame);
    return !frame_failed;
}

int main(int argc, char** argv)
{
    verbose = argc > 1 && strcmp(argv[1], "-v") == 0;
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "first_text_wayland: no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!shm || !output || !manager) {
        fprintf(stderr, "first_text_wayland: the compositor offers no output or no screen copy\n");
        return 1;
    }
    if (!copy_frame(display, 1)) {
        fprintf(stderr, "first_text_wayland: the output could not be copied\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        if (!copy_frame(display, 0)) {
            fprintf(stderr, "first_text_wayland: a copy failed\n");
            return 1;
        }
        int const count = colours();
        if (verbose)
            fprintf(stderr, "frame %lld: %d rectangles, %d colours\n", copied_at, damage_count, count);
        if (count >= TEXT_COLOURS) {
            printf("text %lld\n", copied_at);
            fflush(stdout);
            return 0;
        }
    }
}
