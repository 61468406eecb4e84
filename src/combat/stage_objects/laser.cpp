// The laser rooms, one update in the order of the cartridge's room routine:
// phase, random word, head, scanner lines, brackets, sparks, beam, and the
// emitter's place.

#include "combat/stage_objects/laser.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "play/random.hpp"

namespace stage_objects::laser {

namespace {

using play::hits::PaletteOp;

// Four 8-byte records, each an art word followed by signed x and y steps, read by Constants::load.
constexpr std::uint32_t BRACKETS = 0x265B6;
// A head state or a withdrawal ends when its counter reaches this.
constexpr std::uint8_t COUNTER_END = 128;
// Falling sparks are launched with these speeds (signed bytes: they rise).
constexpr std::uint16_t WARMUP_SPARK = 254;
constexpr std::uint16_t SWAY_SPARK = 255;

// Reads four words as signed 16-bit values.
Result<std::array<std::int16_t, 4>> four(rom::Image image, std::size_t at) {
    const auto w = TRY(rom::words<4>(image, at));
    std::array<std::int16_t, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::int16_t>(w[i]);
    return out;
}

// Takes the integer part of a 16.16 value, rounding down: -0x8000 gives -1.
std::int32_t pixel(std::int32_t fixed) { return wrap::asr(fixed, 16); }

// A 16.16 value moved to whole pixel `p`, its fraction kept.
std::int32_t at_pixel(std::int32_t fixed, std::int32_t p) {
    // For example, 0x38000 moved to pixel 10 gives 0xA8000.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(p) << 16) | (static_cast<std::uint32_t>(fixed) & 0xFFFFu));
}

std::int32_t sine_at(const rom::Sine& sine, std::uint32_t angle) { return sine.values[angle & 1023u]; }

// A 32-bit product, wrapping as MULS into a long does not, but as the
// cartridge's following long arithmetic does.
std::int32_t mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

void restore_palette(Outputs& out) {
    // One step-to-stage op for each palette line from 0 to 3 undoes the alarm flash.
    for (std::uint8_t line = 0; line < 4; ++line) out.palette_ops.push_back(PaletteOp::step_to_stage(line));
}

void falling_spark(Room& room, std::uint16_t seed, std::uint16_t speed) {
    room.sparks.push_back(Spark{.kind = Spark::FALLING, .seed = seed, .speed = speed});
}

// The room's phase; false when the room has wound down and goes.
bool phase(Room& room, const Constants& k, const View& v, Outputs& out) {
    switch (room.phase) {
    // In WATCHING, the player leaving the view box closes the room. A negative level, set when the
    // head's charge completes, starts the alarm; laser_damage only rises, to at least
    // alarm_damage.
    case WATCHING: {
        const bool inside = v.x0 <= v.px && v.px <= v.x1 && v.y0 <= v.py && v.py <= v.y1;
        if (!inside) {
            room.phase = CLOSING;
        } else if (room.level < 0) {
            for (const PaletteOp& op : alarm_flash(k)) out.palette_ops.push_back(op);
            out.sounds.push_back(k.alarm_start_sound);
            room.phase = ALARM;
            room.alarm_counter = 0;
            out.laser_damage = std::max(out.laser_damage, k.alarm_damage);
        }
        break;
    }
    case ALARM:
        ++room.alarm_counter;
        // The alarm ends when its counter equals alarm_length, and setting level 0 there releases
        // the waiting head. Until then, each tick whose counter has no flash_mask bits set
        // restores the palette, for example ticks 8, 16 and so on for a mask of 7.
        if (room.alarm_counter == k.alarm_length) {
            restore_palette(out);
            room.phase = WATCHING;
            room.alarm_counter = 0;
            room.level = 0;
        } else if ((room.alarm_counter & k.flash_mask) == 0) {
            // The flash flickers.
            restore_palette(out);
        }
        break;
    default:
        // A closing room stays until the beam's shut-down sets level -2.
        room.closing = true;
        if (room.level == -2) return false;
        break;
    }
    return true;
}

void head(Room& room, const Constants& k, const View& v) {
    // Phase 0 costs one tick; phase 2 means the head has withdrawn.
    if (room.head_phase == 2) return;
    if (room.head_phase == 0) {
        room.head_phase = 1;
        return;
    }
    // Closing starts the withdrawal once, at counter 8 and with the last appearance frame.
    if (room.closing && room.head_state != HEAD_WITHDRAWING) {
        room.head_state = HEAD_WITHDRAWING;
        room.head_counter = 8;
        room.head_art = k.head_art;
        room.head_mapping = static_cast<std::uint16_t>(k.head_mappings[3]);
        return;
    }
    // The head aims lock_height above the player's y.
    const std::int32_t aim_y = wrap::sub32(v.py, k.lock_height);
    switch (room.head_state) {
    case HEAD_APPEARING:
        room.head_art = k.head_art;
        // While appearing, the head is pinned at the bracket corner. The counter steps by 8 below
        // 128 and picks frame counter / 32, so 40 gives frame 1; from 0 that takes 16 ticks before
        // tracking begins.
        room.head_x = at_pixel(room.head_x, wrap::add32(v.camera_x, k.bracket_x));
        room.head_y = at_pixel(room.head_y, wrap::add32(v.camera_y, k.bracket_y));
        if (room.head_counter < COUNTER_END) {
            room.head_mapping = static_cast<std::uint16_t>(k.head_mappings[room.head_counter >> 5]);
            room.head_counter = static_cast<std::uint8_t>(room.head_counter + 8);
            room.head_hidden = false;
        } else {
            room.head_state = HEAD_TRACKING;
        }
        break;
    case HEAD_TRACKING: {
        const std::int32_t left = wrap::add32(v.camera_x, k.head_left);
        const std::int32_t top = wrap::add32(v.camera_y, k.head_top);
        // Clamps the head into its box; std::max keeps the upper bound no lower than the lower
        // bound if a size is negative.
        const std::int32_t hx = std::clamp(pixel(room.head_x), left, std::max(left, wrap::add32(left, k.head_width)));
        const std::int32_t hy = std::clamp(pixel(room.head_y), top, std::max(top, wrap::add32(top, k.head_height)));
        room.head_x = at_pixel(room.head_x, hx);
        room.head_y = at_pixel(room.head_y, hy);
        // Moves half a pixel per tick toward the player's x and the aim height.
        if (hx != v.px) room.head_x = wrap::add32(room.head_x, hx < v.px ? 0x8000 : -0x8000);
        if (hy != aim_y) room.head_y = wrap::add32(room.head_y, hy < aim_y ? 0x8000 : -0x8000);
        // Locks on when both gaps are within lock_range; the gaps are taken in 64 bits so the
        // difference cannot overflow.
        if (std::llabs(std::int64_t{v.px} - hx) <= k.lock_range && std::llabs(std::int64_t{aim_y} - hy) <= k.lock_range) {
            room.level = 1;
            room.head_state = HEAD_CHARGING;
            // The charge counts its own 128 steps.
            room.head_counter = 0;
        }
        break;
    }
    case HEAD_CHARGING:
        room.head_x = at_pixel(room.head_x, v.px);
        room.head_y = at_pixel(room.head_y, aim_y);
        room.head_art ^= k.head_blink;
        // The level climbs from 1 to 4 over 128 ticks (counter / 32 + 1). It then becomes -1,
        // which phase turns into the alarm on the next update, and the head hides.
        if (room.head_counter < COUNTER_END) {
            room.level = static_cast<std::int16_t>((room.head_counter >> 5) + 1);
            ++room.head_counter;
        } else {
            room.level = -1;
            room.head_state = HEAD_WAITING;
            room.head_hidden = true;
        }
        break;
    case HEAD_WAITING:
        // Waits for the alarm's end to reset the level.
        if (room.level == 0) {
            room.head_state = HEAD_APPEARING;
            room.head_counter = 0;
        }
        break;
    case HEAD_WITHDRAWING:
        room.head_art = k.head_art;
        if (room.head_counter < COUNTER_END) {
            // XOR 3 runs the frames backwards: counter 8 gives frame 3, 40 gives 2, 72 gives 1 and
            // 104 gives 0; at 128 the head is done.
            room.head_mapping = static_cast<std::uint16_t>(k.head_mappings[(room.head_counter >> 5) ^ 3u]);
            room.head_counter = static_cast<std::uint8_t>(room.head_counter + 8);
        } else {
            room.head_phase = 2;
        }
        break;
    default: break;
    }
}

void scanner(Room& room, const Constants& k, const View& v) {
    room.scanning = !room.closing;
    if (room.closing) return;
    room.lines[0] = {wrap::add32(v.camera_x, k.scan_offset), wrap::sub32(v.py, k.lock_height),
                     static_cast<std::uint16_t>(k.scan_art + 1u)};
    room.lines[1] = {v.px, wrap::add32(v.camera_y, wrap::add32(k.scan_offset, k.scan_offset)), k.scan_art};
}

// One bracket's slide; false when it is gone.
bool bracket(Bracket& b, bool closing, std::int32_t bracket_time) {
    if (closing) {
        if (b.state == 0) return false;
        // While closing, a bracket still sliding in vanishes at once, and one in place retracts
        // over the same count, ending back where it started.
        if (b.state == 4) {
            b.state = 8;
            b.timer = bracket_time;
            return true;
        }
    }
    switch (b.state) {
    case 0:
        // Post-decrement: with bracket_time 4, the bracket moves at timers 4, 3 and 2 and stops at
        // 1, three steps in all.
        if (b.timer-- == 1) {
            b.state = 4;
        } else {
            b.offset_x = wrap::add32(b.offset_x, b.step_x);
            b.offset_y = wrap::add32(b.offset_y, b.step_y);
        }
        return true;
    case 8:
        // Retraction undoes the same steps and returns false at timer 1.
        if (b.timer-- == 1) return false;
        b.offset_x = wrap::sub32(b.offset_x, b.step_x);
        b.offset_y = wrap::sub32(b.offset_y, b.step_y);
        return true;
    default: return true;
    }
}

// One spark's update; false when it is gone.
bool spark(Spark& s, const Constants& k, const rom::Sine& sine, std::int32_t bx, std::int32_t by,
           std::int32_t camera_y) {
    if (s.kind == Spark::ORBITING) {
        if (!s.started) {
            // On its first update, a holds the radius and b the remaining life.
            s.a = k.orbit_radius;
            s.b = k.orbit_life;
            s.started = true;
        }
        const std::int32_t sn = sine_at(sine, s.seed);
        const std::int32_t cs = sine_at(sine, s.seed + 256u);
        // The radius is 4 times a, so it shrinks by 4 per tick. x uses 17/16 of the cosine, cut to
        // 16 bits, so the orbit is slightly wider than it is tall.
        const std::int32_t radius = 4 * std::int32_t{static_cast<std::int16_t>(static_cast<std::uint16_t>(s.a))};
        const std::int32_t c17 = static_cast<std::int16_t>(static_cast<std::uint16_t>(wrap::asr(17 * cs, 4)));
        s.x = wrap::add32(bx, wrap::asr(mul32(c17, radius), 16));
        s.y = wrap::add32(wrap::add32(by, wrap::asr(mul32(radius, sn), 16)), k.orbit_rise);
        // The frame is picked by the remaining life divided by 8.
        s.mapping = static_cast<std::uint16_t>(k.orbit_mapping + (static_cast<std::uint32_t>(s.b) >> 3));
        s.seed = static_cast<std::uint16_t>(s.seed + s.speed);
        s.a = wrap::sub32(s.a, 1);
        const std::int32_t old_b = s.b;
        s.b = wrap::sub32(s.b, 1);
        // The spark lives until the update on which b was 1, which is orbit_life updates.
        return old_b != 1;
    }
    if (!s.started) {
        // On a falling spark's first update, b is 4 times the seed and is added to a each tick to
        // move the spark sideways; y starts spark_rise below the camera top, in 16.16.
        s.b = std::int32_t{s.seed} * 4;
        s.y = wrap::shl32(wrap::add32(camera_y, k.spark_rise), 16);
        // The speed is a byte the routine sign-extends: 254 and 255 rise.
        const std::int32_t speed = static_cast<std::int8_t>(static_cast<std::uint8_t>(s.speed));
        // The speed byte is sign-extended, so 255 gives -0x20000 with the seed's low 12 bits ORed
        // in below it: from -2 pixels up to just under 0 per tick.
        s.vy = wrap::shl32(speed, 17) | static_cast<std::int32_t>((s.seed & 0xFFFu) << 5);
        // a starts from the seed's low byte taken as signed and shifted left 14, keeping only
        // whole pixels.
        s.a = static_cast<std::int32_t>(static_cast<std::uint32_t>(wrap::shl32(static_cast<std::int8_t>(s.seed & 0xFFu), 14)) &
                                        0xFFFF0000u);
        s.started = true;
    }
    s.a = wrap::add32(s.a, s.b);
    s.x = wrap::add32(wrap::shl32(bx, 16), s.a);
    // Depth below the camera top, in 16 bits: a spark less than 32768 pixels above the top wraps
    // to 32768 or more, past any signed-word band, so it is removed too.
    const auto depth = static_cast<std::uint16_t>(wrap::sub32(wrap::asr(s.y, 16), camera_y));
    return std::int32_t{depth} < k.spark_band;
}

// The beam's state; false when the beam has just finished shutting down (its place
// stays where it was).
bool beam(Room& room, const Constants& k, const rom::Sine& sine, const View& v, Outputs& out) {
    // Low byte of the previous tick count. Its low bits pace the sparks: every 4th tick while
    // warming or shutting, and every 8th while swaying or firing.
    const std::uint32_t key = static_cast<std::uint32_t>(v.ticks - 1) & 0xFFu;
    // Closing switches the beam to shutting once, with the room sound.
    if (room.closing && room.beam_state != BEAM_SHUTTING) {
        room.beam_state = BEAM_SHUTTING;
        room.beam_counter = 0;
        out.sounds.push_back(k.room_sound);
    }
    switch (room.beam_state) {
    case BEAM_WARMING:
        if (room.beam_counter < k.warmup) {
            const std::int32_t old = room.beam_counter++;
            // Warming gives a 2-pixel jitter and an offset_y that falls from warmup to 1.
            room.offset_x ^= 2;
            room.offset_y = k.warmup - old;
            if ((key & 3u) == 0) falling_spark(room, v.random, WARMUP_SPARK);
        } else {
            room.beam_state = BEAM_SWAYING;
            room.beam_counter = 0;
        }
        break;
    case BEAM_SWAYING:
        // The beam sways until the head's charge raises the level above 0. x follows the sine and
        // y follows twice the angle, with the angle advancing by 2 per tick.
        if (room.level <= 0) {
            room.offset_x = wrap::asr(sine_at(sine, room.angle), 9);
            room.offset_y = wrap::asr(sine_at(sine, (2u * room.angle) & 0x3FEu), 12);
            room.angle = static_cast<std::uint16_t>(room.angle + 2u);
            if ((key & 7u) == 0) falling_spark(room, v.random, SWAY_SPARK);
        } else {
            room.beam_state = BEAM_FIRING;
            room.beam_counter = 0;
            out.sounds.push_back(k.fire_sound);
        }
        break;
    case BEAM_FIRING:
        // The earlier place, which overlay_sprites draws, sits 8 pixels lower on each tick the
        // beam has moved.
        if (room.beam_tag == BEAM_MOVED) room.previous_y = wrap::add32(room.previous_y, 8);
        room.beam_mapping = k.beam_mapping;
        // A finished charge (level -1) returns the beam to swaying.
        if (room.level < 0) {
            room.beam_state = BEAM_SWAYING;
            room.beam_counter = 0;
            break;
        }
        // Even ticks show the charge frame for levels 1 to 4.
        if (v.ticks % 2 == 0 && room.level >= 1 && room.level <= 4)
            room.beam_mapping = static_cast<std::uint16_t>(k.charge_mappings[static_cast<std::size_t>(room.level - 1)]);
        if ((key & 7u) == 0 && room.level <= 2) {
            // The room's word is copied into both halves, then shifted by 7 bits per 8-tick step,
            // mod 16. The seed is bits 20-31 and the speed is bits 16-19: random 0x1234 at shift 0
            // gives 0x12341234, seed 0x123 and speed 4.
            const std::uint32_t w = (std::uint32_t{room.random} * 65537u) << (((key >> 3) * 7u) & 15u);
            room.sparks.push_back(Spark{.kind = Spark::ORBITING,
                                        .seed = static_cast<std::uint16_t>(w >> 20),
                                        .speed = static_cast<std::uint16_t>((w >> 16) & 15u)});
        }
        break;
    case BEAM_SHUTTING:
        room.beam_mapping = k.beam_mapping;
        // After 128 counts the room is marked for removal with level -2 and the beam is cleared;
        // returning false keeps the beam's place unchanged.
        if (room.beam_counter >= COUNTER_END) {
            room.level = -2;
            room.beam_tag = BEAM_NONE;
            return false;
        }
        // For the first warmup counts the beam jitters and offset_y grows by one per tick; after
        // that, shut hides the idle beam.
        if (room.beam_counter++ < k.warmup) {
            room.offset_x ^= 2;
            room.offset_y = wrap::add32(room.offset_y, 1);
            if ((key & 3u) == 0) falling_spark(room, v.random, WARMUP_SPARK);
        } else {
            room.shut = true;
        }
        break;
    default: break;
    }
    return true;
}

}  // namespace

// Any failed read returns its error through TRY, and no Constants is made.
Result<Constants> Constants::load(rom::Image image) {
    Constants k;
    for (std::size_t i = 0; i < 4; ++i) {
        k.bracket_art[i] = TRY(rom::word(image, BRACKETS + 8 * i));
        k.bracket_dx[i] = TRY(rom::signed_word(image, BRACKETS + 8 * i + 2));
        k.bracket_dy[i] = TRY(rom::signed_word(image, BRACKETS + 8 * i + 4));
    }
    k.room_sound = TRY(rom::byte(image, 0x2A057));
    k.alarm_start_sound = TRY(rom::byte(image, 0x2A19B));
    k.fire_sound = TRY(rom::byte(image, 0x269C1));
    k.alarm_damage = TRY(rom::byte(image, 0x2A18D));
    // The routine loads the byte and adds one.
    k.flash_level = static_cast<std::uint8_t>(TRY(rom::byte(image, 0x2A167)) + 1u);
    k.flash_colour = TRY(rom::word(image, 0x2A178));
    k.alarm_length = TRY(rom::byte(image, 0x2A1B9));
    k.flash_mask = TRY(rom::byte(image, 0x2A1E5));
    k.bracket_art_base = TRY(rom::word(image, 0x265D8));
    k.bracket_time = TRY(rom::signed_word(image, 0x26614));
    k.bracket_x = TRY(rom::signed_word(image, 0x2677E));
    k.bracket_y = TRY(rom::signed_word(image, 0x2678A));
    k.scan_mapping = TRY(rom::word(image, 0x266C6));
    k.scan_art = TRY(rom::word(image, 0x266D4));
    k.scan_offset = TRY(rom::signed_word(image, 0x266FA));
    k.head_art = TRY(rom::word(image, 0x26774));
    k.head_mappings = TRY(four(image, 0x267B4));
    k.head_blink = TRY(rom::word(image, 0x2687E));
    k.head_left = TRY(rom::signed_word(image, 0x267EE));
    k.head_width = TRY(rom::signed_word(image, 0x267F6));
    k.head_top = TRY(rom::signed_word(image, 0x2680A));
    k.head_height = TRY(rom::signed_word(image, 0x26812));
    k.lock_height = TRY(rom::signed_word(image, 0x2683A));
    k.lock_range = TRY(rom::signed_word(image, 0x26852));
    k.beam_idle_mapping = TRY(rom::word(image, 0x268BA));
    k.beam_art = TRY(rom::word(image, 0x268C0));
    k.beam_mapping = TRY(rom::word(image, 0x268EE));
    k.charge_mappings = TRY(four(image, 0x26A28));
    k.beam_x = TRY(rom::signed_word(image, 0x26976));
    k.beam_y = TRY(rom::signed_word(image, 0x26986));
    k.warmup = TRY(rom::signed_word(image, 0x26996));
    k.spark_mapping = TRY(rom::word(image, 0x26B32));
    k.spark_art = TRY(rom::word(image, 0x26B38));
    k.spark_rise = TRY(rom::signed_word(image, 0x26B52));
    // Read as a raw 32-bit value; update_laser adds it to each falling spark's 16.16 vertical
    // speed every tick.
    k.spark_gravity = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x26B76)));
    k.spark_band = TRY(rom::signed_word(image, 0x26BA2));
    k.orbit_radius = TRY(rom::signed_word(image, 0x262C2));
    k.orbit_life = TRY(rom::signed_word(image, rom::address::SPARK_LIFE));
    k.orbit_mapping = TRY(rom::word(image, rom::address::SPARK_MAPPING));
    k.orbit_rise = TRY(rom::signed_word(image, 0x26A8E));
    k.emitter_mapping = TRY(rom::word(image, 0x26BB0));
    k.emitter_art = TRY(rom::word(image, 0x26BB6));
    k.emitter_y = TRY(rom::signed_word(image, 0x26BDE));
    k.emitter_x0 = TRY(rom::signed_word(image, 0x2A070));
    k.emitter_x1 = TRY(rom::signed_word(image, 0x2A08C));
    return k;
}

