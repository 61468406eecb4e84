/*
 * Fills every boss-2 constant from the image: Data::load runs eleven readers, each filling one
 * group of Data fields through TRY, so the first failed read or check returns its error and no
 * Data. Many values are converted as they are read: signed words become 16.16 by a shift of 16,
 * counts and caps gain one, cycle byte offsets become record indexes, and the shell's frame period
 * becomes 256 / word. The order matters where one reader uses another's result: the sound reader
 * copies the shell burst's sound, and the piece reader subtracts piece_mapping.
 */
#include "bosses/boss2/load.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "bosses/boss2/boss2.hpp"
#include "sound/sound_events.hpp"

namespace bosses::boss2 {

namespace {

using play::objects::BreakEffect;
using play::objects::Projectile;
using sound_events::Table;

// Ends an animation's frame list; a list without it stops after MAX_FRAMES frames.
constexpr std::uint8_t FRAMES_END = 0xFF;
// The cycle records are 7 words (14 bytes) apart; the routine turns a byte
// offset into an index with ((offset / 2) * 147) >> 10.
constexpr std::uint32_t CYCLE_RECORDS = 0x2BDAA;
constexpr std::uint32_t CYCLE_PAIRS = 0x2BE00;
// 69 is the largest offset that still maps into the five records: (34 * 147) >> 10 = 4, while 70
// gives (35 * 147) >> 10 = 5.
constexpr std::uint8_t LAST_CYCLE_OFFSET = 69;
constexpr std::uint32_t SHRAPNEL = 0x26068;
constexpr std::uint32_t PIECE_MOTION = 0x263C6;

// The shift is done on the unsigned value, so a negative word moves into the high half without
// overflow: -2 becomes 0xFFFE0000, which is -2.0 in 16.16.
Result<std::int32_t> shifted(rom::Image image, std::size_t addr) {
    const std::int32_t v = TRY(rom::signed_word(image, addr));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16);
}

Result<std::int32_t> word_shifted(rom::Image image, std::size_t addr) {
    const std::int32_t v = TRY(rom::word_i(image, addr));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16);
}

// An unsigned byte gives 0 to 255 whole units and never a negative value.
Result<std::int32_t> byte_shifted(rom::Image image, std::size_t addr) {
    const std::uint8_t v = TRY(rom::byte(image, addr));
    return static_cast<std::int32_t>(std::uint32_t{v} << 16);
}

Result<std::uint8_t> effect_sound(rom::Image image, std::uint32_t addr) {
    return Table::command_at(Table::Effects, image, addr);
}

// A template: the blank enemy shot with its mapping and damage.
Projectile shot(std::uint16_t mapping, std::uint8_t damage, std::uint16_t lifetime) {
    Projectile p = Projectile::enemy_shot();
    p.mapping = mapping;
    p.contact_damage = damage;
    p.lifetime = lifetime;
    return p;
}

// The word at ANIMATIONS + 2j is an offset from ANIMATIONS to the record. Its first byte is the
// speed, and frame bytes follow until FRAMES_END, so a longer list is cut at 15 frames.
Result<Animation> animation(rom::Image image, std::size_t j) {
    const std::uint32_t at = ANIMATIONS + TRY(rom::word(image, ANIMATIONS + 2 * j));
    Animation a;
    a.speed = TRY(rom::byte(image, at));
    while (a.count < MAX_FRAMES) {
        const std::uint8_t f = TRY(rom::byte(image, at + 1u + a.count));
        if (f == FRAMES_END) break;
        a.frames[a.count++] = f;
    }
    return a;
}

Result<Look> look(rom::Image image, std::uint32_t tile, std::uint32_t life, std::uint16_t base) {
    Look l;
    l.tile = TRY(rom::word(image, tile));
    l.life = TRY(rom::word_i(image, life));
    l.base = base;
    return l;
}

