/*
 * Builds the walking machine's data for the "boss5" preset and writes it into a synthetic
 * cartridge. default_data fills a Data with seven scripts and distinct table values. write_data
 * places each script and stores its address in a pointer table, then writes the tables and words
 * at fixed addresses. mech runs the stage preset, rewrites round index 4's record to point at
 * ROUTINE, then writes this data over the result.
 */
#include "support/cart/boss_presets/boss5.hpp"

#include "support/cart/boss_presets/bosses.hpp"

namespace support::boss5 {

namespace {

constexpr std::uint32_t SCRIPT_POINTERS = 0x3073E;
constexpr std::uint32_t DEATH_PALETTE = 0x30F36;
constexpr std::uint32_t WAITS = 0x30CB0;
constexpr std::uint32_t CHOICES = 0x30E58;
constexpr std::uint32_t HEALTH_MINUS_ONE = 0x30F6D;
constexpr std::uint32_t RUBBLE_MAPPINGS = 0x3059E;
constexpr std::uint32_t RUBBLE_DAMAGE = 0x1FC1E;
constexpr std::uint32_t TURN_WORD = 0x30F6A;
constexpr std::uint32_t RUBBLE_FLAGS = 0x318B0;
constexpr std::uint32_t BLAST_POINTS[] = {0x31A38, 0x31A3C, 0x31A40};
constexpr std::uint32_t HURT_THRESHOLD = 0x30854;
constexpr std::uint32_t HURT_STEP = 0x30DBE;
constexpr std::uint32_t TINT_COUNT = 0x30DD3;
constexpr std::uint32_t SHAKE_TABLE = 0x32F2;

// The order matters: the record and data are written after the stage preset so they replace its
// bytes.
void mech(Cartridge& cart) {
    cart.preset("stage");
    bosses::RecordDef record = bosses::default_entry().records[ROUND_INDEX];
    record.routine = ROUTINE;
    bosses::write_record(cart, ROUND_INDEX, record);
    write_data(cart, default_data());
}

}  // namespace

Data default_data() {
    Data d;
    // The opening flashes and lands; the first phase hops to the player,
    // backs away, charges, sweeps, shoots and picks at random; the change
    // fades and lands; the second phase backs away, charges, sweeps, shoots
    // and sparks.
    d.scripts = {{
        {16, 8},
        {40, 60, 32, 48, 68, 132},
        {76},
        {24, 8},
        {100, 36, 52, 108, 92},
        {80},
        {116},
    }};
    // The colours rise by $20: $0222, $0242 … $0402 at i=15.
    for (std::size_t i = 0; i < d.death_palette.size(); ++i)
        d.death_palette[i] = static_cast<std::uint16_t>(0x0222 + 0x0020 * i);
    d.waits = {90, 60, 45, 30};
    d.choices = {40, 68, 48, 92};
    d.health_minus_one = 23;
    d.rubble_mappings = {0x2C5, 0x2C6};
    d.rubble_damage = 2;
    d.turn_word = 0x4100;
    d.rubble_flags = 0x8000;
    d.blast_points = {{{-40, -16}, {0, -32}, {40, -16}}};
    d.hurt_threshold = 20;
    d.hurt_step = 4;
    d.tint_byte = 11;
    for (std::size_t i = 0; i < d.shake.size(); ++i)
        d.shake[i] = static_cast<std::uint8_t>(i % 2 == 0 ? i / 2 : 0xF0 + i);
    return d;
}

void write_data(Cartridge& cart, const Data& d) {
    for (std::size_t k = 0; k < d.scripts.size(); ++k) {
        // Works on a copy so the caller's Data is unchanged when the end byte is added.
        std::vector<std::uint8_t> bytes = d.scripts[k];
        // A script of 16 or more bytes gets no end byte; each default script is shorter, so each
        // gets one $FF.
        if (bytes.size() < 16) bytes.push_back(0xFF);
        // Script k's pointer sits at $3073E + 4k; script 6's is at $30756.
        cart.pointer(static_cast<std::uint32_t>(SCRIPT_POINTERS + 4 * k), cart.place(bytes));
    }
    cart.words(DEATH_PALETTE, d.death_palette).words(WAITS, d.waits).bytes(CHOICES, d.choices);
    cart.byte(HEALTH_MINUS_ONE, d.health_minus_one).words(RUBBLE_MAPPINGS, d.rubble_mappings);
    cart.byte(RUBBLE_DAMAGE, d.rubble_damage).word(TURN_WORD, d.turn_word).word(RUBBLE_FLAGS, d.rubble_flags);
    // Each point is two signed words, x then y, with the cast keeping the two's-complement bits;
    // -40 is stored as $FFD8.
    for (std::size_t k = 0; k < d.blast_points.size(); ++k)
        cart.word(BLAST_POINTS[k], static_cast<std::uint16_t>(d.blast_points[k].first))
            .word(BLAST_POINTS[k] + 2, static_cast<std::uint16_t>(d.blast_points[k].second));
    cart.word(HURT_THRESHOLD, d.hurt_threshold).word(HURT_STEP, d.hurt_step).byte(TINT_COUNT, d.tint_byte);
    cart.bytes(SHAKE_TABLE, d.shake);
}

SUPPORT_CARTRIDGE_PRESET("boss5",
                         "the stage preset plus round index 4's boss record, its Boss_Jumps entry to $30654 and the "
                         "walking machine's scripts and tables", mech);

}  // namespace support::boss5