Room make_room(const Constants& k) {
    Room room;
    room.brackets.reserve(4);
    // Brackets are pushed from record 3 down to record 0. Their steps are the table values shifted
    // left 8 into 16.16, and each bracket slides bracket_time - 1 times.
    for (std::size_t i = 4; i-- > 0;) {
        room.brackets.push_back(Bracket{.step_x = wrap::shl32(k.bracket_dx[i], 8),
                                        .step_y = wrap::shl32(k.bracket_dy[i], 8),
                                        .timer = k.bracket_time,
                                        .art = k.bracket_art[i]});
    }
    return room;
}

std::array<PaletteOp, 4> alarm_flash(const Constants& k) {
    // The routine hands its fill the bytes 0 and `flash_level`: line 0, that
    // many colours, black.
    return {PaletteOp::fill_first(0, 0, k.flash_level), PaletteOp::fill_line(k.flash_colour, 1),
            PaletteOp::fill_line(k.flash_colour, 2), PaletteOp::fill_line(k.flash_colour, 3)};
}

bool update_laser(Room& room, const Constants& k, const rom::Sine& sine, const View& v, Outputs& out) {
    // The order matters: phase sets closing, which head, scanner, the brackets and the beam all
    // read later in the same update.
    if (!phase(room, k, v, out)) return false;
    // The room's random word: the game's when it has one, else its own step.
    if (v.random != 0) {
        room.random = v.random;
    } else {
        // Zero means the game gave no word, so the room steps its own and rotates it left 7 within
        // 16 bits; for example, 0x8001 becomes 0x00C0.
        const std::uint16_t t = enemies::random::after(room.random);
        room.random = static_cast<std::uint16_t>((t << 7) | (t >> 9));
    }
    head(room, k, v);
    scanner(room, k, v);
    // Brackets whose update returns false are removed.
    std::erase_if(room.brackets, [&](Bracket& b) { return !bracket(b, room.closing, k.bracket_time); });
    // The sparks move about the beam's place.
    const bool none = room.beam_tag == BEAM_NONE;
    // Sparks follow the beam's place from the last update, or 0 before there is one.
    const std::int32_t bx = none ? 0 : room.beam_x;
    const std::int32_t by = none ? 0 : room.beam_y;
    std::erase_if(room.sparks, [&](Spark& s) { return !spark(s, k, sine, bx, by, v.camera_y); });
    // A new beam starts warming; a placed one keeps its last place to draw.
    if (room.beam_tag == BEAM_NONE) {
        // A fresh beam starts warming at zero offsets.
        room.beam_tag = BEAM_FRESH;
        room.offset_x = room.offset_y = 0;
        room.beam_x = room.beam_y = 0;
        room.angle = 0;
        room.beam_mapping = k.beam_mapping;
        room.shut = room.placed = false;
        room.beam_state = BEAM_WARMING;
        room.beam_counter = 0;
    } else if (room.placed) {
        // Once the beam has been placed, its previous place is kept so overlay_sprites can draw it
        // as well.
        room.beam_tag = BEAM_MOVED;
        room.previous_x = room.beam_x;
        room.previous_y = room.beam_y;
    }
    // The beam, placed relative to the camera, and the falling sparks.
    if (beam(room, k, sine, v, out)) {
        room.beam_x = wrap::add32(wrap::add32(v.camera_x, room.offset_x), k.beam_x);
        room.beam_y = wrap::add32(wrap::add32(v.camera_y, room.offset_y), k.beam_y);
        room.placed = true;
    }
    for (Spark& s : room.sparks) {
        // Only falling sparks fall, velocity first and then position, after spark() has decided
        // whether each one stays.
        if (s.kind != Spark::FALLING) continue;
        s.vy = wrap::add32(s.vy, k.spark_gravity);
        s.y = wrap::add32(s.y, s.vy);
    }
    return true;
}

