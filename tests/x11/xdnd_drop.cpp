// A drag source for the real-X tests: drops one colour or one piece of text on a window the
// way a palette application does, over XDND version 5, and tells whether the drop was taken.
//
//   xdnd_drop [--ctrl] <window-id> <x> <y> color|text <data>
//
// x and y are relative to the window. A colour ("#RRGGBB") goes as application/x-color, text
// as text/plain;charset=utf-8 and UTF8_STRING. --ctrl holds Control through the drop (XTEST),
// so a receiver that reads the key state then sees it. Exit 0 when the target accepted and
// finished the drop; otherwise 1 with one line on stderr (2 for bad arguments).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

namespace {

// Plays the source side of one XDND drag against a live X server. The arguments become a Request,
// and Drag turns that into an Offer, finds the target window, takes the XdndSelection and then
// exchanges client messages with the target: enter and position, a wait for status, drop, a wait
// for finished. The data itself travels separately, as answers to selection requests that arrive
// during those waits. Each step returns false after storing a reason, which ends the chain and
// reaches stderr through main.
constexpr long xdnd_version = 5;
// Every answer the target owes comes within this or counts as none.
constexpr std::chrono::milliseconds reply_timeout { 2000 };

using Clock = std::chrono::steady_clock;

struct Request {
    bool ctrl = false;
    ::Window window = None;
    int x = 0;
    int y = 0;
    bool colour = false;
    std::string data;
};

// What the source hands over: the same bytes for each of its types.
struct Offer {
    // The first three go out in XdndEnter and the full list in the XdndTypeList property.
    std::vector<Atom> types;
    // Bits per unit, as XChangeProperty counts them: a colour is 4 items of 16 bits, so 8 bytes,
    // while text has one item per byte.
    int format = 8;
    std::vector<unsigned char> bytes;
    int items = 0; // in units of the format
};

// XInternAtoms fills this struct as a plain array, so it may hold nothing but Atoms, in the same
// order as the names in intern_atoms. The assertion there checks the count, not the order.
struct Atoms {
    Atom aware, selection, type_list, enter, position, status, leave, drop, finished;
    Atom action_copy, targets, mime_color, mime_text_utf8, utf8_string, timestamp_probe;
};

// Xlib reports errors through the handler, apart from the failing call, so a check clears this,
// makes the request, syncs and then reads it.
int g_x_error = 0;

// Replaces Xlib's default handler, which ends the process, so that a bad window id can be reported
// as an ordinary failure.
int record_x_error(Display*, XErrorEvent* event)
{
    g_x_error = event->error_code;
    return 0;
}

// Never returns, which is what lets parse_request dereference its optionals after the checks.
[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: xdnd_drop [--ctrl] <window-id> <x> <y> color|text <data>\n");
    std::exit(2);
}

// The whole text must be a number: "" and "12ab" give nothing. Base 0 takes a window id in
// hexadecimal with 0x as well as in decimal.
std::optional<long> parse_number(char const* text, int base)
{
    char* end = nullptr;
    long const value = std::strtol(text, &end, base);
    if (*text == '\0' || *end != '\0')
        return std::nullopt;
    return value;
}

Request parse_request(int argc, char** argv)
{
    Request request;
    // Index of the window id: 1, or 2 when --ctrl comes before it.
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--ctrl") == 0) {
        request.ctrl = true;
        ++first;
    }
    if (argc - first != 5)
        usage();
    auto const window = parse_number(argv[first], 0);
    auto const x = parse_number(argv[first + 1], 10);
    auto const y = parse_number(argv[first + 2], 10);
    std::string const type = argv[first + 3];
    // A window id must be positive, but x and y may be negative.
    if (!window || *window <= 0 || !x || !y || (type != "color" && type != "text"))
        usage();
    request.window = static_cast<::Window>(*window);
    request.x = static_cast<int>(*x);
    request.y = static_cast<int>(*y);
    request.colour = type == "color";
    request.data = argv[first + 4];
    return request;
}

