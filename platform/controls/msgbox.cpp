// WinMessageBox: a modal box with an icon, a text and its buttons, in a frame of its own.
// Not implemented: MB_YESNO and the other button sets, MB_ICONQUESTION/EXCLAMATION/ASTERISK
// pictures (they show no icon), MB_SYSTEMMODAL, MB_HELP, word wrapping of long lines.
//
// The box is a dialog run by WinProcessDlg, so the program's windows go on getting their
// messages (timers included) while the owner's frame is disabled, and its keys are the dialog
// manager's: Enter presses the focused or the default button, Esc is Cancel (or OK when the
// box has no Cancel). A call from another thread is shown by the window thread, and the caller
// waits for the answer (MBID_ERROR when the program ends first).
#include "controls/common.h"
#include "controls/controls.h"
#include "controls/register.h"
#include "gpi/fonts.h"
#include "pm/pm.h"
#include "pm/sysvalue.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace controls {
namespace {

    constexpr char box_font[] = "9.WarpSans";

    constexpr LONG margin = 14;
    constexpr LONG icon_size = 32;
    constexpr LONG gap = 14; // between the icon and the text, and above the buttons
    constexpr LONG button_cy = 26;
    constexpr LONG button_min_cx = 76;
    constexpr LONG button_gap = 10;

    struct ButtonDef {
        ULONG id;
        PCSZ text;
    };
    constexpr ButtonDef ok_buttons[] = { { MBID_OK, "OK" } };
    constexpr ButtonDef ok_cancel_buttons[] = { { MBID_OK, "OK" }, { MBID_CANCEL, "Cancel" } };

    std::vector<ButtonDef> buttons_for(ULONG style)
    {
        if ((style & 0x000F) == MB_OKCANCEL)
            return { std::begin(ok_cancel_buttons), std::end(ok_cancel_buttons) };
        return { std::begin(ok_buttons), std::end(ok_buttons) };
    }

