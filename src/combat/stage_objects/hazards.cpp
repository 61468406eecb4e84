#include "combat/stage_objects/hazards.hpp"

#include "base/try.hpp"

namespace stage_objects::hazards {

namespace {

// A byte per round and substage, indexed by 2 round + substage, and 8-byte
// lists by that byte.
constexpr std::uint32_t LIST_INDEX = 0x374BB;
constexpr std::uint32_t LISTS = 0x374A6;
constexpr std::size_t MAX_METATILES = 8;

}  // namespace

Result<std::vector<std::uint8_t>> flammable_metatiles(rom::Image image, stage::id::StageId stage) {
    const std::uint8_t b = TRY(rom::byte(image, LIST_INDEX + 2u * stage.round + stage.substage));
    std::vector<std::uint8_t> out;
    if (b == 0) return out;
    for (std::size_t i = 0; i < MAX_METATILES; ++i) {
        const std::uint8_t metatile = TRY(rom::byte(image, LISTS + 8u * b + i));
        if (metatile == 0) break;
        out.push_back(metatile);
    }
    return out;
}

}  // namespace stage_objects::hazards
