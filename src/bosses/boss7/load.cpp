
/*
 * Reads the round-7 boss's tables out of the ROM image into one Boss7 value, and answers small
 * lookups on those tables. Every read goes through TRY, so the first failing read ends the load
 * with that error and no partly filled Boss7 comes back. Frame numbers stored as bytes are kept as
 * frame_base plus the byte, which is why frame_base is read before anything else. Lists with no
 * count (animations, the attack sequence, burst frames) stop at their end marker or at their
 * maximum size, whichever comes first. trail_list and burst_list show the first three point-table
 * entries as byte pairs and as word pairs, and weapon_mapping picks a mapping word by kind and by
 * tick parity.
 */
#include "base/try.hpp"
#include "bosses/boss7/boss7.hpp"

namespace bosses::boss7 {

namespace {

// Ends an animation when it is the first byte of a pair; the pair's second byte is then never
// read.
constexpr std::uint8_t FRAME_END = 0xFF;
// Any sequence byte at or above this ends the list, so the kept values are 0..0x7F.
constexpr std::uint8_t SEQUENCE_END = 0x80;
constexpr std::uint16_t BURST_END = 0xFFFF;

// Reads one constant at the width and signedness its Read kind names and widens it to int32. A
// LONG above 0x7FFFFFFF comes out negative through the static_cast.
Result<std::int32_t> constant(rom::Image image, const Constant& c) {
    switch (c.read) {
    case Read::W32: return rom::word_i(image, c.address);
    case Read::WORD: return TRY(rom::word(image, c.address));
    case Read::LONG: return static_cast<std::int32_t>(TRY(rom::raw_pointer(image, c.address)));
    case Read::SIGNED_BYTE: return rom::signed_byte(image, c.address);
    case Read::BYTE: return TRY(rom::byte(image, c.address));
    }
    return 0;
}

// Reads (frame, duration) byte pairs from `from` until a first byte of 0xFF or MAX_FRAMES frames.
// Each frame byte is offset by base, and a duration of 0 is raised to 1 so every frame lasts at
// least one tick. Example: bytes 03 05 04 00 FF with base 100 give frames {103, 5} and {104, 1}.
Result<Animation> animation_at(rom::Image image, std::uint32_t from, std::uint16_t base) {
    Animation frames;
    frames.reserve(MAX_FRAMES);
    while (frames.size() < MAX_FRAMES) {
        // Frame k starts 2k bytes past `from`; widening to size_t first keeps the sum from
        // wrapping in 32 bits.
        const std::size_t at = std::size_t{from} + 2 * frames.size();
        const std::uint8_t b0 = TRY(rom::byte(image, at));
        if (b0 == FRAME_END) break;
        const std::uint8_t b1 = TRY(rom::byte(image, at + 1));
        frames.push_back({static_cast<std::uint16_t>(base + b0), std::max<std::uint16_t>(b1, 1)});
    }
    return frames;
}

// Reads exactly N byte pairs with no end marker and offsets both bytes by base; bytes 02 07 with
// base 100 give (102, 107).
template <std::size_t N>
Result<std::array<std::pair<std::uint16_t, std::uint16_t>, N>> frame_pairs(rom::Image image, std::uint32_t at,
                                                                           std::uint16_t base) {
    std::array<std::pair<std::uint16_t, std::uint16_t>, N> out{};
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint8_t a = TRY(rom::byte(image, at + 2 * k));
        const std::uint8_t b = TRY(rom::byte(image, at + 2 * k + 1));
        out[k] = {static_cast<std::uint16_t>(base + a), static_cast<std::uint16_t>(base + b)};
    }
    return out;
}

}  // namespace

