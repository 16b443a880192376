// Drops of colours and fonts: every managed window is an XDND (version 5) target. A colour
// comes as application/x-color or as "#RRGGBB" text, a font as text naming it (read by
// dropped_text.cpp).
#include "base/trace.h"
#include "base/utf8.h"
#include "display/x11/backend.h"

#include <X11/Xatom.h>
#include <algorithm>

namespace display::x11 {

namespace {

    // Announces windows as drop targets and follows one drag at a time through m_drag. An enter
    // message resets that state and picks a type, each position is answered with a status, and a
    // drop asks the source for the data. The data comes later as a selection event, is parsed,
    // goes to the core, and the source is told the result. The source, type and last position must
    // therefore survive in m_drag from the enter until that answer.
    constexpr long xdnd_version = 5;

}

void Backend::make_drop_target(TopWindow& window)
{
    // Xlib takes format 32 data as an array of C longs, even where a long has 64 bits, so the
    // version must not be an int.
    long const version = xdnd_version;
    XChangeProperty(m_display, window.xid, m_atoms.xdnd_aware, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(&version), 1);
}

// The best type on offer: a colour record first, then text in the encodings we can read.
void Backend::choose_drag_type(XClientMessageEvent const& enter)
{
    std::vector<Atom> offered;
    // Bit 0 of l[1] says the source has more than three types and lists them in a property on its
    // window; otherwise up to three stand in l[2] to l[4], with None in the unused places.
    if (enter.data.l[1] & 1) {
        auto list = read_property(m_drag.source, m_atoms.xdnd_type_list, 256, false, XA_ATOM);
        if (list && list->type == XA_ATOM && list->format == 32) {
            auto const* atoms = reinterpret_cast<long const*>(list->bytes.data());
            for (unsigned long k = 0; k < list->count; ++k)
                offered.push_back(static_cast<Atom>(atoms[k]));
        }
    } else {
        for (int i = 2; i <= 4; ++i) {
            if (enter.data.l[i] != None)
                offered.push_back(static_cast<Atom>(enter.data.l[i]));
        }
    }
    // Our order decides, not the source's: with text/plain offered before a colour, the colour is
    // still taken. Without a match the type stays None, which makes handle_xdnd refuse the
    // positions and the drop.
    Atom const preferred[]
        = { m_atoms.mime_color, m_atoms.mime_text_utf8, m_atoms.utf8_string, m_atoms.mime_text_plain, XA_STRING };
    m_drag.type = None;
    for (Atom want : preferred) {
        if (std::find(offered.begin(), offered.end(), want) != offered.end()) {
            m_drag.type = want;
            return;
        }
    }
}

void Backend::handle_xdnd(XClientMessageEvent const& event)
{
    ::Window const source = static_cast<::Window>(event.data.l[0]);
    if (event.message_type == m_atoms.xdnd_enter) {
        // Starting afresh drops whatever a source that never sent its leave or drop has left
        // behind.
        m_drag = DragState {};
        m_drag.source = source;
        m_drag.target = event.window;
        // The top byte of l[1] is the source's version, and the lower of the two is spoken.
        // 0x03000001 means version 3 with a type list.
        m_drag.version = static_cast<int>(std::min(xdnd_version, (event.data.l[1] >> 24) & 0xff));
        choose_drag_type(event);
        TRACE(Display, "xdnd: enter from 0x%lx, version %d, type %lu", source, m_drag.version, m_drag.type);
    } else if (event.message_type == m_atoms.xdnd_position && source == m_drag.source) {
        m_drag.target = event.window;
        // Root coordinates come packed in one long, x in the upper 16 bits and y in the lower:
        // 0x012C0050 is x 300, y 80. The drop message carries no position, so the last one is
        // kept.
        m_drag.root
            = { static_cast<int>((event.data.l[2] >> 16) & 0xffff), static_cast<int>(event.data.l[2] & 0xffff) };
        if (m_drag.version >= 1)
            m_drag.time = static_cast<Time>(event.data.l[3]);
        // Each position gets its answer, a refusal too, because the source waits for a status
        // before it sends the next one.
        send_xdnd_status(m_drag.type != None);
    } else if (event.message_type == m_atoms.xdnd_leave && source == m_drag.source) {
        m_drag = DragState {};
    } else if (event.message_type == m_atoms.xdnd_drop && source == m_drag.source) {
        if (m_drag.version >= 1)
            m_drag.time = static_cast<Time>(event.data.l[2]);
        // Even a drop we cannot read must be answered with finished, or the source would go on
        // waiting for the end of the drag.
        if (m_drag.type == None) {
            send_xdnd_finished(false);
            m_drag = DragState {};
            return;
        }
        m_drag.target = event.window;
        // Marks that a conversion is under way; handle_drop_data ignores selection events without
        // it. The rest of m_drag stays as it is until the data arrives.
        m_drag.converting = true;
        XConvertSelection(
            m_display, m_atoms.xdnd_selection, m_drag.type, m_atoms.orvel_selection, event.window, m_drag.time);
    }
}

void Backend::send_xdnd_status(bool accept)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_drag.source;
    event.xclient.message_type = m_atoms.xdnd_status;
    event.xclient.format = 32;
    // The source matches the answer to the window it is over by this field. l[2] and l[3] stay
    // zero, an empty rectangle, so no area is exempt from further positions.
    event.xclient.data.l[0] = static_cast<long>(m_drag.target);
    // Bit 1: keep sending positions; the whole window accepts alike, but the last
    // position is where the drop lands.
    event.xclient.data.l[1] = (accept ? 1 : 0) | 2;
    event.xclient.data.l[4] = accept ? static_cast<long>(m_atoms.xdnd_action_copy) : None;
    XSendEvent(m_display, m_drag.source, False, NoEventMask, &event);
}