// The animations, the boss's own mappings, the spread's speeds and the
// shrapnel's directions.
Result<void> read_frames(rom::Image image, Data& d) {
    for (std::size_t j = 0; j < ANIMATION_COUNT; ++j) d.animations[j] = TRY(animation(image, j));
    d.base_mapping = TRY(rom::word(image, 0x2BE7E));
    for (std::size_t k = 0; k < d.flash_mappings.size(); ++k)
        d.flash_mappings[k] = TRY(rom::word(image, 0x2BE8A + 2 * k));
    // The speed words sit at descending addresses, so the word at 0x25F26 becomes
    // spread_speeds[0].
    constexpr std::array<std::uint32_t, 4> SPREAD = {0x25F26, 0x25F24, 0x25F22, 0x25F20};
    for (std::size_t k = 0; k < SPREAD.size(); ++k) d.spread_speeds[k] = TRY(shifted(image, SPREAD[k]));
    // Each direction is two adjacent signed bytes, two bytes per entry, kept unshifted.
    for (std::size_t k = 0; k < d.shrapnel.size(); ++k) {
        const std::int32_t first = TRY(rom::signed_byte(image, SHRAPNEL + 2 * k));
        d.shrapnel[k] = {first, TRY(rom::signed_byte(image, SHRAPNEL + 2 * k + 1))};
    }
    return {};
}

// The bomb, bullet and shell templates, the shell's burst, frames and sway,
// and the lines where bullets and shells turn.
Result<void> read_shots(rom::Image image, Data& d) {
    const std::uint8_t bullet_damage = TRY(rom::byte(image, 0x25E62));
    const std::uint16_t bomb_mapping = TRY(rom::word(image, 0x26114));
    // The bomb has a lifetime of 5; the bullet and the shell take 0xFFFF.
    d.bomb = shot(bomb_mapping, TRY(rom::byte(image, 0x2611A)), 5);
    d.bullet = shot(TRY(rom::word(image, 0x25E56)), bullet_damage, 0xFFFF);
    const std::uint16_t shell_mapping = TRY(rom::word(image, 0x25F2A));
    d.shell = shot(shell_mapping, TRY(rom::byte(image, 0x25F36)), 0xFFFF);
    // The shell's own motion values (signed $25F48 << 16, word $25F5C) give
    // way to the spread's speed and direction at launch.
    TRY(shifted(image, 0x25F48));
    TRY(rom::word(image, 0x25F5C));
    BreakEffect& burst = d.shell.break_effect;
    burst.tag = BreakEffect::PIECE;
    burst.mapping = TRY(rom::word(image, 0x2623C));
    // The period is stored one above its word. The flag is the word at 0x262A8 minus the burst
    // mapping, cut to 8 bits.
    burst.period = static_cast<std::uint16_t>(TRY(rom::word(image, 0x2629E)) + 1u);
    burst.flag = static_cast<std::uint8_t>(TRY(rom::word(image, 0x262A8)) - burst.mapping);
    burst.sound = {1, TRY(effect_sound(image, 0x26057))};
    d.shell_frames = TRY(rom::word(image, SHELL_FRAMES));
    if (d.shell_frames == 0) return fail(fmt::format("boss 2 shell frame count at ${:05x} is 0", SHELL_FRAMES));
    const std::uint16_t period = TRY(rom::word(image, SHELL_PERIOD));
    if (period == 0) return fail(fmt::format("boss 2 shell frame period at ${:05x} is 0", SHELL_PERIOD));
    // 256 / a word above 256 is a period of 0 ticks, which no frame can use.
    if (period > 256) return fail(fmt::format("boss 2 shell frame period at ${:05x} is above 256", SHELL_PERIOD));
    // The checks above keep the word within 1 to 256, so the period is 1 to 256: a word of 3 gives
    // 85.
    d.shell_period = static_cast<std::uint16_t>(256u / period);
    d.sway_step = TRY(rom::word(image, 0x25FE6));
    d.shell_line = TRY(rom::word_i(image, 0x25FB2));
    d.bullet_line = TRY(rom::word_i(image, 0x25E7C));
    return {};
}