// "#RRGGBB" as four 16-bit channels, red, green, blue and an opaque alpha.
std::optional<Offer> colour_offer(std::string const& text, Atoms const& atoms)
{
    // Checked digit by digit because strtoul would also take a sign or blanks, or stop early
    // without complaint.
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return std::nullopt;
    unsigned long const rgb = std::strtoul(text.c_str() + 1, nullptr, 16);
    // Multiplying by 0x101 repeats the byte and so spans the full 16-bit range: 0x80 becomes
    // 0x8080 and 0xff becomes 0xffff.
    unsigned short const channels[4] = { static_cast<unsigned short>(((rgb >> 16) & 0xff) * 0x101),
        static_cast<unsigned short>(((rgb >> 8) & 0xff) * 0x101), static_cast<unsigned short>((rgb & 0xff) * 0x101),
        0xffff };
    Offer offer;
    offer.types = { atoms.mime_color };
    offer.format = 16;
    // The channels stay in this machine's byte order; Xlib takes format 16 data as an array of
    // shorts.
    auto const* raw = reinterpret_cast<unsigned char const*>(channels);
    offer.bytes.assign(raw, raw + sizeof channels);
    offer.items = 4;
    return offer;
}

Offer text_offer(std::string const& text, Atoms const& atoms)
{
    Offer offer;
    offer.types = { atoms.mime_text_utf8, atoms.utf8_string };
    // The argument's bytes go out unchanged, so the caller must pass UTF-8. The format keeps its
    // default of 8, which makes the item count the byte count.
    offer.bytes.assign(text.begin(), text.end());
    offer.items = static_cast<int>(text.size());
    return offer;
}

// Good for one drag: run() leaves the target, the timestamp and the delivered flag set. The
// display is borrowed and must outlive the object.
class Drag {
public:
    Drag(Display* display, Request const& request)
        : m_display(display)
        , m_root(DefaultRootWindow(display))
        , m_request(request)
    {
    }

    // A key pressed through XTEST would otherwise stay down on the server, so Control is released
    // on failure paths too. The sync makes the server handle it all before the display is closed.
    ~Drag()
    {
        release_ctrl();
        if (m_source != None)
            XDestroyWindow(m_display, m_source);
        XSync(m_display, False);
    }

    // The whole drag, enter to finished; on failure m_error says why.
    bool run()
    {
        // The order matters: the offer needs the atoms, the messages need the target and the
        // source's timestamp, and Control goes down only once the earlier steps have succeeded.
        // The first failure skips the rest.
        return intern_atoms() && make_offer() && find_target() && make_source() && press_ctrl() && enter_and_hover()
            && drop();
    }

    std::string const& error() const { return m_error; }

private:
    // Returns false so that a step can store its reason and give up in a single return.
    bool fail(std::string why)
    {
        m_error = std::move(why);
        return false;
    }

    bool intern_atoms()
    {
        char const* names[] = { "XdndAware", "XdndSelection", "XdndTypeList", "XdndEnter", "XdndPosition", "XdndStatus",
            "XdndLeave", "XdndDrop", "XdndFinished", "XdndActionCopy", "TARGETS", "application/x-color",
            "text/plain;charset=utf-8", "UTF8_STRING", "_XDND_DROP_TIME" };
        static_assert(sizeof names / sizeof *names == sizeof(Atoms) / sizeof(Atom));
        // False creates atoms that do not exist yet, so this works even on a server where no
        // client has used XDND.
        return XInternAtoms(m_display, const_cast<char**>(names), sizeof names / sizeof *names, False,
                   reinterpret_cast<Atom*>(&m_atoms))
            || fail("cannot intern the XDND atoms");
    }

