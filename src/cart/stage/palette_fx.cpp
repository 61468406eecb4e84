/*
 * Runs a fixed set of palette routines against a copy of the cartridge's palette tables. load
 * accepts only known routines, copies the tables and picks the routine's rotation ranges and sound
 * command. step then advances the frame count, applies each rotation whose mask clears and runs
 * the routine's table program, which may cue that sound. The effect itself never changes while
 * PaletteEffectState carries the counters between frames. Every table read goes through Tables, so
 * an out-of-range read skips that write or ends the frame's program early.
 */
#include "cart/stage/palette_fx.hpp"
#include "cart/addresses.hpp"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "video/render.hpp"
#include "base/try.hpp"

namespace stage::palette_fx {

namespace {

// The palette routines' sound: row b of the 16-byte sound-effect rows at
// $5B56, b being the byte at $E75.
constexpr std::uint32_t SOUND_ROW = 0xE75;
constexpr std::uint32_t EFFECT_ROWS = rom::address::EFFECT_ROWS;

std::uint16_t& entry(Cram& c, unsigned n) { return c[(n >> 4) & 3][n & 15]; }

// Rotates entries [start, end) by one place.
void rotate(Cram& c, unsigned start, unsigned end, bool right) {
    // A range of zero or one entries, or one whose end is not past its start, is left as it is.
    if (end <= start + 1) return;
    // A right turn makes a, b, c into c, a, b; a left turn makes it b, c, a.
    if (right) {
        const std::uint16_t last = entry(c, end - 1);
        for (unsigned n = end - 1; n > start; --n) entry(c, n) = entry(c, n - 1);
        entry(c, start) = last;
    } else {
        const std::uint16_t first = entry(c, start);
        for (unsigned n = start; n + 1 < end; ++n) entry(c, n) = entry(c, n + 1);
        entry(c, end - 1) = first;
    }
}

// The programs index the tables with bytes taken from the tables: a read past
// $12FF has no value, and the program's step ends there.
class Tables {
public:
    explicit Tables(std::span<const std::uint8_t, TABLES_SIZE> bytes) : bytes_(bytes) {}

