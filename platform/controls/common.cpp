// Helpers shared by the built-in controls.
#include "controls/common.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace controls {

// Commands are posted, so they reach the owner after the caller has gone on. Control notices are
// sent: the owner handles them before this returns, and may have changed or destroyed the control
// by then. Only control notices use hwnd, and they ignore source.
void notify_owner(HWND hwnd, HWND owner, Notice notice, USHORT code, USHORT source)
{
    if (!owner)
        return;
    switch (notice) {
    case Notice::Command:
        WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(code), MPFROM2SHORT(source, TRUE));
        break;
    case Notice::SysCommand:
        WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(code), MPFROM2SHORT(source, TRUE));
        break;
    case Notice::Control: {
        auto id = WinQueryWindowUShort(hwnd, QWS_ID);
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(hwnd));
        break;
    }
    }
}

std::optional<ULONG> resource_number(std::string_view text)
{
    if (text.size() < 2 || text[0] != '#')
        return std::nullopt;
    ULONG n = 0;
    for (char c : text.substr(1)) {
        // Testing n before the multiplication keeps it below 655360, so a long run of digits
        // cannot overflow it.
        if (c < '0' || c > '9' || n > 0xFFFF)
            return std::nullopt;
        n = n * 10 + static_cast<ULONG>(c - '0');
    }
    // The loop tests n only before adding a digit, so "#65536" gets through it and is turned down
    // here.
    if (n > 0xFFFF)
        return std::nullopt;
    return n;
}

std::string window_text(HWND hwnd)
{
    char buffer[512] = {};
    LONG n = WinQueryWindowText(hwnd, sizeof buffer, buffer);
    // When no length comes back, the zeroed buffer still yields a valid string, empty if nothing
    // was written.
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : std::strlen(buffer));
}

void query_text_params(HWND hwnd, WNDPARAMS& params)
{
    std::string text = window_text(hwnd);
    ULONG room = params.cchText;
    if (params.fsStatus & WPM_TEXT && params.pszText && room > 0) {
        // One byte of the caller's buffer is kept for the terminator.
        size_t n = std::min<size_t>(text.size(), room - 1);
        std::memcpy(params.pszText, text.data(), n);
        params.pszText[n] = '\0';
    }
    // This reports the full length, not the copied one: with 20 characters and room for 10, the
    // caller gets 9 and a count of 20. It must come after the copy, since cchText is also the
    // buffer size on input.
    if (params.fsStatus & WPM_CCHTEXT)
        params.cchText = static_cast<ULONG>(text.size());
}

void set_text_params(HWND hwnd, WNDPARAMS const& params)
{
    if (!(params.fsStatus & WPM_TEXT) || !params.pszText)
        return;
    // With WPM_CCHTEXT the count sets the length, so the caller's text need not end in a null;
    // without it, it must.
    std::string text
        = (params.fsStatus & WPM_CCHTEXT) ? std::string(params.pszText, params.cchText) : std::string(params.pszText);
    // WinSetWindowText stores the text and tells the window again, with the same text.
    if (text != window_text(hwnd))
        WinSetWindowText(hwnd, text.c_str());
}

MRESULT text_params(HWND hwnd, ULONG msg, MPARAM mp1)
{
    auto* params = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
    if (!params)
        return MRFROMLONG(FALSE);
    // Any message other than WM_QUERYWINDOWPARAMS is taken as a set, so callers should pass only
    // the two window parameter messages.
    if (msg == WM_QUERYWINDOWPARAMS)
        query_text_params(hwnd, *params);
    else
        set_text_params(hwnd, *params);
    return MRFROMLONG(TRUE);
}

LONG colour_param(HWND hwnd, ULONG id, LONG fallback)
{
    ULONG found = 0;
    LONG value = 0;
    // The value counts only if its size and id both match. QPF_NOINHERIT keeps an owner's colour
    // from being taken for the control's own.
    if (WinQueryPresParam(hwnd, id, 0, &found, sizeof value, &value, QPF_NOINHERIT) == sizeof value && found == id)
        return value;
    return fallback;
}

// Sets the font only when the window has none of its own, so a font chosen earlier is kept. The
// length passed includes the terminator.
void default_font(HWND hwnd, char const* font)
{
    ULONG found = 0;
    char buffer[80];
    if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof buffer, buffer, QPF_NOINHERIT) && found)
        return;
    WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(font) + 1), const_cast<char*>(font));
}

LONG text_width(HPS hps, std::string_view text)
{
    if (text.empty())
        return 0;
    POINTL box[TXTBOX_COUNT] = {};
    if (!GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.data(), TXTBOX_COUNT, box))
        return 0;
    // The concatenation point is where a following string would start, so the width includes
    // trailing spaces, which the ink's box would not.
    return box[TXTBOX_CONCAT].x;
}

