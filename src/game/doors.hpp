#pragma once

// The doors at the start and the end of a door part, blown open in a fixed
// sequence.

#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/sections.hpp"

namespace game::doors {

// Four (x, y) word pairs: entrance and exit of every door part but part 3,
// then entrance and exit of part 3.
inline constexpr std::uint32_t DOOR_TABLE = 0x3999E;
// The explosion's metatile list and its debris (mapping word, then eight
// records from +4), for the entrance and the exit door.
inline constexpr std::uint32_t ENTRANCE_METATILES = 0x3969C;
inline constexpr std::uint32_t EXIT_METATILES = 0x3971E;
inline constexpr std::uint32_t ENTRANCE_DEBRIS = 0x396DA;
inline constexpr std::uint32_t EXIT_DEBRIS = 0x3975C;
// The explosion's sound command.
inline constexpr std::uint32_t EXPLOSION_SOUND = 0x5D56;

// Section flags: the part starts at a door, the part ends at one.
inline constexpr std::uint16_t ENTRANCE_FLAG = 0x0800;
inline constexpr std::uint16_t EXIT_FLAG = 0x0400;
// The section mode word's bit of a part whose exit is a door.
inline constexpr std::uint16_t EXIT_DOOR_MODE = 0x0400;

struct Door {
    static constexpr std::uint8_t ENTRANCE = 0;
    static constexpr std::uint8_t EXIT = 1;
    static constexpr std::uint8_t RAISE_PART = 8;
    static constexpr std::uint8_t RAISE_CLEAR = 2;

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t timer = 0;
    std::uint8_t phase = 0;
    std::uint8_t raise = 0;  // bits raised in the game's flags at the end
    std::uint8_t variant = ENTRANCE;
    std::uint8_t spare = 0;

    // The entrance door of a part whose section has the entrance flag.
    static Result<std::optional<Door>> entrance(rom::Image image, stage::id::StageId stage,
                                                const stage::sections::Section& section);
    // A door of the variant at table entry `entry`, about to open.
    static Result<Door> create(rom::Image image, std::uint8_t variant, std::uint32_t entry);
    // Reads every cartridge table the part's doors will read when they open
    // (its entrance door, the exit door when the part ends at one, and each
    // one's explosion), so that a stage whose door data is damaged fails to
    // load instead of failing in play.
    static Result<void> check(rom::Image image, stage::id::StageId stage, const stage::sections::Section& section);

    friend bool operator==(const Door&, const Door&) = default;
};

}  // namespace game::doors
