// Window records: the handle table, classes, creation and destruction, the tree, window
// words and window text.
#include "base/trace.h"
#include "base/utf8.h"
#include "base/window_thread.h"
#include "pm/handle_index.h"
#include "pm/internal.h"
#include "pm/pm.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace pm {

namespace {

    // Keeps the window records and answers questions about their tree, which hangs from two
    // parentless roots, the desktop and the object root. The tree owns each record, while the
    // index and the links between windows hold plain pointers to it, so both tables must change
    // together. Creation enters a record before its WM_CREATE, and destruction removes it after
    // the subtree's WM_DESTROY. Since a message may destroy windows, code that sends one goes on
    // with handles and looks the record up again.
    struct Tree {
        // Each record has its own allocation, so its address stays the same when the map grows;
        // the index and the parent and child links depend on that.
        std::unordered_map<HWND, std::unique_ptr<Window>> windows;
        std::map<std::string, WindowClass> classes;
        // Handles are not taken out when a frame dies, so a reader has to check that each still
        // names a window.
        std::vector<HWND> window_list_frames;
        // Counts upwards and is not set back by reset_windows, so a handle kept from before does
        // not name a later window.
        HWND next_handle { 0x00010000 };
        Window* desktop { nullptr }; // the record of HWND_DESKTOP, once made
    };

    // The same records as the tree's, for lookups. Constant-initialized, so a lookup passes no
    // guard of a static (24 instructions instead of 36), and it outlives the tree.
    constinit HandleIndex g_index;

    // The tree is built on the first call, which lets classes be registered at any point of the
    // program's start.
    Tree& tree()
    {
        static Tree s_tree;
        return s_tree;
    }

    // A root has no parent, and that is how destruction, subclassing and setting the text
    // recognize and refuse it. The desktop is made visible because is_showing asks every window up
    // to and including it.
    Window& make_root(HWND handle)
    {
        auto& slot = tree().windows[handle];
        if (!slot) {
            slot = std::make_unique<Window>();
            slot->handle = handle;
            slot->style = handle == HWND_DESKTOP ? WS_VISIBLE : 0;
            g_index.insert(handle, slot.get());
        }
        return *slot;
    }

    Window& object_root() { return make_root(HWND_OBJECT); }

}

// About 24 instructions a lookup where the hash map took 54; no handle is ever NULLHANDLE.
Window* window_from_handle(HWND hwnd) { return hwnd ? g_index.find(hwnd) : nullptr; }

// Looked up on every turn of the loop, so its record is kept at hand (39 instructions a call
// instead of 89).
Window& desktop()
{
    Tree& t = tree();
    if (!t.desktop)
        t.desktop = &make_root(HWND_DESKTOP);
    Window& d = *t.desktop;
    // The size is taken from the driver on every call, so it follows a change of the screen.
    // Without a driver the last known size stands.
    if (auto* drv = driver()) {
        auto size = drv->screen_size();
        d.cx = size.cx;
        d.cy = size.cy;
    }
    return d;
}

bool is_desktop(Window const& window) { return window.handle == HWND_DESKTOP; }
bool is_top_level(Window const& window) { return window.parent && is_desktop(*window.parent); }

// Gives nullptr for the desktop itself and for windows below the object root, as neither has a
// top-level window above it.
Window* top_level_window(Window& window)
{
    Window* w = &window;
    while (w && !is_top_level(*w))
        w = w->parent;
    return w;
}

// A window shows only if it and all its ancestors are visible and the chain ends at the desktop.
// Under the object root the chain runs out first, and the answer is false.
bool is_showing(Window const& window)
{
    for (Window const* w = &window; w; w = w->parent) {
        if (!w->visible())
            return false;
        if (is_desktop(*w))
            return true;
    }
    return false;
}

// A window counts as its own descendant.
bool is_descendant(Window const& window, Window const& ancestor)
{
    for (Window const* w = &window; w; w = w->parent)
        if (w == &ancestor)
            return true;
    return false;
}

