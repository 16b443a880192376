// The Wayland backend's inside: one connection, the compositor's globals and the top-level
// surfaces it made. Only files in this folder include it.
//
// The bar's frame is a layer surface anchored to the top-left corner of its output: its
// margins are its position. Menus are xdg popups of it. Dialogs and message boxes are xdg
// toplevels, placed by the compositor; their screen position is taken to be the one the core
// gave them, so that the core's screen coordinates stay consistent inside the window.
#pragma once

#include "display/driver.h"

#include <cstdint>
#include <fractional-scale-v1-client.h>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <viewporter-client.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <wlr-layer-shell-unstable-v1-client.h>
#include <xdg-activation-v1-client.h>
#include <xdg-output-unstable-v1-client.h>
#include <xdg-shell-client.h>
#include <xkbcommon/xkbcommon.h>

namespace display::wayland {

class Backend;

// What a per-surface listener gets: the backend and the window's handle.
struct Link {
    Backend* backend { nullptr };
    TopLevel handle { NoTopLevel };
};

// One shared-memory buffer. The core draws into the window's own cairo surface; a commit
// copies into a buffer the compositor does not hold what changed since that buffer was last
// sent, so a buffer never changes while it is on the screen.
struct Buffer {
    wl_buffer* buffer { nullptr };
    void* data { nullptr };
    std::size_t size { 0 };
    int cx { 0 };
    int cy { 0 };
    int stride { 0 };
    bool busy { false };
    std::vector<Rect> stale; // buffer coordinates: top-left origin, y downward
};

// An output as its listeners see it: kept at one address for its life.
struct Output {
    Backend* backend { nullptr };
    std::uint32_t name { 0 };
    wl_output* output { nullptr };
    zxdg_output_v1* xdg { nullptr };
    Rect layout; // compositor layout coordinates (top-left origin), logical pixels
    int scale { 1 };
    int preferred120 { 0 }; // fractional-scale's word for a surface on it, in 120ths; 0 unheard
    int transform { WL_OUTPUT_TRANSFORM_NORMAL };
    int mode_cx { 0 };
    int mode_cy { 0 };
    bool logical_known { false }; // xdg-output said
};

// A drag over one of the windows: its offer, the readable type accepted and the last
// position; after the drop, the pipe its data comes through (drop.cpp).
struct Drag {
    wl_data_offer* offer { nullptr };
    TopLevel target { NoTopLevel };
    char const* type { nullptr };
    std::uint32_t action { 0 }; // what the compositor settled on with the source
    Point at; // PM screen coordinates
    int fd { -1 };
    int deadline { -1 }; // a timer: a source that writes no end by then is given up
    std::string data;
};

struct TopWindow {
    std::unique_ptr<Link> link;
    Role role { Role::Frame };
    Rect rect; // PM screen rectangle as last placed
    TopLevel owner { NoTopLevel };
    std::string title;
    cairo_surface_t* surface { nullptr };

    wl_surface* wl { nullptr };
    zwlr_layer_surface_v1* layer { nullptr };
    xdg_surface* xdg { nullptr };
    xdg_toplevel* toplevel { nullptr };
    xdg_popup* popup { nullptr };
    Point parent_origin; // a popup's: its owner's layout position when it was made
    wl_output* output { nullptr }; // the layer surface's output
    wp_viewport* viewport { nullptr };
    wp_fractional_scale_v1* fractional { nullptr };

    bool shown { false };
    bool role_made { false }; // the initial commit went out; a configure is awaited
    bool configured { false };
    bool attached { false }; // a buffer is on the surface
    bool keep_above { false };
    bool minimized { false }; // asked of the compositor, not yet seen back
    bool focusable { true };
    bool properties_dirty { false }; // size, margins, layer or interactivity to send
    std::uint32_t configure_serial { 0 };
    bool ack_pending { false };
    wl_callback* frame { nullptr };
    std::vector<Rect> damage; // buffer coordinates, for the next commit
    std::vector<Buffer> buffers;
    Buffer* front { nullptr }; // the buffer last attached: what the screen shows
    Point origin; // layout position of the top-left corner as last committed
};

class Backend final : public Driver {
public:
    explicit Backend(wl_display*);
    ~Backend() override;
    bool init();

