/*
 * Writes the boss data of synthetic cartridges. This covers the part data's piece records, box
 * sprite mappings, frame lists and shared tables at fixed addresses, the eight boss records with
 * their Boss_Jumps entries, and the palette sets reached through a pointer table. The default_*
 * functions build distinct test values, and the write_* functions serialise them big-endian
 * through Cartridge, whose claim check throws when two writes overlap. The "boss-entry" preset
 * applies the per-boss presets first, then fills only the record slots they leave free, so each
 * round index's record is written once.
 */
#include "support/cart/boss_presets/bosses.hpp"

#include "support/cart/boss_presets/boss1.hpp"
#include "support/cart/boss_presets/boss2.hpp"
#include "support/cart/boss_presets/boss3.hpp"
#include "support/cart/boss_presets/boss4.hpp"
#include "support/cart/boss_presets/boss5.hpp"
#include "support/cart/boss_presets/boss7.hpp"
#include "support/cart/boss_presets/boss6.hpp"

namespace support::bosses {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Piece-record addresses; each record is 14 bytes, so the two segment records at $2C522 and $2C530
// sit back to back.
constexpr std::uint32_t SEGMENTS[] = {0x2C522, 0x2C530};
constexpr std::uint32_t MOUTH = 0x2C878;
constexpr std::uint32_t HEAD = 0x2C63C;
constexpr std::uint32_t PUPPET = 0x2CA50;
constexpr std::uint32_t HEAD_MAPPING = 0x2C71A;
// Mapping numbers for the two segment boxes and the head box; default_part_data puts them in the
// segments' mapping fields and in head_mapping, and write_part_data writes each one as a box
// mapping.
constexpr std::uint16_t BOX_MAPPINGS[] = {950, 951, 952};

constexpr std::uint32_t SWEEP_FRAMES = 0x31156;
constexpr std::uint32_t IDLE_MAPPING = 0x3058A;
constexpr std::uint32_t CHARGE_FRAMES = 0x3058C;
// The phase list has 52 bytes before the beam list: 12 pairs of 4 bytes plus the 2-byte end word
// take 50, while 13 pairs would need 54. The beam list has 8 bytes before the idle mapping word,
// room for one pair and its end.
constexpr std::uint32_t PHASE_FRAMES = 0x3054E;
constexpr std::uint32_t BEAM_FRAMES = 0x30582;
// Each launch point is three words (delay, dx and dy), so the entries sit 6 bytes apart.
constexpr std::uint32_t LAUNCH_POINTS[] = {0x31782, 0x31788, 0x3178E};
constexpr std::uint32_t TURN_WORDS[] = {0x30F5A, 0x30F62};
constexpr std::uint32_t BEAM_FLAGS = 0x315E0;
constexpr std::uint32_t SHOT_FLAGS = 0x31798;

// Shared tables: 64 slope bytes, 64 pairs of words (256 bytes) and 13 pairs of bytes.
constexpr std::uint32_t SLOPES = 0x1F68E;
constexpr std::uint32_t HALF_TURN = 0x34A00;
constexpr std::uint32_t BLAST_OFFSETS = 0x34B56;

// Record index i sits at RECORDS + 16i and its Boss_Jumps entry at JUMPS + 6i, so index 7's entry
// starts at $2A4FE; palette set s has its 32-bit pointer at PALETTE_SETS + 4s.
constexpr std::uint32_t RECORDS = 0x2A32E;
constexpr std::uint32_t JUMPS = 0x2A4D4;
constexpr std::uint32_t PALETTE_SETS = 0x362A4;

// Big-endian, high byte first: $2410 goes out as $24, $10, and a negative value cast to 16 bits
// keeps two's complement, so -24 becomes $FFE8.
void push_word(Bytes& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w >> 8));
    out.push_back(static_cast<std::uint8_t>(w));
}

}  // namespace