    // The start is checked first so the subtraction cannot wrap, then that n bytes fit after it;
    // an address at the very end holds only n = 0.
    bool holds(std::uint32_t address, std::size_t n) const {
        return address >= TABLES_START && address - TABLES_START <= TABLES_SIZE &&
               n <= TABLES_SIZE - (address - TABLES_START);
    }
    std::optional<std::uint8_t> byte(std::uint32_t address) const {
        if (!holds(address, 1)) return std::nullopt;
        return bytes_[address - TABLES_START];
    }
    std::optional<std::uint16_t> word(std::uint32_t address) const {
        if (!holds(address, 2)) return std::nullopt;
        const std::size_t i = address - TABLES_START;
        return static_cast<std::uint16_t>(bytes_[i] << 8 | bytes_[i + 1]);
    }
    // Entries first..first + n − 1 = the n words at `address`; false, with
    // nothing written, when they pass the tables' end.
    bool words(Cram& c, unsigned first, unsigned n, std::uint32_t address) const {
        if (!holds(address, 2u * n)) return false;
        // holds has already covered all 2n bytes, so every word read here returns a value.
        for (unsigned k = 0; k < n; ++k) entry(c, first + k) = *word(address + 2 * k);
        return true;
    }

private:
    std::span<const std::uint8_t, TABLES_SIZE> bytes_;
};

// Each range is listed as {start, end, mask, right}. $C5C turns entries 44..47 left every 8 frames
// (mask 7) and 60..63 left every 4. A routine missing from this switch rotates nothing.
std::vector<Rotation> rotations(std::uint16_t routine) {
    switch (routine) {
    case 0xC5C: return {{44, 48, 7, false}, {60, 64, 3, false}};
    case 0xFA6:
    case 0x1036:
    case 0x106C: return {{45, 48, 7, true}};
    case 0x10C4: return {{42, 45, 7, true}, {45, 48, 3, false}};
    case 0x10EA: return {{45, 48, 7, true}, {60, 64, 3, true}};
    case 0x11E0: return {{44, 48, 7, false}};
    default: return {};
    }
}

// Only these routines load. Those with no case in run_program do only their rotations, and $A00
// does neither.
constexpr std::uint16_t ROUTINES[] = {0xA00, 0xBC8, 0xC5C, 0xD38, 0xFA6, 0x1036, 0x106C,
                                      0x10A2, 0x10C4, 0x10EA, 0x1120, 0x114C, 0x11E0, 0x12B0};

// $BC8: colour line 2 follows the position; a flash row every 8 frames.
void position_line(PaletteEffectState& e, const Tables& t, Cram& c, const StepContext& ctx) {
    const std::int64_t d = std::int64_t{ctx.position} - 4096;
    if (d >= 0 && !e.event_flag) t.words(c, 32, 16, static_cast<std::uint32_t>(0xA86 + 32 * std::min<std::int64_t>(d / 16, 7)));
    // A countdown of 1 runs the flash. The timer advances every frame, but timer & 0x78 changes
    // only every 8 frames: timers 8..15 all read $B8E. A head byte with bit 7 set ends the flash
    // by clearing the countdown.
    if (e.event_countdown == 1) {
        e.program_timer = static_cast<std::uint16_t>(e.program_timer + 1);
        const std::uint32_t a = 0xB86u + (e.program_timer & 0x78u);
        const auto head = t.byte(a);
        if (!head) return;
        if ((*head & 0x80) != 0) {
            e.event_countdown = 0;
            return;
        }
        t.words(c, 43, 4, a);
    } else if (e.event_countdown > 1) {
        e.event_countdown = static_cast<std::uint16_t>(e.event_countdown - 1);
    }
}

// $D38: a flicker, and after 300 frames a sequence that cues a sound.
std::optional<std::uint8_t> flicker_sequence(const PaletteEffect& effect, PaletteEffectState& e, const Tables& t, Cram& c,
                                             const StepContext& ctx) {
    // Every fourth frame, entries 45..47 and 60..61 take their flicker colours. j steps every 8
    // frames, and b reads the opposite half of the 8-byte table through j ^ 4. Bytes are scaled by
    // 16 into colour words, and a failed read leaves its entry unchanged.
    const unsigned n = e.count;
    if ((n & 3) == 0) {
        const unsigned j = (n / 8) & 7;
        const unsigned k = (n / 4) & 15;
        const auto a = t.byte(0xD12 + j), b = t.byte(0xD12 + (j ^ 4));
        const auto w = t.word(0xD1A + 2 * k), x = t.word(0xCF2 + (n & 0x1C)), y = t.word(0xCF4 + (n & 0x1C));
        if (a) entry(c, 45) = static_cast<std::uint16_t>(*a * 16);
        if (b) entry(c, 46) = static_cast<std::uint16_t>(*b * 16);
        if (w) entry(c, 47) = *w;
        if (x) entry(c, 60) = *x;
        if (y) entry(c, 61) = *y;
    }
    // Part 0, a pause or a finished sequence leaves only the flicker.
    if (ctx.part == 0 || ctx.paused || e.stopped) return std::nullopt;
    if (e.event_countdown == 0) {
        e.program_timer = static_cast<std::uint16_t>(e.program_timer + 1);
        // With the countdown at 0, the timer counts frames. At 300, compared as signed, it resets
        // and starts the sequence with no step bits set.
        if (static_cast<std::int16_t>(e.program_timer) < 300) return std::nullopt;
        e.program_timer = 0;
        e.event_countdown = 1;
        e.step_bits = 0;
    }
    if ((n & 3) != 0) return std::nullopt;
    // Each step adds 256, so v is the timer's high byte & 15. The first step after a reset gives v
    // = 1 and counts on to 15, then wraps to 0. Each step loads 8 words into entries 52..59 from
    // 16-byte row *i at $C82.
    e.program_timer = static_cast<std::uint16_t>(e.program_timer + 256);
    const unsigned v = (e.program_timer / 256u) & 15u;
    const auto i = t.byte(0xCD2 + v);
    const auto bits = t.byte(0xCE2 + v);
    if (!i || !bits || !t.words(c, 52, 8, 0xC82 + 16 * std::uint32_t{*i})) return std::nullopt;
    const std::uint8_t old = e.step_bits;
    e.step_bits = *bits;
    // Outside part 1, the step where v wraps to 0 ends the sequence for that part.
    if (ctx.part != 1 && v == 0) e.stopped = true;
    // A sound is cued only when a step sets a bit the previous step lacked: old 0x01 and new 0x03
    // cues it, new 0x01 does not.
    if ((*bits & ~old & 0xFF) != 0) return effect.sound_command;
    return std::nullopt;
}

void run_program(const PaletteEffect& effect, PaletteEffectState& e, const Tables& t, Cram& c, const StepContext& ctx,
                 std::optional<std::uint8_t>& sound) {
    const unsigned n = e.count;
    switch (effect.routine) {
    case 0xBC8: position_line(e, t, c, ctx); break;
    case 0xD38: sound = flicker_sequence(effect, e, t, c, ctx); break;
    case 0xFA6: {
        // Every frame, n & 3 picks one of four 5-word rows for entries 39..43. A byte that changes
        // every 8 frames picks the rows for 34..38 and 50..56, and a failed first write skips the
        // second.
        t.words(c, 39, 5, 0xE9E + 10 * (n & 3));
        const auto b = t.byte(0xF86 + ((n / 8) & 15));
        if (!b || !t.words(c, 34, 5, 0xEC6 + 10 * std::uint32_t{*b})) return;
        t.words(c, 50, 7, 0xF16 + 14 * std::uint32_t{*b});
        break;
    }
    case 0x1036:
        if ((n & 0x1F) == 0) {
            // This runs every 32 frames, where n / 16 is even, so k cycles through the word
            // offsets 0, 2, 4, 6.
            const unsigned k = (n / 16) & 6;
            t.words(c, 56, 1, 0x1026 + k);
            t.words(c, 57, 1, 0x102E + k);
        }
        break;
    case 0x10A2: t.words(c, 47, 1, 0x1082 + 2 * ((n / 8) & 15)); break;
    case 0x1120:
        // A byte from $1110 goes into entry 44 as it is and into entry 45 halved.
        if (const auto b = t.byte(0x1110 + ((n / 4) & 15))) {
            entry(c, 44) = *b;
            entry(c, 45) = static_cast<std::uint16_t>(*b / 2);
        }
        break;
    case 0x114C: {
        const auto a = t.byte(0x1190 + (n & 63));
        // Two indices into the same word table at $1180: one cycles over 64 frames for entry 62,
        // the other over 16 frames for entry 63.
        if (!a || !t.words(c, 62, 1, 0x1180 + 2 * std::uint32_t{*a})) return;
        if (const auto b = t.byte(0x11D0 + (n & 15))) t.words(c, 63, 1, 0x1180 + 2 * std::uint32_t{*b});
        break;
    }
    case 0x11E0: {
        const unsigned j = n & 15;
        // Reads two bytes 10 places apart in the 16-byte table, and turns entries 61..63 left on
        // frames where the second byte is even.
        const auto y = t.byte(0x1110 + j), x = t.byte(0x1110 + ((j + 10) & 15));
        if (!y || !x) return;
        entry(c, 59) = *y;
        entry(c, 60) = *x;
        if ((*x & 1) == 0) rotate(c, 61, 64, false);
        break;
    }
    case 0x12B0:
        // Only for kind 7. Every 8 frames, entries 34..41 each go through render::fade_step with
        // the matching word of a row picked by the timer's high byte & 7. holds covers all 16
        // bytes first, so every word read returns a value.
        if (ctx.kind != 7) return;
        e.program_timer = static_cast<std::uint16_t>(e.program_timer + 1);
        if ((e.program_timer & 7) == 0) {
            const std::uint32_t a = 0x1230u + 16u * ((e.program_timer / 256u) & 7u);
            if (!t.holds(a, 16)) return;
            for (unsigned k = 34; k <= 41; ++k) entry(c, k) = render::fade_step(entry(c, k), *t.word(a + 2 * (k - 34)));
        }
        break;
    default: break;  // rotations only
    }
}

}  // namespace

Result<PaletteEffect> PaletteEffect::load(rom::Image rom, std::uint16_t routine) {
    if (std::find(std::begin(ROUTINES), std::end(ROUTINES), routine) == std::end(ROUTINES))
        return fail(fmt::format("palette routine ${:04x} is not interpreted", routine));
    const std::uint8_t row = TRY(rom::byte(rom, SOUND_ROW));
    // The length test comes before copy_n, so the copy stays inside the image.
    if (rom.size() < TABLES_END) return fail("short palette tables");
    PaletteEffect e;
    std::copy_n(rom.begin() + TABLES_START, TABLES_SIZE, e.tables.begin());
    e.ranges = rotations(routine);
    e.routine = routine;
    e.sound_command = TRY(rom::byte(rom, EFFECT_ROWS + 16u * row));
    return e;
}

std::optional<std::uint8_t> PaletteEffect::step(PaletteEffectState& state, Cram& colours,
                                                const StepContext& context) const {
    // count is 8 bits and wraps at 256; masks 3 and 7 divide 256, so the rotation rhythm holds
    // across the wrap.
    state.count = static_cast<std::uint8_t>(state.count + 1);
    for (const Rotation& r : ranges)
        if ((state.count & r.mask) == 0) rotate(colours, r.start, r.end, r.right);
    std::optional<std::uint8_t> sound;
    // The program runs after the rotations, so it overwrites any rotated entry it also writes. The
    // sound is set only by $D38.
    run_program(*this, state, Tables(tables), colours, context, sound);
    return sound;
}

}  // namespace stage::palette_fx