LONG text_height(HPS hps)
{
    FONTMETRICS fm {};
    if (!GpiQueryFontMetrics(hps, sizeof fm, &fm))
        return 12;
    return fm.lMaxAscender + fm.lMaxDescender;
}

void fill(HPS hps, RECTL const& r, LONG colour)
{
    // Empty and inverted rectangles are dropped here, so drawing code can shrink a rectangle past
    // nothing without checking it.
    if (r.xRight > r.xLeft && r.yTop > r.yBottom)
        WinFillRect(hps, &r, colour);
}

// Both end points are painted, in either order. The added 1 makes up for the fill leaving out its
// right and top edges: from x 3 to x 3 is one pixel wide.
void line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG colour)
{
    // Lines are drawn as one-pixel fills, so that both ends are exact whatever the pen.
    RECTL r { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1 };
    fill(hps, r, colour);
}

// The bottom and right edges are drawn last, so their colour takes the bottom-left and top-right
// corners.
void frame_edges(HPS hps, RECTL const& r, LONG top_left, LONG bottom_right)
{
    LONG right = r.xRight - 1;
    LONG top = r.yTop - 1;
    line(hps, r.xLeft, top, right, top, top_left);
    line(hps, r.xLeft, r.yBottom, r.xLeft, top, top_left);
    line(hps, r.xLeft, r.yBottom, right, r.yBottom, bottom_right);
    line(hps, right, r.yBottom, right, top, bottom_right);
}

// The look is two nested one-pixel frames, so content must be inset by 2 to stay clear of it.
void bevel(HPS hps, RECTL const& r, Bevel look)
{
    if (look == Bevel::Raised) {
        frame_edges(hps, r, colour_white, colour_black);
        frame_edges(hps, inset(r, 1), colour_face, colour_shadow);
    } else {
        frame_edges(hps, r, colour_shadow, colour_white);
        frame_edges(hps, inset(r, 1), colour_black, colour_face);
    }
}

// Two one-pixel frames, offset diagonally by one pixel, both stay inside r. The dark one goes last
// so that it wins where they cross.
void etched_frame(HPS hps, RECTL const& r)
{
    RECTL outer { r.xLeft, r.yBottom + 1, r.xRight - 1, r.yTop };
    RECTL inner { r.xLeft + 1, r.yBottom, r.xRight, r.yTop - 1 };
    frame_edges(hps, inner, colour_white, colour_white);
    frame_edges(hps, outer, colour_shadow, colour_shadow);
}

void focus_mark(HPS hps, RECTL const& r)
{
    LONG right = r.xRight - 1, top = r.yTop - 1;
    for (LONG x = r.xLeft; x <= right; x += 2) {
        fill(hps, { x, r.yBottom, x + 1, r.yBottom + 1 }, colour_black);
        fill(hps, { x, top, x + 1, top + 1 }, colour_black);
    }
    for (LONG y = r.yBottom; y <= top; y += 2) {
        fill(hps, { r.xLeft, y, r.xLeft + 1, y + 1 }, colour_black);
        fill(hps, { right, y, right + 1, y + 1 }, colour_black);
    }
}

// Covers rows y and y - 1, and x1 is included, unlike the right edge of a rectangle.
void etched_hline(HPS hps, LONG x0, LONG x1, LONG y)
{
    line(hps, x0, y, x1, y, colour_shadow);
    line(hps, x0, y - 1, x1, y - 1, colour_white);
}

void draw_picture(HPS hps, PICTURE const& picture, LONG x, LONG y)
{
    if (!picture.letters || !picture.palette || !picture.rows)
        return;
    size_t const letters = std::strlen(picture.letters);
    // Colours are looked up once per letter, not per pixel. The palette must have an entry for
    // each letter, in the same order; -1000 marks a transparent one.
    std::vector<LONG> index(letters);
    for (size_t i = 0; i < letters; ++i)
        index[i] = picture.palette[i] == PICTURE_TRANSPARENT
            ? -1000
            : GpiQueryColorIndex(hps, 0, static_cast<LONG>(picture.palette[i]));
    auto colour_at = [&](char letter) {
        // strchr also finds the terminator, which would index one past the end; testing the letter
        // prevents that. Unknown letters come out transparent.
        char const* at = std::strchr(picture.letters, letter);
        return at && letter ? index[static_cast<size_t>(at - picture.letters)] : -1000;
    };
    for (LONG row = 0; row < picture.cy; ++row) {
        char const* text = picture.rows[row];
        // Rows are stored top first while y grows upwards: in a picture 16 high at y 0, row 0
        // lands on 15.
        LONG const py = y + picture.cy - 1 - row;
        // One fill per run of equal letters keeps a picture to a few dozen calls.
        for (LONG col = 0; col < picture.cx;) {
            LONG end = col + 1;
            while (end < picture.cx && text[end] == text[col])
                ++end;
            LONG colour = colour_at(text[col]);
            if (colour != -1000)
                fill(hps, { x + col, py, x + end, py + 1 }, colour);
            col = end;
        }
    }
}