void write_piece(Cartridge& cart, std::uint32_t at, const PieceDef& p) {
    // Layout: four zero bytes, the art word at +4, the mapping word at +6, damage at +8, extra at
    // +9, dx at +10 and dy at +12, 14 bytes in all.
    Bytes b(4, 0);
    push_word(b, p.art);
    push_word(b, p.mapping);
    b.push_back(p.damage);
    b.push_back(p.extra);
    push_word(b, static_cast<std::uint16_t>(p.dx));
    push_word(b, static_cast<std::uint16_t>(p.dy));
    cart.bytes(at, b);
}

namespace {

// Each pair is its key word then its mapping word, and a $FFFF word ends the list, so three pairs
// take 14 bytes.
void frame_list(Cartridge& cart, std::uint32_t at, const std::vector<FramePair>& pairs) {
    Bytes b;
    for (const FramePair& p : pairs) {
        push_word(b, p.key);
        push_word(b, p.mapping);
    }
    push_word(b, 0xFFFF);
    cart.bytes(at, b);
}

}  // namespace

void write_box_mapping(Cartridge& cart, std::uint16_t number, const BoxHeader& header) {
    // The four header bytes lead, making a 10-byte mapping; the piece's fourth byte is the low
    // byte of the mapping number, so mapping 950 ($3B6) gets $B6.
    Bytes b(header.begin(), header.end());
    // One 1x1 piece at the origin, flagged as the last.
    b.insert(b.end(), {0, 0, 0x20, static_cast<std::uint8_t>(number & 0xFF), 0x00, 1});
    cart.sprite_mapping(number, b);
}

PartData default_part_data() {
    PartData d;
    d.segments[0] = {-24, 16, 0x2410, BOX_MAPPINGS[0], 3, 7};
    d.segments[1] = {-40, 32, 0x2420, BOX_MAPPINGS[1], 4, 8};
    d.mouth = {-56, -8, 0x2430, 0x1C0, 5, 9};
    d.head = {12, -20, 0x2C40, 0x1C1, 6, 10};
    d.puppet = {0, 4, 0x2450, 0x1C2, 2, 11};
    d.head_mapping = BOX_MAPPINGS[2];
    d.segment_boxes = {BoxHeader{0, 0xF0, 16, 12}, BoxHeader{4, 0xF8, 20, 10}};
    d.head_box = {0xFC, 0x08, 24, 18};

    // Keys 80, 160 .. 480 with mappings $2B0 .. $2B5.
    for (std::uint16_t k = 0; k < 6; ++k)
        d.sweep_frames[k] = {static_cast<std::uint16_t>(80 * (k + 1)), static_cast<std::uint16_t>(0x2B0 + k)};
    d.idle_mapping = 0x2A0;
    d.charge_frames = {{10, 0x2A1}, {20, 0x2A2}, {40, 0x2A3}, {59, 0x2A4}};
    d.phase_frames = {{8, 0x2A5}, {16, 0x2A6}, {32, 0x2A7}};
    d.beam_frames = {{12, 0x2A8}};
    d.launch_points = {LaunchDef{30, -16, -8}, LaunchDef{45, 0, -12}, LaunchDef{60, 16, -8}};
    d.turn_words = {0x2480, 0x24C0};
    d.beam_flags = 0x8000;
    d.shot_flags = 0x0000;

    // Gives 1, 1, 2, 2 .. 32, 32, each value twice.
    for (std::size_t i = 0; i < d.slopes.size(); ++i) d.slopes[i] = static_cast<std::uint8_t>(i / 2 + 1);
    // Runs from (256, 0) at index 0 down to (4, -252) at index 63.
    for (std::size_t i = 0; i < d.half_turn.size(); ++i)
        d.half_turn[i] = {static_cast<std::int16_t>(256 - 4 * static_cast<int>(i)), static_cast<std::int16_t>(-4 * static_cast<int>(i))};
    // Runs from (-18, 0) to (18, -24) at index 12, so every value fits a signed byte.
    for (std::size_t i = 0; i < d.blast_offsets.size(); ++i)
        d.blast_offsets[i] = {static_cast<std::int8_t>(3 * static_cast<int>(i) - 18), static_cast<std::int8_t>(-2 * static_cast<int>(i))};
    return d;
}