// The top-level window's own position is left out. For a child at (5,5) in a client at (4,4) of a
// frame at (100,200) this gives (9,9), where screen_origin gives (109,209).
POINTL origin_in_top_level(Window const& window)
{
    POINTL p { 0, 0 };
    for (Window const* w = &window; w && w->parent && !is_top_level(*w); w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

POINTL screen_origin(Window const& window)
{
    POINTL p { 0, 0 };
    for (Window const* w = &window; w && w->parent; w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

// Looks at direct children only, topmost first, so the upper of two with the same id is found. A
// window being destroyed no longer answers to its id.
Window* child_with_id(Window& parent, ULONG id)
{
    for (Window* c : parent.children)
        if (c->id == id && !c->destroying)
            return c;
    return nullptr;
}

Window* frame_client(Window& frame) { return child_with_id(frame, FID_CLIENT); }

WindowClass const* find_class(PCSZ name)
{
    if (!name)
        return nullptr;
    // The pointer handed out stays good while other classes are added, because a std::map does not
    // move its entries. Window records rely on this for their class.
    auto it = tree().classes.find(name);
    return it == tree().classes.end() ? nullptr : &it->second;
}

// Registering a name again overwrites the entry in place. Existing windows point to that entry,
// but keep the procedure and the window words they were created with.
void register_class(PCSZ name, PFNWP procedure, ULONG style, ULONG window_data)
{
    auto& c = tree().classes[name];
    c.name = name;
    c.procedure = procedure;
    c.style = style;
    c.window_data = window_data;
}

// A parent comes before its children, so walking the result backwards meets children first, as
// rescale_to_display needs.
static void collect(Window& w, std::vector<HWND>& out)
{
    for (Window* c : w.children) {
        out.push_back(c->handle);
        collect(*c, out);
    }
}

// Returns handles, not pointers, so a caller can notice when a window has gone during its walk.
std::vector<HWND> all_windows()
{
    std::vector<HWND> out;
    collect(desktop(), out);
    collect(object_root(), out);
    return out;
}

void note_window_list_frame(HWND frame) { tree().window_list_frames.push_back(frame); }

HWND first_window_list_frame()
{
    for (HWND h : tree().window_list_frames)
        if (window_from_handle(h))
            return h;
    return NULLHANDLE;
}

void reset_windows()
{
    // The handles are gathered first because each destruction changes the list of children. One
    // that has already gone with its owner is simply refused by WinDestroyWindow.
    std::vector<HWND> roots;
    for (Window* c : desktop().children)
        roots.push_back(c->handle);
    for (Window* c : object_root().children)
        roots.push_back(c->handle);
    for (HWND h : roots)
        WinDestroyWindow(h);
    tree().windows.clear();
    g_index.clear();
    // The desktop's record was freed with the others, so the kept pointer must be dropped for
    // desktop() to make a new one.
    tree().desktop = nullptr;
    tree().window_list_frames.clear();
    // Classes stay registered: a program registers its own before it creates windows, and
    // tests that start the window system again expect the built-in ones to be there.
}

// The list of children runs from top to bottom. A sibling that isn't found, or the window's own
// handle, puts the window on top.
void set_z_order(Window& window, HWND behind)
{
    Window* parent = window.parent;
    if (!parent)
        return;
    auto& list = parent->children;
    if (behind == HWND_TOP && !list.empty() && list.front() == &window)
        return; // the raise of a window on top already: 28 instructions instead of 97
    // Taking the window out first keeps it from being listed twice and does nothing for a new one.
    // It must precede the search below, since erasing would invalidate the position found.
    list.erase(std::remove(list.begin(), list.end(), &window), list.end());
    if (behind == HWND_BOTTOM) {
        list.push_back(&window);
        return;
    }
    auto it = list.begin();
    if (behind != HWND_TOP) {
        auto sibling = std::find_if(list.begin(), list.end(), [&](Window* w) { return w->handle == behind; });
        if (sibling != list.end())
            it = sibling + 1;
    }
    list.insert(it, &window);
}

// Reads the PARAM list of a PRESPARAMS block: id, byte count, value, one after the other.
static void take_presparams(Window& window, PVOID block)
{
    if (!block)
        return;
    auto const* bytes = static_cast<BYTE const*>(block);
    ULONG total = 0;
    std::memcpy(&total, bytes, 4);
    ULONG at = 4;
    // The total does not count its own four bytes, hence the + 4. With a total of 12, one entry
    // with a 4-byte value runs from 4 to 16, and at 16 there is no room for another header. Values
    // may have odd lengths, so the numbers are copied out and not read through a cast pointer.
    while (at + 8 <= total + 4) {
        ULONG id = 0, cb = 0;
        std::memcpy(&id, bytes + at, 4);
        std::memcpy(&cb, bytes + at + 4, 4);
        if (at + 8 + cb > total + 4)
            break;
        PresParam p { id, std::vector<BYTE>(bytes + at + 8, bytes + at + 8 + cb) };
        window.params.push_back(std::move(p));
        at += 8 + cb;
    }
}

// The roots are made on demand here, so the first window can be created before anything has asked
// for the desktop.
static Window* parent_for(HWND hwnd)
{
    if (hwnd == HWND_DESKTOP)
        return &desktop();
    if (hwnd == HWND_OBJECT)
        return &object_root();
    return window_from_handle(hwnd);
}

}

using namespace pm;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData)
{
    if (!base::window_thread_only("WinRegisterClass"))
        return FALSE;
    if (!pszClassName || !*pszClassName || !pfnWndProc) {
        TRACE(Warn, "WinRegisterClass: bad class name or procedure");
        return FALSE;
    }
    register_class(pszClassName, pfnWndProc, flStyle, cbWindowData);
    return TRUE;
}

// The record is complete and listed in the index, the tree and its parent's children before
// WM_CREATE is sent, so the procedure can already use the handle and create children. A nonzero
// answer to WM_CREATE destroys the window again, which sends it WM_DESTROY, and the caller gets
// NULLHANDLE.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
    HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams)
{
    if (!base::window_thread_only("WinCreateWindow"))
        return NULLHANDLE;
    Window* parent = parent_for(hwndParent);
    WindowClass const* window_class = find_class(pszClass);
    if (!parent || !window_class || parent->destroying) {
        TRACE(Warn, "WinCreateWindow: bad parent %#x or unknown class %s", hwndParent, pszClass ? pszClass : "(null)");
        return NULLHANDLE;
    }
    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.handle = tree().next_handle++;
    w.parent = parent;
    // An unknown owner or the desktop counts as no owner. Otherwise the owner decides when a
    // window on the desktop is destroyed.
    w.owner = window_from_handle(hwndOwner) && !is_desktop(*window_from_handle(hwndOwner)) ? hwndOwner : NULLHANDLE;
    w.id = id;
    w.window_class = window_class;
    w.style = flStyle;
    // Each window has its own copy of the procedure, so subclassing one leaves the class and its
    // other windows alone.
    w.procedure = window_class->procedure;
    w.words.assign(window_class->window_data, 0);
    w.text = pszName ? pszName : "";
    w.x = x;
    w.y = y;
    w.cx = std::max<LONG>(cx, 0);
    w.cy = std::max<LONG>(cy, 0);
    w.is_frame = window_class->name == WC_FRAME;
    if (w.is_frame && pCtlData)
        w.frame_flags = static_cast<FRAMECDATA const*>(pCtlData)->flCreateFlags;
    take_presparams(w, pPresParams);
    HWND handle = w.handle;
    // This must come before the move, which leaves record empty. The reference w stays good, since
    // only the ownership moves.
    g_index.insert(handle, record.get());
    tree().windows[handle] = std::move(record);
    set_z_order(w, hwndInsertBehind == HWND_BOTTOM ? HWND_BOTTOM : hwndInsertBehind);
    if (w.is_frame && (w.frame_flags & FCF_TASKLIST) && is_top_level(w))
        note_window_list_frame(handle);

    if (send(handle, WM_CREATE, pCtlData, nullptr)) {
        TRACE(Message, "WinCreateWindow: WM_CREATE of %#x refused creation", handle);
        WinDestroyWindow(handle);
        return NULLHANDLE;
    }
    // The procedure may have destroyed the window during WM_CREATE, so w must not be used any more
    // and the handle is looked up anew.
    Window* created = window_from_handle(handle);
    if (!created)
        return NULLHANDLE;
    if (created->visible())
        invalidate(*created, nullptr, true);
    if (is_top_level(*created))
        sync_top_level(*created);
    return handle;
}

// WM_DESTROY reaches a window before its children; the records go once the whole subtree
// has had its WM_DESTROY. Windows the dying window owns on the desktop go with it.
BOOL WinDestroyWindow(HWND hwnd)
{
    if (!base::window_thread_only("WinDestroyWindow"))
        return FALSE;
    Window* w = window_from_handle(hwnd);
    // The roots cannot be destroyed this way. The flag stops a second call from within WM_DESTROY,
    // or from an owner that is itself being destroyed.
    if (!w || !w->parent || w->destroying)
        return FALSE;
    // From here on the window accepts no new children and is passed over by child_with_id.
    w->destroying = true;
    if (w->top_level && w->mapped) {
        driver()->show(w->top_level, false);
        w->mapped = false;
    }
    send(hwnd, WM_DESTROY);

    std::vector<HWND> children;
    // The record is sure to be there still: a nested call for this handle is refused by the flag,
    // so only this call erases it. The handles are copied because each child takes itself out of
    // the list.
    for (Window* c : window_from_handle(hwnd)->children)
        children.push_back(c->handle);
    for (HWND c : children)
        WinDestroyWindow(c);
    // Gathered after the children are gone, since their procedures may have destroyed or created
    // windows on the desktop. Destroying one owned window may take another with it; the call for
    // that one then returns FALSE.
    std::vector<HWND> owned;
    for (Window* c : desktop().children)
        if (c->owner == hwnd)
            owned.push_back(c->handle);
    for (HWND o : owned)
        WinDestroyWindow(o);

    forget_timers(hwnd);
    forget_caret(hwnd);
    forget_input(hwnd);
    w = window_from_handle(hwnd);
    if (Window* parent = w->parent) {
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        // The parent must repaint the area the window covered. A window at (10,20) of 30 by 40
        // pixels gives the rectangle (10,20,40,60). The desktop is left out.
        if (w->visible() && !is_desktop(*parent)) {
            RECTL was { w->x, w->y, w->x + w->cx, w->y + w->cy };
            invalidate(*parent, &was, true);
        }
    }
    if (w->top_level)
        driver()->destroy_top_level(w->top_level);
    // Owned windows that are not on the desktop live on, so their link is cleared before the
    // handle goes stale.
    for (auto& [handle, other] : tree().windows)
        if (other->owner == hwnd)
            other->owner = NULLHANDLE;
    // The index goes first, so that it does not point to a freed record.
    g_index.erase(hwnd);
    tree().windows.erase(hwnd);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd)
{
    Window* w = window_from_handle(hwnd);
    // The desktop passes as a window; the object root does not, even when it has a record.
    return w && w->handle != HWND_OBJECT;
}

// Returns the procedure that was in place, which the new one needs in order to pass messages on.
// Only this window is affected.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    if (!base::window_thread_only("WinSubclassWindow"))
        return nullptr;
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent || !pfnwp)
        return nullptr;
    PFNWP old = w->procedure;
    w->procedure = pfnwp;
    return old;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    Window* w = window_from_handle(hwnd);
    if (!w)
        return NULLHANDLE;
    auto sibling = [&](int step) -> HWND {
        if (!w->parent)
            return NULLHANDLE;
        auto& list = w->parent->children;
        auto it = std::find(list.begin(), list.end(), w);
        if (it == list.end())
            return NULLHANDLE;
        // Children are listed topmost first, so the next window is the one below. For the topmost
        // one, QW_PREV gives index -1 and thus NULLHANDLE.
        auto index = (it - list.begin()) + step;
        if (index < 0 || index >= static_cast<long>(list.size()))
            return NULLHANDLE;
        return list[static_cast<std::size_t>(index)]->handle;
    };
    switch (cmd) {
    case QW_NEXT:
        return sibling(1);
    case QW_PREV:
        return sibling(-1);
    case QW_TOP:
        return w->children.empty() ? NULLHANDLE : w->children.front()->handle;
    case QW_BOTTOM:
        return w->children.empty() ? NULLHANDLE : w->children.back()->handle;
    case QW_OWNER:
        return w->owner;
    case QW_PARENT:
        return w->parent ? w->parent->handle : NULLHANDLE;
    default:
        return NULLHANDLE;
    }
}

