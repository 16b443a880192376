// Presentation parameters: colours and fonts kept on a window, found on its owner and its
// parents when the window has none of its own.
#include "base/trace.h"
#include "base/window_thread.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <algorithm>
#include <cstring>

namespace pm {

namespace {

    constexpr char default_font[] = "9.WarpSans";

    // The pointer leads into w.params and is good until that vector changes. An id of 0 finds
    // nothing, so a query can leave one of its two ids at 0.
    PresParam const* own_param(Window const& w, ULONG id)
    {
        if (!id)
            return nullptr;
        auto it = std::find_if(w.params.begin(), w.params.end(), [&](PresParam const& p) { return p.id == id; });
        return it == w.params.end() ? nullptr : &*it;
    }

    // The window, its owner, then its parents up to the desktop.
    std::vector<Window*> search_order(Window& w, bool inherit)
    {
        std::vector<Window*> order { &w };
        if (!inherit)
            return order;
        if (Window* owner = window_from_handle(w.owner))
            order.push_back(owner);
        // The owner may also be one of the parents; it keeps its earlier place and is not listed
        // twice. The walk stops before the desktop and the object window.
        for (Window* p = w.parent; p && !is_desktop(*p) && p->handle != HWND_OBJECT; p = p->parent)
            if (std::find(order.begin(), order.end(), p) == order.end())
                order.push_back(p);
        return order;
    }

    // Fonts are kept as one NUL-terminated string, whatever length the caller gave.
    std::vector<BYTE> stored_value(ULONG id, ULONG cb, BYTE const* bytes)
    {
        if (id != PP_FONTNAMESIZE)
            return std::vector<BYTE>(bytes, bytes + cb);
        // Cuts at the first NUL, or takes all cb bytes when there is none. The 9 bytes of
        // "8.Helv", a NUL and two stray bytes are stored as 7: six characters and one NUL.
        auto length = static_cast<std::size_t>(std::find(bytes, bytes + cb, 0) - bytes);
        std::vector<BYTE> value(bytes, bytes + length);
        value.push_back(0);
        return value;
    }

    // A font change reaches the children that take their font from this window.
    void notify_inheritors(HWND hwnd, ULONG id)
    {
        Window* w = window_from_handle(hwnd);
        if (!w)
            return;
        // Handles, not pointers, because a WM_PRESPARAMCHANGED handler may destroy windows, the
        // later children among them.
        std::vector<HWND> children;
        // A child with its own value hides this one from its parent chain, so it is skipped and
        // the walk does not go below it.
        for (Window* c : w->children)
            if (!own_param(*c, id))
                children.push_back(c->handle);
        for (HWND c : children) {
            send(c, WM_PRESPARAMCHANGED, MPFROMLONG(id));
            if (Window* child = window_from_handle(c))
                invalidate(*child, nullptr, false);
            // Goes on to the child's own children; if the child has gone, the lookup at the start
            // ends the recursion.
            notify_inheritors(c, id);
        }
    }

}

// In search_order's order, without making the list: every paint asks.
std::string font_of(Window& window)
{
    // Reading the bytes as a C string relies on stored_value having ended the font with a NUL. The
    // pointer leads into the window's stored value, so font_of copies it into the string it
    // returns.
    auto font_in = [](Window const& w) -> char const* {
        auto const* p = own_param(w, PP_FONTNAMESIZE);
        return p && !p->value.empty() ? reinterpret_cast<char const*>(p->value.data()) : nullptr;
    };
    if (char const* font = font_in(window))
        return font;
    Window* const owner = window_from_handle(window.owner);
    if (char const* font = owner ? font_in(*owner) : nullptr)
        return font;
    // The owner was already asked, so it is passed over when it is also a parent.
    for (Window* p = window.parent; p && !is_desktop(*p) && p->handle != HWND_OBJECT; p = p->parent)
        if (char const* font = p != owner ? font_in(*p) : nullptr)
            return font;
    return default_font;
}

}

using namespace pm;

// Stores a copy, tells the window with WM_PRESPARAMCHANGED and repaints it soon.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam)
{
    if (!base::window_thread_only("WinSetPresParam"))
        return FALSE;
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent || !id || (cbParam && !pbParam)) {
        TRACE(Warn, "WinSetPresParam: bad window %#x or parameter %u", hwnd, id);
        return FALSE;
    }
    auto value = stored_value(id, cbParam, static_cast<BYTE const*>(pbParam));
    // Replacing an existing entry keeps one entry for an id, which own_param and
    // WinRemovePresParam rely on when they stop at the first match.
    auto it = std::find_if(w->params.begin(), w->params.end(), [&](PresParam const& p) { return p.id == id; });
    if (it != w->params.end())
        it->value = std::move(value);
    else
        w->params.push_back({ id, std::move(value) });
    send(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id));
    // The handler may have destroyed the window; the call still returns TRUE, since the value was
    // stored.
    if ((w = window_from_handle(hwnd)))
        invalidate(*w, nullptr, true);
    if (id == PP_FONTNAMESIZE)
        notify_inheritors(hwnd, id);
    return TRUE;
}

// Asks for id1 and then id2 on one window before going to the next, so an id2 on the window itself
// wins over an id1 on its parent. A value longer than the buffer is cut, and the result is the
// number of bytes copied.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs)
{
    // Cleared first, so 0 tells the caller that nothing was found, which a returned length of 0
    // alone does not.
    if (pulId)
        *pulId = 0;
    Window* w = window_from_handle(hwnd);
    if (!w || (cbBuf && !pbBuf))
        return 0;
    for (Window* candidate : search_order(*w, !(fs & QPF_NOINHERIT))) {
        for (ULONG id : { id1, id2 }) {
            auto const* p = own_param(*candidate, id);
            if (!p)
                continue;
            auto n = std::min<std::size_t>(cbBuf, p->value.size());
            if (n)
                std::memcpy(pbBuf, p->value.data(), n);
            if (pulId)
                *pulId = id;
            return static_cast<ULONG>(n);
        }
    }
    return 0;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id)
{
    if (!base::window_thread_only("WinRemovePresParam"))
        return FALSE;
    Window* w = window_from_handle(hwnd);
    if (!w)
        return FALSE;
    // Looks at the window's own values only: an inherited one cannot be removed here and gives
    // FALSE.
    auto it = std::find_if(w->params.begin(), w->params.end(), [&](PresParam const& p) { return p.id == id; });
    if (it == w->params.end())
        return FALSE;
    w->params.erase(it);
    send(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id));
    if ((w = window_from_handle(hwnd)))
        invalidate(*w, nullptr, true);
    // With its own font gone the window inherits again, so children that take their font from it
    // must be told as well.
    if (id == PP_FONTNAMESIZE)
        notify_inheritors(hwnd, id);
    return TRUE;
}
