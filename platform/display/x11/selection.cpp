// The clipboard: the program owns the CLIPBOARD selection and answers every request for it
// (TARGETS, TIMESTAMP, UTF8_STRING, STRING, TEXT) for as long as it runs, and reads another
// owner's text by converting the selection to UTF8_STRING (or STRING) on its utility window.
#include "base/trace.h"
#include "base/utf8.h"
#include "display/x11/backend.h"

#include <X11/Xatom.h>
#include <unistd.h>

namespace display::x11 {

// STRING is Latin-1: what it cannot hold becomes '?'. Broken UTF-8 bytes count as Latin-1.
std::string utf8_to_latin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto const lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte's top bits give the length of the sequence; 0 marks a stray continuation
        // byte or one that cannot start a sequence. 0xC3 shifted by 5 is 6, so two bytes.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        // A sequence cut off by the end of the text counts as broken, which also keeps the loops
        // below from reading past it.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xc0) == 0x80;
        if (!valid) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The mask strips the length marker from the lead byte. For C3 A9 it is 0x1f, leaving 3;
        // with the next byte's six bits, 0x29, that makes 0xE9. The euro sign's three bytes give
        // 0x20AC and become a single '?'.
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        out += code <= 0xff ? static_cast<char>(code) : '?';
        i += static_cast<std::size_t>(length);
    }
    return out;
}

void Backend::set_clipboard_text(std::string const& utf8)
{
    if (m_lost)
        return;
    m_clipboard = utf8;
    m_clipboard_time = m_last_time;
    XSetSelectionOwner(m_display, m_atoms.clipboard, m_utility, m_clipboard_time);
    // XSetSelectionOwner reports no failure, and the server ignores a claim older than the present
    // owner's, so only asking back tells who owns the selection.
    m_clipboard_owned = XGetSelectionOwner(m_display, m_atoms.clipboard) == m_utility;
    if (!m_clipboard_owned)
        TRACE(Display, "clipboard: another client kept the selection");
    // The round trip above may have moved events from the socket into Xlib's queue, where waiting
    // on the socket would not show them.
    wake_if_events_queued();
}

namespace {

    // True only when every byte is below 0x80, which is plain ASCII. An é (C3 A9) gives false
    // although STRING could hold it, so a TEXT request is then answered as UTF8_STRING.
    bool is_latin1(std::string_view utf8)
    {
        for (char c : utf8) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        return true;
    }

}

void Backend::handle_selection_request(XSelectionRequestEvent const& request)
{
    XSelectionEvent reply {};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Clients older than ICCCM 2 give no property: the target names it then.
    Atom const property = request.property != None ? request.property : request.target;
    // None tells the requestor it was refused. It stays so for an unknown target too, and the
    // reply is sent in every case, since the requestor waits for it.
    reply.property = None;

    // A request stamped before we took the selection was meant for an earlier owner: owned since
    // 5000, one from 4000 is refused. CurrentTime on either side skips the comparison.
    bool const ours = m_clipboard_owned && request.selection == m_atoms.clipboard && request.owner == m_utility
        && (request.time == CurrentTime || m_clipboard_time == CurrentTime || request.time >= m_clipboard_time);
    auto const* text = reinterpret_cast<unsigned char const*>(m_clipboard.data());
    int const size = static_cast<int>(m_clipboard.size());
    if (!ours) {
        // Refused: property None.
    } else if (request.target == m_atoms.targets) {
        // The count in the call below must follow this list, and each target named here needs its
        // branch.
        Atom const targets[] = { m_atoms.targets, m_atoms.timestamp, m_atoms.utf8_string, XA_STRING, m_atoms.text };
        XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char const*>(targets), 5);
        reply.property = property;
    } else if (request.target == m_atoms.timestamp) {
        long const time = static_cast<long>(m_clipboard_time);
        XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
            reinterpret_cast<unsigned char const*>(&time), 1);
        reply.property = property;
    } else if (request.target == m_atoms.utf8_string || (request.target == m_atoms.text && !is_latin1(m_clipboard))) {
        XChangeProperty(m_display, request.requestor, property, m_atoms.utf8_string, 8, PropModeReplace, text, size);
        reply.property = property;
    } else if (request.target == XA_STRING || request.target == m_atoms.text) {
        // The converted text has its own length: "Grüße" is 7 bytes in UTF-8 and 5 here, so the
        // size above does not fit it.
        std::string const latin1 = utf8_to_latin1(m_clipboard);
        XChangeProperty(m_display, request.requestor, property, XA_STRING, 8, PropModeReplace,
            reinterpret_cast<unsigned char const*>(latin1.data()), static_cast<int>(latin1.size()));
        reply.property = property;
    }
    // Sent after the property is written, because the requestor reads the property as soon as this
    // event arrives.
    XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

