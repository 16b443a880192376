// Drops of colours and fonts through the data device, as on X: a window (not a menu) accepts
// an offer that has application/x-color or text it can read, for copying; at the drop its
// data comes through a pipe that the event loop watches, so the window thread never waits
// for the source. A window that takes what came finishes the offer; the source of one it
// refuses hears of a cancel.
#include "base/trace.h"
#include "base/utf8.h"
#include "display/dropped_text.h"
#include "display/wayland/backend.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace display::wayland {

namespace {

    constexpr char const* colour_type = "application/x-color";

    // The first of these that the source offers is read: a colour record first, then text.
    constexpr std::array<char const*, 5> readable_types
        = { colour_type, "text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING" };

    // A font name or a colour is a line: only the first line of what comes is read, and only
    // so much of it is kept.
    constexpr std::size_t drop_limit = 64 * 1024;

    // A source has this long from the drop to the end of its data.
    constexpr long drop_deadline_ms = 3000;

    char const* readable_type(std::vector<std::string> const& offered)
    {
        for (char const* type : readable_types) {
            if (std::find(offered.begin(), offered.end(), type) != offered.end())
                return type;
        }
        return nullptr;
    }

    std::optional<DropEvent> read_dropped(std::string_view type, std::string const& data)
    {
        DropEvent event;
        if (type == colour_type) {
            auto const rgb = parse_x_color(std::span(reinterpret_cast<unsigned char const*>(data.data()), data.size()));
            if (!rgb)
                return std::nullopt;
            event.rgb = *rgb;
            return event;
        }
        auto const read = parse_dropped_text(type == "STRING" ? base::utf8::from_latin1(data) : data);
        if (!read)
            return std::nullopt;
        event.kind = read->kind;
        event.rgb = read->rgb;
        event.font = read->font;
        return event;
    }

    void watch(int epoll, int fd)
    {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = fd;
        epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
    }

}

// The offer's types came before it entered; it is answered at once, so that the source shows
// whether a drop here would be taken.
void Backend::drag_enter(std::uint32_t serial, wl_surface* surface, double x, double y, wl_data_offer* offer)
{
    drag_leave();
    if (!offer)
        return;
    m_drag.offer = offer;
    TopLevel const handle = handle_of(surface);
    TopWindow const* window = lookup(handle);
    if (window && window->role != Role::Popup) {
        m_drag.target = handle;
        m_drag.type = readable_type(m_offers[offer]);
        m_drag.at = pm_point(handle, x, y);
    }
    wl_data_offer_accept(offer, serial, m_drag.type);
    if (wl_data_offer_get_version(offer) >= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION) {
        std::uint32_t const copy = m_drag.type ? WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY : 0;
        wl_data_offer_set_actions(offer, copy, copy);
    }
    wl_display_flush(m_display);
}

void Backend::drag_motion(double x, double y)
{
    if (m_drag.target != NoTopLevel)
        m_drag.at = pm_point(m_drag.target, x, y);
}

// The drag went elsewhere, or ended here without a drop.
void Backend::drag_leave()
{
    forget_offer(m_drag.offer);
    m_drag = Drag {};
}

void Backend::offer_action(wl_data_offer* offer, std::uint32_t action)
{
    if (offer && offer == m_drag.offer)
        m_drag.action = action;
    else if (offer && offer == m_drop.offer)
        m_drop.action = action;
}

// The offer outlives the leave that follows: it is the drop's until its data is read.
void Backend::drag_drop()
{
    Drag drop = std::exchange(m_drag, Drag {});
    if (!drop.offer)
        return;
    int fds[2] = { -1, -1 };
    if (!drop.type || pipe2(fds, O_CLOEXEC | O_NONBLOCK) < 0) {
        forget_offer(drop.offer);
        return;
    }
    end_drop();
    wl_data_offer_receive(drop.offer, drop.type, fds[1]);
    close(fds[1]);
    wl_display_flush(m_display);
    drop.fd = fds[0];
    drop.deadline = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    watch(m_epoll, drop.fd);
    if (drop.deadline >= 0) {
        itimerspec when {};
        when.it_value = { drop_deadline_ms / 1000, (drop_deadline_ms % 1000) * 1000000 };
        timerfd_settime(drop.deadline, 0, &when, nullptr);
        watch(m_epoll, drop.deadline);
    }
    m_drop = std::move(drop);
    TRACE(Display, "wayland: drop of %s on %u\n", m_drop.type, m_drop.target);
}

// What the source has written so far; at its end or its deadline, the drop. Past the limit
// the rest is read and let go, so that the source is not cut off mid-write; one call reads a
// bounded amount, for the loop to go on with the rest.
void Backend::read_drop()
{
    if (m_drop.fd < 0)
        return;
    std::uint64_t expirations = 0;
    bool const late = m_drop.deadline >= 0
        && read(m_drop.deadline, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations);
    char buffer[4096];
    for (int reads = 0; reads < 16; ++reads) {
        ssize_t const n = read(m_drop.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            std::size_t const room = drop_limit - m_drop.data.size();
            m_drop.data.append(buffer, std::min(static_cast<std::size_t>(n), room));
            continue;
        }
        if (n < 0 && errno == EAGAIN && !late)
            return;
        // A source that is still writing past the limit has sent more than a line's worth.
        return deliver_drop(m_drop, n == 0 || m_drop.data.size() >= drop_limit);
    }
    if (late)
        deliver_drop(m_drop, m_drop.data.size() >= drop_limit);
}

// A complete drop goes to its window; the offer is finished when the window took it.
void Backend::deliver_drop(Drag& dropping, bool complete)
{
    Drag drop = std::exchange(dropping, Drag {});
    for (int fd : { drop.fd, drop.deadline }) {
        if (fd >= 0) {
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
            close(fd);
        }
    }
    std::optional<DropEvent> event = complete ? read_dropped(drop.type, drop.data) : std::nullopt;
    bool taken = false;
    if (event && m_events && !m_lost && lookup(drop.target)) {
        event->screen = drop.at;
        // Ctrl sends a colour to the foreground; its state is known while a window has the keys.
        event->ctrl = m_keyboard_focus != NoTopLevel && (modifiers() & ModCtrl);
        TRACE(
            Display, "wayland: dropped %s\n", event->kind == DropEvent::Kind::Colour ? "colour" : event->font.c_str());
        taken = m_events->drop(drop.target, *event);
    }
    if (taken && drop.action == WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY
        && wl_data_offer_get_version(drop.offer) >= WL_DATA_OFFER_FINISH_SINCE_VERSION)
        wl_data_offer_finish(drop.offer);
    forget_offer(drop.offer);
}

// A drop whose data has not come yet is given up (another drop, or the end of the backend).
void Backend::end_drop()
{
    if (m_drop.offer)
        deliver_drop(m_drop, false);
}

}
