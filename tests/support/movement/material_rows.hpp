#pragma once

// Every collision material against every terrain query, as the cartridge's
// material sets answer: the stage terrain and an enemy's view of it agree.

#include <cstdint>
#include <vector>

namespace support {

struct QueryRow {
    std::uint8_t material;
    bool solid;
    bool solid_priority;
    bool stands;
    bool blocks_right;
    bool blocks_left;
    bool blocks_still;
    bool ceiling;
    bool clings_right;
    bool clings_left;
    bool clings_still;
    bool hurts;
};

// Every material against every query set of the stage terrain.
inline const std::vector<QueryRow> QUERY_ROWS = {
    // m  solid  prio   stand  bl-R   bl-L   bl-0   ceil   cl-R   cl-L   cl-0   hurt
    {0, false, false, false, false, false, false, false, false, false, false, false},
    {1, true, true, true, true, true, true, true, true, true, true, false},
    {2, true, true, true, false, false, false, false, false, false, false, false},
    {3, true, true, true, true, true, true, true, true, true, true, false},
    {4, true, true, true, true, true, true, true, true, true, true, false},
    {5, true, true, true, true, true, true, true, true, true, true, true},
    {6, false, false, false, false, false, false, false, false, false, false, false},
    {7, true, true, true, false, false, false, false, false, false, false, false},
    {8, true, false, true, true, true, true, false, false, false, false, false},
    {9, false, true, false, true, false, false, false, true, false, false, false},
    {10, true, false, false, false, false, false, false, false, false, false, false},
    {11, false, true, false, false, false, false, false, false, false, false, false},
    {12, true, true, true, false, false, false, false, false, false, false, false},
    {13, false, false, false, false, true, false, false, false, true, false, false},
    {14, true, true, true, false, false, false, false, false, false, false, false},
    {15, false, false, false, false, false, false, false, false, false, false, false},
};

}  // namespace support
