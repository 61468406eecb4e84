// Lives, the death sequence, parts and substages: what carries a run from one
// life, part and substage to the next.

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/fatal.hpp"
#include "game/game.hpp"
#include "game/tick_helpers.hpp"
#include "sound/sound_events.hpp"

namespace game {

namespace {

// $5C56: the cue of an extra life.
constexpr std::uint32_t EXTRA_LIFE_CUE = 0x5C56;
// Jump, Attack and Ninjutsu end the wait after a death.
constexpr std::uint16_t DEATH_BUTTONS = 0x00B0;

}  // namespace

// Copies the status, weapon and input values that last through a combat reload. Everything else in
// `to` stays as loaded. lose_life, enter_requested_part and load_next all rely on it.
void carry_status(const combat::Combat& from, combat::Combat& to) {
    to.status.stage_score = from.status.stage_score;
    to.status.score_shown = from.status.score_shown;
    to.status.shurikens = from.status.shurikens;
    to.status.health = from.status.health;
    to.status.full_health = from.status.full_health;
    to.status.lives = from.status.lives;
    to.status.game_over = from.status.game_over;
    to.status.player_dead = from.status.player_dead;
    to.weapons.ninjutsu = from.weapons.ninjutsu;
    to.weapons.ninjutsu_kind = from.weapons.ninjutsu_kind;
    to.weapons.shield = from.weapons.shield;
    to.input.infinite_shurikens = from.input.infinite_shurikens;
    to.input.melee_only = from.input.melee_only;
    to.status.marker_switch = from.status.marker_switch;
    to.input.splash_suppress = from.input.splash_suppress;
    to.status.invulnerable_ticks = from.status.invulnerable_ticks;
    to.results.flip_hit = from.results.flip_hit;
    to.status.stat_counters = from.status.stat_counters;
}

void Game::start_lives() {
    const auto& image = *rom;
    // Lives, health and starting ammo come from the options as read against the cartridge image;
    // health fills both current and full.
    const auto [lives, health] = game_options.lives_health(image);
    combat.status.stage_score = 0;
    combat.status.lives = lives;
    combat.status.health = combat.status.full_health = health;
    combat.status.shurikens = game_options.start_ammo(image);
    combat.status.game_over = 0;
    extra_life.reset();
    // The first threshold equals the step: a step of 20000 grants the first extra life at 20000.
    if (const auto step = game_options.extra_life_step(image)) extra_life = std::pair{*step, *step};
    apply_options();
}

void Game::award_extra_life() {
    // Gives at most one life per call, even when the score has passed several thresholds.
    if (!extra_life || combat.status.stage_score < extra_life->first) return;
    if (combat.status.lives != 255) ++combat.status.lives;
    const auto [threshold, step] = *extra_life;
    // The threshold moves up by one step and saturates at the uint32 maximum. For example,
    // threshold 20000 and step 20000 with score 25000 give the next threshold 40000.
    extra_life->first = threshold > std::numeric_limits<std::uint32_t>::max() - step
                            ? std::numeric_limits<std::uint32_t>::max()
                            : threshold + step;
    // The cue is queued only when the image byte can be read.
    if (auto b = rom::byte(*rom, EXTRA_LIFE_CUE)) extend_cues(*b);
}

// The player, its camera, the auto-scroll and the grounded flag as the section
// starts them. The grounded test reads the part's layout as it now runs: the
// part's own as loaded, since a restart has put its rewritten cells back and
// an entered part starts with none.
void Game::restart_player(bool keep_high_jump) {
    const auto& s = section();
    // The old high-jump value is read before the player is replaced, because the fresh player
    // would lose it.
    const std::uint8_t high_jump = player.high_jump;
    movement::player::Player fresh(s.decoded(2), s.decoded(3));
    // The start counts as grounded when the cell one row below decoded(3) is occupied in the
    // current terrain.
    fresh.grounded =
        movement::player::Player::occupied(viewer.state.terrain(), s.decoded(2), s.decoded(3) + 1) ? 1 : 0;
    fresh.camera_x = s.decoded(0);
    fresh.camera_y = s.decoded(1);
    fresh.high_jump = keep_high_jump ? high_jump : 0;
    player = std::move(fresh);
    // The auto-scroll restarts from section word 13 at the fresh camera position.
    auto_scroll = camera::CameraAutoScroll(s.words[13], player.camera_x, player.camera_y);
}

// What a restarted or entered part drops, and its entrance door.
void Game::clear_part_state() {
    run.challenge.reset();
    run.challenge_done = false;
    ninjutsu.reset();
    arena.reset();
    death.reset();
    freeze = 0;
    death_fade.reset();
    auto entrance = doors::Door::entrance(*rom, stage, section());
    // A section whose entrance door cannot be built stops the program.
    if (!entrance) fatal("validated door script");
    door = *entrance;
}

// Markers anew, the camera handed to the viewer and the fade after entering
// a part started.
void Game::settle_part() {
    markers.clear();
    add_part_marker();
    apply_camera_model();
    // scroll_y is 16.16 fixed point: camera_y 100 becomes 6553600.
    scroll_y = std::int64_t{player.camera_y} * 65536;
    last_camera_y = player.camera_y;
    sync_stage_camera();
    entered_fade = render::Fade::In(0);
}

bool Game::lose_life() {
    // The request is cleared before the lives test, so a game over is not requested again.
    flags = static_cast<std::uint8_t>(flags & ~LOSE_LIFE);
    if (combat.status.lives == 0) {
        combat.status.game_over = 1;
        return true;
    }
    // A pending part request is dropped, because the life restarts in the current part.
    flags = static_cast<std::uint8_t>(flags & ~(LOSE_LIFE | ENTER_PART));
    pending_part.reset();
    auto fresh = combat::Combat::load_stage(*rom, stage);
    if (!fresh) fatal("previously validated section combat");
    carry_status(combat, *fresh);
    // The carried lives count is reduced by one here, since the check above ensures it is nonzero.
    fresh->status.lives = static_cast<std::uint8_t>(combat.status.lives - 1u);
    fresh->status.player_dead = 0;
    combat = std::move(*fresh);
    combat.new_life();
    // Rewritten layout cells are put back before the player's grounded test reads the terrain.
    viewer.state.restore_cells();
    // Round 7, substage 3, part 0 reloads its stage assets completely instead of only restoring
    // cells.
    if (stage.round == 7 && stage.substage == 3 && stage.part == 0) {
        auto arena_assets = assets::StageAssets::load_stage(*rom, stage);
        if (!arena_assets) fatal("previously validated final arena");
        viewer.state = assets::StageState(std::make_shared<const assets::StageAssets>(std::move(*arena_assets)));
    }
    viewer.reload_boss_planes();
    auto objects = stage_objects::StageObjects::load(*rom, stage);
    if (!objects) fatal("previously validated section objects");
    stage_objects = std::move(*objects);
    // Ammo goes back to the starting amount, overriding the count carried over.
    combat.status.shurikens = game_options.start_ammo(*rom);
    restart_player(false);
    clear_part_state();
    special = special::Special::for_stage(*rom, stage, section(), player);
    if (session && !session->time_trial) clear_explore_enemies();
    settle_part();
    // The stage music is requested again even if it is already playing.
    if (auto music = stage::id::stage_music(*rom, stage)) {
        current_music = *music;
        pending_music = *music;
    }
    return false;
}

void Game::run_death(std::uint16_t buttons) {
    if (!death) return;
    std::uint8_t hold = 2;
    const std::uint16_t c = death->counter;
    // The hold is worked out from the counter before update advances it. In pose 62, for counters
    // 256 to 1279, it alternates between 2 and 3 per 32-tick step: c = 320 gives e = 6 and a hold
    // of 3, while c = 352 gives e = 9 and a hold of 2.
    if (death->pose == 62 && c >= 256 && c <= 1279) {
        const unsigned e = ((c - 256u) >> 5) * 3u;
        hold = static_cast<std::uint8_t>(((e + 3u) >> 3) - (e >> 3) + 2u);
    }
    const auto step = death->update(combat.status.lives, (buttons & DEATH_BUTTONS) != 0);
    for (const std::uint8_t event : step.events) {
        if (auto command = sound_events::SoundEvent::command(event, *rom)) extend_cues(*command);
    }
    // freeze is set only on steps that ask for a hold.
    if (step.hold) freeze = hold;
    // The finished death leaves LOSE_LIFE for a later mode tick, which serves it through
    // lose_life.
    if (step.finished) flags |= LOSE_LIFE;
}

bool Game::below_screen() const {
    const auto [px, py] = player.position();
    const std::int64_t dx = std::int64_t{player.camera_x} + 160 - px;
    // True within 256 pixels of the screen's horizontal centre (camera_x + 160) when the player's
    // y is more than 255 below camera_y + 112. With camera_y 0, py 368 gives 256, so the result is
    // true.
    return std::llabs(dx) < 256 && std::int64_t{py} - player.camera_y - 112 > 255;
}

// The rider and the wreck land on the layout as it runs, as the player does.
void Game::update_rider() {
    // Both the special part and a running death are required.
    if (!special || !death) return;
    const auto stage_terrain = viewer.state.terrain();
    if (special->thrown_rider) special->thrown_rider->update(combat, player, death->counter, stage_terrain);
    if (special->horse_wreck) special->horse_wreck->update(combat, death->counter, stage_terrain);
}

std::pair<std::shared_ptr<const assets::StageAssets>, combat::Combat> Game::part_state(std::size_t index) {
    const stage::id::StageId id{stage.round, stage.substage, static_cast<std::uint8_t>(index)};
    // The cache entry is moved out and reset, so a part's entry is empty once the part has been
    // entered.
    std::shared_ptr<const assets::StageAssets> a = std::move(part_assets[index]);
    part_assets[index].reset();
    if (!a) {
        auto loaded = assets::StageAssets::load_stage(*rom, id);
        if (!loaded) fatal("previously validated section");
        a = std::make_shared<const assets::StageAssets>(std::move(*loaded));
    }
    std::optional<combat::Combat> c = std::move(part_combat[index]);
    part_combat[index].reset();
    if (!c) {
        auto loaded = combat::Combat::load_stage(*rom, id);
        if (!loaded) fatal("previously validated section combat");
        c = std::move(*loaded);
    }
    // In explore mode only enemies whose spawn code is 64 are kept.
    if (session && !session->time_trial) {
        std::erase_if(c->lists.enemies,
                      [&](const play::objects::Enemy& e) { return c->lists.spawns[e.spawn].code != 64; });
    }
    return {std::move(a), std::move(*c)};
}

void Game::enter_requested_part() {
    // ENTER_PART is cleared even when no part is pending.
    flags = static_cast<std::uint8_t>(flags & ~ENTER_PART);
    if (!pending_part) return;
    const std::size_t k = *pending_part;
    pending_part.reset();
    auto [a, c] = part_state(k);
    // The status is carried into the cached combat state before that state replaces the current
    // one.
    carry_status(combat, c);
    combat = std::move(c);
    stage.part = static_cast<std::uint8_t>(k);
    viewer.state = assets::StageState(std::move(a));
    viewer.plane_b_shift = 0;
    viewer.forest_event.reset();
    viewer.backdrop = 0;
    auto entered = stage_objects.enter_part(*rom, stage);
    if (!entered) fatal("previously validated section objects");
    // Passing true keeps the high jump across the part change, unlike a lost life.
    restart_player(true);
    clear_part_state();
    part_fade.reset();
    special = special::Special::for_stage(*rom, stage, section(), player);
    settle_part();
    // The music is requested only when the new part's music differs from what is playing.
    if (auto music = stage::id::stage_music(*rom, stage); music && *music != current_music) {
        current_music = *music;
        pending_music = *music;
    }
}

std::optional<stage::id::StageId> Game::next_stage() const {
    const auto count = stage::id::substage_count(*rom, stage.round);
    if (!count) return std::nullopt;
    // The next substage while one remains; after the last, substage 1 of the next round. For
    // example, round 2, substage 3 of 3 gives round 3, substage 1, part 0. There is none after the
    // last round or when a count cannot be read.
    if (stage.substage < *count) return stage::id::StageId{stage.round, static_cast<std::uint8_t>(stage.substage + 1), 0};
    const auto rounds = rom::word(*rom, stage::id::ROUND_COUNT);
    if (!rounds) return std::nullopt;
    if (stage.round < *rounds) return stage::id::StageId{static_cast<std::uint8_t>(stage.round + 1), 1, 0};
    return std::nullopt;
}

Result<Game> Game::load_next(stage::id::StageId id) const {
    Result<Game> loaded = Game::load_stage(*rom, id);
    if (!loaded) return loaded;
    Game& g = *loaded;
    g.run = run;
    g.run.challenge.reset();
    g.run.challenge_done = false;
    g.run.stage_recorded = false;
    g.session = session;
    g.game_options = game_options;
    g.continues = continues;
    g.extra_life = extra_life;
    g.attract_counter = attract_counter;
    g.viewer.effects = viewer.effects;
    // The higher of the kept high score and this stage's score is carried forward.
    g.high_score = std::max(high_score, combat.status.stage_score);
    carry_status(combat, g.combat);
    // A new round resets the round's statistics and records its starting ammo. Within a round the
    // achievement flags carry over, and music already playing is not requested again.
    if (id.round != stage.round) {
        g.run.round_ticks = 0;
        g.run.round_died = false;
        g.run.round_start_ammo = combat.status.shurikens;
    } else {
        g.threw = threw;
        g.used_magic = used_magic;
        g.damaged = damaged;
        if (g.current_music == current_music) g.pending_music.reset();
    }
    g.apply_options();
    // Explore filtering runs after load_stage, because the fresh game's enemies come from the
    // image.
    if (g.session && !g.session->time_trial) g.clear_explore_enemies();
    return loaded;
}

Result<Game> Game::continue_game() const {
    Result<Game> loaded = Game::load_stage(*rom, stage);
    if (!loaded) return loaded;
    Game& g = *loaded;
    g.viewer.effects = viewer.effects;
    g.high_score = std::max(high_score, combat.status.stage_score);
    g.game_options = game_options;
    g.continues = continues;
    g.attract_counter = attract_counter;
    g.run = run;
    // The continue is counted in the run's statistics.
    ++g.run.stats.continues;
    g.run.challenge.reset();
    g.threw = threw;
    g.used_magic = used_magic;
    g.damaged = damaged;
    g.combat.weapons.ninjutsu_kind = combat.weapons.ninjutsu_kind;
    // start_lives reads game_options, so the options must be copied before this call. It restores
    // lives, health, ammo and score from them.
    g.start_lives();
    return loaded;
}

}  // namespace game
