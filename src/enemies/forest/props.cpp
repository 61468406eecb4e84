#include "enemies/forest/props.hpp"

#include "base/try.hpp"

namespace enemies::forest::props {

namespace {

constexpr std::uint32_t BOULDER_LIST = 0x1C2D4;
constexpr std::uint32_t BOULDER_COUNT = 0x1C2D1;  // count - 1
constexpr std::uint32_t BOULDER_RECORD = 8;
constexpr std::uint32_t GATE_LIST = 0x1C478;
constexpr std::uint32_t GATE_COUNT = 0x1C475;  // count - 1
constexpr std::uint32_t GATE_RECORD = 4;
constexpr std::uint32_t SHOVE = 0x1C51E;

Result<std::int32_t> word32(rom::Image image, std::size_t at) { return rom::word_i(image, at); }

// The word at the address a pointer holds.
Result<std::uint16_t> word_via(rom::Image image, std::size_t pointer_at) {
    return rom::word(image, TRY(rom::pointer(image, pointer_at)));
}

}  // namespace

Result<Props> Props::load(rom::Image image) {
    Props p;
    const std::uint32_t boulders = TRY(rom::pointer(image, BOULDER_LIST));
    const std::size_t boulder_count = std::size_t{TRY(rom::byte(image, BOULDER_COUNT))} + 1;
    for (std::size_t i = 0; i < boulder_count; ++i) {
        const std::size_t at = std::size_t{boulders} + BOULDER_RECORD * i;
        Boulder b;
        b.x = TRY(word32(image, at));
        b.y = TRY(word32(image, at + 2));
        // Stored as a 16th of the 16.16 velocity.
        b.drift = 16 * TRY(rom::signed_word(image, at + 4));
        p.boulders.push_back(b);
    }
    const std::uint32_t gates = TRY(rom::pointer(image, GATE_LIST));
    const std::size_t gate_count = std::size_t{TRY(rom::byte(image, GATE_COUNT))} + 1;
    for (std::size_t i = 0; i < gate_count; ++i) {
        const std::size_t at = std::size_t{gates} + GATE_RECORD * i;
        p.gates.push_back(Gate{TRY(word32(image, at)), TRY(word32(image, at + 2))});
    }
    // The shove is the quick count of the ADDQ at $1C51E.
    p.shove = rom::quick_count(TRY(rom::word(image, SHOVE)));
    p.boulder_x_base = TRY(word32(image, 0x1C306));
    p.boulder_mapping = TRY(word_via(image, 0x1C2FE));
    p.fall_vy = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x1C330)));
    p.fall_gravity = TRY(word32(image, 0x1C33C));
    p.boulder_wait = TRY(word32(image, 0x1C342));
    p.fall_time = TRY(word32(image, 0x1C348));
    p.pieces = std::uint32_t{TRY(rom::byte(image, 0x1C3BB))} + 1;
    p.piece_mapping_a = TRY(word_via(image, 0x1C45E));
    p.piece_mapping_unused = TRY(word_via(image, 0x1C436));
    p.piece_mapping_b = TRY(word_via(image, 0x1C448));
    p.piece_gravity = TRY(word32(image, 0x1C412));
    p.piece_life = TRY(word32(image, 0x1C440));
    p.gate_x_base = TRY(word32(image, 0x1C4B6));
    p.gate_mapping = TRY(word_via(image, 0x1C4A2));
    p.gate_wait = TRY(word32(image, 0x1C4D2));
    p.slide_time = TRY(word32(image, 0x1C4D8));
    p.tile_word = TRY(rom::word(image, 0x1C2F8));
    return p;
}

// The gates and boulders move with the samurai leader's behaviour; until it
// is ported they stand still.
void Props::gate(combat::objects::Effect&, const combat::mapping::Mappings&, std::int32_t, std::int32_t,
                 std::vector<combat::hits::Signal>&) const {}

bool Props::boulder(combat::objects::Effect&, const game::terrain::Terrain&, std::uint16_t&,
                    std::vector<combat::objects::Effect>&) const {
    return true;
}

}  // namespace enemies::forest::props
