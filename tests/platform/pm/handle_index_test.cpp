// The handle index against a plain map, through inserts and removals that make long runs of
// neighbours, runs that wrap around the end of the table, removals from the middle of a run,
// and growth.
#include "pm/handle_index.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

// Stand-in records: the index only keeps the pointers.
pm::Window* record(HWND handle) { return reinterpret_cast<pm::Window*>(std::uintptr_t { handle } * 16 + 16); }

TEST(HandleIndex, AgreesWithAMapThroughInsertsAndRemovals)
{
    struct Case {
        char const* name;
        HWND first;
        HWND span; // handles are drawn from first .. first + span - 1
        int live; // removals start once this many are in
        int rounds;
    };
    std::vector<Case> const cases = {
        { "windows in sequence beside the roots", 1, 0x10040, 20, 400 },
        // Handles far apart land anywhere: neighbours, and runs across the table's end.
        { "scattered handles in a crowded table", 0x10000, 0x40000000, 31, 4000 },
        { "growing past several sizes", 0x10000, 5000, 700, 3000 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        pm::HandleIndex index;
        std::map<HWND, pm::Window*> model;
        std::vector<HWND> touched;
        std::uint32_t state = 12345;
        auto next_random = [&] {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        };
        for (int round = 0; round < c.rounds; ++round) {
            HWND h = c.first + (next_random() * 2654435761u + round) % c.span;
            bool const insert
                = static_cast<int>(model.size()) < c.live ? next_random() % 4 != 0 : next_random() % 2 == 0;
            if (!insert && !model.empty() && next_random() % 8 != 0) {
                auto it = model.begin(); // mostly a record that is there
                std::advance(it, next_random() % model.size());
                h = it->first;
            }
            if (touched.size() < 256)
                touched.push_back(h);
            if (insert) {
                index.insert(h, record(h));
                model[h] = record(h);
            } else {
                index.erase(h);
                model.erase(h);
            }
            ASSERT_EQ(index.size(), model.size()) << "round " << round;
            // Every handle seen so far, so that a record stranded behind a gap shows.
            for (HWND probe : touched) {
                auto it = model.find(probe);
                ASSERT_EQ(index.find(probe), it == model.end() ? nullptr : it->second)
                    << "round " << round << ", handle " << std::hex << probe;
            }
        }
        for (auto const& [h, w] : model)
            ASSERT_EQ(index.find(h), w);
        index.clear();
        EXPECT_EQ(index.size(), 0u);
        EXPECT_EQ(index.find(c.first), nullptr);
    }
}

}