// How the debris pieces move, and their mapping.
Result<void> read_piece_motion(rom::Image image, Data& d) {
    for (std::size_t k = 0; k < d.piece_motion.size(); ++k) {
        // There are eight records of 8 bytes each: velocity words shifted to 16.16, and
        // acceleration words kept as read.
        const std::uint32_t at = PIECE_MOTION + 8 * static_cast<std::uint32_t>(k);
        Motion& m = d.piece_motion[k];
        m.vx = TRY(shifted(image, at));
        m.vy = TRY(shifted(image, at + 2));
        m.ax = TRY(rom::signed_word(image, at + 4));
        m.ay = TRY(rom::signed_word(image, at + 6));
    }
    d.piece_mapping = TRY(rom::word(image, 0x2635A));
    return {};
}

// The colour cycling's records, indexes and pairs, the start health and
// the health palettes.
Result<void> read_colours(rom::Image image, Data& d) {
    // Five records of seven words each, 14 bytes apart.
    for (std::size_t k = 0; k < d.cycle_records.size(); ++k)
        d.cycle_records[k] = TRY(rom::words<7>(image, CYCLE_RECORDS + 14 * k));
    for (std::size_t k = 0; k < d.cycle_index.size(); ++k) {
        const auto at = static_cast<std::uint32_t>(CYCLE_BYTES + k);
        const std::uint8_t offset = TRY(rom::byte(image, at));
        if (offset > LAST_CYCLE_OFFSET)
            return fail(fmt::format("boss 2 cycle byte at ${:05x} is {}, above {}", at, offset, LAST_CYCLE_OFFSET));
        // Offset 14 gives (7 * 147) >> 10 = 1, the second record.
        d.cycle_index[k] = static_cast<std::uint8_t>(((offset / 2u) * 147u) >> 10);
    }
    for (std::size_t k = 0; k < d.cycle_pairs.size(); ++k) {
        // Each pair is two adjacent words, 4 bytes per pair.
        const std::uint16_t a = TRY(rom::word(image, CYCLE_PAIRS + 4 * k));
        d.cycle_pairs[k] = {a, TRY(rom::word(image, CYCLE_PAIRS + 4 * k + 2))};
    }
    d.start_health = TRY(rom::word_i(image, 0x2B2EC));
    d.health = TRY(palette::HealthPalette::table(image, 1, HEALTH_PALETTES, HEALTH_PALETTE_COUNT));
    return {};
}

// Where the boss enters, spirals and hovers, and the look of its puffs and
// dive sparks.
Result<void> read_hover(rom::Image image, Data& d) {
    d.home_x = TRY(rom::word_i(image, 0x2B2CE));
    d.home_y = TRY(rom::word_i(image, 0x2B2DA));
    d.spiral_radius = TRY(rom::word_i(image, 0x2B2E2));
    d.spiral_end = TRY(rom::word_i(image, 0x2B50C));
    d.hover_time = TRY(rom::word_i(image, 0x2B64A));
    d.hover_bob_speed = TRY(rom::word_i(image, 0x2B652));
    d.hover_step = TRY(rom::word_i(image, 0x2B5FA));
    d.hover_bob_size = TRY(rom::word_i(image, 0x2B658));
    d.hover_left = TRY(rom::word_i(image, 0x2B5F4));
    d.hover_right = TRY(rom::word_i(image, 0x2B600));
    d.hover_top = TRY(rom::word_i(image, 0x2B610));
    d.hover_bottom = TRY(rom::word_i(image, 0x2B61A));
    // Puffs and dive sparks share one base word.
    const std::uint16_t effect_base = TRY(rom::word(image, 0x2BFB2));
    d.puff = TRY(look(image, 0x2B58C, 0x2B592, effect_base));
    d.dive_spark = TRY(look(image, 0x2BFAC, 0x2BFC4, effect_base));
    return {};
}

