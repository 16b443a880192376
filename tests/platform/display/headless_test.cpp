// The headless display: top-levels, stacking, surfaces, captures, PNG files, injected input.
#include "display/headless/headless.h"
#include "support/temp_dir.h"

#include <cairo.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using namespace display;
using display::headless::HeadlessDriver;

// Fills the whole surface with an opaque colour whose parts run from 0 to 1, so red 1, 0, 0 reads
// back as 0xFFFF0000. The drawing context is released here, while the surface stays with the
// driver.
void paint(HeadlessDriver& driver, TopLevel id, double r, double g, double b)
{
    cairo_t* cr = cairo_create(driver.surface(id));
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// Rows count from the top of the image, unlike the driver's rectangles, whose y grows upwards. In
// an image 20 wide, column 0 of row 11 is element 220. Nothing is range-checked.
std::uint32_t pixel(Image const& image, int x, int row) { return image.pixels[row * image.cx + x]; }

// A top-level starts hidden, so it takes a second call before it counts for hit tests and screen
// captures.
TopLevel shown(HeadlessDriver& driver, Rect rect, Role role = Role::Frame)
{
    TopLevel id = driver.create_top_level({ rect, role, "window" });
    driver.show(id, true);
    return id;
}

TEST(Headless, TopLevelsStackNewestOnTopAndRaiseReorders)
{
    HeadlessDriver driver;
    EXPECT_EQ(driver.screen_size().cx, 1024);
    EXPECT_EQ(driver.screen_size().cy, 768);
    EXPECT_EQ(driver.dpi(), 96);

    // The two windows overlap from x 50 to 109 and y 20 to 59. The point 60, 30 lies in both and
    // shows which is on top, while 20, 30 lies in a alone.
    TopLevel a = driver.create_top_level({ { 10, 10, 100, 50 }, Role::Frame, "bar", "orvel", true });
    TopLevel b = driver.create_top_level({ { 50, 20, 100, 50 }, Role::Dialog, "dialog" });
    EXPECT_NE(a, NoTopLevel);
    EXPECT_NE(a, b);
    // The list runs from the bottom of the stack to the top, so the newest window comes last.
    EXPECT_EQ(driver.top_levels(), (std::vector<TopLevel> { a, b }));
    EXPECT_EQ(driver.top_level_at({ 60, 30 }), NoTopLevel) << "nothing is shown yet";

    driver.show(a, true);
    driver.show(b, true);
    EXPECT_EQ(driver.top_level_at({ 60, 30 }), b);
    EXPECT_EQ(driver.top_level_at({ 20, 30 }), a);
    EXPECT_EQ(driver.top_level_at({ 5, 5 }), NoTopLevel);

    // Raising moves a to the end of the list, and the shared point now resolves to it. The raise
    // is counted both for the window and for the driver as a whole.
    driver.raise(a);
    EXPECT_EQ(driver.top_levels(), (std::vector<TopLevel> { b, a }));
    EXPECT_EQ(driver.top_level_at({ 60, 30 }), a);
    EXPECT_EQ(driver.info(a)->raise_count, 1);
    EXPECT_EQ(driver.raise_count(), 1);

    driver.minimize(a);
    EXPECT_TRUE(driver.info(a)->minimized);
    EXPECT_EQ(driver.top_level_at({ 60, 30 }), b) << "a minimised window takes no input";
    driver.restore(a);

    driver.place(b, { 300, 400, 80, 40 });
    driver.set_title(b, "renamed");
    auto info = driver.info(b);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rect.x, 300);
    EXPECT_EQ(info->rect.cy, 40);
    EXPECT_EQ(info->title, "renamed");
    EXPECT_EQ(info->role, Role::Dialog);
    EXPECT_TRUE(driver.info(a)->in_window_list);

    // The pixel vector has to hold width times height entries, here 16 * 16 = 256.
    driver.set_icon(a, Image { 16, 16, std::vector<std::uint32_t>(256, 0xFF00FF00) });
    EXPECT_EQ(driver.info(a)->icon.cx, 16);

    driver.destroy_top_level(a);
    EXPECT_FALSE(driver.info(a));
    EXPECT_EQ(driver.surface(a), nullptr);
    EXPECT_EQ(driver.top_levels(), (std::vector<TopLevel> { b }));
}

