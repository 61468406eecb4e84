/*
 * Reads a stage's effect data: its palette effect, tile animation, scenery pieces, the round 1-1
 * forest event and the sine table, all gathered by StageEffects::load from the stage's routine
 * addresses. Scenery comes from a table of 8-byte records. Several scenery values are taken from
 * the immediate operands of fixed instructions, and each opcode word is checked first. The forest
 * event decodes a compressed background and four colour lines chosen by a byte list.
 */
#include "cart/stage/effects.hpp"
#include "cart/addresses.hpp"

#include <fmt/format.h>

#include "cart/compression.hpp"
#include "cart/rom_regions.hpp"
#include "base/try.hpp"

namespace stage::effects {

namespace {

// The scenery routine keeps its positions and sprite numbers as immediate
// operands; each is trusted only behind the instruction word that carries it.
constexpr std::uint16_t MOVE_W_IMM_D_A1 = 0x337C;  // MOVE.W #imm,d(A1)
constexpr std::uint16_t LEA_ABS = 0x45F9;          // LEA (abs).L,A2
constexpr std::uint32_t KIND0_MAPPING = 0x39D50;
constexpr std::uint32_t KIND0_POSITIONS = 0x39D56;
constexpr std::uint32_t KIND4_MAPPING = 0x39D94;
constexpr std::uint32_t KIND4_ANCHOR_Y = 0x39D9A;
constexpr std::uint32_t KIND12_ANCHOR_Y = 0x39DD6;

constexpr std::uint32_t EVENT_BACKGROUND = 0x3E450;
constexpr std::size_t EVENT_LIMIT = 0x10000;
constexpr std::uint16_t EVENT_TILE_BASE = 0x4080;
constexpr std::uint32_t EVENT_PALETTES = 0x4307E;
constexpr std::uint32_t COLOUR_LINES = rom::address::COLOUR_LINES;

// The operand of the MOVE.W #imm,d(A1) at `at`.
Result<std::uint16_t> move_operand(rom::Image rom, std::uint32_t at) {
    const std::uint16_t op = TRY(rom::word(rom, at));
    // This fails when the opcode word differs, and the message names the address and the word
    // found.
    if (op != MOVE_W_IMM_D_A1) return fail(fmt::format("expected MOVE.W #imm,d(A1) at ${:06x}, found ${:04x}", at, op));
    return rom::word(rom, std::size_t{at} + 2);
}

Result<scenery::Scenery> record(rom::Image rom, std::uint32_t at, std::uint16_t kind) {
    scenery::Scenery s;
    s.kind = kind;
    // A record is four words: kind, signed anchor x, and two more. Kind 12 reads the one at + 6 as
    // its mapping.
    s.anchor_x = TRY(rom::signed_word(rom, std::size_t{at} + 2));
    switch (kind) {
    case 0: {
        if (TRY(rom::word(rom, KIND0_POSITIONS)) != LEA_ABS) return fail("expected LEA of the $39D40 table");
        const std::uint32_t table = TRY(rom::pointer(rom, KIND0_POSITIONS + 2));
        const auto xy = TRY(rom::words<8>(rom, table));
        // The eight words form four (x, y) pairs, taken in order.
        for (std::size_t p = 0; p < 4; ++p) s.positions[p] = {xy[2 * p], xy[2 * p + 1]};
        s.mapping = TRY(move_operand(rom, KIND0_MAPPING));
        break;
    }
    case 4:
        s.anchor_y = TRY(move_operand(rom, KIND4_ANCHOR_Y));
        s.mapping = TRY(move_operand(rom, KIND4_MAPPING));
        s.anchored = true;
        break;
    case 12:
        s.anchor_y = TRY(move_operand(rom, KIND12_ANCHOR_Y));
        // Kind 12 takes its mapping from the record itself, not from an instruction.
        s.mapping = TRY(rom::word(rom, std::size_t{at} + 6));
        s.anchored = true;
        break;
    default:
        return fail(fmt::format("scenery update ${:02x} at ${:06x} is not interpreted", kind, at));
    }
    s.pieces = TRY(rom::sprite_mapping(rom, s.mapping)).pieces;
    return s;
}

}  // namespace

Result<std::vector<scenery::Scenery>> load_scenery(rom::Image rom, std::uint32_t table) {
    std::vector<scenery::Scenery> out;
    // Bit 15 set in the table's first word means no scenery at all.
    if ((TRY(rom::word(rom, table)) & 0x8000) != 0) return out;
    for (std::size_t k = 0; k < MAX_SCENERY; ++k) {
        // Records start 4 bytes in and are 8 bytes apart, so k = 2 reads at table + 20.
        const std::uint32_t at = table + 4 + 8 * static_cast<std::uint32_t>(k);
        const std::uint16_t kind = TRY(rom::word(rom, at));
        // A kind word with bit 15 set ends the list before MAX_SCENERY records.
        if ((kind & 0x8000) != 0) break;
        out.push_back(TRY(record(rom, at, kind)));
    }
    return out;
}

Result<ForestEvent> ForestEvent::load(rom::Image rom) {
    const auto decoded = TRY(assets::corlith(rom, rom::regions::source(rom, EVENT_BACKGROUND), EVENT_LIMIT));
    if (decoded.bytes.size() < EVENT_CELLS) return fail("short event background");
    ForestEvent event;
    for (std::size_t i = 0; i < EVENT_CELLS; ++i)
        event.tiles[i] = static_cast<std::uint16_t>(decoded.bytes[i] + EVENT_TILE_BASE);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint8_t n = TRY(rom::byte(rom, EVENT_PALETTES + k));
        // Each line is 16 words (32 bytes), so line number 3 is read at COLOUR_LINES + 96.
        event.lines[k] = TRY(rom::words<16>(rom, COLOUR_LINES + 32u * n));
    }
    return event;
}

Result<StageEffects> StageEffects::load(rom::Image rom, id::StageId stage, bool arena) {
    const auto routines = TRY(id::stage_routines(rom, stage.round - 1u, stage.substage - 1u));
    StageEffects effects;
    effects.palette_effect = TRY(palette_fx::PaletteEffect::load(rom, routines.palette));
    // Boss arenas take no tile animation.
    if (!arena) effects.tile_animation = TRY(tile_anim::TileAnimation::load(rom, routines.animation, stage.part));
    effects.scenery = TRY(load_scenery(rom, routines.scenery));
    if (stage.round == 1 && stage.substage == 1) effects.forest_event = TRY(ForestEvent::load(rom));
    effects.sine = TRY(rom::Sine::load(rom));
    return effects;
}

}  // namespace stage::effects
