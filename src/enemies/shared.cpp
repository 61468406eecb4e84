/*
 * Reads the cartridge constants that enemy kinds share into one Shared value, and provides the
 * small readers that kinds use for their own tables. Shared::load reads most fields directly and
 * passes the same Shared by reference to the grouped helpers (read_codes, read_bursts,
 * read_sparkles, read_explosions, read_leaves), each of which fills its own fields. Every read
 * goes through TRY, which yields the value or leaves the enclosing function with the failure, so
 * the first failing read becomes the result of load. The list readers walk fixed-size records
 * until a terminator whose top bit is set. unit_vector and aim_angle are pure arithmetic over
 * signed deltas.
 */
#include "enemies/shared.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "cart/addresses.hpp"
#include "play/spawns.hpp"

namespace enemies::shared {

namespace {

// Every command_at lookup in this file reads from this table.
constexpr auto EFFECTS = sound_events::Table::Effects;
// frame_list checks this after appending an entry, so 15 entries followed by a terminator pass and
// a 16th entry fails.
constexpr std::size_t MAX_FRAME_ENTRIES = 15;

// A pair list: up to eight (limit, mapping) entries, ended early by a
// negative first word.
Result<std::vector<PairFrame>> pair_list(rom::Image image, std::size_t base) {
    // Entries are 4 bytes apart. A signed first word below zero ends the list, and a list without
    // a terminator stops after eight entries.
    std::vector<PairFrame> out;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::int32_t first = TRY(rom::signed_word(image, base + 4 * k));
        if (first < 0) break;
        // Only the low byte of the first word is kept as the limit. The mapping is the word 2
        // bytes later.
        out.push_back(PairFrame{static_cast<std::uint8_t>(first), TRY(rom::word(image, base + 4 * k + 2))});
    }
    return out;
}

// Zero-extends a 16-bit word for the fields declared as 32 bits.
Result<std::uint32_t> word32(rom::Image image, std::size_t at) { return TRY(rom::word(image, at)); }

// The three per-code tables are parallel with a 4-byte stride, so record i belongs to object code
// 4 * i.
Result<void> read_codes(rom::Image image, Shared& s) {
    for (std::size_t i = 0; i < CODE_COUNT; ++i) {
        const std::size_t code = 4 * i;
        CodeRecord& c = s.codes[i];
        c.handler = TRY(rom::pointer(image, play::spawns::HANDLERS + code));
        const std::uint16_t damage_health = TRY(rom::word(image, play::spawns::CONTACT_DAMAGE + code));
        // One word holds both values: 0x0305 gives contact damage 3 and health 5.
        c.contact_damage = static_cast<std::uint8_t>(damage_health >> 8);
        c.health = static_cast<std::uint8_t>(damage_health);
        c.score = TRY(rom::word(image, play::spawns::SCORES + code));
        // The placeholder is looked up from the handler, so the handler must be read first.
        c.placeholder = play::spawns::placeholder_mapping(image, c.handler);
    }
    return {};
}

Result<void> read_bursts(rom::Image image, Shared& s) {
    s.burst_angles_a = TRY(rom::words<4>(image, 0x36F3E));
    s.blast_frames = TRY(rom::sequence(image, 0x36F46));
    s.burst_gravity_a = TRY(word32(image, 0x36F78));
    s.burst_angles_b = TRY(rom::words<3>(image, 0x36A16));
    s.fragment_frames = TRY(rom::sequence(image, 0x36A1E));
    s.burst_gravity_b = TRY(word32(image, 0x36A54));
    s.burst_sound = TRY(sound_events::Table::command_at(EFFECTS, image, 0x36F37));
    return {};
}

Result<void> read_sparkles(rom::Image image, Shared& s) {
    s.pair_frames = TRY(pair_list(image, 0x303DE));
    for (std::size_t i = 0; i < s.timed_frames.size(); ++i) {
        // Rows are three words, 6 bytes apart, in the order limit, mapping, attribute.
        const auto [limit, mapping, attribute] = TRY(rom::words<3>(image, 0x30500 + 6 * i));
        s.timed_frames[i] = TimedFrame{limit, mapping, attribute};
    }
    s.sparkle_frames = TRY(pair_list(image, 0x3051A));
    const auto pairs = TRY(rom::words<10>(image, 0x31AD6));
    // The ten words are interleaved, so pair n takes words 2n and 2n + 1 as mask and base; pair 4
    // uses words 8 and 9.
    for (std::size_t n = 0; n < s.charge_pairs.size(); ++n) s.charge_pairs[n] = ChargePair{pairs[2 * n], pairs[2 * n + 1]};
    s.sparkle_art = TRY(rom::word(image, 0x31AEE));
    return {};
}

Result<void> read_explosions(rom::Image image, Shared& s) {
    s.explosion_count = TRY(rom::word(image, 0x36E9A));
    s.explosion_frames = TRY(rom::sequence(image, 0x36D7C));
    s.explosion_gravity = TRY(word32(image, 0x36E78));
    s.explosion_base = TRY(rom::word(image, 0x36E58));
    s.explosion_mask = TRY(rom::word(image, 0x36E46));
    s.impact_frames = TRY(rom::sequence(image, rom::address::IMPACT_FRAMES));
    s.spark_frames = TRY(rom::sequence(image, 0x36856));
    s.big_spark_frames = TRY(rom::sequence(image, 0x368AC));
    s.extra_frames = TRY(rom::sequence(image, 0x36834));
    return {};
}

Result<void> read_leaves(rom::Image image, Shared& s) {
    s.leaf_mapping = TRY(rom::word(image, 0x1519E));
    s.leaf_art = TRY(rom::word(image, 0x151A4));
    // Each step is a separate signed byte, sign-extended into the int32 array.
    for (std::size_t i = 0; i < s.leaf_steps.size(); ++i) s.leaf_steps[i] = TRY(rom::signed_byte(image, 0x151E2 + i));
    s.leaf_gravity = TRY(word32(image, 0x1522E));
    s.leaf_life = TRY(rom::word(image, 0x15234));
    s.poof_frames = TRY(rom::sequence(image, 0x36784));
    s.poof_angles = TRY(rom::words<8>(image, 0x36774));
    return {};
}

}  // namespace