HWND WinWindowFromID(HWND hwndParent, ULONG id)
{
    // Accepts HWND_DESKTOP and HWND_OBJECT too, even before their records exist.
    Window* parent = parent_for(hwndParent);
    if (!parent)
        return NULLHANDLE;
    Window* c = child_with_id(*parent, id);
    return c ? c->handle : NULLHANDLE;
}

template <typename T> static bool read_word(HWND hwnd, LONG index, T& out)
{
    Window* w = window_from_handle(hwnd);
    // A negative index must be refused before the cast, which would make it huge. In 8 bytes of
    // window words a 4-byte value fits at index 4 (4 + 4 = 8) but not at 5. The index need not be
    // aligned, hence the copy.
    if (!w || index < 0 || static_cast<std::size_t>(index) + sizeof(T) > w->words.size())
        return false;
    std::memcpy(&out, w->words.data() + index, sizeof(T));
    return true;
}

// Keeps the same bounds as read_word, but traces a miss, which a read passes over silently.
template <typename T> static bool write_word(HWND hwnd, LONG index, T value)
{
    Window* w = window_from_handle(hwnd);
    if (!w || index < 0 || static_cast<std::size_t>(index) + sizeof(T) > w->words.size()) {
        TRACE(Warn, "window word %d out of range for %#x", static_cast<int>(index), hwnd);
        return false;
    }
    std::memcpy(w->words.data() + index, &value, sizeof(T));
    return true;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index)
{
    if (index == QWS_ID) {
        Window* w = window_from_handle(hwnd);
        // The id lies in the record, not in the window words, and only its low 16 bits are
        // returned: 0x10005 reads as 5.
        return w ? static_cast<USHORT>(w->id) : 0;
    }
    USHORT value = 0;
    return read_word(hwnd, index, value) ? value : 0;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index)
{
    if (index == QWL_STYLE) {
        Window* w = window_from_handle(hwnd);
        return w ? w->style : 0;
    }
    ULONG value = 0;
    // A failed read and a stored zero look the same to the caller.
    return read_word(hwnd, index, value) ? value : 0;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul)
{
    if (!base::window_thread_only("WinSetWindowULong"))
        return FALSE;
    if (index == QWL_STYLE) {
        Window* w = window_from_handle(hwnd);
        if (!w)
            return FALSE;
        // Replaces the whole style without a message to the window, so a caller that changes one
        // bit must pass the others along.
        w->style = ul;
        paint_may_be_due(); // a window shown this way keeps what was invalid while hidden
        return TRUE;
    }
    return write_word(hwnd, index, ul) ? TRUE : FALSE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index)
{
    // A pointer takes up its full size in the window words, 8 bytes on a 64-bit system, and the
    // class has to reserve that much.
    PVOID value = nullptr;
    return read_word(hwnd, index, value) ? value : nullptr;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p)
{
    if (!base::window_thread_only("WinSetWindowPtr"))
        return FALSE;
    return write_word(hwnd, index, p) ? TRUE : FALSE;
}

