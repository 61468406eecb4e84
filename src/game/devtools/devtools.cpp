#include "game/devtools/devtools.hpp"

#include <fmt/format.h>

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

}  // namespace devtools
