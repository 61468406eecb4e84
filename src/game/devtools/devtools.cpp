/*
 * Developer operations that act on the mode stack they are given. Each operation that changes the
 * run first marks the run as practice, records its event in the stack's log, then edits the
 * running game it reaches through game_mut, and reports the outcome in status. Save slots are kept
 * in memory in `slots` and are copied to files only once enable_disk_saves has set `folder`. Those
 * files are encoded with a key taken from the cartridge image, or 0 without one. scale_ticks turns
 * real ticks into game ticks; before_tick and after_tick mark practice while tampering and reapply
 * the life and health cheats.
 */
#include "game/devtools/devtools.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/file_io.hpp"
#include "base/utf8.hpp"
#include "cart/stage/sections.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"

namespace devtools {

namespace event = replay::event;

namespace {

// Every substage of rounds 1..7 whose section list reads, in order.
std::vector<Substage> warp_targets(std::span<const std::uint8_t> image) {
    std::vector<Substage> out;
    for (unsigned round = 1; round <= 7; ++round) {
        for (unsigned substage = 1; substage <= 3; ++substage) {
            // StageId counts rounds and substages from 1, but the section reader takes indexes
            // from 0, so round 1 substage 1 is read as (0, 0).
            auto parts = stage::sections::sections(image, round - 1, substage - 1);
            // A substage whose section list fails to read is left out. So is one with 256 or more
            // parts, whose count would not fit the uint8_t field.
            if (!parts || parts->size() >= 256) continue;
            // Part is 0 because a warp always enters a substage at its first part.
            out.push_back(Substage{{static_cast<std::uint8_t>(round), static_cast<std::uint8_t>(substage), 0},
                                   static_cast<std::uint8_t>(parts->size())});
        }
    }
    return out;
}

// The characters of `name` a slot keeps: at most MAX_NAME_CHARS of those
// that are not C0 or C1 control characters. A byte that starts no UTF-8
// sequence counts as U+FFFD.
std::string slot_name(std::string_view name) {
    // Decoding lossily first means every position in `rest` starts a sequence with a known length,
    // so each pass of the loop below removes at least one character.
    const std::string text = utf8::lossy(name);
    std::string_view rest = text;
    std::string out;
    std::size_t kept = 0;
    // `kept` counts kept characters, not bytes, and dropped ones do not count. For example, 10
    // tabs followed by 70 letters keeps the first 64 letters.
    while (!rest.empty() && kept < MAX_NAME_CHARS) {
        const std::size_t len = utf8::sequence_length(rest);
        const char32_t code = utf8::code_point(rest, len);
        // This drops C0 (0..31), DEL (127) and C1 (128..159). A tab (9) or U+0085 is dropped,
        // while a space (32) or U+00A0 is kept.
        if (!(code < 32 || (code >= 127 && code <= 159))) {
            // The character's bytes from the lossy text are appended unchanged, so a multi-byte
            // character stays whole.
            out.append(rest.substr(0, len));
            ++kept;
        }
        rest.remove_prefix(len);
    }
    return out;
}

// A slot file: none when it does not exist. A failure names the path.
Result<std::optional<SaveState>> read_slot(const std::filesystem::path& path, std::uint32_t key) {
    // This returns an error, an empty optional for a missing file, or the file's contents, up to
    // MAX_SAVE_BYTES.
    auto bytes = file_io::read_regular_if_exists(path, MAX_SAVE_BYTES, "invalid save size");
    if (!bytes) return fail(file_io::named(path, bytes.error()));
    // A missing file is not an error; the slot is simply empty.
    if (!*bytes) return std::optional<SaveState>{};
    const std::string& text = **bytes;
    // Decoding takes the image's key, so a file written under another key fails here and is
    // reported with its path.
    auto state = SaveState::decode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), key);
    if (!state) return fail(file_io::named(path, state.error()));
    return std::optional<SaveState>{std::move(*state)};
}

}  // namespace

DevTools DevTools::create(std::shared_ptr<const std::vector<std::uint8_t>> image) {
    DevTools tools(std::move(image));
    // Without an image, `stages` stays empty, so there are no warp targets to offer.
    if (tools.image_) tools.stages = warp_targets(*tools.image_);
    return tools;
}

std::filesystem::path DevTools::slot_path(std::size_t slot) const {
    // Slots are indexed from 0 but files are numbered from 1: slot 0 is slot-1.kqs. This
    // dereferences `folder`, so every caller checks it first.
    return *folder / fmt::format("slot-{}.kqs", slot + 1);
}

std::uint32_t DevTools::key() const { return image_ ? rom_key(*image_) : 0; }