TEST(Headless, SurfaceFollowsThePlacedSizeAndKeepsTheLowerLeftPixels)
{
    HeadlessDriver driver;
    TopLevel id = driver.create_top_level({ { 0, 0, 10, 8 } });
    cairo_surface_t* surface = driver.surface(id);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(surface), 10);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 8);
    EXPECT_EQ(pixel(driver.capture(id), 0, 0), 0u) << "a new window is clear";
    paint(driver, id, 1, 0, 0);

    // Grows the window from 10 by 8 to 20 by 12. Since the lower-left corner is the fixed one, the
    // old pixels move down 4 rows in the top-first image: old row 0 becomes row 4 and old row 7
    // becomes row 11. Rows 0 to 3 and columns 10 to 19 are new.
    driver.place(id, { 5, 5, 20, 12 });
    // The surface is asked for again after a change of size, because the earlier pointer need not
    // be valid any more.
    surface = driver.surface(id);
    EXPECT_EQ(cairo_image_surface_get_width(surface), 20);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 12);
    Image image = driver.capture(id);
    EXPECT_EQ(pixel(image, 0, 11), 0xFFFF0000u) << "lower-left kept";
    EXPECT_EQ(pixel(image, 9, 4), 0xFFFF0000u) << "old top-right, now 8 rows up from the bottom";
    EXPECT_EQ(pixel(image, 10, 11), 0u) << "new columns are clear";
    EXPECT_EQ(pixel(image, 0, 3), 0u) << "new rows are clear";

    driver.place(id, { 100, 100, 20, 12 });
    EXPECT_EQ(driver.surface(id), surface) << "a move keeps the surface";
}

TEST(Headless, ScreenCaptureCompositesVisibleWindowsBottomToTop)
{
    HeadlessDriver driver({ 200, 100 });
    TopLevel below = shown(driver, { 10, 10, 50, 30 });
    TopLevel above = shown(driver, { 40, 20, 50, 30 });
    // Covers the whole screen and is the newest window, but is never shown. Any green in the
    // capture would mean that hidden windows are drawn.
    TopLevel hidden = driver.create_top_level({ { 0, 0, 200, 100 } });
    paint(driver, below, 1, 0, 0);
    paint(driver, above, 0, 0, 1);
    paint(driver, hidden, 0, 1, 0);

    // Turns a y counted from the bottom into a row counted from the top. With a height of 100, y
    // 10 is row 89.
    auto at = [](Image const& image, int x, int y) { return pixel(image, x, image.cy - 1 - y); }; // PM y
    Image screen = driver.capture_screen();
    ASSERT_EQ(screen.cx, 200);
    ASSERT_EQ(screen.cy, 100);
    EXPECT_EQ(at(screen, 0, 0), HeadlessDriver::desktop_colour);
    EXPECT_EQ(at(screen, 10, 10), 0xFFFF0000u) << "below's lower-left corner";
    EXPECT_EQ(at(screen, 9, 10), HeadlessDriver::desktop_colour);
    EXPECT_EQ(at(screen, 45, 25), 0xFF0000FFu) << "overlap: the upper window";
    // The upper window starts at 40, 20 and is 50 by 30, so 89, 49 is its last pixel and x 90 is
    // already desktop.
    EXPECT_EQ(at(screen, 89, 49), 0xFF0000FFu);
    EXPECT_EQ(at(screen, 90, 49), HeadlessDriver::desktop_colour);

    driver.raise(below);
    EXPECT_EQ(at(driver.capture_screen(), 45, 25), 0xFFFF0000u) << "after raising the lower window";
    driver.minimize(below);
    EXPECT_EQ(at(driver.capture_screen(), 45, 25), 0xFF0000FFu) << "a minimised window is not shown";

    // The damage rectangle is in the window's own coordinates. One flush raises the driver's count
    // and the window's count by one, and its rectangles are kept as the last damage.
    driver.flush(above, std::vector<Rect> { { 0, 0, 5, 5 } });
    EXPECT_EQ(driver.flush_count(), 1);
    EXPECT_EQ(driver.info(above)->flush_count, 1);
    EXPECT_EQ(driver.last_damage(above).size(), 1u);
}

TEST(Headless, PngOfACaptureReadsBackTheSame)
{
    HeadlessDriver driver({ 64, 32 });
    TopLevel id = shown(driver, { 8, 4, 16, 8 });
    // The half-strength green is compared with the capture and not with a literal, so it does not
    // matter how 0.5 is rounded to a byte.
    paint(driver, id, 0, 0.5, 1);
    TempDir dir;
    std::string path = dir.path() + "/screen.png";
    Image screen = driver.capture_screen();
    ASSERT_TRUE(headless::write_png(screen, path));

    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 64);
    EXPECT_EQ(cairo_image_surface_get_height(read), 32);
    auto const* data = cairo_image_surface_get_data(read);
    int stride = cairo_image_surface_get_stride(read);
    // The window covers x 8 to 23 and y 4 to 11. On a screen 32 high that is rows 20 to 27, so the
    // samples take its first and last row and column, plus the desktop just outside at x 24.
    for (int row : { 0, 20, 27 }) {
        for (int x : { 0, 8, 23, 24 }) {
            // The stride is in bytes, so the row offset is added to the byte pointer before the
            // cast to whole pixels.
            EXPECT_EQ(reinterpret_cast<std::uint32_t const*>(data + row * stride)[x], pixel(screen, x, row))
                << x << "," << row;
        }
    }
    cairo_surface_destroy(read);
    // Two ways to fail: a directory that does not exist, and an image without pixels. Both must be
    // reported through the return value.
    EXPECT_FALSE(headless::write_png(screen, dir.path() + "/missing/dir/x.png"));
    EXPECT_FALSE(headless::write_png(Image {}, dir.path() + "/empty.png"));
}