    bool make_offer()
    {
        if (!m_request.colour) {
            m_offer = text_offer(m_request.data, m_atoms);
            return true;
        }
        auto offer = colour_offer(m_request.data, m_atoms);
        if (!offer)
            return fail("colour \"" + m_request.data + "\" is not #RRGGBB");
        m_offer = *offer;
        return true;
    }

    // The XDND-aware window under the point, searched from the root down as a drag does; it
    // must be the window asked for, one inside it or one holding it, or something covers it.
    bool find_target()
    {
        ::Window child = None;
        // XTranslateCoordinates turns the point into root coordinates and also shows whether the
        // window exists: a bad id raises an X error, which the sync brings in before the check.
        g_x_error = 0;
        XTranslateCoordinates(
            m_display, m_request.window, m_root, m_request.x, m_request.y, &m_root_x, &m_root_y, &child);
        XSync(m_display, False);
        if (g_x_error)
            return fail("no window " + hex(m_request.window));
        ::Window under = m_root;
        // Each turn asks which child of under holds the point and steps into it. The search ends
        // at the first window with XdndAware, so the outermost one wins, or where there is no
        // further child.
        while (true) {
            int x = 0, y = 0;
            if (!XTranslateCoordinates(m_display, m_root, under, m_root_x, m_root_y, &x, &y, &child) || child == None)
                break;
            under = child;
            if (long const version = aware_version(under); version > 0) {
                m_target = under;
                // Both sides use the lower version: a target of version 4 is spoken to as 4, one
                // of version 6 as 5.
                m_version = std::min(version, xdnd_version);
                break;
            }
        }
        if (m_target == None)
            return fail("no XdndAware window at " + point());
        // Either direction will do, because the property may sit on a parent of the window asked
        // for or on a child of it.
        if (!contains(m_target, m_request.window) && !contains(m_request.window, m_target))
            return fail("the window at " + point() + " is " + hex(m_target) + ", not " + hex(m_request.window));
        return true;
    }

    bool make_source()
    {
        XSetWindowAttributes attributes {};
        attributes.event_mask = PropertyChangeMask;
        // An unmapped input-only window that owns the selection and names the source in the
        // messages. PropertyChangeMask must be set here, because server_time waits for a
        // PropertyNotify on it.
        m_source = XCreateWindow(
            m_display, m_root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
        if (!server_time())
            return fail("no timestamp from the server");
        XChangeProperty(m_display, m_source, m_atoms.type_list, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char const*>(m_offer.types.data()), static_cast<int>(m_offer.types.size()));
        // The server ignores this request without an error if the timestamp does not suit it, so
        // ownership is read back.
        XSetSelectionOwner(m_display, m_atoms.selection, m_source, m_time);
        if (XGetSelectionOwner(m_display, m_atoms.selection) != m_source)
            return fail("cannot own XdndSelection");
        return true;
    }

    // A zero-length append to our own window comes back with the server's time.
    bool server_time()
    {
        XChangeProperty(m_display, m_source, m_atoms.timestamp_probe, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
        auto const deadline = Clock::now() + reply_timeout;
        XEvent event;
        while (next_event(event, deadline)) {
            if (event.type == PropertyNotify && event.xproperty.window == m_source) {
                m_time = event.xproperty.time;
                return true;
            }
        }
        return false;
    }

    bool press_ctrl()
    {
        if (!m_request.ctrl)
            return true;
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &event_base, &error_base, &major, &minor))
            return fail("the server has no XTEST extension to hold Control with");
        // A non-zero m_ctrl also records that the key is held, which release_ctrl relies on.
        m_ctrl = XKeysymToKeycode(m_display, XK_Control_L);
        if (m_ctrl == 0)
            return fail("no key code for Control_L");
        XTestFakeKeyEvent(m_display, m_ctrl, True, CurrentTime);
        XSync(m_display, False);
        return true;
    }