    // The box's dialog procedure: a button's command ends the box with the button's id, and
    // DID_CANCEL (Esc, closing) ends a box without Cancel as OK.
    MRESULT BoxDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
    {
        if (msg == WM_COMMAND) {
            ULONG id = SHORT1FROMMP(mp1);
            if (id == DID_CANCEL && !WinWindowFromID(hwnd, MBID_CANCEL))
                id = MBID_OK;
            WinDismissDlg(hwnd, id);
            return nullptr;
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }

    // The top-level window a window belongs to: its ancestor just below the desktop.
    HWND top_level_of(HWND hwnd)
    {
        if (!hwnd || hwnd == HWND_DESKTOP)
            return NULLHANDLE;
        for (;;) {
            HWND parent = WinQueryWindow(hwnd, QW_PARENT);
            if (!parent || parent == HWND_DESKTOP || !WinQueryWindow(parent, QW_PARENT))
                return hwnd;
            hwnd = parent;
        }
    }

    std::vector<std::string> split_lines(PCSZ text)
    {
        std::vector<std::string> lines(1);
        for (char const* p = text ? text : ""; *p; ++p) {
            if (*p == '\n')
                lines.emplace_back();
            else if (*p != '\r')
                lines.back() += *p;
        }
        return lines;
    }

    struct Layout {
        SIZEL client;
        RECTL icon;
        RECTL text;
        std::vector<RECTL> buttons;
    };

    Layout lay_out(HWND frame, std::vector<std::string> const& lines, size_t button_count, bool with_icon)
    {
        // The box's spaces are those of the 96-dpi look, grown with the display.
        auto const px = [](LONG pixels) { return pm::scaled(pixels, pm::display_scale()); };
        HPS hps = WinGetPS(frame);
        LONG line_cy = text_height(hps) + 2;
        LONG text_cx = 0;
        for (auto const& l : lines)
            text_cx = std::max(text_cx, text_width(hps, l));
        LONG button_cx = std::max(px(button_min_cx), text_width(hps, "Cancel") + 24);
        WinReleasePS(hps);

        LONG text_cy = line_cy * static_cast<LONG>(lines.size());
        LONG content_cy = std::max(with_icon ? px(icon_size) : 0, text_cy);
        LONG text_x = px(margin) + (with_icon ? px(icon_size) + px(gap) : 0);
        LONG buttons_cx
            = static_cast<LONG>(button_count) * button_cx + static_cast<LONG>(button_count - 1) * px(button_gap);
        LONG cx = std::max(text_x + text_cx + px(margin) + 6, buttons_cx + 2 * px(margin));
        LONG cy = px(margin) + content_cy + px(gap) + px(button_cy) + px(margin) - 2;

        Layout layout;
        layout.client = { cx, cy };
        LONG content_top = cy - px(margin);
        LONG content_mid = content_top - content_cy / 2;
        layout.icon = { px(margin), content_mid - px(icon_size) / 2, px(margin) + px(icon_size),
            content_mid + px(icon_size) / 2 };
        layout.text
            = { text_x, content_mid - text_cy / 2 - 1, cx - px(margin), content_mid + text_cy - text_cy / 2 + 1 };
        LONG x = (cx - buttons_cx) / 2;
        for (size_t i = 0; i < button_count; ++i) {
            layout.buttons.push_back({ x, px(margin) - 2, x + button_cx, px(margin) - 2 + px(button_cy) });
            x += button_cx + px(button_gap);
        }
        return layout;
    }

    // The controls stand in the frame itself, above its border and below its title bar.
    HWND create_item(HWND frame, POINTL offset, PCSZ cls, PCSZ text, ULONG style, RECTL const& r, ULONG id)
    {
        return WinCreateWindow(frame, cls, text, style | WS_VISIBLE, offset.x + r.xLeft, offset.y + r.yBottom, width(r),
            height(r), frame, HWND_BOTTOM, id, nullptr, nullptr);
    }

    HWND build(HWND owner_frame, PCSZ text, PCSZ caption, ULONG id, ULONG style)
    {
        FRAMECDATA fcd { sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_DLGBORDER, 0, 0 };
        HWND frame = WinCreateWindow(
            HWND_DESKTOP, WC_FRAME, caption ? caption : "", 0, 0, 0, 1, 1, owner_frame, HWND_TOP, id, &fcd, nullptr);
        if (!frame)
            return NULLHANDLE;
        // The public calls cannot say what kind of backend window a frame becomes.
        pm::set_role(frame, display::Role::MessageBox);
        pm::make_dialog(frame, BoxDlgProc);
        default_font(frame, box_font);
        WinCreateFrameControls(frame, &fcd, caption ? caption : "");

        auto lines = split_lines(text);
        auto buttons = buttons_for(style);
        bool with_icon = (style & 0x00F0) == MB_ICONHAND;
        Layout layout = lay_out(frame, lines, buttons.size(), with_icon);
        SIZEL size = frame_size(frame, layout.client);
        POINTL offset = client_offset(frame, size);
        if (with_icon) {
            auto name = "#" + std::to_string(SYSICON_ERROR);
            create_item(frame, offset, WC_STATIC, name.c_str(), SS_ICON, layout.icon, 0xFFFF);
        }
        create_item(frame, offset, WC_STATIC, text ? text : "", SS_TEXT | DT_LEFT | DT_VCENTER, layout.text, 0xFFFF);
        for (size_t i = 0; i < buttons.size(); ++i) {
            ULONG bstyle = BS_PUSHBUTTON | WS_TABSTOP | (i == 0 ? BS_DEFAULT : 0);
            create_item(frame, offset, WC_BUTTON, buttons[i].text, bstyle, layout.buttons[i], buttons[i].id);
        }

        LONG x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - size.cx) / 2;
        LONG y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - size.cy) / 2;
        WinSetWindowPos(frame, HWND_TOP, x, y, size.cx, size.cy, SWP_MOVE | SWP_SIZE);
        WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);
        return frame;
    }

    ULONG run_box(HWND owner, PCSZ text, PCSZ caption, ULONG id, ULONG style)
    {
        HWND frame = build(top_level_of(owner), text, caption, id, style);
        if (!frame)
            return MBID_ERROR;
        ULONG result = WinProcessDlg(frame);
        WinDestroyWindow(frame);
        return result == DID_ERROR ? MBID_ERROR : result;
    }

}

}

void controls::preload_message_box()
{
    gpi::keep_font(box_font);
    gpi::keep_font(title_bar_font);
}

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle)
{
    // No display can show it: answered at once, as if dismissed, with its text on stderr.
    if (pm::display_lost()) {
        std::fprintf(stderr, "orvel: %s: %s\n", pszCaption ? pszCaption : "", pszText ? pszText : "");
        return (flStyle & 0x000F) == MB_OKCANCEL ? MBID_CANCEL : MBID_OK;
    }
    // The texts are read on the window thread while the caller waits, so they stay valid.
    ULONG result = MBID_ERROR;
    pm::call_on_window_thread([&] { result = controls::run_box(hwndOwner, pszText, pszCaption, idWindow, flStyle); });
    return result;
}