void write_part_data(Cartridge& cart, const PartData& d) {
    for (std::size_t k = 0; k < 2; ++k) write_piece(cart, SEGMENTS[k], d.segments[k]);
    write_piece(cart, MOUTH, d.mouth);
    write_piece(cart, HEAD, d.head);
    write_piece(cart, PUPPET, d.puppet);
    cart.word(HEAD_MAPPING, d.head_mapping);
    // The box mappings take their numbers from the pieces' mapping fields, so changing a segment's
    // mapping moves its box mapping with it.
    for (std::size_t k = 0; k < 2; ++k) write_box_mapping(cart, d.segments[k].mapping, d.segment_boxes[k]);
    write_box_mapping(cart, d.head_mapping, d.head_box);

    // The sweep list is a fixed six pairs with no end word: 24 bytes.
    Bytes sweep;
    for (const FramePair& p : d.sweep_frames) {
        push_word(sweep, p.key);
        push_word(sweep, p.mapping);
    }
    cart.bytes(SWEEP_FRAMES, sweep);
    cart.word(IDLE_MAPPING, d.idle_mapping);
    frame_list(cart, CHARGE_FRAMES, d.charge_frames);
    frame_list(cart, PHASE_FRAMES, d.phase_frames);
    frame_list(cart, BEAM_FRAMES, d.beam_frames);
    for (std::size_t k = 0; k < 3; ++k) {
        const LaunchDef& l = d.launch_points[k];
        cart.word(LAUNCH_POINTS[k], l.delay)
            .word(LAUNCH_POINTS[k] + 2, static_cast<std::uint16_t>(l.dx))
            .word(LAUNCH_POINTS[k] + 4, static_cast<std::uint16_t>(l.dy));
    }
    for (std::size_t k = 0; k < 2; ++k) cart.word(TURN_WORDS[k], d.turn_words[k]);
    cart.word(BEAM_FLAGS, d.beam_flags).word(SHOT_FLAGS, d.shot_flags);

    // The half-turn pairs are written as two big-endian words each, and the blast offsets as two
    // bytes each.
    cart.bytes(SLOPES, d.slopes);
    Bytes half_turn;
    for (const auto& [a, b] : d.half_turn) {
        push_word(half_turn, static_cast<std::uint16_t>(a));
        push_word(half_turn, static_cast<std::uint16_t>(b));
    }
    cart.bytes(HALF_TURN, half_turn);
    Bytes blasts;
    for (const auto& [a, b] : d.blast_offsets) {
        blasts.push_back(static_cast<std::uint8_t>(a));
        blasts.push_back(static_cast<std::uint8_t>(b));
    }
    cart.bytes(BLAST_OFFSETS, blasts);
}

// Record n gets x = $100 + 16n, y = $60 - 8n and other fields offset by n, so index 7 has x $170,
// y $28 and score $0507; indexes 6 and 7 both jump to boss7's routine.
Entry default_entry() {
    Entry e;
    constexpr std::array<std::uint32_t, 8> routines = {boss1::ROUTINE, boss2::ROUTINE, boss3::ROUTINE, boss4::ROUTINE,
                                                       boss5::ROUTINE, boss6::ROUTINE, boss7::ROUTINE, boss7::ROUTINE};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto n = static_cast<int>(i);
        e.records[i] = RecordDef{static_cast<std::int16_t>(0x100 + 16 * n), static_cast<std::int16_t>(0x60 - 8 * n),
                                 static_cast<std::uint16_t>(0x0500 + n), static_cast<std::uint8_t>(2 + n),
                                 static_cast<std::uint8_t>(20 + n), static_cast<std::uint16_t>(0xA000 + n),
                                 static_cast<std::uint16_t>(0xB000 + n), routines[i]};
    }
    auto palette = [](std::uint16_t seed) {
        Palette p{};
        // The mask keeps bits 1..3, 5..7 and 9..11; seed $0200 with colour 15 gives $21E & $EEE =
        // $20E.
        for (std::size_t c = 0; c < p.size(); ++c) p[c] = static_cast<std::uint16_t>((seed + 2 * c) & 0x0EEE);
        return p;
    };
    e.palette_sets = {{palette(0x0200), palette(0x0400)},
                      {palette(0x0600)},
                      {palette(0x0800), palette(0x0A00), palette(0x0C00)}};
    return e;
}