void DevTools::warp(modes::Modes& modes, stage::id::StageId stage) {
    modes.mark_practice();
    // This placeholder is always overwritten by one of the two branches below.
    Result<game::Game> loaded = fail("");
    if (const game::Game* running = modes.game()) {
        // Loading from the running game carries its session over to the new stage.
        loaded = running->load_next(stage);
        // The loaded game's current music is marked pending, as load does after restoring a slot.
        if (loaded) loaded->pending_music = loaded->current_music;
    } else {
        loaded = game::Game::load_stage(*image_, stage);
        // A fresh session with default GameOptions.
        if (loaded) loaded->start_session(options::GameOptions{});
    }
    // On failure nothing is recorded and the mode stack is left as it was.
    if (!loaded) {
        status = fmt::format("warp {}: {}", stage, loaded.error());
        return;
    }
    // The event is recorded before the game is replaced. During a replay, replay_events calls this
    // same method for the event.
    modes.record(event::Warp{stage});
    status = fmt::format("warped to {}", stage);
    modes.replace(std::make_unique<game::Game>(std::move(*loaded)));
    modes.loaded_profile_run();
}

void DevTools::skip_substage(modes::Modes& modes) {
    modes.mark_practice();
    // The event is recorded even when no game runs, and the status then reports the failed skip.
    modes.record(event::SkipSubstage{});
    game::Game* g = modes.game_mut();
    if (!g) {
        status = "skip: no game running";
        return;
    }
    // Only the flag is raised here; the stage itself does not change within this call.
    g->flags |= game::STAGE_CLEAR;
    status = fmt::format("skipping {}", g->stage);
}

void DevTools::refill(modes::Modes& modes) {
    modes.mark_practice();
    modes.record(event::Refill{});
    game::Game* g = modes.game_mut();
    if (!g) return;
    g->combat.status.health = g->combat.status.full_health;
    // The combat state keeps no second ninjutsu count: the stock is at least 1.
    g->combat.weapons.ninjutsu = std::max<std::uint8_t>(g->combat.weapons.ninjutsu, 1);
    status = "health and ninjutsu refilled";
}

void DevTools::set_powered(modes::Modes& modes, bool on) {
    modes.mark_practice();
    // As in refill, the event is recorded before the check for a game.
    modes.record(event::Powered{on});
    game::Game* g = modes.game_mut();
    if (!g) return;
    g->combat.weapons.powered = on;
    status = on ? "powered up" : "powered down";
}

void DevTools::set_infinite(modes::Modes& modes, bool on) {
    modes.mark_practice();
    modes.record(event::InfiniteShurikens{on});
    if (game::Game* g = modes.game_mut()) g->game_options.infinite = on;
}

void DevTools::set_invincible(modes::Modes& modes, bool on) {
    modes.mark_practice();
    modes.record(event::Invincible{on});
    if (game::Game* g = modes.game_mut()) g->game_options.invincible = on;
}

std::optional<bool> DevTools::powered(const modes::Modes& modes) const {
    const game::Game* g = modes.game();
    if (!g) return std::nullopt;
    return g->combat.weapons.powered;
}

void DevTools::enable_disk_saves(modes::Modes& modes, std::array<bool, 4> effects,
                                 std::optional<std::filesystem::path> saves) {
    // The log restarts before the options are recorded, so a new log opens with the game options
    // in force.
    modes.start_log(effects);
    if (const game::Game* g = modes.game()) modes.record(event::Options{g->game_options});
    folder = std::move(saves);
    // Without a folder, the slots in memory are kept as they are.
    if (!folder) return;
    std::vector<std::string> problems;
    const std::uint32_t rom = key();
    // Each slot is read on its own. A slot that fails or has no file keeps its entry in memory; a
    // failure only adds a line to the problem list.
    for (std::size_t slot = 0; slot < SLOTS; ++slot) {
        auto read = read_slot(slot_path(slot), rom);
        if (!read) problems.push_back(fmt::format("slot {}: {}", slot + 1, read.error()));
        else if (*read) slots[slot] = std::move(**read);
    }
    // When every slot reads cleanly, status ends up empty.
    status = fmt::format("{}", fmt::join(problems, "; "));
}

std::uint64_t DevTools::scale_ticks(std::uint64_t real) {
    // While paused, exactly the requested steps run, and the fractional carry is dropped.
    if (paused) {
        carry = 0;
        return std::exchange(pending_steps, 0);
    }
    // Steps requested while not paused are thrown away.
    pending_steps = 0;
    // The fraction is carried across calls. At 0.25 with real = 1, x goes 0.25, 0.5, 0.75 and
    // returns 0 each time, then reaches 1.0 and returns 1 with carry back at 0. At 8.0, each real
    // tick gives 8. `speed` must index SPEEDS (0..5).
    const float x = carry + SPEEDS[speed] * static_cast<float>(real);
    const float whole = std::floor(x);
    carry = x - whole;
    return static_cast<std::uint64_t>(whole);
}

