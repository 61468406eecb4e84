// The door table and the door sequence: the player held back, the explosion
// that rewrites the layout around the door, the debris, and the request bits
// raised at the end.

#include "game/doors.hpp"

#include "base/fatal.hpp"
#include "cart/addresses.hpp"
#include "cart/stage/data.hpp"
#include "base/try.hpp"
#include "base/wrap.hpp"
#include "enemies/shared.hpp"
#include "game/game.hpp"

namespace game {

namespace doors {

namespace {

// The stage.part value whose doors use table entries 2 and 3 instead of 0 and 1.
constexpr std::uint16_t PART_3 = 3;
// Debris records per explosion, each 8 bytes, starting 4 bytes after the mapping word.
constexpr std::uint32_t DEBRIS_RECORDS = 8;

// The door table entry of the part's exit door.
std::uint32_t exit_entry(stage::id::StageId stage) { return stage.part == PART_3 ? 3 : 1; }

Result<Door> at_entry(rom::Image image, std::uint32_t entry) {
    Door d;
    // Each entry is an x word then a y word, 4 bytes in all: entry 3 is read at DOOR_TABLE + 12
    // and + 14.
    const std::uint32_t at = DOOR_TABLE + 4 * entry;
    d.x = TRY(rom::word(image, at));
    d.y = TRY(rom::word(image, at + 2));
    return d;
}

// What the explosion of a door of this variant reads.
Result<void> check_explosion(rom::Image image, bool exit) {
    // Each read is discarded. TRY returns its error, so a short or damaged table fails here with
    // the reader's message.
    static_cast<void>(TRY(enemies::shared::metatile_list(image, exit ? EXIT_METATILES : ENTRANCE_METATILES)));
    const std::uint32_t debris = exit ? EXIT_DEBRIS : ENTRANCE_DEBRIS;
    static_cast<void>(TRY(rom::word(image, debris)));
    static_cast<void>(TRY(rom::Sine::load(image)));
    // These are the records that step_door reads; the last one, i = 7, starts at debris + 60.
    for (std::uint32_t i = 0; i < DEBRIS_RECORDS; ++i) static_cast<void>(TRY(rom::words<4>(image, debris + 4 + 8 * i)));
    static_cast<void>(TRY(rom::byte(image, EXPLOSION_SOUND)));
    return {};
}

}  // namespace

Result<void> Door::check(rom::Image image, stage::id::StageId stage, const stage::sections::Section& section) {
    // The entrance explosion is checked only when entrance finds a door, which needs the section's
    // entrance flag.
    if (TRY(entrance(image, stage, section))) TRY(check_explosion(image, false));
    // The exit test uses the section's mode word, not its flags.
    if ((section.mode & EXIT_DOOR_MODE) != 0) {
        // Reads the exit door's coordinates from the same entry that begin_door_exit opens.
        static_cast<void>(TRY(create(image, EXIT, exit_entry(stage))));
        TRY(check_explosion(image, true));
    }
    return {};
}

Result<std::optional<Door>> Door::entrance(rom::Image image, stage::id::StageId stage,
                                           const stage::sections::Section& section) {
    // Without the flag there is no door: an empty result, not an error.
    if ((section.flags & ENTRANCE_FLAG) == 0) return std::optional<Door>{};
    Door d = TRY(at_entry(image, stage.part == PART_3 ? 2 : 0));
    // Timer 16 at phase 0 makes step_door hold the player back for 16 ticks before the door starts
    // to open.
    d.timer = 16;
    d.phase = 0;
    d.variant = ENTRANCE;
    return std::optional<Door>{d};
}

Result<Door> Door::create(rom::Image image, std::uint8_t variant, std::uint32_t entry) {
    Door d = TRY(at_entry(image, entry));
    // Phase 1 skips the hold; the next step sets the countdown.
    d.timer = 0;
    d.phase = 1;
    d.variant = variant;
    return d;
}

}  // namespace doors

namespace {

constexpr std::uint32_t SINE_TABLE = rom::address::SINE;
constexpr std::uint16_t LARGE_PIECE_MAPPING = 942;
constexpr std::uint8_t DEBRIS_KIND = 12;

template <class T>
T validated(Result<T> value, const char* what) {
    // A failing read ends the program through fatal with `what`, since the door step has no way to
    // return an error.
    if (!value) fatal(what);
    return std::move(*value);
}

// An effect of the door sequence: on layer 1, sent to layer 9, alive.
play::objects::Effect door_effect(std::int32_t x, std::int32_t y, std::int32_t vx, std::int32_t vy,
                                  std::uint16_t attributes, std::int32_t lifetime, std::uint16_t mapping) {
    play::objects::Effect e = play::objects::Effect::pushed(DEBRIS_KIND);
    e.x = x;
    e.y = y;
    e.vx = vx;
    e.vy = vy;
    e.art_word = static_cast<std::int16_t>(attributes);
    e.count = lifetime;
    e.mapping = mapping;
    e.aside = 1;
    return e;
}

}  // namespace

void Game::begin_door_exit() {
    doors::Door d =
        validated(doors::Door::create(*rom, doors::Door::EXIT, doors::exit_entry(stage)), "validated 7-2 door anchors");
    // With 3 sections, part 1 sets pending_part to 2 and raises RAISE_PART. Part 2, the last one,
    // raises RAISE_CLEAR instead.
    if (stage.part + 1u < sections.size()) {
        pending_part = stage.part + 1u;
        d.raise = doors::Door::RAISE_PART;
    } else {
        d.raise = doors::Door::RAISE_CLEAR;
    }
    // Replaces any door sequence already in progress.
    door = d;
}

void Game::step_door() {
    if (!door) return;
    // Works on a copy that is written back at the end, except when the sequence finishes.
    doors::Door d = *door;
    const bool exit = d.variant == doors::Door::EXIT;
    switch (d.phase) {
    case 0:
        // On the first hold tick only, player.x is kept at most the door x shifted left 8, minus
        // 8192: a door x of 100 gives 25600 - 8192 = 17408.
        if (d.timer == 16) player.x = std::min(player.x, wrap::sub32(wrap::shl32(d.x, 8), 8192));
        // From 16 the timer reaches 0 on the 16th tick, and the door moves to phase 1.
        if (--d.timer == 0) d.phase = 1;
        break;
    case 1:
        // Countdown to the explosion: 29 goes negative on the 30th phase-2 tick, and 60 on the
        // 61st.
        d.timer = exit ? 60 : 29;
        d.phase = 2;
        break;
    case 2:
        if (--d.timer < 0) {
            const auto cells = validated(enemies::shared::metatile_list(*rom, exit ? doors::EXIT_METATILES
                                                                                   : doors::ENTRANCE_METATILES),
                                         "validated door metatiles");
            for (const auto& cell : cells) {
                // Each list cell is placed at the door position plus its signed 16-bit offsets.
                // Cells outside the layout are dropped by edit_layout.
                edit_layout(wrap::add32(d.x, wrap::signed16(cell.x_offset)), wrap::add32(d.y, wrap::signed16(cell.y_offset)),
                            cell.metatile);
            }
            const std::uint32_t debris = exit ? doors::EXIT_DEBRIS : doors::ENTRANCE_DEBRIS;
            const std::uint16_t mapping = validated(rom::word(*rom, debris), "validated door mapping");
            const rom::Sine sine = validated(rom::Sine::load(*rom), "validated sine table");
            const std::int32_t player_x = movement::player::pixel(player.x);
            for (std::uint32_t i = 0; i < doors::DEBRIS_RECORDS; ++i) {
                const std::uint32_t at = debris + 4 + 8 * i;
                const std::int32_t dx = validated(rom::signed_word(*rom, at), "validated door debris");
                const std::int32_t dy = validated(rom::signed_word(*rom, at + 2), "validated door debris");
                // The angle is masked to 0..1023, and the cosine is read 256 further on with the
                // same mask.
                const std::uint16_t angle = validated(rom::word(*rom, at + 4), "validated door debris") & 0x3FF;
                const std::uint8_t k = validated(rom::byte(*rom, at + 7), "validated door debris");
                const std::int32_t s = sine.values[angle];
                const std::int32_t c = sine.values[(angle + 256u) & 0x3FFu];
                // Byte 7 of the record sets the shift: k = 2 shifts by 3, multiplying both speeds
                // by 8. The mask keeps the shift below 32.
                const unsigned shift = (k + 1u) & 31u;
                std::int32_t vx = wrap::shl32(4 * c + wrap::asr(c, 2), shift);
                // The x speed is mirrored when the door lies left of the player's pixel x.
                if (d.x < player_x) vx = wrap::neg32(vx);
                const std::int32_t vy = wrap::shl32(4 * s, shift);
                combat.lists.effects.push_back(
                    door_effect(wrap::add32(d.x, dx), wrap::add32(d.y, dy), vx, vy, 0xE000, 120, mapping));
            }
            // Phase 3 runs on the next step, so the large piece and the sound follow the debris by
            // one tick.
            d.phase = 3;
        }
        break;
    case 3: {
        // One large piece from the door itself lives 60 ticks. Its x speed is negative for an exit
        // and positive for an entrance.
        combat.lists.effects.push_back(door_effect(d.x, d.y, exit ? -0x28000 : 0x28000, -0x18000,
                                             exit ? 0xE800 : 0xE000, 60, LARGE_PIECE_MAPPING));
        extend_cues(validated(rom::byte(*rom, doors::EXPLOSION_SOUND), "validated door explosion sound"));
        // The wait before the flags are raised: 30 ticks for an entrance, 90 for an exit.
        d.timer = exit ? 89 : 29;
        d.phase = 4;
        break;
    }
    default:
        if (--d.timer < 0) {
            // Raises the bits chosen by begin_door_exit. An entrance door's raise stays 0, so it
            // only ends.
            flags |= d.raise;
            // Returning here skips the write-back below, which would restore the door.
            door.reset();
            return;
        }
        break;
    }
    door = d;
}

void Game::edit_layout(std::int32_t x, std::int32_t y, std::uint8_t metatile) {
    // Cells are 16 units square: x 40 and y 70 give column 2, row 4.
    const std::int32_t column = wrap::asr(x, 4);
    const std::int32_t row = wrap::asr(y, 4);
    // Negative cells lie outside the layout and are ignored.
    if (column < 0 || row < 0) return;
    std::size_t index;
    if (assets().data.orientation == stage::data::Orientation::Vertical) {
        if (column >= 32) return;
        // Vertical layouts are 32 columns wide and row-major: column 2, row 4 gives index 130.
        index = static_cast<std::size_t>(row) * 32 + static_cast<std::size_t>(column);
    } else {
        if (row > 31) return;
        // Other layouts are 32 rows tall and column-major: column 2, row 4 gives index 68.
        index = static_cast<std::size_t>(column) * 32 + static_cast<std::size_t>(row);
    }
    // Indexes past the current layout are ignored, so the layout's size bounds the column of a
    // horizontal part.
    if (index >= viewer.state.layout.size()) return;
    viewer.state.write_cell(index, metatile);
}

}  // namespace game