    Size screen_size() const override;
    double dpi() const override { return 96.0 * m_scale120 / 120.0; }
    std::vector<Rect> monitors() const override;

    TopLevel create_top_level(TopLevelSpec const&) override;
    void destroy_top_level(TopLevel) override;
    void place(TopLevel, Rect) override;
    void show(TopLevel, bool visible) override;
    void raise(TopLevel) override { }
    void minimize(TopLevel) override;
    void restore(TopLevel) override;
    void set_title(TopLevel, std::string const&) override;
    void set_icon(TopLevel, Image const&) override { }
    void set_keep_above(TopLevel, bool) override;
    void activate(TopLevel) override;
    void set_focusable(TopLevel, bool) override;

    cairo_surface_t* surface(TopLevel) override;
    void flush(TopLevel, std::span<Rect const> damage) override;

    void grab_input(TopLevel handle) override { m_grab = handle; }
    void release_input() override { m_grab = NoTopLevel; }

    void set_clipboard_text(std::string const& utf8) override;
    void request_clipboard_text() override;

    int wait_fd() const override { return m_epoll; }
    void dispatch_pending(Events&) override;
    bool events_waiting() const override;
    void before_wait() override;

    // Listeners (connection.cpp, toplevel.cpp, input.cpp).
    void global(wl_registry*, std::uint32_t name, char const* interface, std::uint32_t version);
    void global_remove(std::uint32_t name);
    void output_changed();
    void preferred_scale(TopLevel, std::uint32_t scale120);
    void configured(TopLevel, std::uint32_t serial);
    void frame_done(TopLevel);
    void close_requested(TopLevel);
    void popup_placed(TopLevel, Point offset);
    void popup_dismissed(TopLevel);
    void seat_capabilities(std::uint32_t capabilities);
    void pointer_enter(wl_surface*, double x, double y);
    void set_arrow(std::uint32_t serial);
    void pointer_leave();
    void pointer_motion(std::uint32_t time, double x, double y);
    void pointer_button(std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state);
    void keyboard_keymap(std::uint32_t format, int fd, std::uint32_t size);
    void keyboard_enter(wl_surface*);
    void keyboard_leave();
    void keyboard_key(std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state);
    void keyboard_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    void keyboard_repeat_info(std::int32_t rate, std::int32_t delay);

    // selection.cpp
    void new_offer(wl_data_offer*);
    void offer_type(wl_data_offer*, char const* mime);
    void selection_offer(wl_data_offer*);
    void offer_action(wl_data_offer*, std::uint32_t action);
    void send_clipboard(char const* mime, int fd);
    void source_cancelled(wl_data_source*);

    // activation.cpp
    void activation_token(xdg_activation_token_v1*, char const* token);
    // drop.cpp
    void drag_enter(std::uint32_t serial, wl_surface*, double x, double y, wl_data_offer*);
    void drag_motion(double x, double y);
    void drag_leave();
    void drag_drop();

    xdg_wm_base* wm_base() const { return m_wm_base; }

private:
    // connection.cpp
    void lost();
    void destroy_globals(); // proxies only: what the compositor holds goes with the connection
    void add_output(std::uint32_t name, std::uint32_t version);
    void bind_xdg_output(Output&);
    Output const* output_for(Rect const& pm_rect) const;
    Point layout_origin(Rect const& pm_rect) const;
    TopWindow* lookup(TopLevel);
    TopLevel handle_of(wl_surface*) const;

    // toplevel.cpp
    void make_role(TopWindow&);
    bool moved_to_other_output(TopWindow const&) const;
    void make_popup(TopWindow&, TopWindow& owner);
    void drop_role(TopWindow&);
    void send_properties(TopWindow&);
    std::uint32_t layer_of(TopWindow const&) const;
    void came_back(TopLevel);
    std::uint32_t interactivity_of(TopWindow const&) const;

    // scale.cpp
    int scale120_of(Output const&) const;
    void update_scale();
    Rect pm_extent(Output const&) const;
    int to_pm(int logical) const;
    int to_layout(int pm) const;
    int pixel_step() const;
    Size logical_size(TopWindow const&) const;
    Size buffer_size(TopWindow const&) const;
    void make_scaler(TopWindow&);
    void drop_scaler(TopWindow&);
    void send_scale(TopWindow&, Buffer const&);

