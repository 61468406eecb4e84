#include "game/devtools/devtools.hpp"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "game/game.hpp"
#include "game/modes.hpp"

namespace devtools {

namespace event = replay::event;

DevTools DevTools::create(std::shared_ptr<const std::vector<std::uint8_t>> image) { return DevTools(std::move(image)); }

void DevTools::warp(modes::Modes& modes, stage::id::StageId stage) {
    modes.mark_practice();
    Result<game::Game> loaded = fail("");
    if (const game::Game* running = modes.game()) {
        loaded = running->load_next(stage);
        if (loaded) loaded->pending_music = loaded->current_music;
    } else {
        loaded = game::Game::load_stage(*image_, stage);
        if (loaded) loaded->start_session(options::GameOptions{});
    }
    if (!loaded) {
        status = fmt::format("warp {}: {}", stage, loaded.error());
        return;
    }
    modes.record(event::Warp{stage});
    status = fmt::format("warped to {}", stage);
    modes.replace(std::make_unique<game::Game>(std::move(*loaded)));
    modes.loaded_profile_run();
}

void DevTools::skip_substage(modes::Modes& modes) {
    modes.mark_practice();
    modes.record(event::SkipSubstage{});
    game::Game* g = modes.game_mut();
    if (!g) {
        status = "skip: no game running";
        return;
    }
    g->flags |= game::STAGE_CLEAR;
    status = fmt::format("skipping {}", g->stage);
}

void DevTools::refill(modes::Modes& modes) {
    modes.mark_practice();
    modes.record(event::Refill{});
    game::Game* g = modes.game_mut();
    if (!g) return;
    g->combat.health = g->combat.full_health;
    status = "health and ninjutsu refilled";
}

void DevTools::set_powered(modes::Modes& modes, bool on) {
    modes.mark_practice();
    modes.record(event::Powered{on});
    if (!modes.game()) return;
    status = on ? "powered up" : "powered down";
}

void DevTools::enable_disk_saves(modes::Modes&, std::array<bool, 4>, std::optional<std::filesystem::path> saves) {
    // Slot files are not read yet: every slot starts empty.
    folder = std::move(saves);
}

std::uint64_t DevTools::scale_ticks(std::uint64_t real) {
    if (paused) {
        carry = 0;
        return std::exchange(pending_steps, 0);
    }
    pending_steps = 0;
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
}

void DevTools::save(modes::Modes& modes, std::uint64_t tick) {
    const game::Game* game = modes.game();
    if (game && game->session) {
        status = "save: unavailable during practice";
        return;
    }
    std::string name = slots[selected] ? slots[selected]->name : fmt::format("Slot {}", selected + 1);
    auto state = SaveState::capture(modes, tick, std::move(name));
    if (!state) {
        status = "save: no game running";
        return;
    }
    slots[selected] = std::move(*state);
    status = fmt::format("saved slot {} ({})", selected + 1, slots[selected]->stage);
}

void DevTools::load(modes::Modes&) {
    if (!slots[selected]) {
        status = fmt::format("load: slot {} is empty", selected + 1);
        return;
    }
    // Restoring a slot's game arrives with the rest of the tools.
    status = "load: unported";
}

void DevTools::clear() {}

void DevTools::rename(std::string_view) {}

void DevTools::persist() {}

void DevTools::set_infinite(modes::Modes&, bool) {}

void DevTools::set_invincible(modes::Modes&, bool) {}

std::optional<bool> DevTools::powered(const modes::Modes&) const { return std::nullopt; }

}  // namespace devtools
