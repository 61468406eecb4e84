// Restoring a saved run: its history re-run tick by tick in a fresh mode
// stack, accepted only when it ends on the saved stage with the saved picture.

#include <algorithm>

#include <fmt/format.h>

#include "game/devtools/devtools.hpp"
#include "game/devtools/replay.hpp"
#include "game/devtools/save_state.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "game/modes/screens.hpp"

namespace devtools::replay {

namespace {

// Merges the per-kind lambdas below into one visitor.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};

using Image = std::shared_ptr<const std::vector<std::uint8_t>>;

// Where the history starts: the boot logo from power-on, else the start
// stage's game. The recorded display effects are put in place first, so a run
// recorded with an effect switched off draws as it did.
Result<std::unique_ptr<modes::Mode>> first_mode(const History& h, const Image& image) {
    if (h.from_power_on) {
        auto front = front_end::Front::load(image);
        if (!front) return fail(std::move(front).error());
        // The effects are set on the front end before the boot logo takes ownership of it.
        front->effects = h.effects;
        return modes::screens::tohl_logo(std::move(*front));
    }
    auto loaded = game::Game::load_stage(*image, h.start_stage);
    if (!loaded) return fail(std::move(loaded).error());
    auto g = std::make_unique<game::Game>(std::move(*loaded));
    // h.effects[0..3] are, in order, palette, parallax, priority and vegetation.
    g->viewer.effects = viewer::Effects{h.effects[0], h.effects[1], h.effects[2], h.effects[3]};
    return std::unique_ptr<modes::Mode>(std::move(g));
}

// Applies the events in order; the mode stack as they leave it. Kept whole:
// one short handler per kind of event, side by side.
Result<void> replay_events(modes::Modes& modes, DevTools& tools, const Log& events) {
    // The last recorded view width. It is applied again before each input tick, so a game put in
    // place after the width event, for example by a warp, still ticks at that width.
    std::optional<std::size_t> width;
    for (const Event& e : events) {
        Result<void> applied = std::visit(
            Overloaded{
                [&](const event::Input& in) -> Result<void> {
                    if (game::Game* g = modes.game_mut(); g && width) g->set_view_width(*width);
                    modes.tick(input::Input{in.held, in.pressed});
                    // The audio is drained each tick and discarded.
                    modes.take_audio();
                    return {};
                },
                [&](const event::RunIdentity& id) -> Result<void> {
                    game::Game* g = modes.game_mut();
                    if (!g) return fail("run identity has no gameplay");
                    g->run.id = id.id;
                    return {};
                },
                [&](const event::Practice&) -> Result<void> {
                    modes.mark_practice();
                    return {};
                },
                [&](const event::SoundCommunication& s) -> Result<void> {
                    modes.sound_communication(s.value);
                    return {};
                },
                [&](const event::Warp& w) -> Result<void> {
                    // Warp, skip, refill and power-up replay through the same DevTools methods as
                    // live play, so they go down the same code path, including its event
                    // recording.
                    tools.warp(modes, w.stage);
                    return {};
                },
                [&](const event::SkipSubstage&) -> Result<void> {
                    tools.skip_substage(modes);
                    return {};
                },
                [&](const event::Refill&) -> Result<void> {
                    tools.refill(modes);
                    return {};
                },
                [&](const event::Powered& p) -> Result<void> {
                    tools.set_powered(modes, p.on);
                    return {};
                },
                [&](const event::Invincible& i) -> Result<void> {
                    // Unlike the tool methods, the option is set directly here and no new event is
                    // recorded.
                    modes.mark_practice();
                    if (game::Game* g = modes.game_mut()) g->game_options.invincible = i.on;
                    return {};
                },
                [&](const event::InfiniteShurikens& i) -> Result<void> {
                    modes.mark_practice();
                    if (game::Game* g = modes.game_mut()) g->game_options.infinite = i.on;
                    return {};
                },
                [&](const event::Cheats& c) -> Result<void> {
                    // This repeats the after_tick cheat rules: lives below 10 become 9, and
                    // nonzero health is restored to full.
                    if (c.infinite_lives || c.lock_health) modes.mark_practice();
                    if (game::Game* g = modes.game_mut()) {
                        if (c.infinite_lives && g->combat.status.lives < 10) g->combat.status.lives = 9;
                        if (c.lock_health && g->combat.status.health != 0)
                            g->combat.status.health = g->combat.status.full_health;
                    }
                    return {};
                },
                [&](const event::StateLoad&) -> Result<void> {
                    const game::Game* g = modes.game();
                    if (!g) return fail("save replay lost gameplay");
                    // A state load is replayed by putting a copy of the running game in place of
                    // the current mode.
                    modes.replace(std::make_unique<game::Game>(*g));
                    return {};
                },
                [&](const event::ViewWidth& v) -> Result<void> {
                    // A width below render::WIDTH is raised to it.
                    width = std::max<std::size_t>(v.width, render::WIDTH);
                    if (game::Game* g = modes.game_mut()) g->set_view_width(*width);
                    return {};
                },
                [&](const event::MenuInput& m) -> Result<void> {
                    modes.menu_event(m.event);
                    return {};
                },
                [&](const event::Options& o) -> Result<void> {
                    modes.set_options(o.options);
                    return {};
                },
                [&](const event::SessionStart& s) -> Result<void> {
                    const game::Game* running = modes.game();
                    if (!running) return fail("session has no gameplay");
                    // A copy of the running game starts the recorded session with its options,
                    // high score and attract counter, and enters through the round card.
                    auto g = std::make_unique<game::Game>(*running);
                    g->start_session(s.options);
                    g->high_score = s.high_score;
                    g->attract_counter = s.session_value;
                    modes.replace(modes::screens::round_card(std::move(g)));
                    return {};
                },
            },
            e);
        // The first event that fails stops the replay and returns its error.
        if (!applied) return applied;
    }
    return {};
}

// Three outcomes: an error message, a mismatch, or a restored game.
struct Attempt {
    // Set when the run replayed but ended elsewhere or on another picture.
    bool mismatch = false;
    std::string error;
    std::optional<Restored> restored;
};

Attempt attempt(const History& h, const Image& image, std::optional<std::uint16_t> candidate,
                stage::id::StageId stage, std::uint32_t checksum) {
    // The history is copied so the caller's stays unchanged. A candidate width is placed first so
    // it is in force from the very first tick.
    History replayed = h;
    if (candidate) replayed.events.insert(replayed.events.begin(), event::ViewWidth{*candidate});
    auto first = first_mode(replayed, image);
    if (!first) return {false, std::move(first).error(), std::nullopt};
    modes::Modes modes(std::move(*first));
    // This DevTools has no folder, so the replay reads and writes no slot files.
    DevTools tools = DevTools::create(image);
    if (auto ran = replay_events(modes, tools, replayed.events); !ran) return {false, ran.error(), std::nullopt};
    const game::Game* g = modes.game();
    if (!g) return {false, fmt::format("save replay has no gameplay (ended in {})", modes.name()), std::nullopt};
    // A replay that ran but ends on another stage or picture counts as a mismatch, not as an
    // error.
    if (g->stage != stage || picture_checksum(*g) != checksum) return {true, {}, std::nullopt};
    // The history returned includes any width that was inserted, so a later save records it.
    return {false, {}, Restored{std::make_unique<game::Game>(*g), std::move(replayed)}};
}

constexpr std::string_view DIFFERS = "save replay differs from this build; game left unchanged";

}  // namespace

Result<Restored> History::restore_checked(std::span<const std::uint8_t> image, stage::id::StageId stage,
                                          std::uint32_t checksum) const {
    // The image is copied into shared ownership, because first_mode and DevTools::create each take
    // a shared image.
    const Image shared = std::make_shared<const std::vector<std::uint8_t>>(image.begin(), image.end());
    const bool recorded_width =
        std::any_of(events.begin(), events.end(), [](const Event& e) { return std::holds_alternative<event::ViewWidth>(e); });
    // A history that records its own width is tried only once, exactly as recorded.
    if (recorded_width) {
        Attempt a = attempt(*this, shared, std::nullopt, stage, checksum);
        if (a.restored) return std::move(*a.restored);
        if (a.mismatch) return fail(std::string(DIFFERS));
        return fail(std::move(a.error));
    }
    bool mismatched = false;
    std::string last_error;
    // Otherwise up to three tries are made: as recorded, then at render::WIDTH, then at
    // render::WIDE_WIDTH. The first one that matches wins.
    for (const std::optional<std::uint16_t> candidate :
         {std::optional<std::uint16_t>{}, std::optional<std::uint16_t>{std::uint16_t{render::WIDTH}},
          std::optional<std::uint16_t>{std::uint16_t{render::WIDE_WIDTH}}}) {
        Attempt a = attempt(*this, shared, candidate, stage, checksum);
        if (a.restored) return std::move(*a.restored);
        mismatched = mismatched || a.mismatch;
        // The error kept is the last one that was not a mismatch.
        if (!a.mismatch) last_error = std::move(a.error);
    }
    // Any mismatch takes precedence over errors, because it shows the replay ran to the end but
    // differs.
    if (mismatched) return fail(std::string(DIFFERS));
    return fail(last_error + "; game left unchanged");
}

}  // namespace devtools::replay