void room_sprites(const Room& room, const Constants& k, std::int32_t camera_x, std::int32_t camera_y,
                  std::vector<Sprite>& out) {
    // Draws the head unless it has withdrawn or is hidden while waiting.
    if (room.head_phase != 2 && !room.head_hidden)
        out.push_back({pixel(room.head_x), pixel(room.head_y), room.head_mapping, room.head_art, 0, 0});
    if (room.scanning) {
        for (const ScanLine& line : room.lines) out.push_back({line.x, line.y, k.scan_mapping, line.art, 0, 1});
    }
    const std::int32_t left = wrap::add32(camera_x, k.bracket_x);
    const std::int32_t top = wrap::add32(camera_y, k.bracket_y);
    for (const Bracket& b : room.brackets) {
        out.push_back({wrap::add32(left, pixel(b.offset_x)), wrap::add32(top, pixel(b.offset_y)), k.bracket_art_base,
                       b.art, 0, 1});
    }
    for (const Spark& s : room.sparks) {
        // Sparks that have not started have no place yet and are skipped; orbiting spark positions
        // are in pixels, while falling ones are 16.16.
        if (!s.started) continue;
        if (s.kind == Spark::ORBITING)
            out.push_back({s.x, s.y, s.mapping, 0, 0, 0});
        else
            out.push_back({pixel(s.x), pixel(s.y), k.spark_mapping, k.spark_art, 0, 0});
    }
}

void overlay_sprites(const Room& room, const Constants& k, std::int32_t camera_x, std::int32_t camera_y,
                     std::vector<Sprite>& out) {
    // Both emitters sit at fixed offsets from the camera.
    const std::int32_t y = wrap::add32(camera_y, k.emitter_y - 128);
    for (const std::int32_t x : {k.emitter_x0, k.emitter_x1})
        out.push_back({wrap::add32(camera_x, x - 120), y, k.emitter_mapping, k.emitter_art, 1, 0});
    // With no beam, only the emitters are drawn.
    if (room.beam_tag == BEAM_NONE) return;
    const bool moved = room.beam_tag == BEAM_MOVED;
    // The idle beam shows until shut; a moved beam's previous place is shown with the current beam
    // mapping.
    if (!room.shut) out.push_back({room.beam_x, room.beam_y, k.beam_idle_mapping, k.beam_art, 0, 0});
    if (moved) out.push_back({room.previous_x, room.previous_y, room.beam_mapping, k.beam_art, 0, 0});
}

}  // namespace stage_objects::laser
