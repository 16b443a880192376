// The clipboard through the data device: Copy makes a data source that serves the text in
// the types X programs and Wayland programs ask for; a paste reads the selection's offer
// through a pipe, without blocking the window thread.
#include "display/wayland/backend.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/epoll.h>
#include <unistd.h>

namespace display::wayland {

namespace {

    // Offered in this order; a paste takes the first of them that the owner offers.
    constexpr std::array<char const*, 5> text_types
        = { "text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING" };

    // More than a status line will ever hold: a larger selection is cut here.
    constexpr std::size_t paste_limit = 1 << 20;

    // Of the text types, STRING alone is converted, in both directions; TEXT and plain text/plain
    // travel as UTF-8 like the first two.
    bool is_latin1(std::string_view mime) { return mime == "STRING"; }

    // Two-byte sequences led by 0xc2 or 0xc3 are exactly U+0080 to U+00FF, the part of UTF-8 above
    // ASCII that Latin-1 can hold.
    std::string latin1_from_utf8(std::string_view utf8)
    {
        std::string out;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            auto const c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size()) {
                // The lead's low two bits become the top two: c3 a9 gives 0xc0 | 0x29 = 0xe9.
                out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
            } else {
                // One question mark per character, not per byte: the continuation bytes are
                // skipped, so e2 82 ac becomes a single '?'. A lead byte cut off at the end of the
                // text lands here too.
                out += '?';
                while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xc0) == 0x80)
                    ++i;
            }
        }
        return out;
    }

    // The inverse: a byte from 0x80 up becomes two, the lead being 0xc2 or 0xc3, so 0xe9 gives c3
    // a9. Every input byte has a mapping, so nothing is lost.
    std::string utf8_from_latin1(std::string_view latin1)
    {
        std::string out;
        for (char ch : latin1) {
            auto const c = static_cast<unsigned char>(ch);
            if (c < 0x80) {
                out += ch;
            } else {
                out += static_cast<char>(0xc0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3f));
            }
        }
        return out;
    }

    // The text to a reader that closes its end whenever it likes: bounded, never blocking
    // the window thread for long.
    void write_all(int fd, std::string const& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t const n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // A full pipe gets up to a second to drain, counted afresh for each wait. A timeout or
            // another error gives up the rest of the text.
            pollfd ready { fd, POLLOUT, 0 };
            if (n < 0 && errno == EAGAIN && poll(&ready, 1, 1000) > 0)
                continue;
            break;
        }
    }

    Backend* backend_of(void* data) { return static_cast<Backend*>(data); }

    void on_offer(void* data, wl_data_offer* offer, char const* mime) { backend_of(data)->offer_type(offer, mime); }
    // Empty handlers still need their place in the listener: libwayland aborts on an event whose
    // entry is null.
    void on_source_actions(void*, wl_data_offer*, std::uint32_t) { }
    void on_action(void* data, wl_data_offer* offer, std::uint32_t action)
    {
        backend_of(data)->offer_action(offer, action);
    }
    wl_data_offer_listener const offer_listener = { on_offer, on_source_actions, on_action };

    void on_data_offer(void* data, wl_data_device*, wl_data_offer* offer)
    {
        // The listener goes on at once, since the events naming the offer's types follow directly
        // after this one.
        wl_data_offer_add_listener(offer, &offer_listener, data);
        backend_of(data)->new_offer(offer);
    }
    void on_enter(void* data, wl_data_device*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
        wl_data_offer* offer)
    {
        backend_of(data)->drag_enter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y), offer);
    }
    void on_leave(void* data, wl_data_device*) { backend_of(data)->drag_leave(); }
    void on_motion(void* data, wl_data_device*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        backend_of(data)->drag_motion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
    void on_drop(void* data, wl_data_device*) { backend_of(data)->drag_drop(); }
    void on_selection(void* data, wl_data_device*, wl_data_offer* offer) { backend_of(data)->selection_offer(offer); }
    wl_data_device_listener const device_listener
        = { on_data_offer, on_enter, on_leave, on_motion, on_drop, on_selection };

    void on_target(void*, wl_data_source*, char const*) { }
    void on_send(void* data, wl_data_source*, char const* mime, int fd) { backend_of(data)->send_clipboard(mime, fd); }
    void on_cancelled(void* data, wl_data_source* source) { backend_of(data)->source_cancelled(source); }
    void on_dnd_drop_performed(void*, wl_data_source*) { }
    void on_dnd_finished(void*, wl_data_source*) { }
    void on_source_action(void*, wl_data_source*, std::uint32_t) { }
    wl_data_source_listener const source_listener
        = { on_target, on_send, on_cancelled, on_dnd_drop_performed, on_dnd_finished, on_source_action };

}

// Needs both the manager and the seat, and makes the device once; a call that comes too early or
// again does nothing.
void Backend::init_data_device()
{
    if (!m_data_manager || !m_seat || m_data_device)
        return;
    m_data_device = wl_data_device_manager_get_data_device(m_data_manager, m_seat);
    wl_data_device_add_listener(m_data_device, &device_listener, this);
}

