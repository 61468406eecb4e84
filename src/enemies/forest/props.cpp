/*
 * Loads the arena props' record lists and constants from the cartridge image once, then runs each
 * tick of gate and boulder effects from those values. Both tick functions keep their phase in the
 * effect's stage and count: stage 0 counts down a wait, stage 1 moves, and a gate's stage 2 stays
 * still but can still shove. gate reports contact as shove signals; boulder appends its pieces to
 * new_effects and advances the caller's random state.
 */
#include "enemies/forest/props.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "play/hits.hpp"
#include "play/hits.hpp"
#include "play/random.hpp"

namespace enemies::forest::props {

namespace {

// Each list has a pointer, a count byte and a record stride; fields sit at offsets 0, 2 and, for
// boulders, 4.
constexpr std::uint32_t BOULDER_LIST = 0x1C2D4;
constexpr std::uint32_t BOULDER_COUNT = 0x1C2D1;  // count - 1
constexpr std::uint32_t BOULDER_RECORD = 8;
constexpr std::uint32_t GATE_LIST = 0x1C478;
constexpr std::uint32_t GATE_COUNT = 0x1C475;  // count - 1
constexpr std::uint32_t GATE_RECORD = 4;
constexpr std::uint32_t SHOVE = 0x1C51E;
// The player's own box is mapping 1's.
constexpr std::uint16_t PLAYER_MAPPING = 1;
constexpr std::uint8_t PIECE_KIND = 31;

Result<std::int32_t> word32(rom::Image image, std::size_t at) { return rom::word_i(image, at); }

// The word at the address a pointer holds.
Result<std::uint16_t> word_via(rom::Image image, std::size_t pointer_at) {
    return rom::word(image, TRY(rom::pointer(image, pointer_at)));
}

}  // namespace

Result<Props> Props::load(rom::Image image) {
    Props p;
    const std::uint32_t boulders = TRY(rom::pointer(image, BOULDER_LIST));
    // Widened before the + 1, so a count byte of 0xFF means 256 records rather than none.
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

void Props::gate(play::objects::Effect& e, const combat::mapping::Mappings& mappings, std::int32_t player_x,
                 std::int32_t player_y, std::vector<play::hits::Signal>& signals) const {
    if (e.stage == 0) {
        e.count = wrap::add32(e.count, -1);
        // The count is decremented before the test, so e.g. a start count of 1 ends the wait on
        // its first tick.
        if (e.count < 1) {
            e.stage = 1;
            e.count = slide_time;
        }
        // The tick the slide starts has no contact check.
        if (e.stage == 1) return;
    } else if (e.stage == 1) {
        e.count = wrap::add32(e.count, -1);
        // One pixel down per slide tick; stage 2 then holds the gate still.
        e.y = wrap::add32(e.y, 1);
        if (e.count < 1) e.stage = 2;
    }
    const auto own = mappings.find(e.mapping);
    if (own == mappings.end() || own->second.box_half_width < 1) return;
    const combat::mapping::Box gate_box = combat::mapping::mapping_hitbox(mappings, e.mapping, e.x, e.y, false);
    const combat::mapping::Box player = combat::mapping::mapping_hitbox(mappings, PLAYER_MAPPING, player_x, player_y, false);
    if (player.half_width < 1 || player.half_height < 1 || gate_box.half_height < 1) return;
    // One signal per overlapping tick, so a player held against the gate is shoved every tick.
    if (gate_box.overlaps(player)) signals.push_back(play::hits::build(play::hits::signals::ShovePlayer{shove}));
}

bool Props::boulder(play::objects::Effect& e, const game::terrain::Terrain& terrain, std::uint16_t& random,
                    std::vector<play::objects::Effect>& new_effects) const {
    if (e.stage == 0) {
        e.count = wrap::add32(e.count, -1);
        if (e.count < 1) {
            e.stage = 1;
            e.count = fall_time;
            // The drift comes from the boulders table at e.param; an index past the table falls
            // with no drift.
            e.vx = e.param < boulders.size() ? boulders[e.param].drift : 0;
            e.vy = fall_vy;
            e.ay = fall_gravity;
        }
        return true;
    }
    // Horizontal drag by arithmetic shift: e.g. vx 0x10000 loses 0x400 and becomes 0xFC00.
    e.vx = wrap::sub32(e.vx, wrap::asr(e.vx, 6));
    if (!terrain.solid_at(e.x, e.y)) {
        e.count = wrap::add32(e.count, -1);
        // Until it meets solid ground it lives fall_time ticks, then vanishes without shattering.
        return e.count > 0;
    }
    for (std::uint32_t i = 0; i < pieces; ++i) {
        // m is the state before this piece's three advances, so each piece gets its own value.
        const std::uint32_t m = random;
        random = random::after(random, 3);
        // Wrapping unsigned math; v's arithmetic shifts by 14 and 30 give vx and a whole-pixel x
        // offset, and its bits 14 to 29 the x fraction.
        const auto v = static_cast<std::int32_t>(m * 0x5000000u + 0x1000000u);
        play::objects::Effect piece = play::objects::Effect::pushed(PIECE_KIND);
        piece.vx = wrap::asr(v, 14);
        piece.x = wrap::add32(e.x, wrap::asr(v, 30));
        piece.x_fraction = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) >> 14);
        // OR-ing 0xFFFE0000 keeps u between -0x20000 and -1.
        const auto u = static_cast<std::int32_t>((m * 0x6400u + 0x1800u) | 0xFFFE0000u);
        piece.vy = play::objects::accelerate(piece_gravity, u);
        piece.y = wrap::add32(e.y, wrap::asr(piece.vy, 16));
        piece.y_fraction = static_cast<std::uint16_t>(static_cast<std::uint32_t>(piece.vy));
        piece.ay = piece_gravity;
        piece.count = wrap::add32(piece_life, -1);
        // count is piece_life - 1 for every piece, so all pieces of one shatter share one mapping.
        piece.mapping = (piece.count & 1) == 0 ? piece_mapping_b : piece_mapping_a;
        piece.art_word = wrap::signed16(tile_word);
        piece.ticks = 1;
        new_effects.push_back(piece);
    }
    return false;
}

}  // namespace enemies::forest::props