// Records what reaches the window system, one line per event.
class Recorder final : public Events {
public:
    std::vector<std::string> log;
    // Called from inside the dispatch, after the event has been logged. It may inject or dispatch
    // further events; when it is not set, events are just recorded.
    std::function<void(std::string const&)> on_event;

    void pointer(TopLevel id, PointerEvent const& e) override
    {
        add("pointer " + std::to_string(id) + " " + std::to_string(static_cast<int>(e.kind)) + " "
            + std::to_string(e.screen.x) + "," + std::to_string(e.screen.y));
    }
    void key(TopLevel id, KeyEvent const& e) override
    {
        add("key " + std::to_string(id) + " " + std::to_string(e.vkey));
    }
    void close_requested(TopLevel id) override { add("close " + std::to_string(id)); }
    bool drop(TopLevel id, DropEvent const& e) override
    {
        add("drop " + std::to_string(id) + " " + e.font);
        return true;
    }
    void minimized_changed(TopLevel id, bool m) override
    {
        add("minimized " + std::to_string(id) + " " + std::to_string(m));
    }
    void moved(TopLevel id, Point p) override
    {
        add("moved " + std::to_string(id) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void focus_changed(TopLevel id, bool f) override { add("focus " + std::to_string(id) + " " + std::to_string(f)); }
    void screen_changed() override { add("screen changed"); }
    void connection_lost() override { add("connection lost"); }
    void clipboard_text(std::optional<std::string> const& text) override
    {
        // The quotes keep a clipboard that holds the word none apart from one that holds no text.
        add("clipboard " + (text ? "\"" + *text + "\"" : std::string("none")));
    }

private:
    void add(std::string line)
    {
        // Logged before the callback runs, so events from a nested dispatch come after the one
        // that caused them. The callback gets the local string and not the element in log, which
        // may move in memory when nested events are added.
        log.push_back(line);
        if (on_event)
            on_event(line);
    }
};

// Asks without waiting, since the timeout is 0. A result of 1 means that the descriptor is ready;
// a timeout or a failed poll gives false.
bool readable(int fd)
{
    pollfd p { fd, POLLIN, 0 };
    return poll(&p, 1, 0) == 1;
}

TEST(HeadlessEvents, DeliveredInOrderToTheResolvedWindow)
{
    HeadlessDriver driver;
    TopLevel a = shown(driver, { 0, 0, 100, 100 });
    TopLevel b = shown(driver, { 50, 50, 100, 100 });
    using Kind = PointerEvent::Kind;
    driver.inject_pointer(NoTopLevel, { Kind::Press, 1, { 60, 60 } }); // under the point: b is on top
    driver.inject_pointer(NoTopLevel, { Kind::Release, 1, { 10, 10 } }); // over a, but b got the press
    driver.inject_pointer(NoTopLevel, { Kind::Move, 0, { 500, 500 } }); // nothing there: dropped
    driver.inject_pointer(a, { Kind::Move, 0, { 70, 70 } }); // an explicit target stands
    // Must come before the key event below, which names no target and goes to whichever window has
    // the focus.
    driver.inject_focus(a, true);
    driver.inject_key(NoTopLevel, { true, 0x1E }); // to the focused window
    // The drop names no target either; 10, 10 lies in a and outside b, which starts at 50, 50.
    driver.inject_drop(NoTopLevel, { DropEvent::Kind::Font, { 10, 10 }, 0, "10.DejaVu Sans" });
    driver.inject_moved(b, { 200, 300 });
    driver.inject_minimized(a, true);
    driver.inject_close(b);
    driver.inject_connection_lost();
    // Eleven events were injected but ten lines are expected below: the move over empty screen
    // waits in the queue like the others and is dropped only at dispatch.
    EXPECT_EQ(driver.pending_events(), 11u);
    EXPECT_TRUE(readable(driver.wait_fd()));

    Recorder recorder;
    driver.dispatch_pending(recorder);
    std::string sa = std::to_string(a), sb = std::to_string(b);
    EXPECT_EQ(recorder.log,
        (std::vector<std::string> {
            "pointer " + sb + " 1 60,60",
            "pointer " + sb + " 2 10,10",
            "pointer " + sa + " 0 70,70",
            "focus " + sa + " 1",
            "key " + sa + " 30",
            "drop " + sa + " 10.DejaVu Sans",
            "moved " + sb + " 200,300",
            "minimized " + sa + " 1",
            "close " + sb,
            "connection lost",
        }));
    EXPECT_EQ(driver.info(b)->rect.x, 200) << "the window manager's move is kept";
    EXPECT_TRUE(driver.info(a)->minimized);
    EXPECT_EQ(driver.focused(), a);
    EXPECT_EQ(driver.pending_events(), 0u);
    EXPECT_FALSE(readable(driver.wait_fd())) << "nothing left to wait for";
}

TEST(HeadlessEvents, GrabTakesAllInputAndDestroyedWindowsGetNothing)
{
    HeadlessDriver driver;
    TopLevel a = shown(driver, { 0, 0, 100, 100 });
    TopLevel menu = shown(driver, { 200, 200, 50, 80 }, Role::Popup);
    // From here the menu gets everything: neither the point, which lies over a, nor the explicit
    // target a changes that. The key 0x0F appears as 15 in the log.
    driver.grab_input(menu);
    EXPECT_EQ(driver.grab(), menu);
    driver.inject_pointer(NoTopLevel, { PointerEvent::Kind::Press, 1, { 10, 10 } });
    driver.inject_pointer(a, { PointerEvent::Kind::Release, 1, { 10, 10 } });
    driver.inject_key(a, { true, 0x0F });
    Recorder recorder;
    driver.dispatch_pending(recorder);
    std::string sm = std::to_string(menu);
    EXPECT_EQ(recorder.log,
        (std::vector<std::string> { "pointer " + sm + " 1 10,10", "pointer " + sm + " 2 10,10", "key " + sm + " 15" }));

    // The grab is released first, so the next events reach the menu by their own target. They are
    // queued while the menu exists and dispatched after it is gone, so the check has to happen at
    // delivery.
    driver.release_input();
    driver.inject_close(menu);
    driver.inject_pointer(menu, { PointerEvent::Kind::Move, 0, { 210, 210 } });
    driver.destroy_top_level(menu);
    recorder.log.clear();
    driver.dispatch_pending(recorder);
    EXPECT_TRUE(recorder.log.empty()) << "events for a destroyed window are dropped";
    EXPECT_EQ(driver.grab(), NoTopLevel);
}

TEST(HeadlessEvents, NestedDispatchKeepsTheOrder)
{
    HeadlessDriver driver;
    TopLevel a = shown(driver, { 0, 0, 100, 100 });
    for (int i = 0; i < 4; ++i)
        driver.inject_pointer(a, { PointerEvent::Kind::Move, 0, { i, 0 } });
    Recorder recorder;
    bool nested = false;
    // The first event opens a modal loop, as a menu or dialog would.
    recorder.on_event = [&](std::string const&) {
        // Only the first event dispatches again. The close request joins the queue behind the
        // three moves still waiting, the inner call delivers all four, and the outer call finds
        // nothing left, so no event is lost or repeated.
        if (!nested) {
            nested = true;
            driver.inject_close(a);
            driver.dispatch_pending(recorder);
        }
    };
    driver.dispatch_pending(recorder);
    std::string sa = std::to_string(a);
    EXPECT_EQ(recorder.log,
        (std::vector<std::string> { "pointer " + sa + " 0 0,0", "pointer " + sa + " 0 1,0", "pointer " + sa + " 0 2,0",
            "pointer " + sa + " 0 3,0", "close " + sa }));
}

TEST(Headless, ClipboardFocusAndOtherScreenSizes)
{
    HeadlessDriver driver({ 640, 480 }, 120);
    EXPECT_EQ(driver.screen_size().cx, 640);
    EXPECT_EQ(driver.dpi(), 120);
    driver.set_clipboard_text("12:34 C: 1024MB\n");
    EXPECT_EQ(driver.clipboard_text(), "12:34 C: 1024MB\n");
    TopLevel a = shown(driver, { 0, 0, 10, 10 });
    // Activation takes effect at once and queues no focus event. Focus changes that come from
    // outside, as with inject_focus, are the ones reported to Events.
    driver.activate(a);
    EXPECT_EQ(driver.focused(), a);
    EXPECT_TRUE(driver.info(a)->focused);
    EXPECT_EQ(driver.pending_events(), 0u) << "the core's own calls report nothing back";
}

}
