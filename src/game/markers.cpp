/*
 * Finds a part's marker in the image: a long pointer, plus the substage's offset word, plus four
 * bytes per part leads to two words, the first packing x and a mapping, the second y.
 */
#include "game/markers.hpp"

#include "base/try.hpp"

namespace game::markers {

Result<std::optional<Marker>> Markers::entry(rom::Image image, stage::id::StageId stage, bool boss_part) {
    if (boss_part) return std::optional<Marker>{};
    const std::uint32_t base = TRY(rom::pointer(image, MARKER_POINTER));
    // Substage 3 of round r and substage 1 of round r + 1 share their word.
    const std::uint32_t slot = MARKER_OFFSETS + 4u * stage.round + 2u * stage.substage;
    const std::uint32_t offset = TRY(rom::word(image, slot));
    const std::uint32_t at = base + offset + 4u * stage.part;
    const std::uint16_t w = TRY(rom::word(image, at));
    // A first word of 0xFFFF means the part has no marker.
    if (w == 0xFFFF) return std::optional<Marker>{};
    Marker m;
    m.x = w & 0x0FFF;
    m.mapping = static_cast<std::uint16_t>(FIRST_MAPPING + (w >> 12));
    m.y = TRY(rom::word(image, at + 2));
    return std::optional<Marker>{m};
}

}  // namespace game::markers