Result<ExplosionSpec> ExplosionSpec::read(rom::Image image, std::size_t a, std::size_t b, std::size_t c) {
    ExplosionSpec spec;
    spec.shift_y = TRY(rom::byte(image, a));
    spec.shift_x = TRY(rom::byte(image, b));
    // command_at takes a 32-bit address, hence the narrowing cast of c.
    spec.sound = TRY(sound_events::Table::command_at(EFFECTS, image, static_cast<std::uint32_t>(c)));
    return spec;
}

Result<SmallBlast> SmallBlast::load(rom::Image image) {
    SmallBlast b;
    b.mapping = TRY(rom::word(image, 0x36FE6));
    b.sound = TRY(rom::byte(image, 0x36FF3));
    // The byte holds the count minus one: 0 gives 1 and 255 gives 256, which still fits in the
    // uint16.
    b.count = static_cast<std::uint16_t>(TRY(rom::byte(image, 0x37003)) + 1u);
    b.mask = TRY(rom::word(image, 0x37066));
    return b;
}

Result<Casing> Casing::read(rom::Image image, std::size_t a, std::size_t b, std::size_t c, std::size_t d,
                            std::size_t e) {
    Casing k;
    // Both speeds are scaled by 16 (a stored -3 becomes -48), while the acceleration at c is kept
    // unscaled.
    k.vx = 16 * TRY(rom::signed_word(image, a));
    k.vy = 16 * TRY(rom::signed_word(image, b));
    k.ay = TRY(rom::signed_word(image, c));
    k.mapping = TRY(rom::word(image, d));
    k.life = TRY(word32(image, e));
    return k;
}

Result<Offsets> Offsets::read(rom::Image image, std::size_t address) {
    Offsets o;
    // Reads as many consecutive signed bytes as the array holds, each sign-extended.
    for (std::size_t i = 0; i < o.values.size(); ++i) o.values[i] = TRY(rom::signed_byte(image, address + i));
    return o;
}

