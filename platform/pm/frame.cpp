// The frame window (WC_FRAME): its controls and client, its border, moving by the pointer,
// the system commands, and the calls that build standard windows around it.
#include "base/resource.h"
#include "base/trace.h"
#include "base/window_thread.h"
#include "pm/frame_metrics.h"
#include "pm/gpi.h"
#include "pm/internal.h"
#include "pm/pm.h"
#include "pm/sysvalue.h"

#include <algorithm>

namespace pm {

namespace {

    // One row of the table that create_controls walks. The flags field is a mask, so a single
    // matching bit is enough to ask for the control.
    struct ControlKind {
        ULONG flags; // any of these creation flags asks for the control
        PCSZ window_class;
        ULONG id;
    };

    // The last row maps three flags to one WC_MINMAX window: FCF_CLOSEBUTTON alone creates it, and
    // all three together still create just one. Which buttons it shows is decided by its style,
    // set in create_controls.
    constexpr ControlKind control_kinds[] = {
        { FCF_SYSMENU, WC_SYSMENU, FID_SYSMENU },
        { FCF_TITLEBAR, WC_TITLEBAR, FID_TITLEBAR },
        { FCF_MINBUTTON | FCF_MAXBUTTON | FCF_CLOSEBUTTON, WC_MINMAX, FID_MINMAX },
    };

    // Describes the frame for the layout arithmetic. The border comes from the creation flags, but
    // title bar, system menu and buttons come from the child windows that exist now, so a control
    // that was asked for but not created takes no space.
    frame_metrics::Parts parts_of(Window& frame)
    {
        frame_metrics::Parts parts;
        double const scale = display_scale();
        parts.border = frame_metrics::border_for(frame.frame_flags, scale);
        parts.row = frame_metrics::row_for(scale);
        parts.title_bar = child_with_id(frame, FID_TITLEBAR) != nullptr;
        parts.system_menu = child_with_id(frame, FID_SYSMENU) != nullptr;
        if (Window* minmax = child_with_id(frame, FID_MINMAX)) {
            // The button bits are read back from the control's own style, where create_controls
            // stored them when it made the control.
            ULONG buttons = frame_metrics::minmax_buttons(minmax->style);
            parts.minimize_button = buttons & frame_metrics::minmax_minimize;
            parts.close_button = buttons & frame_metrics::minmax_close;
        }
        return parts;
    }

    // Creates each control that is asked for and not yet there, so a second call with the same
    // flags adds no duplicates. A failed creation makes the result false but doesn't stop the
    // later rows.
    bool create_controls(HWND frame, ULONG flags, PCSZ title)
    {
        bool all = true;
        for (auto const& kind : control_kinds) {
            // Looked up anew in each round, because creating a control runs window procedures that
            // could destroy the frame. A pointer kept from an earlier round might then dangle.
            Window* f = window_from_handle(frame);
            if (!f || !(flags & kind.flags) || child_with_id(*f, kind.id))
                continue;
            PCSZ text = kind.id == FID_TITLEBAR ? (title ? title : f->text.c_str()) : "";
            // Without a title the text points into the frame's own string, which could change or
            // go away while the control is being created; the copy outlives the call.
            std::string copy = text;
            ULONG style = WS_VISIBLE | (kind.id == FID_MINMAX ? frame_metrics::minmax_buttons_for(flags) : 0);
            if (!WinCreateWindow(frame, kind.window_class, copy.c_str(), style, 0, 0, 0, 0, frame, HWND_TOP, kind.id,
                    nullptr, nullptr))
                all = false;
        }
        return all;
    }

    // The icon resource as the backend's image: opaque pixels from the palette, see-through ones clear.
    std::optional<display::Image> icon_image(ULONG id)
    {
        auto const* picture = static_cast<PICTURE const*>(base::find_resource(RT_POINTER, id));
        if (!picture || !picture->letters || !picture->palette || !picture->rows)
            return std::nullopt;
        display::Image image { picture->cx, picture->cy, {} };
        // Zero is a fully clear pixel, so see-through letters, letters not in the list, and the
        // rest of a null or short row need no further work.
        image.pixels.assign(static_cast<std::size_t>(picture->cx) * picture->cy, 0);
        std::string_view letters(picture->letters);
        for (int row = 0; row < picture->cy; ++row) {
            std::string_view line(picture->rows[row] ? picture->rows[row] : "");
            for (int col = 0; col < picture->cx && col < static_cast<int>(line.size()); ++col) {
                // The position of a letter in the list is also its index in the palette: with
                // letters ".X", an 'X' takes palette[1]. The palette therefore needs an entry for
                // each letter.
                auto index = letters.find(line[static_cast<std::size_t>(col)]);
                if (index == std::string_view::npos || picture->palette[index] == PICTURE_TRANSPARENT)
                    continue;
                // The top byte makes the pixel opaque: palette colour 0x00FF0000 is stored as
                // 0xFFFF0000.
                image.pixels[static_cast<std::size_t>(row) * picture->cx + col] = 0xFF000000u | picture->palette[index];
            }
        }
        return image;
    }