    // Does nothing if Control was not pressed, or was already released.
    void release_ctrl()
    {
        if (m_ctrl == 0)
            return;
        XTestFakeKeyEvent(m_display, m_ctrl, False, CurrentTime);
        XSync(m_display, False);
        m_ctrl = 0;
    }

    bool enter_and_hover()
    {
        // The pointer goes where a person's drag would be.
        XWarpPointer(m_display, None, m_root, 0, 0, 0, 0, m_root_x, m_root_y);
        // Bit 0 tells the target to read XdndTypeList because the message has room for only three
        // types. The version goes in the top byte: 5 becomes 0x5000000.
        long const many = m_offer.types.size() > 3 ? 1 : 0;
        send(m_atoms.enter,
            { static_cast<long>(m_source), (m_version << 24) | many, type_at(0), type_at(1), type_at(2) });
        // The root position is packed with x in the high half: 100,200 becomes 0x6400c8. The mask
        // keeps the sign bits of a negative y out of x.
        send(m_atoms.position,
            { static_cast<long>(m_source), 0, (m_root_x << 16) | (m_root_y & 0xffff), static_cast<long>(m_time),
                static_cast<long>(m_atoms.action_copy) });
        XEvent event;
        if (!wait_for(m_atoms.status, event))
            return fail(
                "no XdndStatus from " + hex(m_target) + " within " + std::to_string(reply_timeout.count()) + " ms");
        // Bit 0 of the status says whether the target would take a drop here. On a refusal, leave
        // ends the drag the target has already been told about.
        if (!(event.xclient.data.l[1] & 1)) {
            send(m_atoms.leave, { static_cast<long>(m_source), 0, 0, 0, 0 });
            return fail(hex(m_target) + " does not accept the drop");
        }
        return true;
    }

    bool drop()
    {
        // Carries the time at which the selection was taken, for the target to use when it asks
        // for the data. Its requests are answered inside the wait that follows.
        send(m_atoms.drop, { static_cast<long>(m_source), 0, static_cast<long>(m_time), 0, 0 });
        XEvent event;
        if (!wait_for(m_atoms.finished, event))
            return fail(
                "no XdndFinished from " + hex(m_target) + " within " + std::to_string(reply_timeout.count()) + " ms");
        // The accepted bit in XdndFinished came with version 5, so for older targets only the
        // delivery is checked.
        if (m_version >= 5 && !(event.xclient.data.l[1] & 1))
            return fail(hex(m_target) + " finished the drop without taking it");
        if (!m_delivered)
            return fail(hex(m_target) + " finished the drop without asking for the data");
        return true;
    }

    // Waits for one XDND message from the target, serving the data meanwhile.
    bool wait_for(Atom message, XEvent& event)
    {
        // One deadline for the whole wait; serving a request does not extend it.
        auto const deadline = Clock::now() + reply_timeout;
        while (next_event(event, deadline)) {
            // Without an answer here the target could not get its data, and so would have nothing
            // to finish with. Messages that name another window as sender are dropped.
            if (event.type == SelectionRequest)
                answer(event.xselectionrequest);
            else if (event.type == ClientMessage && event.xclient.message_type == message
                && static_cast<::Window>(event.xclient.data.l[0]) == m_target)
                return true;
        }
        return false;
    }