void Backend::send_xdnd_finished(bool accepted)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_drag.source;
    event.xclient.message_type = m_atoms.xdnd_finished;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(m_drag.target);
    // The result and the action were added in version 5; for older sources both fields stay zero.
    if (m_drag.version >= 5) {
        event.xclient.data.l[1] = accepted ? 1 : 0;
        event.xclient.data.l[2] = accepted ? static_cast<long>(m_atoms.xdnd_action_copy) : None;
    }
    XSendEvent(m_display, m_drag.source, False, NoEventMask, &event);
}

// The colour branch goes by the type we asked for, the text branch by the type the owner really
// wrote. A colour that came as 8-bit data is still tried as text.
std::optional<DropEvent> Backend::parse_drop_data(Property const& data) const
{
    DropEvent parsed;
    if (m_drag.type == m_atoms.mime_color && data.format == 16) {
        // The count is in 16-bit items, so 4 items make 8 bytes; the smaller of that and the
        // buffer's size keeps the span inside the data.
        std::span<unsigned char const> const record(data.bytes.data(), std::min(data.bytes.size(), data.count * 2));
        if (auto rgb = parse_x_color(record)) {
            parsed.kind = DropEvent::Kind::Colour;
            parsed.rgb = *rgb;
            return parsed;
        }
    }
    if (data.format != 8)
        return std::nullopt;
    std::string text(reinterpret_cast<char const*>(data.bytes.data()), data.count);
    // STRING is Latin-1 by definition and is converted first; the other types are passed on as
    // UTF-8.
    if (data.type == XA_STRING)
        text = base::utf8::from_latin1(text);
    auto read = parse_dropped_text(text);
    if (!read)
        return std::nullopt;
    parsed.kind = read->kind;
    parsed.rgb = read->rgb;
    parsed.font = read->font;
    return parsed;
}

void Backend::handle_drop_data(TopLevel handle, XSelectionEvent const& event, Events& events)
{
    // Without a drop waiting for its data, the event answers nothing of ours and m_drag must not
    // be touched.
    if (!m_drag.converting || event.selection != m_atoms.xdnd_selection)
        return;
    std::optional<DropEvent> drop;
    // None means the source refused the conversion. The drop then stays empty and the source still
    // hears finished, with false.
    if (event.property != None) {
        if (auto data = read_property(event.requestor, event.property, 4096, true, AnyPropertyType))
            drop = parse_drop_data(*data);
    }
    if (drop && !m_lost) {
        // The modifier state of the drop itself: Ctrl sends a colour to the foreground.
        ::Window root = None;
        ::Window child = None;
        int root_x = 0, root_y = 0, x = 0, y = 0;
        unsigned mask = 0;
        // The XDND messages read here carry no modifier state, so the server is asked for it.
        if (XQueryPointer(m_display, m_root, &root, &child, &root_x, &root_y, &x, &y, &mask))
            drop->ctrl = (mask & ControlMask) != 0;
        drop->screen = pm_point(m_drag.root.x, m_drag.root.y);
    }
    if (m_lost)
        return;
    // The source learns whether the window took it: a font the core finds no family for is not.
    bool taken = false;
    if (drop) {
        TRACE(Display, "xdnd: dropped %s", drop->kind == DropEvent::Kind::Colour ? "colour" : drop->font.c_str());
        taken = events.drop(handle, *drop);
    }
    if (m_lost)
        return;
    // Must come before the reset, since it takes the source, target and version from m_drag.
    send_xdnd_finished(taken);
    m_drag = DragState {};
}

}
