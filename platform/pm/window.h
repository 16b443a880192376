// The window record and the tree of windows: handles, classes, parents, owners, z-order.
#pragma once

#include "display/driver.h"
#include "pm/win.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pm {

struct WindowClass {
    std::string name;
    PFNWP procedure { nullptr };
    ULONG style { 0 };
    ULONG window_data { 0 };
};

struct PresParam {
    ULONG id { 0 };
    std::vector<BYTE> value;
};

struct DialogState {
    bool dismissed { false };
    ULONG result { DID_ERROR };
    HWND focus_before { NULLHANDLE }; // where the focus was when the dialog was loaded
    HWND first_focus { NULLHANDLE }; // what WM_INITDLG's rule gives the focus to once shown
};

struct Window {
    HWND handle { NULLHANDLE };
    Window* parent { nullptr };
    HWND owner { NULLHANDLE };
    std::vector<Window*> children; // z-order, topmost first
    ULONG id { 0 };
    WindowClass const* window_class { nullptr };
    ULONG style { 0 };
    PFNWP procedure { nullptr };
    std::vector<BYTE> words;
    std::string text;
    std::vector<PresParam> params;
    LONG x { 0 }, y { 0 }, cx { 0 }, cy { 0 }; // relative to the parent
    std::vector<RECTL> invalid; // window coordinates, disjoint
    bool destroying { false };
    // What a control that draws less than its rectangle draws (window coordinates; it may
    // reach past the window where its text wants more room): only that part of the window
    // shows and hides what lies below, and the dialog manager fits the control to it.
    std::optional<RECTL> content;
    LONG content_leading { 0 }; // its top rows that others may cover: a text's room for accents

    // Top-level windows (children of the desktop).
    display::TopLevel top_level { display::NoTopLevel };
    std::optional<display::Role> role;
    bool mapped { false }; // the backend was told to show it
    bool minimized { false };
    std::optional<display::Image> icon;
    bool keep_above { false }; // the window manager is asked to keep it above others

    // Frames.
    bool is_frame { false };
    ULONG frame_flags { 0 };

    std::optional<DialogState> dialog;

    bool visible() const { return style & WS_VISIBLE; }
    bool enabled() const { return !(style & WS_DISABLED); }
    RECTL rect() const { return { 0, 0, cx, cy }; }
};

Window* window_from_handle(HWND hwnd); // nullptr for bad handles and windows being freed
Window& desktop();
bool is_desktop(Window const& window);
// A child of the desktop: it has a backend window of its own.
bool is_top_level(Window const& window);
// The top-level window that holds this one, or nullptr (object windows).
Window* top_level_window(Window& window);
// Whether this window and all its ancestors are visible.
bool is_showing(Window const& window);
bool is_descendant(Window const& window, Window const& ancestor); // or the same
// Lower-left corner in the top-level's coordinates, and on the screen.
POINTL origin_in_top_level(Window const& window);
POINTL screen_origin(Window const& window);
Window* child_with_id(Window& parent, ULONG id);
Window* frame_client(Window& frame);

WindowClass const* find_class(PCSZ name);
void register_class(PCSZ name, PFNWP procedure, ULONG style, ULONG window_data);

// Every window below the roots, parents before children.
std::vector<HWND> all_windows();
// Windows created so far with FCF_TASKLIST, oldest first (destroyed ones drop out).
HWND first_window_list_frame();
void note_window_list_frame(HWND frame);

void reset_windows();
void set_z_order(Window& window, HWND behind);

}