void Backend::handle_selection_clear(XSelectionClearEvent const& event)
{
    // Only the loss of the clipboard by our utility window counts. After it no request can be
    // served, so the text is let go.
    if (event.selection != m_atoms.clipboard || event.window != m_utility)
        return;
    m_clipboard_owned = false;
    m_clipboard.clear();
}

}

namespace display::x11 {

// Keeps the answer and writes to m_wake instead of calling the core, so nobody gets an answer from
// inside their own request.
void Backend::answer_clipboard_soon(std::optional<std::string> text)
{
    m_clipboard_answer = std::move(text);
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(m_wake, &one, sizeof one);
}

// Our own text needs no round trip through the server.
void Backend::request_clipboard_text()
{
    // Gives up an earlier request that is still open; its late answer is then ignored unless it
    // matches a new one.
    m_clipboard_asked = None;
    // The server is asked as well, because another client may have taken the selection while its
    // clear event still waits unread. An empty text is answered as no text.
    if (m_lost || (m_clipboard_owned && XGetSelectionOwner(m_display, m_atoms.clipboard) == m_utility)) {
        answer_clipboard_soon(m_lost || m_clipboard.empty() ? std::nullopt : std::optional<std::string>(m_clipboard));
        return;
    }
    if (XGetSelectionOwner(m_display, m_atoms.clipboard) == None) {
        answer_clipboard_soon(std::nullopt);
        return;
    }
    // The target and time are kept so that handle_clipboard_data can tell this request's answer
    // from others.
    m_clipboard_asked = m_atoms.utf8_string;
    m_clipboard_asked_time = m_last_time;
    XConvertSelection(
        m_display, m_atoms.clipboard, m_clipboard_asked, m_atoms.orvel_selection, m_utility, m_clipboard_asked_time);
    XFlush(m_display);
}

// The owner's answer. A refused UTF8_STRING is asked again as STRING; an INCR transfer (text
// of hundreds of kilobytes) is not taken.
void Backend::handle_clipboard_data(XSelectionEvent const& event, Events& events)
{
    // Selection, target and time must all match the open request. Once STRING has been asked, a
    // second answer for UTF8_STRING no longer passes.
    if (m_clipboard_asked == None || event.selection != m_atoms.clipboard || event.target != m_clipboard_asked
        || (m_clipboard_asked_time != CurrentTime && event.time != CurrentTime && event.time != m_clipboard_asked_time))
        return;
    // This happens at most once: a refused STRING does not match here and goes on to report no
    // text.
    if (event.property == None && m_clipboard_asked == m_atoms.utf8_string) {
        m_clipboard_asked = XA_STRING;
        XConvertSelection(
            m_display, m_atoms.clipboard, XA_STRING, m_atoms.orvel_selection, m_utility, m_clipboard_asked_time);
        return;
    }
    // Closed before the core is called, so that a new request made from there is not wiped out
    // afterwards.
    m_clipboard_asked = None;
    std::optional<std::string> text;
    if (event.property != None) {
        auto data = read_property(m_utility, event.property, 1 << 20, true, AnyPropertyType);
        // The type found on the property decides how the bytes are read, not the one that was
        // asked for, as an owner may answer with another.
        if (data && data->format == 8 && data->type == m_atoms.utf8_string)
            text = std::string(data->bytes.begin(), data->bytes.end());
        else if (data && data->format == 8 && data->type == XA_STRING)
            text = base::utf8::from_latin1(std::string(data->bytes.begin(), data->bytes.end()));
        else
            TRACE(Display, "clipboard: the owner's answer is not text");
    }
    // Called with no text as well, so the core also learns that the request came to nothing.
    events.clipboard_text(text);
}

}
