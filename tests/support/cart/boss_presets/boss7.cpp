/*
 * Builds the swordsman's data for the "boss7" preset and writes it into a synthetic cartridge.
 * arena applies the boss1 preset, points every round index in ROUND_INDEXES at the same ROUTINE,
 * writes default_data, and finally draws the arena the first art swap shows. default_data fills
 * fixed tables and also fills a map of constants keyed by address. The CONSTANTS list gives each
 * constant's read kind, which sets both the default value and the width write_data stores it at.
 * Only addresses that appear in CONSTANTS reach the cartridge.
 */
#include "support/cart/boss_presets/boss7.hpp"

#include "support/cart/addresses.hpp"

#include "bosses/boss7/boss7.hpp"
#include "support/cart/boss_presets/bosses.hpp"

namespace support::boss7 {

namespace {

constexpr std::uint32_t FRAME_BASE = 0x34746;
constexpr std::uint32_t ANIMATIONS = 0x3474E;
constexpr std::uint32_t SEQUENCE = 0x339F2;
constexpr std::uint32_t POINT_TABLE = 0x1E9F0;
constexpr std::uint32_t BOXES = 0x1EA6E;
constexpr std::uint32_t OFFSET_PAIR = 0x1EDF8;
constexpr std::uint32_t ENERGY_TABLE = 0x1F194;
constexpr std::uint32_t SPREAD = 0x1EF4E;
constexpr std::uint32_t START_PALETTE = 0x36582;
constexpr std::uint32_t FLASH_PALETTE = 0x36562;
constexpr std::array<std::uint32_t, 6> DAMAGE_INDEXES = {0x33427, 0x333C5, 0x1E5A9, 0x339C5, 0x3382F, 0x33797};
constexpr std::uint32_t PIECES_SMALL = 0x1EA02;
constexpr std::uint32_t PIECES = 0x1EA8E;
constexpr std::uint32_t SPAWN_POINTS = 0x36B26;
constexpr std::uint32_t BURST_FRAMES = 0x36B66;
constexpr std::uint32_t DEATH_ANIMATION = 0x38ED0;
constexpr std::uint32_t DASH_SPEED = 0x34484;
constexpr std::uint32_t DASH_MAPPING = 0x344AC;

constexpr std::uint32_t FINAL_ARENA_PLANE_A = 0x406FA;
constexpr std::uint32_t FINAL_ARENA_PLANE_B = 0x40780;
constexpr std::uint32_t FINAL_ARENA_LINE = 0x34F6;

using ::bosses::boss7::CONSTANTS;

// Writes the word big-endian, high byte first.
void push_word(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// A compressed plane map of `width` × `height` word cells, `first` in its
// first half and the next tile after, placed by one VDP command; it packs
// small enough for the room the cartridge leaves it.
std::vector<std::uint8_t> arena_map(std::uint32_t command, std::uint8_t width, std::uint8_t height,
                                    std::uint16_t first) {
    // The header is a zero word, width-1, height-1, two zero bytes, the VDP command as high word
    // then low word, and a zero word; the packed cells follow.
    std::vector<std::uint8_t> out;
    push_word(out, 0);
    out.push_back(static_cast<std::uint8_t>(width - 1));
    out.push_back(static_cast<std::uint8_t>(height - 1));
    out.push_back(0);
    out.push_back(0);
    push_word(out, static_cast<std::uint16_t>(command >> 16));
    push_word(out, static_cast<std::uint16_t>(command));
    push_word(out, 0);
    std::vector<std::uint8_t> cells;
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
        push_word(cells, static_cast<std::uint16_t>(first + (i >= 140 ? 1 : 0)));
    const std::vector<std::uint8_t> stream = pack_corlith(cells, 0);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// The arena the first art swap draws: its two plane maps and colour line.
void write_arena(Cartridge& cart) {
    // Plane A gets 20×14 cells of tile $10 and then $11; plane B gets 8×4 cells, all tile $20.
    cart.bytes(FINAL_ARENA_PLANE_A, arena_map(0x40000003, 20, 14, 0x10));
    cart.bytes(FINAL_ARENA_PLANE_B, arena_map(0x60000003, 8, 4, 0x20));
    std::array<std::uint16_t, 16> line{};
    // The colours are 0, 2, 4 … 30 in steps of 2.
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint16_t>(0x0002 * i);
    cart.words(FINAL_ARENA_LINE, line);
}
using ::bosses::boss7::Read;

void arena(Cartridge& cart) {
    // Round 1's boss reads the same 74 pose bytes at $344EC; its preset
    // writes them.
    cart.preset("boss1");
    // Every listed round index gets the same routine, and each keeps the rest of its own default
    // record.
    for (const std::size_t index : ROUND_INDEXES) {
        bosses::RecordDef record = bosses::default_entry().records[index];
        record.routine = ROUTINE;
        bosses::write_record(cart, index, record);
    }
    // This comes after the boss1 preset, so where both write the same address, this data wins.
    write_data(cart, default_data());
    write_arena(cart);
}

std::uint16_t u16(std::int32_t v) { return static_cast<std::uint16_t>(v); }

}  // namespace

Data default_data() {
    Data d;
    d.frame_base = 0x300;
    // Animation k has k%4 + 2 frames, given as pairs (8k + i, i + 2); animation 3 has five pairs
    // with frames 24 to 28.
    for (std::size_t k = 0; k < d.animations.size(); ++k)
        for (std::size_t i = 0; i < k % 4 + 2; ++i)
            d.animations[k].emplace_back(static_cast<std::uint8_t>(8 * k + i), static_cast<std::uint8_t>(i + 2));
    d.sequence = {0, 3, 8, 5};
    d.point_bytes = {{{4, -4}, {8, -8}, {12, -12}}};
    d.point_words = {{{64, 1}, {128, 2}, {192, 3}}};
    for (std::size_t k = 0; k < d.boxes.size(); ++k)
        d.boxes[k] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(0xF0 + k), static_cast<std::uint8_t>(8 + k),
                      static_cast<std::uint8_t>(16 + k)};
    d.offset_pair = {-6, 7};
    d.energy_directions = {0, 16, 32, 48, 64, 80, 96, 112, 127};
    for (std::size_t k = 0; k < d.energy_frames.size(); ++k) d.energy_frames[k] = static_cast<std::uint8_t>(0xC0 + k);
    d.spread = {10, -20, 24, -40, 12, -8, 0, 0};
    for (std::size_t i = 0; i < 16; ++i) {
        d.start_palette[i] = u16(static_cast<std::int32_t>(0x0202 + 0x0020 * i));
        d.flash_palette[i] = u16(static_cast<std::int32_t>(0x0EEE - 0x0002 * i));
    }
    // Indexes past the shot-damage bytes other presets name.
    d.damages = {{{0x60, 3}, {0x61, 4}, {0x62, 5}, {0x63, 6}, {0x64, 7}, {0x65, 8}}};
    d.pieces_small = {{{0xD0, 0xD1}, {0xD2, 0xD3}, {0xD4, 0xD5}}};
    for (std::size_t k = 0; k < d.pieces.size(); ++k)
        d.pieces[k] = {static_cast<std::uint8_t>(0xE0 + 2 * k), static_cast<std::uint8_t>(0xE1 + 2 * k)};
    for (std::size_t k = 0; k < d.spawn_points.size(); ++k)
        d.spawn_points[k] = {static_cast<std::int16_t>(4 * k), static_cast<std::int16_t>(-8 - static_cast<int>(k)),
                             static_cast<std::uint16_t>(8 * k), static_cast<std::int16_t>(k % 3)};
    d.burst_frames = {0x3A0, 0x3A1, 0x3A2};
    d.death_animation = 4 * 23;
    d.dash_speed = 0x30000;
    d.dash_mapping = 0x3F0;
    // Distinct values by read: words are mapping-like, w32 values small,
    // 32-bit values speeds; the named ones a working fight needs follow.
    for (std::size_t i = 0; i < CONSTANTS.size(); ++i) {
        // For n = 5 the defaults would be: W32 7, WORD $385, LONG $6000, SIGNED_BYTE 6, BYTE 5.
        const auto n = static_cast<std::uint32_t>(i);
        std::uint32_t v = 0;
        switch (CONSTANTS[i].read) {
        case Read::W32: v = 2 + n; break;
        case Read::WORD: v = 0x380 + n; break;
        case Read::LONG: v = (n + 1) << 12; break;
        case Read::SIGNED_BYTE: v = n % 16 + 1; break;
        case Read::BYTE: v = n % 32; break;
        }
        // A constant is keyed by its address, and the named values assigned just below replace
        // these defaults.
        d.constants[CONSTANTS[i].address] = v;
    }
    // An override counts only if its address is in CONSTANTS, because write_data writes nothing
    // else from the map.
    auto& c = d.constants;
    c[0x331A2] = 0x300;   // start mapping: animation 0's first frame
    c[0x33182] = 32;      // home offset
    c[0x346A2] = 256;     // arena width
    c[0x33190] = 0x4000;  // start gravity
    c[0x3319C] = 0;       // start animation
    c[0x331A9] = 20;      // start stamina
    c[0x33234] = 30;      // decide time
    c[0x33288] = 48;
    c[0x33294] = 4 * 1;
    c[0x332B4] = 4 * 2;
    c[0x332D6] = 4 * 3;
    c[0x332EC] = 4 * 4;
    c[0x344A2] = 96;
    c[0x34438] = 64;
    c[0x34468] = 4 * 5;
    c[0x33D08] = 40;
    c[0x33D64] = 2;
    c[0x34389] = 6;
    c[0x342B6] = 4 * 6;
    c[0x342C4] = 4 * 7;
    c[0x342D8] = 4 * 8;
    c[0x342D2] = 24;
    c[0x335BE] = 4 * 9;
    c[0x34017] = 12;
    c[0x33D82] = 0x0005;
    c[0x33EAC] = 0x0006;
    c[0x33666] = 0x0007;
    c[0x34092] = 2;
    return d;
}

void write_data(Cartridge& cart, const Data& d) {
    cart.word(FRAME_BASE, d.frame_base);
    for (std::size_t k = 0; k < d.animations.size(); ++k) {
        std::vector<std::uint8_t> bytes;
        for (const auto& [b0, b1] : d.animations[k]) {
            bytes.push_back(b0);
            bytes.push_back(b1);
        }
        // The $FF end byte is left off only for an animation of 64 pairs. Because the pairs are
        // even, the end byte makes the length odd, so a zero pads it back to even; animation 0
        // becomes 4 + 1 + 1 = 6 bytes.
        if (d.animations[k].size() < 64) bytes.push_back(0xFF);
        if (bytes.size() % 2 != 0) bytes.push_back(0);
        cart.pointer(static_cast<std::uint32_t>(ANIMATIONS + 4 * k), cart.place(bytes));
    }
    std::vector<std::uint8_t> sequence = d.sequence;
    // The $80 end byte is left off only when the sequence already holds 128 bytes.
    if (sequence.size() < 128) sequence.push_back(0x80);
    cart.bytes(SEQUENCE, sequence);
    // The three byte pairs fill offsets +0 to +5; the word pairs follow from +6 in 4-byte steps,
    // so k=2's words are at +14 and +16.
    for (std::size_t k = 0; k < 3; ++k) {
        cart.byte(static_cast<std::uint32_t>(POINT_TABLE + 2 * k), static_cast<std::uint8_t>(d.point_bytes[k].first));
        cart.byte(static_cast<std::uint32_t>(POINT_TABLE + 2 * k + 1), static_cast<std::uint8_t>(d.point_bytes[k].second));
        cart.word(static_cast<std::uint32_t>(POINT_TABLE + 6 + 4 * k), u16(d.point_words[k].first));
        cart.word(static_cast<std::uint32_t>(POINT_TABLE + 8 + 4 * k), u16(d.point_words[k].second));
    }
    for (std::size_t k = 0; k < d.boxes.size(); ++k) {
        // The first two bytes of box k sit at BOXES + 2k, and the other two sit 16 bytes further
        // on.
        const auto at = static_cast<std::uint32_t>(BOXES + 2 * k);
        cart.byte(at, d.boxes[k][0]).byte(at + 1, d.boxes[k][1]).byte(at + 0x10, d.boxes[k][2]).byte(at + 0x11, d.boxes[k][3]);
    }
    cart.byte(OFFSET_PAIR, static_cast<std::uint8_t>(d.offset_pair[0]))
        .byte(OFFSET_PAIR + 1, static_cast<std::uint8_t>(d.offset_pair[1]));
    // The nine direction bytes come first, and the frame bytes start right after them at +9.
    cart.bytes(ENERGY_TABLE, d.energy_directions).bytes(ENERGY_TABLE + 9, d.energy_frames);
    for (std::size_t k = 0; k < d.spread.size(); ++k)
        cart.byte(static_cast<std::uint32_t>(SPREAD + k), static_cast<std::uint8_t>(d.spread[k]));
    cart.words(START_PALETTE, d.start_palette).words(FLASH_PALETTE, d.flash_palette);
    for (std::size_t i = 0; i < d.damages.size(); ++i) {
        // Each code goes in at its own site, and its damage goes into the shot-damage table at
        // that index, so code $60 puts damage 3 at SHOT_DAMAGE + $60.
        const auto [code, damage] = d.damages[i];
        cart.byte(DAMAGE_INDEXES[i], code).byte(address::SHOT_DAMAGE + code, damage);
    }
    for (std::size_t k = 0; k < d.pieces_small.size(); ++k)
        cart.byte(static_cast<std::uint32_t>(PIECES_SMALL + 2 * k), d.pieces_small[k].first)
            .byte(static_cast<std::uint32_t>(PIECES_SMALL + 2 * k + 1), d.pieces_small[k].second);
    for (std::size_t k = 0; k < d.pieces.size(); ++k)
        cart.byte(static_cast<std::uint32_t>(PIECES + 2 * k), d.pieces[k].first)
            .byte(static_cast<std::uint32_t>(PIECES + 2 * k + 1), d.pieces[k].second);
    for (std::size_t k = 0; k < d.spawn_points.size(); ++k) {
        // Each spawn point takes 8 bytes, four words in order; point k starts at $36B26 + 8k.
        const auto at = static_cast<std::uint32_t>(SPAWN_POINTS + 8 * k);
        const SpawnPointDef& s = d.spawn_points[k];
        cart.word(at, u16(s.first)).word(at + 2, u16(s.second)).word(at + 4, s.third).word(at + 6, u16(s.fourth));
    }
    std::vector<std::uint16_t> burst = d.burst_frames;
    // The $FFFF end word is left off only for a list of 16 frames.
    if (burst.size() < 16) burst.push_back(0xFFFF);
    cart.words(BURST_FRAMES, burst);
    cart.word(DEATH_ANIMATION, d.death_animation).longword(DASH_SPEED, d.dash_speed).word(DASH_MAPPING, d.dash_mapping);
    // Walks CONSTANTS, not the map, and skips any entry the map lacks. A W32 value is stored as a
    // word and a signed byte as a plain byte.
    for (const auto& entry : CONSTANTS) {
        const auto found = d.constants.find(entry.address);
        if (found == d.constants.end()) continue;
        const std::uint32_t v = found->second;
        switch (entry.read) {
        case Read::W32:
        case Read::WORD: cart.word(entry.address, static_cast<std::uint16_t>(v)); break;
        case Read::LONG: cart.longword(entry.address, v); break;
        case Read::SIGNED_BYTE:
        case Read::BYTE: cart.byte(entry.address, static_cast<std::uint8_t>(v)); break;
        }
    }
}

SUPPORT_CARTRIDGE_PRESET("boss7",
                         "the boss1 preset plus round indexes 6 and 7's boss records, their Boss_Jumps entries to "
                         "$33102, the swordsman's animations, tables and constants, and the arena its art swap "
                         "draws",
                         arena);

}  // namespace support::boss7