void DevTools::before_tick(modes::Modes& modes) {
    if (tampering()) modes.mark_practice();
}

void DevTools::after_tick(modes::Modes& modes) {
    if (tampering()) modes.mark_practice();
    // When neither cheat is on, nothing is recorded.
    if (!infinite_lives && !lock_health) return;
    // A Cheats event goes into the log each tick a cheat is on, so a replay reapplies it at the
    // same point.
    modes.record(event::Cheats{infinite_lives, lock_health});
    game::Game* g = modes.game_mut();
    if (!g) return;
    // Lives below 10 are raised or lowered to 9: 3 becomes 9, while 12 stays 12.
    if (infinite_lives && g->combat.status.lives < 10) g->combat.status.lives = 9;
    // Health 0 is not restored, so a figure whose health has run out keeps 0.
    if (lock_health && g->combat.status.health != 0) g->combat.status.health = g->combat.status.full_health;
}

void DevTools::save(modes::Modes& modes, std::uint64_t tick) {
    const game::Game* game = modes.game();
    // A game that has a session refuses saving, as the status message says.
    if (game && game->session) {
        status = "save: unavailable during practice";
        return;
    }
    // An occupied slot keeps its name; an empty slot 3 (selected 2) gets "Slot 3".
    std::string name = slots[selected] ? slots[selected]->name : fmt::format("Slot {}", selected + 1);
    // Capturing fails when no game is running, and the slot is then left untouched.
    auto state = SaveState::capture(modes, tick, std::move(name));
    if (!state) {
        status = "save: no game running";
        return;
    }
    slots[selected] = std::move(*state);
    status = fmt::format("saved slot {} ({})", selected + 1, slots[selected]->stage);
    // The slot is written to disk after the memory copy is updated. A disk failure keeps the save
    // in memory and only changes status.
    persist();
}

void DevTools::persist() {
    if (!folder || !slots[selected]) return;
    // The key is computed at write time from the current image.
    if (auto written = slots[selected]->write_path(slot_path(selected), key()); !written) {
        status = fmt::format("saved in memory; disk write failed: {}", written.error());
    }
}

void DevTools::load(modes::Modes& modes) {
    const std::size_t number = selected + 1;
    if (!slots[selected]) {
        status = fmt::format("load: slot {} is empty", number);
        return;
    }
    const SaveState& slot = *slots[selected];
    std::unique_ptr<game::Game> game;
    std::optional<replay::History> log;
    // A slot holding a game copy is used as it is, along with its history. Otherwise the game is
    // rebuilt by replaying the history.
    if (slot.game) {
        game = std::make_unique<game::Game>(*slot.game);
        log = slot.history;
    } else if (!slot.history) {
        status = "load: save has no gameplay history";
        return;
    } else {
        if (!image_) {
            status = "load: no cartridge image";
            return;
        }
        // The replay is accepted only when it ends on the saved stage with a picture matching the
        // saved checksum.
        auto restored = slot.history->restore_checked(*image_, slot.stage, slot.frame_checksum);
        if (!restored) {
            status = fmt::format("load: {}", restored.error());
            return;
        }
        game = std::move(restored->game);
        log = std::move(restored->history);
    }
    // The music is marked pending so the restored game's music is requested again.
    game->pending_music = game->current_music;
    status = fmt::format("loaded slot {} ({})", number, game->stage);
    // The restored log is installed before the game replaces the running mode. StateLoad is then
    // recorded into that log, and a replay answers it by copying the game in place.
    modes.set_log(std::move(log));
    modes.replace(std::move(game));
    modes.loaded_profile_run();
    modes.record(event::StateLoad{});
}

void DevTools::clear() {
    std::optional<std::string> left;
    if (folder) {
        const std::filesystem::path path = slot_path(selected);
        // This yields an error, nothing, or a message saying something other than a regular file
        // was left in place.
        auto removed = file_io::remove_through_link(path);
        if (!removed) {
            status = fmt::format("clear: {}", file_io::named(path, removed.error()));
            // When removal fails, the slot in memory is kept.
            return;
        }
        if (*removed) left = file_io::named(path, **removed);
    }
    // Without a folder, only the memory copy is cleared.
    slots[selected].reset();
    status = fmt::format("cleared slot {}", selected + 1);
    // What is not a regular file held no save, and is kept as it is.
    if (left) status += fmt::format("; {}, left as it is", *left);
}

void DevTools::rename(std::string_view name) {
    // Renaming an empty slot does nothing.
    if (!slots[selected]) return;
    // The name may become empty if every character is a control character.
    slots[selected]->name = slot_name(name);
    persist();
}

}  // namespace devtools