Result<Wreckage> Wreckage::load(rom::Image image, std::uint32_t index) {
    constexpr std::size_t TABLE = 0x16256;
    constexpr std::size_t SPEEDS = 0x162B2;
    Wreckage w;
    // The table entry at TABLE + 4 * index points to the piece records. Each record is 8 bytes:
    // mapping, dx, dy and a speed index.
    const std::size_t pieces = TRY(rom::pointer(image, TABLE + 4 * std::size_t{index}));
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t at = pieces + 8 * k;
        const std::int32_t mapping = TRY(rom::signed_word(image, at));
        // A negative mapping ends the list early; otherwise it stops after eight pieces.
        if (mapping < 0) break;
        WreckagePiece p;
        p.dx = TRY(rom::signed_word(image, at + 2));
        p.dy = TRY(rom::signed_word(image, at + 4));
        p.mapping = static_cast<std::uint16_t>(mapping);
        const std::size_t speed = TRY(rom::word(image, at + 6));
        // The speed index selects a word of the table at SPEEDS with a 2-byte stride, and the word
        // is scaled by 16.
        p.vx = 16 * TRY(rom::word_i(image, SPEEDS + 2 * speed));
        w.pieces.push_back(p);
    }
    // The 32-bit value read here is reinterpreted as signed.
    w.vy = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x162D4)));
    w.ay = TRY(word32(image, 0x162CE));
    w.bounces = TRY(rom::byte(image, 0x162F7));
    return w;
}

Result<std::vector<FrameEntry>> frame_list(rom::Image image, std::size_t list, std::size_t table) {
    std::vector<FrameEntry> out;
    for (std::size_t k = 0;; ++k) {
        // Entries are byte pairs. A duration with bit 7 set ends the list and is not itself added.
        const std::uint8_t duration = TRY(rom::byte(image, list + 2 * k));
        if (duration & 0x80) return out;
        const std::uint8_t index = TRY(rom::byte(image, list + 2 * k + 1));
        // The index is added to `table` as a byte offset, not scaled by 2: index 4 reads the word
        // at table + 4.
        out.push_back(FrameEntry{duration, TRY(rom::word(image, table + index))});
        if (out.size() > MAX_FRAME_ENTRIES) return fail("unterminated frame list");
    }
}

// Ratios are in 16.16, with ONE as 1.0. For example, dx = 3 and dy = -1 give ax 3 > ay 1, so the
// result is (0x10000, -(0x10000 / 3)) = (0x10000, -0x5555).
std::pair<std::int32_t, std::int32_t> unit_vector(std::int64_t dx, std::int64_t dy) {
    constexpr std::int64_t ONE = 0x10000;
    const auto sign = [](std::int64_t d, std::int64_t v) { return static_cast<std::int32_t>(d < 0 ? -v : v); };
    // Because dx is tested first, a zero vector gives (0, 1.0): sign treats 0 as positive.
    if (dx == 0) return {0, sign(dy, ONE)};
    if (dy == 0) return {sign(dx, ONE), 0};
    const std::int64_t ax = dx < 0 ? -dx : dx;
    const std::int64_t ay = dy < 0 ? -dy : dy;
    if (ax == ay) return {sign(dx, ONE), sign(dy, ONE)};
    if (ax > ay) return {sign(dx, ONE), sign(dy, std::min<std::int64_t>(ay * ONE / ax, 0xFFFF))};
    return {sign(dx, std::min<std::int64_t>(ax * ONE / ay, 0xFFFF)), sign(dy, ONE)};
}

Result<std::uint8_t> shot_damage(rom::Image image, std::uint16_t code) {
    // The code itself is the byte offset into the damage table.
    return rom::byte(image, rom::address::SHOT_DAMAGE + std::size_t{code});
}

std::uint8_t aim_angle(const std::array<std::uint16_t, 64>& atan_table, std::int64_t dx, std::int64_t dy) {
    // dy is tested first, so (0, 0) yields angle 0.
    if (dy == 0) return dx >= 0 ? 0 : 128;
    if (dx == 0) return dy > 0 ? 64 : 192;
    const auto ax = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
    // |dy| * 256 is truncated to 32 bits before the division.
    const auto rise = static_cast<std::uint32_t>(static_cast<std::uint64_t>(dy < 0 ? -dy : dy) * 256u);
    // DIVU leaves the dividend when the quotient overflows 16 bits.
    const std::uint64_t quotient = rise / ax;
    const auto q = static_cast<std::uint16_t>(quotient > 0xFFFF ? rise : quotient);
    // The bisection keeps hi - lo >= 1 and narrows until they are adjacent. lo then ends as the
    // last index in 0..62 whose entry does not exceed q, and index 63 is never chosen.
    unsigned lo = 0, hi = 63;
    while (hi - lo != 1) {
        const unsigned mid = (lo + hi) / 2;
        if (q < atan_table[mid])
            hi = mid;
        else
            lo = mid;
    }
    // lo is the angle within one quadrant and is mirrored into the others. With lo = 10, dx > 0
    // and dy < 0 give 246, dx < 0 and dy > 0 give 118, and both negative give 138. lo = 0 upward
    // wraps 256 to 0 in the cast.
    unsigned angle = lo;
    if (dx > 0 && dy < 0) angle = 256u - lo;
    if (dx < 0 && dy > 0) angle = 128u - lo;
    if (dx < 0 && dy < 0) angle = lo + 128u;
    return static_cast<std::uint8_t>(angle);
}