    void fill(HPS hps, LONG left, LONG bottom, LONG right, LONG top, LONG colour)
    {
        // Right and top are exclusive, so a line one pixel thick spans cy - 1 to cy. Empty or
        // inverted rectangles are dropped below, as on a frame with no size.
        RECTL r { left, bottom, right, top };
        if (right > left && top > bottom)
            WinFillRect(hps, &r, colour);
    }

    // A raised border: white above and to the left, dark grey below and to the right on the
    // outer ring, pale grey inside it.
    void paint_frame(HWND hwnd)
    {
        // Painting begins before the window is looked up and ends outside the check, so the two
        // calls stay paired even when the lookup fails.
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        Window* w = window_from_handle(hwnd);
        if (w) {
            LONG cx = w->cx, cy = w->cy;
            LONG border = frame_metrics::border_for(w->frame_flags, display_scale());
            fill(hps, 0, 0, cx, cy, CLR_PALEGRAY);
            // The order settles the corners: the dark lines come last and so own the bottom-left
            // and top-right pixels, where they cross the white ones.
            if (border > 1) {
                fill(hps, 0, cy - 1, cx, cy, CLR_BACKGROUND);
                fill(hps, 0, 0, 1, cy, CLR_BACKGROUND);
                fill(hps, 0, 0, cx, 1, CLR_DARKGRAY);
                fill(hps, cx - 1, 0, cx, cy, CLR_DARKGRAY);
            } else if (border == 1) {
                fill(hps, 0, cy - 1, cx, cy, CLR_NEUTRAL);
                fill(hps, 0, 0, 1, cy, CLR_NEUTRAL);
                fill(hps, 0, 0, cx, 1, CLR_NEUTRAL);
                fill(hps, cx - 1, 0, cx, cy, CLR_NEUTRAL);
            }
        }
        WinEndPaint(hps);
    }

    MRESULT system_command(HWND hwnd, USHORT command)
    {
        switch (command) {
        case SC_CLOSE:
            // Posted, not sent, so the close is handled after this command has returned and not in
            // the middle of it.
            WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
            return nullptr;
        case SC_MINIMIZE:
            // The zeros are placeholders: without SWP_MOVE or SWP_SIZE, position and size are
            // ignored.
            WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
            return nullptr;
        case SC_RESTORE:
            WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
            return nullptr;
        case SC_MOVE:
            start_tracking(hwnd, Track::Keyboard);
            return nullptr;
        default:
            return nullptr;
        }
    }

    // The client, if there is one, answers for the whole window, and its result is returned.
    // Default handling applies just to a frame without a client.
    MRESULT close_frame(HWND hwnd, MPARAM mp1, MPARAM mp2)
    {
        Window* w = window_from_handle(hwnd);
        if (Window* client = w ? frame_client(*w) : nullptr)
            return send(client->handle, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, WM_CLOSE, mp1, mp2);
    }

    MRESULT update_frame(HWND hwnd)
    {
        if (Window* w = window_from_handle(hwnd)) {
            layout_frame(*w);
            // Placing the controls can run code that destroys the frame, so the pointer is fetched
            // again before it is used.
            if ((w = window_from_handle(hwnd)))
                invalidate(*w, nullptr, true);
        }
        return MRFROMLONG(TRUE);
    }

