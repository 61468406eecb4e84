/*
 * Builds the doorway figure's data for the "boss6" preset and writes it into a synthetic
 * cartridge. doorways runs the stage, sound and boss-palettes presets in that order, then rewrites
 * round index 5's boss record to point at ROUTINE, then writes default_data through write_data.
 * write_data puts each table and word at a fixed address, so it overwrites whatever the earlier
 * presets left there. Many tables are filled with consecutive byte runs from counting, so no two
 * frame lists share a value.
 */
#include "support/cart/boss_presets/boss6.hpp"

#include "support/cart/boss_presets/bosses.hpp"

namespace support::boss6 {

namespace {

// Keeps the two's-complement bits, so -1 becomes $FFFF.
constexpr std::uint16_t w(std::int32_t v) { return static_cast<std::uint16_t>(v); }

void doorways(Cartridge& cart) {
    cart.preset("stage");
    cart.preset("sound");
    cart.preset("boss-palettes");
    bosses::RecordDef record = bosses::default_entry().records[ROUND_INDEX];
    record.routine = ROUTINE;
    bosses::write_record(cart, ROUND_INDEX, record);
    write_data(cart, default_data());
}

template <std::size_t N>
std::array<std::uint8_t, N> counting(std::uint8_t from) {
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(from + i);
    return out;
}

}  // namespace

Data default_data() {
    Data d;
    d.base_mapping = 600;
    d.stations = {{{48, 176}, {160, 96}, {272, 176}, {96, 128}, {224, 136}, {160, 160}}};
    // Three rows of ten choices, each value in 0..5.
    d.choices = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3,  //
                 1, 3, 5, 0, 2, 4, 1, 3, 5, 0,  //
                 2, 4, 0, 1, 3, 5, 2, 4, 0, 1};
    d.needle_mappings = counting<16>(0xF0);
    d.rock_frames = {920, 921, 922, 923, 924, 925};
    for (std::size_t k = 0; k < d.entry_palettes.size(); ++k)
        for (std::size_t c = 0; c < 16; ++c) d.entry_palettes[k][c] = static_cast<std::uint16_t>(0x100 * k + 2 * c);
    d.station_facing = {1, 0xFF, 0, 0xFF, 2, 1};
    // The runs follow one another: rise 0–87, turn_rest 88–103, emerge 112–147, needle frames
    // 148–191, throw frames 192–247.
    d.rise = counting<88>(0);
    d.turn_rest = counting<16>(88);
    d.emerge = counting<36>(112);
    d.needle_frames = counting<44>(148);
    d.throw_frames = counting<56>(192);
    d.next_routines = {36, 24, 36, 32, 24, 32};
    d.needle_plan = {0, 2, 4, 6, 8, 10, 12, 14};
    for (std::size_t i = 0; i < d.needle_flags.size(); ++i) d.needle_flags[i] = static_cast<std::uint8_t>(i % 4);
    d.needle_dx = {-6, -2, 2, 6};
    d.needle_dy = {4, 1, -1, -4};
    d.health_byte = 5;
    d.phase_word = 2;
    d.health_set = 2;
    d.flash_ticks = 8;
    d.rise_ticks = 40;
    d.rise_speed = w(-1);
    d.needle_damage = 3;
    d.rock_damage = 4;
    d.spike_damage = 5;
    d.sound_rows = counting<9>(10);
    for (std::size_t c = 0; c < 16; ++c) d.death_colours[c] = static_cast<std::uint16_t>(0x0E00 - 2 * c);
    return d;
}

void write_data(Cartridge& cart, const Data& d) {
    cart.word(0x1E834, d.base_mapping);
    // Each station takes 4 bytes, x then y; station 5's x is at $1E43C.
    for (std::size_t s = 0; s < d.stations.size(); ++s)
        cart.word(static_cast<std::uint32_t>(0x1E428 + 4 * s), d.stations[s].first)
            .word(static_cast<std::uint32_t>(0x1E42A + 4 * s), d.stations[s].second);
    cart.bytes(0x32788, d.choices).bytes(0x1E878, d.needle_mappings).words(0x1F584, d.rock_frames);
    // The palettes are stored back to back, 32 bytes each; palette 8 starts at $320E2.
    for (std::size_t k = 0; k < d.entry_palettes.size(); ++k)
        cart.words(static_cast<std::uint32_t>(0x32FE2 + 32 * k), d.entry_palettes[k]);
    cart.bytes(0x1E440, d.station_facing);
    cart.bytes(0x327A6, d.rise).bytes(0x327FE, d.turn_rest).bytes(0x32810, d.emerge);
    cart.bytes(0x32834, d.needle_frames).bytes(0x32860, d.throw_frames);
    cart.bytes(0x32098, d.next_routines).bytes(0x32188, d.needle_plan).bytes(0x1E888, d.needle_flags);
    // The four dx bytes at $1E69E–$1E6A1 are followed directly by the four dy bytes at
    // $1E6A2–$1E6A5.
    for (std::size_t i = 0; i < 4; ++i)
        cart.byte(static_cast<std::uint32_t>(0x1E69E + i), static_cast<std::uint8_t>(d.needle_dx[i]))
            .byte(static_cast<std::uint32_t>(0x1E6A2 + i), static_cast<std::uint8_t>(d.needle_dy[i]));
    cart.byte(0x1DF33, d.health_byte).word(0x364DE, d.phase_word).word(0x32F96, d.health_set);
    cart.word(0x32F9C, d.flash_ticks).word(0x1DF60, d.rise_ticks).word(0x1DF66, d.rise_speed);
    cart.byte(0x1FC04, d.needle_damage).byte(0x1FC09, d.rock_damage).byte(0x1FC13, d.spike_damage);
    // One fixed address for each sound byte; row i gets sound_rows[i], which is 10 + i by default.
    constexpr std::array<std::uint32_t, 9> rows = {0x31CB9, 0x31DFB, 0x32493, 0x31E7F, 0x32073,
                                                   0x1EC81, 0x1ED3B, 0x1E753, 0x32609};
    for (std::size_t i = 0; i < rows.size(); ++i) cart.byte(rows[i], d.sound_rows[i]);
    cart.words(0x32678, d.death_colours);
}

SUPPORT_CARTRIDGE_PRESET("boss6",
                         "the stage preset plus round index 5's boss record, its Boss_Jumps entry to $31BB0 and the "
                         "doorway figure's tables and words", doorways);

}  // namespace support::boss6