Result<std::vector<MetatileEntry>> metatile_list(rom::Image image, std::size_t address) {
    std::vector<MetatileEntry> out;
    // Records are 6 bytes, and the loop ends only at a terminator byte or a failed read.
    for (std::size_t at = address;; at += 6) {
        if (TRY(rom::byte(image, at)) & 0x80) return out;
        MetatileEntry e;
        e.x_offset = TRY(rom::word(image, at + 2));
        // The metatile byte sits at +1, between the flag byte and the x word.
        e.metatile = TRY(rom::byte(image, at + 1));
        e.y_offset = TRY(rom::word(image, at + 4));
        out.push_back(e);
    }
}

Result<Shared> Shared::load(rom::Image image) {
    Shared s;
    // The command bytes of the first SOUND_COUNT effect rows are copied into the fixed array.
    const auto sounds = TRY(sound_events::Effects::load(image, 0, SOUND_COUNT));
    std::copy(sounds.commands.begin(), sounds.commands.end(), s.sound_table.begin());
    TRY(read_codes(image, s));
    // Each of the six palettes is reached through a pointer table with a 4-byte stride and holds 8
    // words.
    for (std::size_t i = 0; i < s.health_palettes.size(); ++i) {
        const std::uint32_t palette = TRY(rom::pointer(image, 0x1B9E0 + 4 * i));
        s.health_palettes[i] = TRY(rom::words<8>(image, palette));
    }
    s.sine = TRY(rom::Sine::load(image));
    s.atan_table = TRY(rom::words<64>(image, 0xA148));
    s.hat_mapping = TRY(rom::word(image, 0x15CB2));
    s.hat_dx = TRY(rom::signed_word(image, 0x15CB4));
    s.hat_dy = TRY(rom::signed_word(image, 0x15CB6));
    // The signed word becomes the integer half of a 16.16 value with a zero fraction: -2 becomes
    // 0xFFFE0000, i.e. -2.0.
    s.hat_vy = static_cast<std::int32_t>(static_cast<std::uint32_t>(TRY(rom::signed_word(image, 0x15CB8))) << 16);
    s.hat_ay = TRY(word32(image, 0x15CBA));
    s.hat_life = TRY(rom::signed_word(image, 0x15CBC));
    s.flip_patterns = TRY(rom::words<4>(image, 0x15CBE));
    TRY(read_bursts(image, s));
    s.launch = TRY(play::objects::Launch::read(image, 0x12E1A, 0x12E22, 0x12E28));
    s.explosion = TRY(ExplosionSpec::read(image, 0x36DAF, 0x36DB1, 0x36DB5));
    s.explosion_b = TRY(ExplosionSpec::read(image, 0x36D91, 0x36D93, rom::address::EXPLOSION_B_SOUND));
    s.explosion_c = TRY(ExplosionSpec::read(image, 0x36D9B, 0x36D9D, 0x36DA1));
    s.casings[0] = TRY(Casing::read(image, 0x369C8, 0x369E0, 0x369EC, 0x3699A, 0x36A00));
    s.casings[1] = TRY(Casing::read(image, 0x36D2E, 0x36D46, 0x36D52, 0x36D02, 0x36D66));
    TRY(read_sparkles(image, s));
    TRY(read_explosions(image, s));
    TRY(read_leaves(image, s));
    s.hit_sound = TRY(sound_events::Table::command_at(EFFECTS, image, 0x368ED));
    s.flash_colour = TRY(rom::word(image, 0x1BF26));
    s.palette_a = TRY(rom::words<8>(image, rom::address::OBJECT_F8_LINE));
    s.palette_b = TRY(rom::words<8>(image, 0x42FF2));
    s.small_blast = TRY(SmallBlast::load(image));
    s.cues = TRY(sound_events::Cues::load(image));
    s.ambient = TRY(play::ambient::Rules::load(image));
    s.props = TRY(forest::props::Props::load(image));
    s.karura_rules = TRY(karura_fx::Rules::load(image));
    return s;
}

}  // namespace enemies::shared