    // Where a frame with FCF_SHELLPOSITION starts: inset from the screen's lower-left corner.
    void shell_position(HWND frame)
    {
        LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        // On a 1920 by 1080 screen this gives position 240, 135 and size 1152 by 648.
        WinSetWindowPos(frame, NULLHANDLE, cx / 8, cy / 8, cx * 3 / 5, cy * 3 / 5, SWP_MOVE | SWP_SIZE);
    }

}

// All rectangles are computed first, from the frame's size on entry. After that just the handle is
// used, since placing one control could destroy the frame or another control; whatever is no
// longer found is skipped.
void layout_frame(Window& frame)
{
    HWND hwnd = frame.handle;
    auto l = frame_metrics::layout({ frame.cx, frame.cy }, parts_of(frame));
    auto place = [&](ULONG id, RECTL const& r) {
        Window* f = window_from_handle(hwnd);
        Window* c = f ? child_with_id(*f, id) : nullptr;
        if (c)
            set_window_pos(
                *c, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
    };
    place(FID_SYSMENU, l.system_menu);
    place(FID_TITLEBAR, l.title_bar);
    place(FID_MINMAX, l.minmax);
    place(FID_CLIENT, l.client);
}

MRESULT frame_procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT:
        paint_frame(hwnd);
        return nullptr;
    case WM_ADJUSTFRAMEPOS:
        return MRFROMLONG(TRUE);
    case WM_TRACKFRAME:
        // TF_MOVE consists of several bits, one for each side, and all must be set. A request to
        // drag a single border, such as TF_LEFT, is refused with FALSE.
        if ((LONGFROMMP(mp1) & TF_MOVE) != TF_MOVE)
            return MRFROMLONG(FALSE);
        start_tracking(hwnd, Track::Pointer);
        return MRFROMLONG(TRUE);
    case WM_SYSCOMMAND:
        return system_command(hwnd, SHORT1FROMMP(mp1));
    case WM_CLOSE:
        return close_frame(hwnd, mp1, mp2);
    case WM_UPDATEFRAME:
        return update_frame(hwnd);
    case WM_MINMAXFRAME:
        return MRFROMLONG(FALSE);
    case wm_place_on_monitor:
        place_on_monitor(hwnd);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void register_frame_class() { register_class(WC_FRAME, frame_procedure, 0, 2 * sizeof(void*)); }

}

using namespace pm;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
    ULONG styleClient, HMODULE hmod, ULONG idResources, HWND* phwndClient)
{
    if (!base::window_thread_only("WinCreateStdWindow"))
        return NULLHANDLE;
    ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
    FRAMECDATA data { sizeof(FRAMECDATA), flags, static_cast<USHORT>(hmod), static_cast<USHORT>(idResources) };
    HWND frame = WinCreateWindow(
        hwndParent, WC_FRAME, pszTitle, flStyle, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, idResources, &data, nullptr);
    // Cleared before the first exit that follows, so the caller reads a null handle if the frame
    // fails or no client class is given.
    if (phwndClient)
        *phwndClient = NULLHANDLE;
    if (!frame)
        return NULLHANDLE;
    if (flags & FCF_ICON) {
        if (auto image = icon_image(idResources)) {
            Window* w = window_from_handle(frame);
            w->icon = std::move(image);
            // The image stays with the window in either case; the driver is told just when the
            // frame has a top-level window of its own.
            if (w->top_level)
                driver()->set_icon(w->top_level, *w->icon);
        }
    }
    create_controls(frame, flags, pszTitle);
    if (flags & FCF_SHELLPOSITION)
        shell_position(frame);
    // Runs after the controls exist and the shell position is set, because the layout depends on
    // both.
    if (Window* w = window_from_handle(frame))
        layout_frame(*w);
    if (pszClientClass && *pszClientClass) {
        Window* w = window_from_handle(frame);
        auto client = frame_metrics::layout({ w->cx, w->cy }, parts_of(*w)).client;
        // The client is created last, directly in the rectangle the controls leave free, and at
        // the bottom of the z-order beneath them. FID_CLIENT is the id by which layout_frame finds
        // it later.
        HWND hwndClient = WinCreateWindow(frame, pszClientClass, nullptr, styleClient | WS_VISIBLE, client.xLeft,
            client.yBottom, client.xRight - client.xLeft, client.yTop - client.yBottom, frame, HWND_BOTTOM, FID_CLIENT,
            nullptr, nullptr);
        if (phwndClient)
            *phwndClient = hwndClient;
    }
    // Creating the controls or the client may have destroyed the frame, so its handle is checked
    // before it is handed out.
    return WinIsWindow(NULLHANDLE, frame) ? frame : NULLHANDLE;
}

// fClient TRUE: *prcl is a frame rectangle, and becomes its client's; FALSE the other way
// round. Either way for the controls the frame has at this moment.
BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient)
{
    Window* w = window_from_handle(hwndFrame);
    // On failure the caller's rectangle is left untouched.
    if (!w || !w->is_frame || !prcl)
        return FALSE;
    auto parts = parts_of(*w);
    *prcl = fClient ? frame_metrics::client_from_frame(*prcl, parts) : frame_metrics::frame_from_client(*prcl, parts);
    return TRUE;
}

// Creates the controls the flags ask for that the frame lacks; WM_UPDATEFRAME places them.
BOOL WinCreateFrameControls(HWND hwndFrame, PFRAMECDATA pfcdata, PCSZ pszTitle)
{
    if (!base::window_thread_only("WinCreateFrameControls"))
        return FALSE;
    Window* w = window_from_handle(hwndFrame);
    if (!w || !w->is_frame || !pfcdata)
        return FALSE;
    // The caller's flags choose the controls but are not stored in the frame here, so the border
    // keeps following the frame's existing flags.
    return create_controls(hwndFrame, pfcdata->flCreateFlags, pszTitle) ? TRUE : FALSE;
}
