// Starting a run: the session's options, lives and ammunition, and a practice
// attempt.

#include <algorithm>
#include <cstdlib>

#include "game/game.hpp"

namespace game {

namespace {

// The ghost is raced only when every frame can be drawn.
bool acceptable(const practice::Ghost& ghost) {
    const auto& frames = ghost.frames;
    if (frames.size() > practice::MAX_GHOST_FRAMES) return false;
    if (ghost.last != (frames.empty() ? 0 : frames.size() - 1)) return false;
    return std::all_of(frames.begin(), frames.end(), [](const practice::GhostFrame& f) { return f.in_range(); });
}

}  // namespace

void Game::start_session(const options::GameOptions& o) {
    const auto& image = *rom;
    run = profile::Run{};
    run.level = o.level;
    run.practice = o.infinite || o.invincible;
    run.round_start_ammo = run.initial_ammo = o.start_ammo(image);
    game_options = o;
    continues = o.continues(image);

    const auto [lives, health] = o.lives_health(image);
    combat.stage_score = 0;
    combat.lives = lives;
    combat.health = combat.full_health = health;
    combat.shurikens = o.start_ammo(image);
    combat.game_over = 0;
    extra_life.reset();
    if (const auto step = o.extra_life_step(image)) extra_life = std::pair{*step, *step};
    const bool melee_only = o.shurikens == options::MELEE_ONLY;
    combat.infinite_shurikens = o.infinite && !melee_only ? 1 : 0;
    combat.melee_only = melee_only ? 1 : 0;
    stage_objects.shuriken_pickups_off = melee_only;
    if (melee_only) {
        combat.shurikens = 0;
    } else if (o.infinite) {
        combat.shurikens = 999;
    }
}

void Game::start_practice(const front_end::Front& setup, bool time_trial,
                          std::shared_ptr<const practice::Ghost> ghost) {
    high_score = setup.high_score;
    attract_counter = setup.demo_count;
    start_session(setup.options);
    run.practice = true;
    if (ghost && !acceptable(*ghost)) ghost.reset();
    practice::Session s;
    s.setup = setup;
    s.ghost = std::move(ghost);
    s.time_trial = time_trial;
    s.valid = !setup.options.invincible && !setup.options.infinite;
    s.round = stage.round;
    s.substage = stage.substage;
    session = std::move(s);
    if (!time_trial) {
        clear_explore_enemies();
        return;
    }
    practice::GhostFrame first;
    if (special && special->mount_sprite) first.overlay = static_cast<std::uint16_t>(special->mount_frame);
    const auto [x, y] = player.position();
    first.x = x;
    first.y = y;
    const auto pose = player.animator.pose;
    first.frame = pose == 47 && player.animator.counter < 256 && player.ticks % 4 == 0
                      ? 40
                      : static_cast<std::uint16_t>(player.animator.frame);
    first.mirror = player.facing != 0;
    first.part = stage.part;
    session->frames.push_back(first);
}

void Game::clear_explore_enemies() {
    std::erase_if(combat.enemies, [&](const combat::objects::Enemy& e) { return combat.spawns[e.spawn].code != 64; });
    std::erase_if(combat.projectiles, [](const combat::objects::Projectile& p) { return p.hostile != 0; });
}

std::optional<modes::ModeChange> Game::tick(const input::Input&) {
    // The game stands still: its frame does not run yet.
    return std::nullopt;
}

input::Input Game::scripted_input(std::uint64_t t) const {
    using input::Button;
    const auto [px, py] = player.position();
    const combat::objects::Enemy* target = nullptr;
    std::int64_t best = 192;
    for (const auto& e : combat.enemies) {
        if (e.state == combat::objects::DYING || std::abs(std::int64_t{e.y} - py) > 71) continue;
        const std::int64_t d = std::abs(std::int64_t{e.x} - px);
        if (d < best) {
            best = d;
            target = &e;
        }
    }
    if (!target) return scripted::scripted_input(t);
    const std::uint16_t code = combat.spawns[target->spawn].code;
    const std::int64_t reach = code == 0xB4 || code == 0xB8 ? 56 : 40;
    const bool left = target->x < px;
    const bool facing = (player.facing != 0) == left;
    input::Input in;
    if (best > reach || !facing) in.held = input::mask(left ? Button::Left : Button::Right);
    if (t % 20 == 0 && best <= 64 && facing) {
        in.held = static_cast<std::uint16_t>(in.held | input::mask(Button::Attack));
        if ((t / 20) % 2 == 0) in.held = static_cast<std::uint16_t>(in.held | input::mask(Button::Down));
        in.pressed = input::mask(Button::Attack);
    }
    return in;
}

namespace scripted {

input::Input scripted_input(std::uint64_t t) {
    using input::Button;
    const std::uint64_t c = t % 90;
    input::Input in;
    if (t != 1) in.held = input::mask(Button::Right);
    if (c >= 24 && c <= 53) in.held = static_cast<std::uint16_t>(in.held | input::mask(Button::Jump));
    if (c == 40 || c == 70) in.held = static_cast<std::uint16_t>(in.held | input::mask(Button::Attack));
    if (c == 24) in.pressed = input::mask(Button::Jump);
    if (c == 40 || c == 70) in.pressed = input::mask(Button::Attack);
    return in;
}

}  // namespace scripted

}  // namespace game
