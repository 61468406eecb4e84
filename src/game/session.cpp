// Starting a run: the session's options, lives and ammunition, and a practice
// attempt.

#include <algorithm>
#include <cstdlib>

#include "game/game.hpp"
#include "game/modes/screens.hpp"
#include "game/scripted.hpp"

namespace game {

namespace {

// The ghost is raced only when every frame can be drawn.
bool acceptable(const practice::Ghost& ghost) {
    const auto& frames = ghost.frames;
    // The same cap that practice_tick stops recording at.
    if (frames.size() > practice::MAX_GHOST_FRAMES) return false;
    // last must index the final frame, or be 0 for an empty ghost; a ghost of 5 frames needs last
    // == 4.
    if (ghost.last != (frames.empty() ? 0 : frames.size() - 1)) return false;
    // A single out-of-range frame discards the whole ghost.
    return std::all_of(frames.begin(), frames.end(), [](const practice::GhostFrame& f) { return f.in_range(); });
}

}  // namespace

void Game::start_session(const options::GameOptions& o) {
    const auto& image = *rom;
    // The run bookkeeping is reset before it is filled, so nothing from an earlier session carries
    // over.
    run = profile::Run{};
    run.level = o.level;
    // Infinite or invincible options make the run count as practice.
    run.practice = o.infinite || o.invincible;
    // The starting ammunition is also the ammunition at the first round's start.
    run.round_start_ammo = run.initial_ammo = o.start_ammo(image);
    game_options = o;
    continues = o.continues(image);
    start_lives();
}

void Game::start_practice(const front_end::Front& setup, bool time_trial,
                          std::shared_ptr<const practice::Ghost> ghost) {
    high_score = setup.high_score;
    attract_counter = setup.demo_count;
    // start_session resets run, so the practice flag must be set after it; set earlier, it would
    // be lost.
    start_session(setup.options);
    run.practice = true;
    // An unusable ghost is dropped, and the attempt goes on without one rather than failing.
    if (ghost && !acceptable(*ghost)) ghost.reset();
    practice::Session s;
    s.setup = setup;
    s.ghost = std::move(ghost);
    s.time_trial = time_trial;
    // Valid only without cheats; practice_tick can later clear this but never set it.
    s.valid = !setup.options.invincible && !setup.options.infinite;
    // The round and substage at the start; leaving them during the attempt invalidates it.
    s.round = stage.round;
    s.substage = stage.substage;
    session = std::move(s);
    // An explore attempt clears enemies at once. A time trial instead records its first ghost
    // frame here, so frame 0 is the starting pose.
    if (!time_trial) {
        clear_explore_enemies();
        return;
    }
    session->frames.push_back(ghost_frame());
}

practice::GhostFrame Game::ghost_frame() const {
    practice::GhostFrame frame;
    if (special && special->mount_sprite) frame.overlay = static_cast<std::uint16_t>(special->mount_frame);
    const auto [x, y] = player.position();
    frame.x = x;
    frame.y = y;
    const auto pose = player.animator.pose;
    // Pose 47 with a counter below 256 shows frame 40 on every fourth tick and the animator's
    // frame otherwise; e.g. ticks 8 gives 40, ticks 9 gives the animator frame.
    frame.frame = pose == 47 && player.animator.counter < 256 && player.ticks % 4 == 0
                      ? 40
                      : static_cast<std::uint16_t>(player.animator.frame);
    frame.mirror = player.facing != 0;
    frame.part = stage.part;
    return frame;
}

void Game::clear_explore_enemies() {
    // Keeps only enemies whose spawn code is 64, and drops every hostile projectile.
    std::erase_if(combat.lists.enemies,
                  [&](const play::objects::Enemy& e) { return combat.lists.spawns[e.spawn].code != 64; });
    std::erase_if(combat.lists.projectiles, [](const play::objects::Projectile& p) { return p.hostile != 0; });
}

std::optional<modes::ModeChange> Game::end_practice(bool completed) {
    if (!session) return std::nullopt;
    // The session is moved out and reset before the result is built, so the game is out of
    // practice once the change is returned.
    practice::Session s = std::move(*session);
    session.reset();
    modes::change::PracticeResult result;
    result.front = s.setup;
    result.frames = std::move(s.frames);
    result.ticks = s.ticks;
    result.completed = completed;
    result.valid = s.valid;
    // Packs the attempt into one number: 1, plus the round times 256, the substage times 65536 and
    // modified times 16777216; e.g. round 2, substage 1, unmodified gives 1 + 512 + 65536 = 66049.
    result.key = 1u + 256u * s.round + 65536u * s.substage + 16777216u * s.modified;
    result.time_trial = s.time_trial;
    return modes::ModeChange{std::move(result)};
}

std::optional<modes::ModeChange> Game::tick(const input::Input& input) {
    // A practice attempt ends on the tick after its end was raised.
    if (session && ((flags & (STAGE_CLEAR | LOSE_LIFE)) != 0 || combat.status.game_over != 0))
        return end_practice((flags & STAGE_CLEAR) != 0);
    // practice_tick runs after the step. The ghost frame therefore records this tick's pose, and a
    // goal raised here ends the attempt on the next tick.
    std::optional<modes::ModeChange> change = mode_step(input);
    if (session) practice_tick();
    return change;
}

std::optional<modes::ModeChange> Game::mode_step(const input::Input& input) {
    using modes::change::Suspend;
    // A cleared stage hands the game to the stage-clear screens.
    if ((flags & STAGE_CLEAR) != 0 && !finished) return modes::ModeChange{Suspend{modes::screens::stage_clear}};
    // The death fade, then the lost life.
    if (death_fade) {
        // The game does not step during the fade; each tick advances it until its step passes 13,
        // and only then is the life taken.
        if (death_fade->step <= 13) {
            ++death_fade->step;
            return std::nullopt;
        }
        death_fade.reset();
        // A true result from lose_life goes to the game-over screen.
        if (lose_life()) return modes::ModeChange{Suspend{modes::screens::game_over}};
        return std::nullopt;
    }
    // The part-change fade, then the part.
    if (part_fade) {
        if (part_fade->step <= 13) {
            ++part_fade->step;
        } else {
            part_fade.reset();
            // The requested part is entered only after its fade ends.
            enter_requested_part();
        }
        return std::nullopt;
    }
    // A game over, or a lost life whose fade starts now.
    if (combat.status.game_over != 0) return modes::ModeChange{Suspend{modes::screens::game_over}};
    if ((flags & LOSE_LIFE) != 0) {
        death_fade = render::Fade::Out(1);
        return std::nullopt;
    }
    // Play, with the buttons in the chosen control layout.
    const auto [held, pressed] = options::remap(*rom, game_options.control, input.held, input.pressed);
    // The freeze value from before the step. Pause needs freeze to be zero both before and after
    // the step.
    const std::uint8_t f0 = freeze;
    tick(held, pressed);
    // Infinite play refills the shurikens every tick unless the session is melee-only.
    if (game_options.infinite && game_options.shurikens != options::MELEE_ONLY) combat.status.shurikens = 999;
    // When a part change and a lost life arrive on the same tick, the death fade wins.
    if ((flags & ENTER_PART) != 0 && (flags & LOSE_LIFE) == 0) {
        part_fade = render::Fade::Out(1);
    } else if ((flags & LOSE_LIFE) != 0) {
        death_fade = render::Fade::Out(1);
    } else if ((pressed & input::mask(input::Button::Start)) != 0 && !ninjutsu && !death && f0 == 0 && !door &&
               freeze == 0) {
        return modes::ModeChange{Suspend{modes::screens::pause}};
    }
    return std::nullopt;
}

bool Game::explore_goal() const {
    const auto& s = section();
    const std::int32_t x = player.position().first;
    const bool boss = (s.mode & BOSS_PART) != 0;
    const bool past_view = x >= player.camera_x + 280;
    const bool past_exit = x >= s.exit.first - 24;
    // Without a special, only a boss part ends, once the player is 280 or more past the camera.
    // With one, a boss part ends past either mark, and other parts end within 24 of the exit; e.g.
    // exit 1000 ends at x ≥ 976.
    if (!special) return boss && past_view;
    return boss ? past_exit || past_view : past_exit;
}

void Game::practice_tick() {
    auto& s = *session;
    // Explore attempts keep enemies cleared every tick and raise STAGE_CLEAR when the living
    // player reaches the goal; tick() turns that into a completed result on the next tick.
    if (!s.time_trial) {
        clear_explore_enemies();
        if (!death && explore_goal()) flags |= STAGE_CLEAR;
    }
    ++s.ticks;
    // Leaving the starting round or substage, or any modification, invalidates the attempt for
    // good.
    if (stage.round != s.round || stage.substage != s.substage || s.modified != 0) s.valid = false;
    if (!s.time_trial) return;
    // At the cap recording stops and the attempt becomes invalid, so a kept ghost never outgrows
    // what acceptable() allows.
    if (s.frames.size() >= practice::MAX_GHOST_FRAMES) {
        s.valid = false;
        return;
    }
    s.frames.push_back(ghost_frame());
}

input::Input Game::scripted_input(std::uint64_t t) const {
    using input::Button;
    const auto [px, py] = player.position();
    const play::objects::Enemy* target = nullptr;
    // Targets must be nearer than 192 horizontally and within 71 vertically; dying enemies are
    // skipped, and the nearest one wins.
    std::int64_t best = 192;
    for (const auto& e : combat.lists.enemies) {
        if (e.state == play::objects::DYING || std::abs(std::int64_t{e.y} - py) > 71) continue;
        const std::int64_t d = std::abs(std::int64_t{e.x} - px);
        if (d < best) {
            best = d;
            target = &e;
        }
    }
    // With no target, the built-in pattern is played.
    if (!target) return scripted::scripted_input(t);
    const std::uint16_t code = combat.lists.spawns[target->spawn].code;
    // Spawn codes 0xB4 and 0xB8 are attacked from up to 56 away, all others from up to 40.
    const std::int64_t reach = code == 0xB4 || code == 0xB8 ? 56 : 40;
    const bool left = target->x < px;
    // True when the facing flag points at the target: a nonzero flag with the target on the left,
    // or zero with it on the right.
    const bool facing = (player.facing != 0) == left;
    input::Input in;
    if (best > reach || !facing) in.held = input::mask(left ? Button::Left : Button::Right);
    // Every 20 ticks, when within 64 and facing, Attack is pressed, with Down also held on every
    // other such tick; e.g. t=40 adds Down, t=60 does not.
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
    // Right is held on every tick but tick 1.
    if (t != 1) in.held = input::mask(Button::Right);
    // Jump is held for ticks 24 to 53 of each 90-tick cycle and pressed only on tick 24; Attack is
    // held and pressed on ticks 40 and 70.
    if (c >= 24 && c <= 53) in.held = static_cast<std::uint16_t>(in.held | input::mask(Button::Jump));
    if (c == 40 || c == 70) in.held = static_cast<std::uint16_t>(in.held | input::mask(Button::Attack));
    if (c == 24) in.pressed = input::mask(Button::Jump);
    if (c == 40 || c == 70) in.pressed = input::mask(Button::Attack);
    return in;
}

}  // namespace scripted

}  // namespace game
