// Finds a window's record by its handle: open addressing over a table whose size is a power
// of two, where handles in sequence (and the roots' small ones among them) land apart, so a
// lookup is mostly one probe.
#pragma once

#include "pm/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pm {

struct Window;

class HandleIndex {
public:
    Window* find(HWND handle) const
    {
        if (m_slots.empty())
            return nullptr;
        std::size_t const mask = m_slots.size() - 1;
        for (std::size_t i = home(handle);; i = (i + 1) & mask) {
            Slot const& slot = m_slots[i];
            if (!slot.window)
                return nullptr;
            if (slot.handle == handle)
                return slot.window;
        }
    }

    // A handle that is there already gets the new record.
    void insert(HWND handle, Window* window);
    void erase(HWND handle);
    void clear();
    std::size_t size() const { return m_count; }

private:
    struct Slot {
        HWND handle { NULLHANDLE };
        Window* window { nullptr }; // null: free
    };
    // Multiplied by 2^32 over the golden ratio, the handles' sequence spreads evenly over the
    // top bits, which pick the slot.
    std::size_t home(HWND handle) const
    {
        return std::uint64_t { static_cast<std::uint32_t>(handle * 2654435769u) } >> m_shift;
    }
    void grow();
    std::vector<Slot> m_slots;
    std::size_t m_count { 0 };
    unsigned m_shift { 32 };
};

}