    // Writes the data on the requestor's window and only then sends the notify, since that event
    // tells the requestor to read the property. A property of None in the reply means refusal, and
    // it stays that way for a wrong selection or an unknown type.
    void answer(XSelectionRequestEvent const& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        // Old requestors name no property; the target's name stands in for it.
        Atom const property = request.property != None ? request.property : request.target;
        bool const offered
            = std::find(m_offer.types.begin(), m_offer.types.end(), request.target) != m_offer.types.end();
        if (request.selection == m_atoms.selection && offered) {
            XChangeProperty(m_display, request.requestor, property, request.target, m_offer.format, PropModeReplace,
                m_offer.bytes.data(), m_offer.items);
            reply.xselection.property = property;
            // Set only for a real type; a target that merely lists TARGETS has not fetched the
            // data.
            m_delivered = true;
        } else if (request.selection == m_atoms.selection && request.target == m_atoms.targets) {
            std::vector<Atom> targets = m_offer.types;
            targets.push_back(m_atoms.targets);
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<unsigned char const*>(targets.data()), static_cast<int>(targets.size()));
            reply.xselection.property = property;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    void send(Atom message, std::vector<long> const& data)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_target;
        event.xclient.message_type = message;
        event.xclient.format = 32;
        // A client message of format 32 has five longs; those not given stay zero from the
        // initialisation.
        for (std::size_t i = 0; i < data.size() && i < 5; ++i)
            event.xclient.data.l[i] = data[i];
        XSendEvent(m_display, m_target, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // Takes the next event, or returns false once the deadline has passed. XPending comes before
    // poll because Xlib may already hold events in its own queue, which the socket would not show;
    // it also flushes waiting requests.
    bool next_event(XEvent& event, Clock::time_point deadline)
    {
        while (!XPending(m_display)) {
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd { ConnectionNumber(m_display), POLLIN, 0 };
            // The result is not needed: after data, a timeout or a signal, the loop checks the
            // queue and the clock again.
            poll(&fd, 1, static_cast<int>(left.count()));
        }
        XNextEvent(m_display, &event);
        return true;
    }

    // Returns 0 when the property is absent or malformed, which find_target takes as not aware.
    long aware_version(::Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long version = 0;
        // Xlib hands back format 32 items as longs whatever their size on the wire, so the value
        // is read as an Atom.
        if (XGetWindowProperty(
                m_display, window, m_atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data)
                == Success
            && type == XA_ATOM && format == 32 && count == 1)
            version = static_cast<long>(*reinterpret_cast<Atom const*>(data));
        if (data)
            XFree(data);
        return version;
    }

    // Whether inner is outer or lies somewhere inside it.
    bool contains(::Window outer, ::Window inner)
    {
        // Climbs from inner through its parents, stopping at the root. A window contains itself,
        // and a failed query counts as no.
        for (::Window window = inner; window != None && window != m_root;) {
            if (window == outer)
                return true;
            ::Window root = None, parent = None;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
                return false;
            // XQueryTree allocates the child list even though only the parent is wanted here.
            if (children)
                XFree(children);
            window = parent;
        }
        return false;
    }

    long type_at(std::size_t index) const
    {
        // None fills the unused slots of XdndEnter: a colour uses the first, text the first two.
        return index < m_offer.types.size() ? static_cast<long>(m_offer.types[index]) : None;
    }

    std::string point() const { return std::to_string(m_root_x) + "," + std::to_string(m_root_y); }

    static std::string hex(::Window window)
    {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", window);
        return text;
    }

    Display* m_display;
    ::Window m_root;
    Request m_request;
    Atoms m_atoms {};
    Offer m_offer;
    ::Window m_target = None;
    ::Window m_source = None;
    long m_version = xdnd_version;
    int m_root_x = 0;
    int m_root_y = 0;
    // Replaced by a real server time in make_source, before any message is sent.
    Time m_time = CurrentTime;
    KeyCode m_ctrl = 0;
    bool m_delivered = false;
    std::string m_error;
};

}

int main(int argc, char** argv)
{
    // Parsed before the display is opened, so bad arguments exit with 2 even without a server.
    Request const request = parse_request(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xdnd_drop: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(record_x_error);
    bool ok = false;
    std::string error;
    {
        // The inner block ends the drag, whose destructor still talks to the server, before
        // XCloseDisplay. The error is copied out because it belongs to the drag.
        Drag drag(display, request);
        ok = drag.run();
        error = drag.error();
    }
    XCloseDisplay(display);
    if (!ok) {
        std::fprintf(stderr, "xdnd_drop: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