// The bob of each attack, the warp's beams, and the bombing, strafing, gun
// and dive runs with their sparks, bullets and casings.
Result<void> read_attack_moves(rom::Image image, Data& d) {
    constexpr std::array<std::uint32_t, 6> ATTACKS = {0x2BC92, 0x2BC98, 0x2BCB8, 0x2BCBE, 0x2BCCE, 0x2BCD4};
    // ATTACKS holds speed and size addresses in pairs, so attack k reads its speed from
    // ATTACKS[2k] and its size from ATTACKS[2k + 1].
    for (std::size_t k = 0; k < d.attack_bob.size(); ++k) {
        d.attack_bob[k].speed = TRY(rom::word_i(image, ATTACKS[2 * k]));
        d.attack_bob[k].size = TRY(rom::word_i(image, ATTACKS[2 * k + 1]));
    }
    d.beam_speed = TRY(word_shifted(image, 0x2BBD6));
    d.beam = TRY(look(image, 0x2BCEC, 0x2BCFE, 0));
    d.beam_x = TRY(rom::word_i(image, 0x2BC42));
    d.warp_y = TRY(rom::word_i(image, 0x2BBF0));
    d.warp_x_left = TRY(rom::word_i(image, 0x2BC16));
    d.warp_x_right = TRY(rom::word_i(image, 0x2BC32));
    d.bombing_height = TRY(rom::word_i(image, 0x2B6AC));
    d.strafe_first = TRY(rom::word_i(image, 0x2B696));
    d.strafe_passes = TRY(rom::word_i(image, 0x2B69C));
    d.strafe_reload = TRY(rom::word_i(image, 0x2B75C));
    d.bomb_drop_y = TRY(rom::word_i(image, 0x26120));
    d.spark_y = TRY(rom::word_i(image, 0x2B6E4));
    d.spark.life = TRY(rom::word_i(image, rom::address::SPARK_LIFE));
    d.spark.tile = TRY(rom::word(image, rom::address::SPARK_MAPPING));
    d.spark_frame = TRY(rom::word(image, 0x2B6DC));
    d.gun_lead = TRY(rom::word_i(image, 0x2B818));
    d.gun_height = TRY(rom::word_i(image, 0x2B8DC));
    // The bullet's x speed comes from an unsigned byte and is never negative; the gun run negates
    // it when firing left.
    d.bullet_vx = TRY(byte_shifted(image, 0x2B927));
    d.bullet_vy = TRY(word_shifted(image, 0x2B920));
    d.bullet_dx = TRY(rom::byte(image, 0x2B92B));
    d.bullet_dy = TRY(rom::word_i(image, 0x2B918));
    d.casing.tile = TRY(rom::word(image, 0x26510));
    d.casing_y = TRY(rom::word_i(image, 0x26516));
    d.casing_vx = TRY(byte_shifted(image, 0x2651F));
    d.casing_vy = TRY(shifted(image, 0x26536));
    d.casing.life = TRY(rom::word_i(image, 0x2653E));
    d.casing_frame = TRY(rom::word(image, 0x2651C));
    d.dive_depth = TRY(rom::word_i(image, 0x2B9BA));
    d.spread_delay = TRY(rom::word_i(image, 0x2B9D6));
    d.dive_top = TRY(rom::word_i(image, 0x2BA3C));
    d.dive_rest = TRY(rom::word_i(image, 0x2BA74));
    return {};
}

// The fill colour and how the wreck falls.
Result<void> read_wreck(rom::Image image, Data& d) {
    d.fill_colour = TRY(rom::word(image, 0x2B77E));
    d.wreck_left = TRY(rom::word_i(image, 0x2B41C));
    d.wreck_right = TRY(rom::word_i(image, 0x2B424));
    d.wreck_floor = TRY(rom::word_i(image, 0x2B438));
    d.wreck_fall = TRY(rom::word_i(image, 0x2B40C));
    d.wreck_speed = TRY(shifted(image, 0x2B412));
    return {};
}

// The body's box, its hit guards, its contact damage and the shot cap.
Result<void> read_body(rom::Image image, Data& d) {
    d.half_width = TRY(rom::byte(image, 0x2B128));
    d.half_height = TRY(rom::byte(image, 0x2B129));
    d.hurt_guard = TRY(rom::word(image, 0x2B212));
    d.recovery_guard = TRY(rom::word(image, 0x2B37A));
    d.contact = TRY(rom::byte(image, 0x2B1CD));
    d.flash_contact = TRY(rom::byte(image, 0x2B1C5));
    // One above the byte, so 1 to 256.
    d.shot_cap = std::uint32_t{TRY(rom::byte(image, 0x2B29D))} + 1;
    return {};
}