SIZEL frame_size(HWND frame, SIZEL client)
{
    RECTL rect { 0, 0, client.cx, client.cy };
    // If the frame cannot compute its size, or gives one narrower than the client, the size is
    // built from the dialog border on both sides and a title bar.
    if (WinCalcFrameRect(frame, &rect, FALSE) && width(rect) >= client.cx)
        return { width(rect), height(rect) };
    LONG bx = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    LONG by = WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME);
    return { client.cx + 2 * bx, client.cy + 2 * by + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) };
}

// Runs the calculation the other way from frame_size, from frame to client, and returns the
// client's lower-left corner within the frame.
POINTL client_offset(HWND frame, SIZEL size)
{
    RECTL rect { 0, 0, size.cx, size.cy };
    if (!WinCalcFrameRect(frame, &rect, TRUE))
        return { 0, 0 };
    return { rect.xLeft, rect.yBottom };
}

void draw_picture_scaled(HPS hps, PICTURE const& picture, RECTL const& into)
{
    LONG const cx = width(into), cy = height(into);
    // The size check also guards the divisions by cx and cy below.
    if (!picture.letters || !picture.palette || !picture.rows || cx <= 0 || cy <= 0)
        return;
    size_t const letters = std::strlen(picture.letters);
    auto letter_index = [&](char letter) -> int {
        char const* at = letter ? std::strchr(picture.letters, letter) : nullptr;
        return at ? static_cast<int>(at - picture.letters) : -1;
    };
    std::vector<LONG> colour(letters);
    for (size_t i = 0; i < letters; ++i)
        colour[i] = picture.palette[i] == PICTURE_TRANSPARENT
            ? -1000
            : GpiQueryColorIndex(hps, 0, static_cast<LONG>(picture.palette[i]));
    std::vector<long> count(letters);
    for (LONG y = 0; y < cy; ++y) {
        // Rows of the picture (top first) that this row of the rectangle (bottom first) covers.
        LONG const top = (cy - 1 - y) * picture.cy / cy;
        // At least one row is always covered. Enlarging 16 rows to 32, the top row gets 0 to 0,
        // widened to 0 to 1; shrinking 32 to 16, it gets rows 0 and 1.
        LONG const bottom = std::max(top + 1, (cy - y) * picture.cy / cy);
        for (LONG x = 0; x < cx; ++x) {
            LONG const left = x * picture.cx / cx;
            LONG const right = std::max(left + 1, (x + 1) * picture.cx / cx);
            // Votes are counted afresh for each pixel. Transparent letters vote too, so outlines
            // do not grow when the picture shrinks.
            std::fill(count.begin(), count.end(), 0);
            for (LONG row = top; row < bottom; ++row)
                for (LONG col = left; col < right; ++col)
                    if (int i = letter_index(picture.rows[row][col]); i >= 0)
                        ++count[static_cast<size_t>(i)];
            // Ties go to the letter at the centre of the share, as plain sampling would take.
            int best = letter_index(
                picture.rows[(2 * (cy - 1 - y) + 1) * picture.cy / (2 * cy)][(2 * x + 1) * picture.cx / (2 * cx)]);
            // A centre letter that is unknown or has no votes leaves -1, so the first letter with
            // votes takes the lead.
            if (best >= 0 && !count[static_cast<size_t>(best)])
                best = -1;
            for (size_t i = 0; i < letters; ++i) {
                if (!count[i])
                    continue;
                auto const b = static_cast<size_t>(best);
                // The test for best < 0 must come first, because b is then a huge index. The
                // strict comparison lets the centre letter keep a tie, such as two votes against
                // two.
                if (best < 0 || count[i] > count[b])
                    best = static_cast<int>(i);
            }
            if (best >= 0 && colour[static_cast<size_t>(best)] != -1000)
                fill(hps, { into.xLeft + x, into.yBottom + y, into.xLeft + x + 1, into.yBottom + y + 1 },
                    colour[static_cast<size_t>(best)]);
        }
    }
}
}