// Record bytes: the x, y and score words, the contact-damage and health-less-one bytes, word_8 at
// +8, word_10 at +10, then zero padding to 16.
void write_record(Cartridge& cart, std::size_t index, const RecordDef& r) {
    Bytes b;
    push_word(b, static_cast<std::uint16_t>(r.x));
    push_word(b, static_cast<std::uint16_t>(r.y));
    push_word(b, r.score);
    b.push_back(r.contact_damage);
    b.push_back(r.health_minus_one);
    push_word(b, r.word_8);
    push_word(b, r.word_10);
    b.resize(16, 0);
    const auto at = static_cast<std::uint32_t>(RECORDS + 16 * index);
    cart.bytes(at, b);
    const auto jump = static_cast<std::uint32_t>(JUMPS + 6 * index);
    // Each Boss_Jumps entry is six bytes: the word $4EF9 followed by the 32-bit routine address.
    cart.word(jump, 0x4EF9).longword(jump + 2, r.routine);
}

void write_palette_sets(Cartridge& cart, const std::vector<std::vector<Palette>>& sets) {
    for (std::size_t s = 0; s < sets.size(); ++s) {
        Bytes set;
        // The count word is the number of palettes less one, followed by each palette's 16 words,
        // so a set of two palettes is 66 bytes with count 1.
        push_word(set, static_cast<std::uint16_t>(sets[s].size() - 1));
        for (const Palette& p : sets[s])
            for (std::uint16_t c : p) push_word(set, c);
        // Each set goes wherever cart.place finds free space; only its pointer lands in the fixed
        // table slot.
        cart.pointer(static_cast<std::uint32_t>(PALETTE_SETS + 4 * s), cart.place(set));
    }
}

void write_entry(Cartridge& cart, const Entry& e) {
    // Writes every index 0..7, so on a cartridge that already has a boss preset, the second write
    // of that record throws in the claim check.
    for (std::size_t i = 0; i < e.records.size(); ++i) write_record(cart, i, e.records[i]);
    write_palette_sets(cart, e.palette_sets);
}

namespace {

// The default entry's three sets alone, without records.
void palette_sets(Cartridge& cart) { write_palette_sets(cart, default_entry().palette_sets); }

// The walker's, the flyer's, the Hydra's, the gunboat's, the walking
// machine's, the doorway figure's and the swordsman's records and data come
// with the "boss1" .. "boss7" presets.
void boss_entry(Cartridge& cart) {
    // A preset name is applied only once per cartridge, so when a boss preset has already applied
    // another one, the later call here returns at once.
    cart.preset("boss2");
    cart.preset("boss3");
    cart.preset("boss4");
    cart.preset("boss5");
    cart.preset("boss6");
    cart.preset("boss1");
    cart.preset("boss7");
    cart.preset("boss-palettes");
    const Entry e = default_entry();
    // Only indexes that no bossN preset owns get a default record; writing an owned one again
    // would throw in the claim check.
    for (std::size_t i = 0; i < e.records.size(); ++i)
        if (i != boss1::ROUND_INDEX && i != boss2::ROUND_INDEX && i != boss3::ROUND_INDEX &&
            i != boss4::ROUND_INDEX && i != boss5::ROUND_INDEX && i != boss6::ROUND_INDEX &&
            i != boss7::ROUND_INDEXES[0] &&
            i != boss7::ROUND_INDEXES[1])
            write_record(cart, i, e.records[i]);
}

}  // namespace

SUPPORT_CARTRIDGE_PRESET("boss-palettes", "the boss palette table at $362A4 and its three sets", palette_sets);

SUPPORT_CARTRIDGE_PRESET("boss-entry",
                         "the boss1 .. boss7 presets plus the other boss records, "
                         "Boss_Jumps for round indexes 0..7 and the boss palette sets",
                         boss_entry);

}  // namespace support::bosses
