// Open addressing with linear probing; a removal moves the records after it back, so a
// lookup stops at the first free slot and no slot is ever marked as removed.
#include "pm/handle_index.h"

namespace pm {

void HandleIndex::insert(HWND handle, Window* window)
{
    if (!window)
        return erase(handle);
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    std::size_t const mask = m_slots.size() - 1;
    std::size_t i = home(handle);
    while (m_slots[i].window && m_slots[i].handle != handle)
        i = (i + 1) & mask;
    if (!m_slots[i].window)
        ++m_count;
    m_slots[i] = { handle, window };
}

void HandleIndex::erase(HWND handle)
{
    if (m_slots.empty())
        return;
    std::size_t const mask = m_slots.size() - 1;
    std::size_t i = home(handle);
    while (m_slots[i].window && m_slots[i].handle != handle)
        i = (i + 1) & mask;
    if (!m_slots[i].window)
        return;
    --m_count;
    // Each later record of the run moves into the gap unless its home lies after the gap,
    // between it and its slot (cyclically).
    for (std::size_t j = i;;) {
        m_slots[i] = {};
        for (;;) {
            j = (j + 1) & mask;
            if (!m_slots[j].window)
                return;
            std::size_t const start = home(m_slots[j].handle);
            bool const stays = i <= j ? (i < start && start <= j) : (i < start || start <= j);
            if (!stays)
                break;
        }
        m_slots[i] = m_slots[j];
        i = j;
    }
}

void HandleIndex::clear()
{
    m_slots.clear();
    m_count = 0;
    m_shift = 32;
}

void HandleIndex::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : 2 * old.size(), Slot {});
    m_shift = 32;
    for (std::size_t size = m_slots.size(); size > 1; size /= 2)
        --m_shift;
    m_count = 0;
    for (Slot const& slot : old)
        if (slot.window)
            insert(slot.handle, slot.window);
}

}