Result<Boss7> Boss7::load(rom::Image image) {
    Boss7 b;
    // Read first because animations, energy mappings and piece pairs are all stored relative to
    // it.
    b.frame_base = TRY(rom::word(image, FRAME_BASE));
    b.animations.reserve(ANIMATION_COUNT);
    for (std::size_t k = 0; k < ANIMATION_COUNT; ++k) {
        // The animation table holds one 4-byte pointer per animation.
        const std::uint32_t from = TRY(rom::pointer(image, ANIMATIONS + 4 * k));
        b.animations.push_back(TRY(animation_at(image, from, b.frame_base)));
    }
    // The records are 16 bytes apart, and only the first byte of each one is kept.
    for (std::size_t k = 0; k < b.sound_bytes.size(); ++k) b.sound_bytes[k] = TRY(rom::byte(image, SOUND_BYTES + 16 * k));
    // The sequence has no count: it ends at the first byte of 0x80 or more, or after MAX_SEQUENCE
    // bytes.
    while (b.sequence.size() < MAX_SEQUENCE) {
        const std::uint8_t v = TRY(rom::byte(image, SEQUENCE + b.sequence.size()));
        if (v >= SEQUENCE_END) break;
        b.sequence.push_back(v);
    }
    // Two signed bytes per entry lie at the start of the table, and two signed words per entry (4
    // bytes each) start 6 bytes in.
    for (std::size_t k = 0; k < b.point_table.size(); ++k) {
        TablePoint& p = b.point_table[k];
        p.byte_a = TRY(rom::signed_byte(image, POINT_TABLE + 2 * k));
        p.byte_b = TRY(rom::signed_byte(image, POINT_TABLE + 2 * k + 1));
        p.word_a = TRY(rom::signed_word(image, POINT_TABLE + 6 + 4 * k));
        p.word_b = TRY(rom::signed_word(image, POINT_TABLE + 8 + 4 * k));
    }
    // Offsets are signed byte pairs; the matching sizes are unsigned byte pairs 0x10 bytes further
    // on.
    for (std::size_t k = 0; k < b.boxes.size(); ++k) {
        Box& box = b.boxes[k];
        box.dx = TRY(rom::signed_byte(image, BOXES + 2 * k));
        box.dy = TRY(rom::signed_byte(image, BOXES + 2 * k + 1));
        box.width = TRY(rom::byte(image, BOXES + 0x10 + 2 * k));
        box.height = TRY(rom::byte(image, BOXES + 0x11 + 2 * k));
    }
    b.offset_pair[0] = TRY(rom::signed_byte(image, OFFSET_PAIR));
    b.offset_pair[1] = TRY(rom::signed_byte(image, OFFSET_PAIR + 1));
    // The table holds ENERGY_ENTRIES direction bytes followed by the same number of mapping bytes,
    // and each mapping byte is made absolute with frame_base.
    for (std::size_t k = 0; k < ENERGY_ENTRIES; ++k) {
        b.energy_table[k].direction = TRY(rom::byte(image, ENERGY_TABLE + k));
        const std::uint8_t m = TRY(rom::byte(image, ENERGY_TABLE + ENERGY_ENTRIES + k));
        b.energy_table[k].mapping = static_cast<std::uint16_t>(b.frame_base + m);
    }
    for (std::size_t k = 0; k < b.spread.size(); ++k) b.spread[k] = TRY(rom::signed_byte(image, SPREAD + k));
    b.reactions = TRY(rom::bytes<REACTION_COUNT>(image, REACTIONS));
    b.start_palette = TRY(rom::words<16>(image, START_PALETTE));
    b.flash_palette = TRY(rom::words<16>(image, FLASH_PALETTE));
    b.half_turn = TRY(bosses::half_turn(image));
    for (std::size_t i = 0; i < CONSTANTS.size(); ++i) b.constants[i] = TRY(constant(image, CONSTANTS[i]));
    // The fields are filled by pointer in the order of DAMAGE_INDEXES, so the two lists must stay
    // in step.
    std::array<std::uint8_t*, 6> damages = {&b.attack_damage,      &b.trail_damage,  &b.echo_damage,
                                            &b.energy_shot_damage, &b.chain_damage, &b.weapon_damage};
    for (std::size_t i = 0; i < damages.size(); ++i) {
        // Each damage is read through an index: this byte gives the offset, and the damage is the
        // byte at SHOT_DAMAGES plus that offset.
        const std::uint8_t index = TRY(rom::byte(image, DAMAGE_INDEXES[i]));
        *damages[i] = TRY(rom::byte(image, SHOT_DAMAGES + std::size_t{index}));
    }
    b.pieces_small = TRY(frame_pairs<3>(image, PIECES_SMALL, b.frame_base));
    b.pieces = TRY(frame_pairs<8>(image, PIECES, b.frame_base));
    for (std::size_t k = 0; k < b.spawn_points.size(); ++k) {
        SpawnPoint& s = b.spawn_points[k];
        // Each spawn point is an 8-byte record: three signed words and one unsigned word at offset
        // 4.
        const std::size_t at = SPAWN_POINTS + 8 * k;
        s.first = TRY(rom::signed_word(image, at));
        s.second = TRY(rom::signed_word(image, at + 2));
        s.third = TRY(rom::word(image, at + 4));
        s.fourth = TRY(rom::signed_word(image, at + 6));
    }
    // Burst frames are words read up to 0xFFFF or MAX_BURST_FRAMES, and each one gets a duration
    // of 1.
    while (b.burst_frames.size() < MAX_BURST_FRAMES) {
        const std::uint16_t v = TRY(rom::word(image, BURST_FRAMES + 2 * b.burst_frames.size()));
        if (v == BURST_END) break;
        b.burst_frames.emplace_back(v, 1);
    }
    b.death_animation_word = TRY(rom::word_i(image, DEATH_ANIMATION));
    // The routine's dash reads these two outside the list above.
    b.dash_speed = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, DASH_SPEED)));
    b.dash_mapping = TRY(rom::word(image, DASH_MAPPING));
    return b;
}

// Gives the signed byte pairs of the first three point-table entries.
std::array<std::pair<std::int32_t, std::int32_t>, 3> Boss7::trail_list() const {
    std::array<std::pair<std::int32_t, std::int32_t>, 3> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {point_table[i].byte_a, point_table[i].byte_b};
    return out;
}

// Gives the word pairs of the same three entries.
std::array<BurstPiece, 3> Boss7::burst_list() const {
    std::array<BurstPiece, 3> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {point_table[i].word_a, point_table[i].word_b};
    return out;
}

// Kinds 1 and 2 switch between two mappings on odd and even ages, and every other kind gets one
// fixed mapping. Example: kind 2 at age 7 takes the odd word.
std::uint16_t Boss7::weapon_mapping(std::uint32_t kind, std::uint64_t age) const {
    const bool odd = (age & 1u) != 0;
    switch (kind) {
    case 1: return odd ? w<0x1F098>() : w<0x1F088>();
    case 2: return odd ? w<0x1F134>() : w<0x1F124>();
    default: return w<0x1F18E>();
    }
}

}  // namespace bosses::boss7