// The text is stored at once; the window hears of it through WM_SETWINDOWPARAMS. A frame
// passes its title on to its title bar and to the backend window.
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText)
{
    if (!base::window_thread_only("WinSetWindowText"))
        return FALSE;
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent)
        return FALSE;
    w->text = pszText ? pszText : "";
    // The messages below may change the text or destroy the window, so a copy is sent on and w is
    // fetched again after the title bar has been told.
    std::string text = w->text;
    if (w->is_frame) {
        if (Window* title = child_with_id(*w, FID_TITLEBAR))
            WinSetWindowText(title->handle, text.c_str());
        w = window_from_handle(hwnd);
        if (w && w->top_level)
            driver()->set_title(w->top_level, text);
    }
    // The parameters point into the local copy, so they are valid only while the message is being
    // handled.
    WNDPARAMS params {};
    params.fsStatus = WPM_TEXT | WPM_CCHTEXT;
    params.cchText = static_cast<ULONG>(text.size());
    params.pszText = text.data();
    send(hwnd, WM_SETWINDOWPARAMS, &params, nullptr);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer)
{
    Window* w = window_from_handle(hwnd);
    if (!w || cchBufferMax <= 0 || !pchBuffer)
        return 0;
    // A short buffer gets whole characters only: no UTF-8 sequence is cut in two.
    auto n = base::utf8::cut_point(w->text, static_cast<std::size_t>(cchBufferMax - 1));
    std::memcpy(pchBuffer, w->text.data(), n);
    // One byte was held back for this terminator, and the returned length leaves it out: "hello"
    // in a buffer of 5 gives "hell" and 4. A buffer of 1 gets an empty string.
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

BOOL WinIsWindowVisible(HWND hwnd)
{
    Window* w = window_from_handle(hwnd);
    // Asks for the ancestors as well: a visible window in a hidden parent answers FALSE.
    return w && is_showing(*w) ? TRUE : FALSE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow)
{
    // The zeros are placeholders: neither SWP_MOVE nor SWP_SIZE is set, so position and size stay.
    return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable)
{
    if (!base::window_thread_only("WinEnableWindow"))
        return FALSE;
    Window* w = window_from_handle(hwnd);
    if (!w || !w->parent)
        return FALSE;
    bool was = w->enabled();
    if (fEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Only a real change is announced; enabling an enabled window sends nothing and still returns
    // TRUE. The record is looked up again after each step because WM_ENABLE may have destroyed the
    // window.
    if (was != static_cast<bool>(fEnable)) {
        send(hwnd, WM_ENABLE, MPFROMLONG(fEnable ? TRUE : FALSE));
        if (Window* still = window_from_handle(hwnd))
            invalidate(*still, nullptr, true);
        if (Window* still = window_from_handle(hwnd); still && is_top_level(*still))
            top_level_enabled(*still);
    }
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd)
{
    Window* w = window_from_handle(hwnd);
    // Unlike visibility, this asks the window alone and does not walk up to its parents.
    return w && w->enabled() ? TRUE : FALSE;
}