    // surface.cpp
    bool make_surface(TopWindow&, int cx, int cy);
    Buffer* free_buffer(TopWindow&);
    void free_buffers(TopWindow&);
    void commit(TopWindow&);

    // selection.cpp
    void init_data_device();
    void forget_offer(wl_data_offer*);
    void read_paste();
    void end_paste();

    // activation.cpp
    void drop_activations();
    // drop.cpp
    void read_drop();
    void end_drop();
    void deliver_drop(Drag&, bool complete);

    // input.cpp
    void listen_to_seat();
    void release_pointer();
    void release_keyboard();
    Point pm_point(TopLevel, double x, double y);
    TopLevel input_target(TopLevel handle) const { return m_grab != NoTopLevel ? m_grab : handle; }
    unsigned modifiers() const;
    void emit_key(std::uint32_t key, bool down, std::uint32_t time);
    void arm_repeat(std::uint32_t key, std::uint32_t time);
    void stop_repeat();
    void repeat_due();

    wl_display* m_display;
    wl_registry* m_registry { nullptr };
    wl_compositor* m_compositor { nullptr };
    wl_shm* m_shm { nullptr };
    wl_seat* m_seat { nullptr };
    xdg_wm_base* m_wm_base { nullptr };
    zwlr_layer_shell_v1* m_layer_shell { nullptr };
    std::uint32_t m_layer_shell_version { 0 };
    zxdg_output_manager_v1* m_output_manager { nullptr };
    wp_viewporter* m_viewporter { nullptr };
    wp_fractional_scale_manager_v1* m_fractional_manager { nullptr };
    std::list<Output> m_outputs;
    int m_scale120 { 120 }; // what PM pixels are: output pixels at this scale, in 120ths
    bool m_initialized { false };

    int m_epoll { -1 };
    int m_repeat_timer { -1 };
    bool m_lost { false };
    bool m_lost_reported { false };
    Events* m_events { nullptr };
    bool m_screen_changed { false };
    std::vector<TopLevel> m_not_minimized; // frames asked to minimise, told they stay

    std::map<TopLevel, TopWindow> m_windows;
    TopLevel m_next_handle { 1 };
    TopLevel m_grab { NoTopLevel };

    wl_pointer* m_pointer { nullptr };
    wl_cursor_theme* m_cursor_theme { nullptr };
    wl_surface* m_cursor_surface { nullptr };
    int m_cursor_scale { 1 }; // the theme's
    TopLevel m_pointer_focus { NoTopLevel };
    Point m_pointer_at; // PM screen coordinates of the last position
    unsigned m_buttons { 0 }; // held, PM numbering as bits
    TopLevel m_pressed_on { NoTopLevel }; // the surface that the first held button went down on
    Point m_press_origin; // its layout position then
    std::uint32_t m_last_serial { 0 };

    wl_keyboard* m_keyboard { nullptr };
    xkb_context* m_xkb { nullptr };
    xkb_keymap* m_keymap { nullptr };
    xkb_state* m_xkb_state { nullptr };
    TopLevel m_keyboard_focus { NoTopLevel };
    std::int32_t m_repeat_rate { 25 };
    std::int32_t m_repeat_delay { 600 };
    std::uint32_t m_repeat_key { 0 };
    std::uint32_t m_repeat_time { 0 };

    xdg_activation_v1* m_activation { nullptr };
    std::map<xdg_activation_token_v1*, TopLevel> m_activations; // asked for, not yet issued

    wl_data_device_manager* m_data_manager { nullptr };
    wl_data_device* m_data_device { nullptr };
    wl_data_source* m_source { nullptr }; // ours, while it holds the selection
    std::map<wl_data_offer*, std::vector<std::string>> m_offers; // each offer's types
    wl_data_offer* m_selection { nullptr };
    Drag m_drag; // over a window now
    Drag m_drop; // dropped, its data on the way
    int m_paste_fd { -1 };
    bool m_paste_latin1 { false };
    std::string m_paste;
    std::string m_clipboard;
    bool m_clipboard_owned { false };
    std::optional<std::optional<std::string>> m_clipboard_answer;
};

}