// The fight's sound commands; the shell's burst sound is read with the
// shells.
Result<void> read_sounds(rom::Image image, Data& d) {
    Sounds& s = d.sounds;
    s.entry = TRY(effect_sound(image, 0x2B2F5));
    // Only the destroyed command comes from the Music table.
    s.destroyed = TRY(Table::command_at(Table::Music, image, 0x2B231));
    s.hit_a = TRY(effect_sound(image, 0x2B33D));
    s.hit_b = TRY(effect_sound(image, 0x2B341));
    s.wreck = TRY(effect_sound(image, 0x2B3EB));
    s.debris = TRY(effect_sound(image, 0x2B493));
    s.bomb = TRY(effect_sound(image, 0x2B74D));
    s.whistle = TRY(effect_sound(image, 0x26137));
    s.sweep = TRY(effect_sound(image, 0x2B7C1));
    s.gun = TRY(effect_sound(image, 0x2B8FD));
    s.dive = TRY(effect_sound(image, 0x2B9DF));
    s.warp = TRY(effect_sound(image, 0x2BCA1));
    // Copied from the burst that read_shots filled, so read_shots must run first.
    s.shell_burst = d.shell.break_effect.sound.command;
    return {};
}

// The two kinds of debris thrown when the boss is hit.
Result<void> read_pieces(rom::Image image, Data& d) {
    // Both counts are one above their byte, so each burst throws at least one piece of each kind.
    d.pieces_a = std::uint32_t{TRY(rom::byte(image, 0x2BEE3))} + 1;
    d.piece_a.life = TRY(rom::word_i(image, 0x2643A));
    d.piece_a.tile = TRY(rom::word(image, 0x26418));
    // One below the word, which wraps to 0xFFFF when the word is 0.
    d.piece_a_last = static_cast<std::uint16_t>(TRY(rom::word(image, 0x26440)) - 1u);
    d.pieces_b = std::uint32_t{TRY(rom::byte(image, 0x2BF0F))} + 1;
    // Subtracts piece_mapping, so read_piece_motion must run first; the result is cut to 8 bits.
    d.piece_b_span = static_cast<std::uint8_t>(TRY(rom::word(image, 0x263B8)) - d.piece_mapping);
    d.piece_b_mask = TRY(rom::word(image, 0x2BF32));
    d.piece_b_frame = TRY(rom::word(image, 0x2637E));
    return {};
}

// The sweep of the boss planes during the gun run.
Result<void> read_sweep(rom::Image image, Data& d) {
    d.sweep_step = TRY(rom::word_i(image, 0x2B876));
    d.sweep_growth = TRY(rom::word_i(image, 0x2B880));
    d.sweep_limit = TRY(rom::word_i(image, 0x2B884));
    d.sweep_end = TRY(rom::word_i(image, 0x2B7D6));
    return {};
}

}  // namespace

Result<Data> Data::load(rom::Image image) {
    // read_shots must run before read_sounds, and read_piece_motion before read_pieces, because
    // each later reader uses a field the earlier one filled.
    Data d;
    TRY(read_frames(image, d));
    TRY(read_shots(image, d));
    TRY(read_piece_motion(image, d));
    TRY(read_colours(image, d));
    TRY(read_hover(image, d));
    TRY(read_attack_moves(image, d));
    TRY(read_wreck(image, d));
    TRY(read_body(image, d));
    TRY(read_sounds(image, d));
    TRY(read_pieces(image, d));
    TRY(read_sweep(image, d));
    return d;
}

// Passes on Data::load's error, or builds the boss around the loaded data.
Result<Boss2> Boss2::load(rom::Image image) { return Boss2(TRY(Data::load(image))); }

}  // namespace bosses::boss2
