// The options screen's state, its buttons and its contract with the shell.

#include "front/options_screen.hpp"

#include <algorithm>
#include <utility>

#include "sound/sound_events.hpp"

namespace options {

namespace {

using input::Button;

constexpr std::uint16_t bit(Button b) { return input::mask(b); }

constexpr std::uint16_t LEFT = bit(Button::Left), RIGHT = bit(Button::Right), UP = bit(Button::Up),
                        DOWN = bit(Button::Down), JUMP = bit(Button::Jump), ATTACK = bit(Button::Attack),
                        START = bit(Button::Start), NINJUTSU = bit(Button::Ninjutsu), X = bit(Button::X),
                        Y = bit(Button::Y);
// The directions whose hold is tracked for auto-repeat.
constexpr std::uint16_t DIRECTIONS = LEFT | RIGHT | UP | DOWN;
// Any of these confirms a row.
constexpr std::uint16_t ACTIVATE = JUMP | ATTACK | NINJUTSU;

constexpr std::uint8_t STOP_ALL = sound_events::STOP_COMMAND;
constexpr std::uint8_t STOP_EFFECTS = sound_events::STOP_EFFECTS_COMMAND;
constexpr std::uint8_t FADE_MUSIC = sound_events::FADE_OUT_COMMAND;
// The command range scanned for effects that no named record covers.
constexpr std::uint8_t FIRST_EFFECT = 0x9D;
constexpr std::uint8_t LAST_EFFECT = 0xD8;

// A held direction repeats on the 32nd tick after its press, then every 4th.
constexpr std::uint16_t REPEAT_AFTER = 32;
// After a repeat the counter drops to 28 and climbs back to 32 four ticks later, so repeats land
// on ticks 32, 36, 40 and so on.
constexpr std::uint16_t REPEAT_AGAIN = 28;
// The number of consecutive matching music plays check_sequence needs.
constexpr std::size_t SEQUENCE_LENGTH = 5;

// The position of shuriken choice 0..7 on the cycle; choice 8 is at 0.
constexpr std::array<std::uint8_t, 8> SHURIKEN_POSITIONS{6, 7, 8, 1, 2, 3, 4, 5};

// Indexed by GameOptions::control; layout_label clamps larger values onto the last entry.
constexpr std::array<std::string_view, 6> LAYOUT_LABELS{
    "CLASSIC 1", "CLASSIC 2", "CLASSIC 3", "CLASSIC 4", "6 BUTTON", "DEDICATED",
};

// Stops at 0xFFFF, so a very long hold never wraps to 0 and reaches a threshold a second time.
std::uint16_t saturating_add(std::uint16_t v) { return v == 0xFFFF ? v : static_cast<std::uint16_t>(v + 1); }

// -1 for Up, +1 for Down, 0 unless exactly one of them.
std::int32_t up_down(std::uint16_t pressed) {
    const bool up = pressed & UP, down = pressed & DOWN;
    return up == down ? 0 : up ? -1 : 1;
}

// Pressing both directions gives 1 - 1 = 0.
std::int32_t left_right(std::uint16_t pressed) { return ((pressed & RIGHT) ? 1 : 0) - ((pressed & LEFT) ? 1 : 0); }

// (value + delta) mod n, wrapping both ways.
std::size_t wrap(std::size_t value, std::int32_t delta, std::size_t n) {
    // n must not be zero. value is reduced mod n first, and the added m turns negative remainders
    // positive: wrap(0, -1, 4) = ((0 - 1) % 4 + 4) % 4 = 3.
    const auto m = static_cast<std::int64_t>(n);
    return static_cast<std::size_t>(((static_cast<std::int64_t>(value % n) + delta) % m + m) % m);
}

// Marks the command byte at the start of each of the EFFECT_ROWS named records. It then collects,
// in ascending order, every command in FIRST_EFFECT..LAST_EFFECT that no record names. These
// follow the named records as extra effect rows.
std::vector<std::uint8_t> extras(std::span<const std::uint8_t> image) {
    std::array<bool, 256> named{};
    for (std::uint32_t k = 0; k < EFFECT_ROWS; ++k) named[byte(image, EFFECT_TEST + 16 * k)] = true;
    std::vector<std::uint8_t> out;
    for (unsigned c = FIRST_EFFECT; c <= LAST_EFFECT; ++c)
        if (!named[c]) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

}  // namespace

// Any control above 5 shows as DEDICATED.
std::string_view layout_label(std::uint8_t control) { return LAYOUT_LABELS[std::min<std::size_t>(control, 5)]; }

OptionsScreen::OptionsScreen(front_end::Front front) {
    // Music is reset and the audio queue starts with a stop command, and the fade starts fully
    // dark.
    screen_.front = std::move(front);
    screen_.front.music.reset();
    screen_.audio = {STOP_ALL};
    screen_.fade = render::Fade::In(0);
    const auto rom = image();
    state_.extra_effects = extras(rom);
    if (auto art = title_art::TitleArt::options(rom)) {
        state_.art.emplace(*std::move(art));
        // The screen shows its picture at full brightness; only the screen
        // fade darkens it.
        state_.art->vdp.cram = state_.art->target;
        // One column past the picture shows the backdrop.
        render::Frame composed(render::WIDTH + 1);
        // Rendered at full fade, so the stored colours are the picture's own.
        state_.art->vdp.render(composed, render::Fade::In(render::FADE_STEPS));
        const auto rgb = composed.rgb();
        const auto at = [&](std::size_t x, std::size_t y) {
            // rgb() is read as 3 bytes per pixel, row by row, at the composed frame's width.
            const std::size_t i = 3 * (y * composed.width() + x);
            return render::Color{rgb[i], rgb[i + 1], rgb[i + 2]};
        };
        // The top pixel of the extra column gives the backdrop colour.
        state_.backdrop = at(render::WIDTH, 0);
        state_.picture.reserve(std::size_t{render::WIDTH} * render::HEIGHT);
        for (std::size_t y = 0; y < render::HEIGHT; ++y) {
            for (std::size_t x = 0; x < render::WIDTH; ++x) {
                const render::Color c = at(x, y);
                // Packed as 0xRRGGBB, row-major with render::WIDTH pixels per row, which is the
                // layout draw() copies line by line.
                state_.picture.push_back(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
            }
        }
    }
}

OptionsScreen OptionsScreen::create(front_end::Front front) { return OptionsScreen(std::move(front)); }

std::span<const std::uint8_t> OptionsScreen::image() const {
    // Empty when no cartridge image is loaded, and every lookup then reads from an empty span.
    if (!screen_.front.rom) return {};
    return *screen_.front.rom;
}

bool OptionsScreen::faded_in() const {
    // Input acts only once the fade-in has finished and no next screen is pending.
    return screen_.fade == render::Fade::In(render::FADE_STEPS) && !screen_.next;
}

void OptionsScreen::exit() {
    // A second call while leaving is ignored, so STOP_ALL is not queued twice.
    if (screen_.next) return;
    push(STOP_ALL);
    screen_.leave(front_end::ScreenCode::Title);
}

std::optional<modes::ModeChange> OptionsScreen::tick(const input::Input& input) {
    // The screen transition is stepped first and its result passed on. Once a next screen is set,
    // input is ignored.
    if (auto change = screen_.step()) return change;
    if (screen_.next) return std::nullopt;
    // Start leaves even before the fade-in ends.
    if (input.pressed & START) {
        exit();
        return std::nullopt;
    }
    if (!faded_in()) return std::nullopt;

    std::uint16_t pressed = input.pressed;
    const std::uint16_t held = input.held & DIRECTIONS;
    // The repeat count restarts on a new direction press, on release, or when the set of held
    // directions changes.
    if ((pressed & DIRECTIONS) != 0 || held == 0 || held != state_.last_directions) {
        state_.repeat_ticks = 0;
    } else {
        state_.repeat_ticks = saturating_add(state_.repeat_ticks);
        if (state_.repeat_ticks == REPEAT_AFTER) {
            // On DISPLAY rows that only switch something on or off, only Up and Down repeat, so a
            // held Left or Right toggles once.
            const bool switches = state_.tab == Tab::Display && !state_.tab_focus && display::on_off(state_.display_row);
            pressed |= switches ? (held & (UP | DOWN)) : held;
            state_.repeat_ticks = REPEAT_AGAIN;
        }
    }
    // Saved every tick, so the next tick can tell whether the hold changed.
    state_.last_directions = held;
    // menu runs on every faded-in tick, even with nothing pressed. The SHURIKENS row counts its
    // wait on these idle calls.
    menu(pressed);
    return std::nullopt;
}

void OptionsScreen::show_tab(Tab tab) {
    // Choosing the shown tab does nothing. A real switch stops all sound and clears the status.
    if (tab == state_.tab) return;
    state_.tab = tab;
    state_.repeat_ticks = 0;
    state_.shuriken_wait = 0;
    state_.status.clear();
    push(STOP_ALL);
}

void OptionsScreen::select_item(std::size_t item) {
    // Reselecting the same row keeps its wait and its status.
    if (item == state_.game_item) return;
    state_.game_item = item;
    state_.shuriken_wait = 0;
    state_.status.clear();
}

void OptionsScreen::menu(std::uint16_t pressed) {
    const std::int32_t vertical = up_down(pressed);
    const std::int32_t horizontal = left_right(pressed);
    // X and Y switch tabs from anywhere; with both pressed, Y wins and DISPLAY is shown.
    if (pressed & (X | Y)) {
        show_tab((pressed & Y) ? Tab::Display : Tab::Game);
        return;
    }
    if (state_.tab_focus) {
        // Left and then Right are applied in turn, so pressing both ends on DISPLAY.
        if (pressed & LEFT) show_tab(Tab::Game);
        if (pressed & RIGHT) show_tab(Tab::Display);
        // Up enters at the last row, and Down, Jump or Attack enter at the first. Left or Right
        // alone keep focus on the tab bar.
        if (vertical != 0 || (pressed & (JUMP | ATTACK))) {
            state_.tab_focus = false;
            if (state_.tab == Tab::Display)
                state_.display_row = vertical < 0 ? display::RESET : display::FULLSCREEN;
            else
                select_item(vertical < 0 ? BACK : LEVEL);
        }
        return;
    }
    if (state_.tab == Tab::Display) {
        if (vertical != 0) {
            const auto row = static_cast<std::int64_t>(state_.display_row) + vertical;
            // Moving past either end hands focus to the tab bar; rows never wrap.
            if (row < 0 || row >= static_cast<std::int64_t>(display::ROWS))
                state_.tab_focus = true;
            else
                state_.display_row = static_cast<std::size_t>(row);
            return;
        }
        if (state_.display_row < display::BACK) {
            // Left and Right together cancel, and an activate button then steps forward by 1.
            const bool one_side = ((pressed & LEFT) != 0) != ((pressed & RIGHT) != 0);
            if (one_side)
                display_step(horizontal);
            else if (pressed & ACTIVATE)
                display_step(1);
            return;
        }
        // On the last line Left picks BACK and Right picks RESET DISPLAY; RESET wins when both are
        // pressed.
        if (pressed & (LEFT | RIGHT)) {
            if (pressed & LEFT) state_.display_row = display::BACK;
            if (pressed & RIGHT) state_.display_row = display::RESET;
        } else if (pressed & ACTIVATE) {
            if (state_.display_row == display::BACK)
                exit();
            else
                reset_display();
        }
        return;
    }
    if (vertical != 0) {
        const auto item = static_cast<std::int64_t>(state_.game_item) + vertical;
        if (item < 0 || item >= static_cast<std::int64_t>(GAME_ROWS)) {
            state_.tab_focus = true;
            state_.shuriken_wait = 0;
        } else {
            select_item(static_cast<std::size_t>(item));
        }
        return;
    }
    game_row(pressed, horizontal);
}

void OptionsScreen::display_step(std::int32_t delta) {
    // The copy is marked dirty only on a real change, so take_display_settings hands over nothing
    // for a refused step.
    if (display::step(state_.display, state_.display_row, delta, state_.context())) state_.display_dirty = true;
}

void OptionsScreen::reset_display() {
    // Ignored before the shell's settings arrive, and also when already at defaults, so no dirty
    // mark is set then.
    if (!state_.display_known) return;
    const display::Settings defaults;
    if (state_.display == defaults) return;
    state_.display = defaults;
    state_.display_dirty = true;
}

void OptionsScreen::game_row(std::uint16_t pressed, std::int32_t horizontal) {
    const auto rom = image();
    GameOptions& o = screen_.front.options;
    // Ninjutsu (+1) and then Attack (-1) override the directions. The sound rows read those
    // buttons as fade and play instead, and step with horizontal.
    const std::int32_t e = (pressed & NINJUTSU) ? 1 : (pressed & ATTACK) ? -1 : horizontal;
    switch (state_.game_item) {
        case LEVEL: {
            if (e == 0) return;
            // Levels step in the cartridge's order. LEVEL_POSITIONS gives the current level's
            // position, the position wraps over four slots, and POSITION_LEVELS maps it back; both
            // lookups are masked to 0..3.
            const std::size_t p = wrap(byte(rom, LEVEL_POSITIONS + (o.level & 3u)), e, 4);
            o.level = static_cast<std::uint8_t>(byte(rom, POSITION_LEVELS + static_cast<std::uint32_t>(p)) & 3u);
            return;
        }
        case SHURIKENS: shurikens(e); return;
        case CONTROLS:
            if (e != 0) o.control = static_cast<std::uint8_t>(wrap(o.control, e, LAYOUTS));
            return;
        case MUSIC: {
            if (pressed & ATTACK) {
                const auto command = sound_events::Table::command(sound_events::Table::Music, rom, state_.music);
                if (command) push(*command);
                // Every play, matched or not, goes through check_sequence, and a music index
                // without a command counts as a miss.
                check_sequence(command ? std::optional<std::uint8_t>(*command) : std::nullopt);
                state_.status.format("LAST PLAYED: MUSIC {:02}", state_.music);
            } else if (pressed & JUMP) {
                push(STOP_ALL);
                state_.status.assign("SOUND TEST STOPPED");
            } else if (pressed & NINJUTSU) {
                push(FADE_MUSIC);
                state_.status.assign("MUSIC FADING OUT");
            }
            // The index steps with Left and Right even on a tick that also played.
            state_.music = step_sound(rom, MUSIC_TEST, MUSIC_ROWS, state_.music, horizontal);
            return;
        }
        case EFFECTS: {
            if (pressed & ATTACK) {
                if (const auto command = effect_command(rom, state_.extra_effects, state_.effect)) push(*command);
                state_.status.format("LAST PLAYED: S.E. {:02}", state_.effect);
            } else if (pressed & JUMP) {
                push(STOP_EFFECTS);
                state_.status.assign("EFFECTS AND VOICES STOPPED");
            }
            // Named records come first, then one row per extra effect.
            const auto rows = static_cast<std::uint16_t>(EFFECT_ROWS + state_.extra_effects.size());
            state_.effect = step_sound(rom, EFFECT_TEST, rows, state_.effect, horizontal);
            return;
        }
        case VOICE: {
            if (pressed & ATTACK) {
                if (const auto command = sound_events::Table::command(sound_events::Table::Voices, rom, state_.voice))
                    push(*command);
                state_.status.format("LAST PLAYED: VOICE {:02}", state_.voice);
            } else if (pressed & JUMP) {
                push(STOP_EFFECTS);
                state_.status.assign("EFFECTS AND VOICES STOPPED");
            }
            state_.voice = step_sound(rom, VOICE_TEST, VOICE_ROWS, state_.voice, horizontal);
            return;
        }
        default:
            // On BACK any activate button or Start leaves; a pointer click on BACK arrives as
            // Start.
            if (pressed & (ACTIVATE | START)) exit();
            return;
    }
}

void OptionsScreen::shurikens(std::int32_t e) {
    const auto rom = image();
    GameOptions& o = screen_.front.options;
    const std::uint8_t count = byte(rom, START_AMMO + (o.shurikens & 7u));
    // A step, a nonzero starting count or melee-only clears infinite ammo and the wait. Otherwise
    // each idle tick on this row adds one. When the wait reaches INFINITE_WAIT, infinite ammo
    // turns on only if the selected effect index is INFINITE_EFFECT_INDEX; if not, the wait starts
    // over.
    if (e != 0 || count != 0 || o.shurikens == MELEE_ONLY) {
        o.infinite = false;
        state_.shuriken_wait = 0;
    } else {
        state_.shuriken_wait = saturating_add(state_.shuriken_wait);
        if (state_.shuriken_wait == INFINITE_WAIT) {
            if (state_.effect == INFINITE_EFFECT_INDEX) {
                o.infinite = true;
                if (INFINITE_SOUND < rom.size()) push(rom[INFINITE_SOUND]);
            } else {
                o.infinite = false;
                state_.shuriken_wait = 0;
            }
        }
    }
    if (e == 0) return;
    // Choices step along SHURIKEN_CYCLE rather than numerically, and MELEE_ONLY or above sits at
    // position 0. For example, choice 0 is at position 6, so +1 picks SHURIKEN_CYCLE[7].
    const std::size_t position = o.shurikens >= MELEE_ONLY ? 0 : SHURIKEN_POSITIONS[o.shurikens];
    o.shurikens = SHURIKEN_CYCLE[wrap(position, e, SHURIKEN_CYCLE.size())];
}

void OptionsScreen::check_sequence(std::optional<std::uint8_t> played) {
    // Disarms before checking, so a miss or a missing command leaves it disarmed. Each match at
    // index sequence_count re-arms it and advances, and the fifth match sets invincible and plays
    // the cartridge's sound.
    if (!state_.sequence_armed) return;
    state_.sequence_armed = false;
    const auto rom = image();
    if (!played || *played != byte(rom, SECRET_SEQUENCE + static_cast<std::uint32_t>(state_.sequence_count))) return;
    if (state_.sequence_count + 1 < SEQUENCE_LENGTH) {
        state_.sequence_armed = true;
        ++state_.sequence_count;
        return;
    }
    screen_.front.options.invincible = true;
    if (INVINCIBLE_SOUND < rom.size()) push(rom[INVINCIBLE_SOUND]);
}

std::optional<std::uint8_t> OptionsScreen::effect_command(std::span<const std::uint8_t> image,
                                                          std::span<const std::uint8_t> extras, std::uint16_t index) {
    // Indices past the named records map onto extras in order. A named record's command is its
    // first byte.
    if (index >= EFFECT_ROWS) {
        const std::size_t k = index - EFFECT_ROWS;
        if (k < extras.size()) return extras[k];
        return std::nullopt;
    }
    const std::size_t at = EFFECT_TEST + 16u * index;
    if (at >= image.size()) return std::nullopt;
    return image[at];
}

std::uint16_t OptionsScreen::step_sound(std::span<const std::uint8_t> image, std::uint32_t table, std::uint16_t rows,
                                        std::uint16_t index, std::int32_t delta) {
    // Steps one row at a time in delta's direction, skipping rows whose byte at offset 1 is
    // nonzero. It stops on the first row whose byte is zero or lies past the image's end. If every
    // row is flagged, the rows steps bring it back to the starting index.
    if (delta == 0 || rows == 0) return index;
    std::size_t at = index;
    for (std::uint16_t n = 0; n < rows; ++n) {
        at = wrap(at, delta > 0 ? 1 : -1, rows);
        // Extra effects have no row to skip.
        if (table == EFFECT_TEST && at >= EFFECT_ROWS) break;
        const std::size_t flag = table + 16 * at + 1;
        if (flag >= image.size() || image[flag] == 0) break;
    }
    return static_cast<std::uint16_t>(at);
}

void OptionsScreen::display_context(const display::Settings& settings, const std::optional<std::string>& crt_error) {
    // An unsent local edit is kept over the shell's values until take_display_settings has handed
    // it over.
    if (!state_.display_dirty) state_.display = settings;
    state_.display_known = true;
    if (state_.crt_error != crt_error) state_.crt_error = crt_error;
}

std::optional<display::Settings> OptionsScreen::take_display_settings() {
    // Hands a change over once and clears the mark.
    if (!state_.display_dirty) return std::nullopt;
    state_.display_dirty = false;
    return state_.display;
}

void OptionsScreen::set_options(const GameOptions& options) {
    screen_.front.options = options;
    // New options restart the infinite-ammo wait.
    state_.shuriken_wait = 0;
}

}  // namespace options