// The lookup itself makes the entry, with an empty list of types that offer_type then fills.
void Backend::new_offer(wl_data_offer* offer) { m_offers[offer]; }

void Backend::offer_type(wl_data_offer* offer, char const* mime) { m_offers[offer].emplace_back(mime); }

void Backend::forget_offer(wl_data_offer* offer)
{
    if (!offer)
        return;
    // The map is keyed by the proxy's address, which a later offer may get again; an entry left
    // behind would lend it the old types.
    m_offers.erase(offer);
    wl_data_offer_destroy(offer);
}

// A null offer means that the selection is empty. The previous offer is destroyed here unless the
// same one is announced again.
void Backend::selection_offer(wl_data_offer* offer)
{
    if (m_selection != offer)
        forget_offer(m_selection);
    m_selection = offer;
}

void Backend::set_clipboard_text(std::string const& utf8)
{
    m_clipboard = utf8;
    // Set before the device is checked, so that a paste in this program finds the text even
    // without one.
    m_clipboard_owned = true;
    if (!m_data_device)
        return;
    if (m_source)
        wl_data_source_destroy(m_source);
    m_source = wl_data_device_manager_create_data_source(m_data_manager);
    wl_data_source_add_listener(m_source, &source_listener, this);
    for (char const* type : text_types)
        wl_data_source_offer(m_source, type);
    // The serial ties the request to an input event, as the protocol asks.
    wl_data_device_set_selection(m_data_device, m_source, m_last_serial);
    wl_display_flush(m_display);
}

void Backend::send_clipboard(char const* mime, int fd)
{
    write_all(fd, is_latin1(mime) ? latin1_from_utf8(m_clipboard) : m_clipboard);
    // Closing is what tells the reader that the text is complete.
    close(fd);
}

void Backend::source_cancelled(wl_data_source* source)
{
    // Ownership ends only if the cancelled source is the current one.
    if (source == m_source) {
        m_source = nullptr;
        m_clipboard_owned = false;
    }
    wl_data_source_destroy(source);
}

void Backend::request_clipboard_text()
{
    // Our own text is answered from memory, with no pipe; with no selection the answer holds no
    // text.
    if (m_clipboard_owned || !m_selection) {
        m_clipboard_answer = m_clipboard_owned ? std::optional<std::string>(m_clipboard) : std::nullopt;
        return;
    }
    auto const& types = m_offers[m_selection];
    auto const* type = std::find_if(text_types.begin(), text_types.end(),
        [&](char const* t) { return std::find(types.begin(), types.end(), t) != types.end(); });
    int fds[2];
    // The type is tested first, so no pipe is opened when the owner offers no text.
    if (type == text_types.end() || pipe2(fds, O_CLOEXEC | O_NONBLOCK) < 0) {
        m_clipboard_answer = std::optional<std::string> {};
        return;
    }
    // A paste still under way is dropped before its descriptor is overwritten, or that would stay
    // open and in the epoll set.
    end_paste();
    wl_data_offer_receive(m_selection, *type, fds[1]);
    // The request carries its own duplicate of the write end. Ours must go, or the read would
    // never come to an end of file.
    close(fds[1]);
    wl_display_flush(m_display);
    m_paste_fd = fds[0];
    m_paste_latin1 = is_latin1(*type);
    m_paste.clear();
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = m_paste_fd;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_paste_fd, &event);
}

// What the owner has written so far; at its end (or the limit), the answer.
void Backend::read_paste()
{
    if (m_paste_fd < 0)
        return;
    char buffer[4096];
    for (;;) {
        ssize_t const n = read(m_paste_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing more for now: the descriptor stays in the epoll set, and m_paste keeps what came
        // until the next call.
        if (n < 0 && errno == EAGAIN)
            return;
        // The size is below the limit here, as the loop ends on reaching it, so the subtraction
        // cannot wrap.
        if (n > 0)
            m_paste.append(buffer, static_cast<std::size_t>(std::min<ssize_t>(n, paste_limit - m_paste.size())));
        // A read error ends the paste like the end of file, and what came before it is the answer.
        if (n <= 0 || m_paste.size() >= paste_limit)
            break;
    }
    // Taken before end_paste, which clears m_paste. Latin-1 is converted only now, so the limit
    // counts bytes as received.
    std::string text = m_paste_latin1 ? utf8_from_latin1(m_paste) : m_paste;
    end_paste();
    m_clipboard_answer = std::optional<std::string>(std::move(text));
}

// Harmless with no paste under way; the -1 it leaves makes a second call, or a late read_paste,
// return at once.
void Backend::end_paste()
{
    if (m_paste_fd < 0)
        return;
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_paste_fd, nullptr);
    close(m_paste_fd);
    m_paste_fd = -1;
    m_paste.clear();
}

}
