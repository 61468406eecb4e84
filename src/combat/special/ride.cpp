// One tick of riding in place of the player's own movement, and one tick of
// the rider's death.

#include <algorithm>

#include "base/wrap.hpp"
#include "combat/combat.hpp"
#include "combat/special.hpp"
#include "movement/player.hpp"

namespace special {

namespace {

using movement::player::DOWN;
using movement::player::JUMP;
using movement::player::LEFT;
using movement::player::RIGHT;
using movement::player::UP;
using movement::player::ATTACK;
using movement::player::NINJUTSU;

// All speeds and positions here are 24.8, per tick.
constexpr std::int32_t GRAVITY = 52;
// A fall faster than 1791 is set to 1740 before gravity is added, so the fall speed after gravity
// tops out at 1740 + 52 = 1792.
constexpr std::int32_t FALL_CAP = 1791;
constexpr std::int32_t FALL_CAPPED = 1740;
constexpr std::int32_t JUMP_SPEED = -1200;
constexpr std::int32_t HIGH_JUMP_SPEED = -1536;
constexpr std::int32_t BOUNCE_SPEED = -1024;
constexpr std::int32_t SPEED = 448;
constexpr std::int32_t DASH_SPEED = 768;
// The hurt timer's length in ticks; run_timers counts it down.
constexpr std::uint8_t HURT_TICKS = 17;
// The screen margins, in pixels from the view's left edge.
constexpr std::int32_t SCREEN_LEFT = 32;
constexpr std::int32_t SCREEN_RIGHT = 288;
constexpr std::uint8_t SLASH_REQUEST = 4;
constexpr std::uint8_t HORSE_ATTACK = 8;
constexpr std::uint8_t BOARD_ATTACK = 9;
// The values of start_player_attack as this code reads them.
constexpr std::uint8_t NOTHING_STARTED = 2;
constexpr std::uint8_t THROWN = 1;
constexpr std::uint8_t BOARD_SLASH_POSE = 63;
constexpr std::uint8_t WAKE_KIND = 23;
constexpr std::uint8_t LANDING_MARKER = 6;
constexpr std::uint8_t SIGNAL_STOP_TAG = play::hits::signals::RidingStop::TAG;

// The counter saturates at 255, so the initial 255 of idle_ticks and last_held reads as a long
// time ago.
constexpr std::uint8_t bump(std::uint8_t v) { return v == 255 ? 255 : static_cast<std::uint8_t>(v + 1); }

bool holds_stop(const std::vector<play::hits::Signal>& signals) {
    return play::hits::contains(signals, play::hits::Signal::with_tag(SIGNAL_STOP_TAG));
}

// The pose record and the auto-scroll that open both riding ticks.
void pose_and_scroll(Special& s, movement::player::Player& p, combat::Combat& c, bool down) {
    c.set_player_pose(p.animator.pose, p.animator.counter, p.animator.frame, down);
    c.weapons.anchors.reset();
    bool scrolled = false;
    if (s.first_tick) {
        s.first_tick = false;
    } else if (s.scrolling) {
        s.scroll_x = wrap::add32(s.scroll_x, s.scroll_speed);
        scrolled = true;
    }
    p.camera_x = wrap::asr(s.scroll_x, 8);
    c.status.riding = s.board ? 1 : 0;
    c.weapons.throw_speed = scrolled ? wrap::shl32(s.scroll_speed, 8) : 0;
}

// The board's wake behind it on the water, every few ticks.
void wake(const Special& s, const movement::player::Player& p, combat::Combat& c) {
    if (!s.board || s.airborne) return;
    const auto& rules = c.loaded.shared.ambient;
    if ((p.ticks & rules.step_word) != 0) return;
    auto e = play::objects::Effect::pushed(WAKE_KIND);
    e.x = wrap::add32(p.position().first, rules.step_offset);
    e.y = wrap::add32(wrap::asr(p.y, 8), rules.step_count);
    e.vx = wrap::sub32(-0x40000, rules.sink_long);
    e.count = rules.step_limit;
    c.lists.effects.push_back(e);
}

// Keeps the fraction byte of low_from under the whole part of high_from. For example, -1024
// (0xFFFFFC00) with vy 0x37 gives 0xFFFFFC37, which is -969.
std::int32_t with_low_byte(std::int32_t high_from, std::int32_t low_from) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high_from) & ~0xFFu) |
                                     (static_cast<std::uint32_t>(low_from) & 0xFFu));
}

}  // namespace

// The values one riding tick hands from step to step.
struct Special::RideTick {
    std::uint16_t held = 0;
    std::uint16_t pressed = 0;
    bool down = false;
    bool up = false;
    bool jump = false;
    // What the player check found this tick, and whether it hurts.
    const play::hits::CombatEvents& check;
    bool hurting = false;
    // Right minus Left held this tick.
    std::int32_t d = 0;
    bool spin_ended = false;
    bool launched = false;
    bool jump_started = false;
    bool landed_now = false;
};

// The steps run in this order because each reads what the one before it left. For example,
// move_across consumes `landed`, act_on_buttons needs kick_off's launch, and choose_pose needs the
// tick's final state. A killed rider skips all movement.
SpecialEvents Special::tick(std::uint16_t held, std::uint16_t pressed, std::int32_t push_in,
                            movement::player::Player& p, combat::Combat& c) {
    SpecialEvents events;
    gravity = GRAVITY;
    const bool down = (held & DOWN) != 0;
    pose_and_scroll(*this, p, c, down);
    const auto [px0, py0] = p.position();
    auto check = c.check_player(px0, py0, p.facing != 0, p.camera_x, p.camera_y, play::hits::HitCandidate{});
    // The check's lists go back to combat whichever way the tick ends, so the
    // next check reuses their room.
    struct GiveBack {
        const combat::Combat& combat;
        play::hits::CombatEvents& events;
        // The destructor runs after the returned events are built, so every copy out of the check
        // happens first.
        ~GiveBack() { combat.recycle(std::move(events)); }
    } give_back{c, check};
    RideTick t{.held = held,
               .pressed = pressed,
               .down = down,
               .up = (held & UP) != 0,
               .jump = (held & JUMP) != 0,
               .check = check};
    take_check(t, events);
    if (check.killed != 0) {
        stop_killed(t, p, events);
        return events;
    }
    answer_hits(t, push_in, p, events);
    steer(t);
    end_or_keep_spin(t);
    keep_on_screen(p);
    move_across(t, p);
    kick_off(t, p);
    act_on_buttons(t, p, c, events);
    move_up_down(t, p);
    // act_on_buttons set events.ninjutsu when a cast started this tick.
    const bool casting = events.ninjutsu != 255;
    const std::uint32_t pose = choose_pose(t, p, casting, events.ninjutsu);
    run_timers(pose, p, c, casting);
    hand_to_player(t, p, c, casting);
    return events;
}

// The check's hurt, sounds and signals, and a landing the check reports.
void Special::take_check(RideTick& t, SpecialEvents& events) {
    const play::hits::CombatEvents& check = t.check;
    // The tick hurts on a kill, or on a hit that deals damage.
    t.hurting = check.killed != 0 || (check.hit_kind != play::hits::HIT_NONE && check.damage != 0);
    events.hurt = t.hurting;
    events.sounds.insert(events.sounds.end(), check.sounds.begin(), check.sounds.end());
    events.signals.insert(events.signals.end(), check.signals.begin(), check.signals.end());
    // A landing marker sets `landed`, which stops the next horizontal move.
    if (check.marker == LANDING_MARKER) landed = true;
}

// A killed rider stops where it is.
void Special::stop_killed(const RideTick& t, movement::player::Player& p, SpecialEvents& events) {
    events.killed = true;
    vx = 0;
    vy = 0;
    p.vx = 0;
    p.vy = 0;
    // A stop signal halts the scroll even when the rider is killed.
    if (holds_stop(t.check.signals)) scrolling = false;
}

// A mounted object's push kicks the board; a hurt drops every action; a stop
// signal ends the scroll; the warnings of what approaches sound.
void Special::answer_hits(RideTick& t, std::int32_t push_in, const movement::player::Player& p,
                          SpecialEvents& events) {
    if (spinning) jump_held = false;
    // Only the board takes a push. It drops every action and sets `kicked`, so kick_off launches a
    // jump this same tick, and move_across uses `push` while that jump rises.
    if (push_in != 0 && board) {
        push = push_in;
        crouch = 0;
        attack_ticks = 0;
        hurt_ticks = 0;
        spin = 0;
        kicked = true;
        bounce_pending = false;
        spinning = false;
        landed = false;
    }
    if (t.hurting) {
        vy = 0;
        spin = 0;
        jump_held = bounce_pending = kicked = spinning = false;
        crouch = 0;
        jump_sustain = 0;
        attack_ticks = 0;
        // Every action is dropped and the hurt timer restarts at 17 ticks.
        hurt_ticks = HURT_TICKS;
    }
    if (holds_stop(t.check.signals)) scrolling = false;
    if (warnings.tick(p.camera_x)) events.sounds.push_back(warning_sound);
}

// The steering direction, and how long it has been held or left idle.
void Special::steer(RideTick& t) {
    // The direction ranges from -1 to 1, and holding both keys gives 0.
    t.d = ((t.held & RIGHT) != 0 ? 1 : 0) - ((t.held & LEFT) != 0 ? 1 : 0);
    // Leaving a held direction records how long it was held and restarts the idle count. For
    // example, a 5-tick tap, a 3-tick release, then Right again gives last_held 5 and idle_ticks
    // 3, which allows the dash.
    if (t.d != direction) {
        if (direction != 0) {
            last_held = held_ticks;
            idle_ticks = 0;
        }
        if (t.d != 0) held_ticks = 0;
        direction = t.d;
    }
    if (t.d != 0) held_ticks = bump(held_ticks);
    else idle_ticks = bump(idle_ticks);
}

// A spin ends on landing, or on the board once turned far enough; a recoil
// in the air throws the spinning rider up.
void Special::end_or_keep_spin(RideTick& t) {
    // A spin ends on the ground. On the board it also ends once spin passes 1535, which takes
    // about 24 ticks at 64 a tick.
    if (spinning && (!airborne || (board && spin > 1535))) {
        spinning = false;
        spin = 0;
        push = 0;
        t.spin_ended = true;
    } else if (spinning) {
        // While falling, spin is held at 0x0200 once it reaches that band, so the spin frame stops
        // advancing until landing.
        if ((spin & 0xFF00u) == 0x0200u && vy >= 0) spin = 0x0200;
        // A recoil sets the rise to -1024 and keeps the fraction byte.
        if (airborne && t.check.recoil != 0) vy = with_low_byte(-1024, vy);
    }
}

// The rider stays between the screen's margins.
void Special::keep_on_screen(movement::player::Player& p) const {
    // s is the rider's screen x in pixels. Outside 32..288 the rider is pulled back to the margin,
    // keeping the fraction byte.
    const std::int32_t s = wrap::sub32(wrap::asr(p.x, 8), p.camera_x);
    if (s <= SCREEN_LEFT - 1) p.x = with_low_byte(wrap::shl32(wrap::add32(p.camera_x, SCREEN_LEFT), 8), p.x);
    if (s >= SCREEN_RIGHT + 1) p.x = with_low_byte(wrap::shl32(wrap::add32(p.camera_x, SCREEN_RIGHT), 8), p.x);
}

// The horizontal speed: stopped while hurt or landed, the scroll's speed
// after a spin, a spin's drift, else the steering over the scroll with a dash
// on a quick second press.
void Special::move_across(const RideTick& t, movement::player::Player& p) {
    const std::int32_t base = scrolling ? scroll_speed : 0;
    const bool was_landed = landed;
    landed = false;
    // `landed` lasts a single tick, giving one tick without horizontal speed.
    if (hurt_ticks != 0 || was_landed) {
        vx = 0;
    } else if (t.spin_ended) {
        vx = base;
    } else if (spinning && airborne) {
        // Without a recoil, the whole part of the drift becomes -256 while rising or 768 while
        // falling.
        if (t.check.recoil == 0) vx = with_low_byte(vy < 0 ? -256 : 768, vx);
        vx = wrap::add32(vx, base);
    } else {
        std::int32_t l = SPEED;
        std::int32_t k = 0;
        // No dash while attacking, kicked, crouching or in the air. A rising jump that was not
        // kicked carries the push, scaled by 256.
        if (attack_ticks != 0 || kicked || crouch != 0 || airborne) {
            if (airborne && !kicked && vy < 0) k = wrap::shl32(push, 8);
        } else if (t.d > 0 && idle_ticks < 8 && last_held < 8) {
            l = board && t.down ? SPEED : DASH_SPEED;
        }
        // For example, scroll 48 with a dash to the right gives 48 + 768 = 816, about 3.2 pixels a
        // tick.
        vx = wrap::add32(wrap::add32(base, k), t.d * l);
    }
    p.x = wrap::add32(p.x, vx);
}

// The high jump flag picks the faster launch. `sustain` is how many ticks a held jump can keep the
// rise on the board.
void Special::launch_jump(const movement::player::Player& p, std::uint8_t sustain) {
    airborne = true;
    jump_held = true;
    vy = p.high_jump != 0 ? HIGH_JUMP_SPEED : JUMP_SPEED;
    air_ticks = 0;
    bounce_pending = false;
    crouch = 0;
    jump_sustain = sustain;
}

// The board jumps once kicked or at the end of its crouch.
void Special::kick_off(RideTick& t, const movement::player::Player& p) {
    // move_up_down counts the crouch down from 4. A crouch of 1 here, or a kick, launches the jump
    // with 11 ticks of sustain.
    if (!board) return;
    const bool was_kicked = kicked;
    kicked = false;
    if (was_kicked || crouch == 1) {
        launch_jump(p, 11);
        t.launched = true;
    }
}

// The buttons, while the rider is free: a cast, an attack (a downward slash
// in the air or from the board's crouch), or a jump.
void Special::act_on_buttons(RideTick& t, const movement::player::Player& p, combat::Combat& c,
                             SpecialEvents& events) {
    const Poses& pose_ids = poses();
    const bool attack_ended = attack_done;
    attack_done = false;
    const auto [px, py] = p.position();
    // No new action is taken while hurt, attacking or spinning, nor on the tick right after a spin
    // or an attack ends.
    if (hurt_ticks != 0 || attack_ticks != 0 || spinning || t.spin_ended || attack_ended) return;
    if ((t.pressed & NINJUTSU) != 0) {
        auto& w = c.weapons;
        // A cast needs no high jump, unfrozen input, a nonzero ninjutsu count and no shield. Kind
        // 3 does not use up the count.
        if (p.high_jump == 0 && c.input.frozen == 0 && w.ninjutsu != 0 && w.shield == 0) {
            const auto kind = static_cast<std::uint8_t>(w.ninjutsu_kind & 3u);
            if (kind != 3) --w.ninjutsu;
            ++c.status.stat_counters.casts;
            if (kind == 3) c.status.stat_counters.last_magic = 1;
            events.ninjutsu = kind;
        }
    } else if ((t.pressed & ATTACK) != 0) {
        c.weapons.airborne = airborne;
        c.weapons.throw_lift = vy;
        // Down without Up, in the air or from the board's crouch, gives the downward slash. It
        // falls at least at 512, and a started slash begins the spin.
        if (!t.up && t.down && (airborne || (board && crouch != 0))) {
            vy = std::max(vy, 512);
            if (c.start_player_attack(SLASH_REQUEST, px, py, false) != NOTHING_STARTED) {
                crouch = 0;
                spinning = true;
                spin = 0;
            }
        } else {
            const std::uint8_t r = c.start_player_attack(board ? BOARD_ATTACK : HORSE_ATTACK, px, py, false);
            if (r != NOTHING_STARTED) {
                crouch = 0;
                // A thrown weapon picks the throw pose, otherwise the powered or plain swing. The
                // attack timer runs for that animation's length.
                animation = r == THROWN ? pose_ids.throw_ : c.weapons.powered ? pose_ids.powered_swing : pose_ids.swing;
                attack_ticks = animation_length(animation);
                // 63 is the board's powered swing, the only attack that throws slash boards.
                if (animation == BOARD_SLASH_POSE && slash_board) slash_board->allocate(c, px, py);
            }
        }
        // The weapon sounds move into the events and are cleared, so they are not sent twice.
        events.sounds.insert(events.sounds.end(), c.weapons.sounds.begin(), c.weapons.sounds.end());
        c.weapons.sounds.clear();
    } else if ((t.pressed & JUMP) != 0 && crouch == 0 && !airborne && !spinning && (board || !kicked) &&
               !bounce_pending && p.animator.pose != pose_ids.airborne) {
        attack_ticks = 0;
        events.sounds.push_back(jump_sound);
        if (board) {
            // The board first crouches for 4 ticks, and kick_off jumps when the crouch reaches 1.
            crouch = 4;
        } else {
            launch_jump(p, 0);
        }
        t.jump_started = true;
    }
}

// The vertical move: the board rides the wave, bounces and crouches; in the
// air a held jump holds the rise, gravity pulls, and the ground lands it.
void Special::move_up_down(RideTick& t, movement::player::Player& p) {
    // No gravity applies on a hurting tick.
    if (t.hurting) gravity = 0;
    const bool busy = attack_ticks != 0 || hurt_ticks != 0 || spinning;
    const auto land = [&](std::int32_t ground) {
        p.y = ground;
        airborne = false;
        vy = 0;
        push = 0;
        landed = !spinning;
        t.landed_now = true;
    };
    if (board) {
        // bob_phase advances 32 a tick and is read in steps of 32, so the wave moves one of its 64
        // entries a tick and wraps. wave_change carries the wave's rise or fall to an airborne
        // board.
        const std::int32_t old_wave = bob[(bob_phase >> 5) & 63u];
        const std::int32_t new_wave = bob[((bob_phase >> 5) + 1u) & 63u];
        const std::int32_t g = wrap::add32(ground_y, 256 * new_wave);
        const std::int32_t wave_change = 256 * (new_wave - old_wave);
        bob_phase = static_cast<std::uint16_t>(bob_phase + 32);
        // A pending bounce launches at -1024 with 25 ticks of sustain, unless kick_off already
        // launched this tick.
        if (bounce_pending && !t.launched && !airborne) {
            airborne = true;
            jump_held = false;
            vy = BOUNCE_SPEED;
            air_ticks = 0;
            crouch = 0;
            jump_sustain = 25;
            bounce_pending = false;
        } else if (!airborne) {
            // The crouch doesn't count down on the tick it starts, so 4 reaches 1 after 3 ticks.
            if (crouch != 0 && !t.jump_started) --crouch;
            p.y = g;
            vy = 0;
        } else {
            // A hurt rider in the air only follows the wave: no gravity and no rise.
            if (hurt_ticks != 0) {
                p.y = wrap::add32(p.y, wave_change);
            } else {
                if (air_ticks > 0 && busy) jump_held = false;
                if (!t.jump) jump_held = false;
                // Holding Jump while rising, with sustain left and no action running, skips
                // gravity for that tick.
                if (t.jump && air_ticks > 0 && vy < 0 && jump_sustain > 0 && !busy) {
                    --jump_sustain;
                } else {
                    if (vy > FALL_CAP) vy = FALL_CAPPED;
                    vy = wrap::add32(vy, gravity);
                }
                ++air_ticks;
                p.y = wrap::add32(p.y, wrap::add32(vy, wave_change));
            }
            // The board lands only when falling and at or below the wave's ground.
            if (vy >= 0 && p.y >= g) land(g);
        }
    } else if (airborne) {
        if (hurt_ticks == 0) {
            if (!t.jump || (air_ticks > 0 && busy)) jump_held = false;
            if (vy > FALL_CAP) vy = FALL_CAPPED;
            // The horse holds its rise while Jump stays held during air ticks 1 to 11.
            if (!(air_ticks >= 1 && air_ticks <= 11 && jump_held)) vy = wrap::add32(vy, gravity);
            ++air_ticks;
            p.y = wrap::add32(p.y, vy);
        }
        if (vy >= 1 && p.y >= ground_y) land(ground_y);
    }
    p.crouch = t.down ? 1 : 0;
}

// The rider's pose of the tick, and the shown frame; the board shows its
// standing or airborne frame when a move ends.
std::uint32_t Special::choose_pose(const RideTick& t, movement::player::Player& p, bool casting,
                                   std::uint8_t ninjutsu) const {
    const Poses& pose_ids = poses();
    std::uint32_t pose = pose_ids.ride;
    // The cast pose is offset by the kind, 0 to 3.
    if (casting) pose = pose_ids.cast + ninjutsu;
    else if (hurt_ticks != 0) pose = pose_ids.hurt;
    else if (spinning) pose = pose_ids.spin;
    else if (attack_ticks != 0) pose = static_cast<std::uint32_t>(animation);
    else if (airborne || crouch != 0 || (board && t.landed_now)) pose = pose_ids.airborne;
    // animate sets the frame first, and the board's overrides below replace it.
    animate(p, t.d);
    if (board) {
        const bool standing_airborne = pose == pose_ids.airborne && !airborne;
        const bool hurt_ended = hurt_ticks == 1;
        if (t.landed_now) {
            // 187 and 183 are the board's upright and ride frames. A landing always shows upright
            // for the tick.
            p.animator.frame = 187;
        } else if ((pose == pose_ids.ride || (pose == pose_ids.airborne && crouch == 0)) &&
                   (t.spin_ended || standing_airborne || landed || hurt_ended)) {
            p.animator.frame = airborne ? 187 : 183;
        }
    }
    return pose;
}

// The attack and hurt timers run down, and the pose goes to the animator
// with its counter.
void Special::run_timers(std::uint32_t pose, movement::player::Player& p, combat::Combat& c, bool casting) {
    // The end of an attack sets `landed`, stopping the next horizontal move, and `attack_done`,
    // blocking a new action next tick.
    if (attack_ticks != 0 && --attack_ticks == 0) {
        landed = true;
        attack_done = true;
    }
    if (hurt_ticks != 0 && --hurt_ticks == 0) landed = true;
    if (pose == poses().hurt) c.status.invulnerable_ticks = combat::MOUNTED_HURT_INVULNERABILITY;
    p.animator.pose = pose;
    if (spinning) {
        spin = static_cast<std::uint16_t>(spin + 64);
        p.animator.counter = spin;
    } else if (board && pose == poses().airborne) {
        // The crouch drives the animator counter: crouch 4 gives 64, crouch 1 gives 256, and no
        // crouch gives 320.
        p.animator.counter = static_cast<std::uint16_t>(crouch != 0 ? (5 - crouch) * 64 : 320);
    } else {
        p.animator.counter = 0;
    }
    if (casting) {
        // A cast ticks the animator here and stops the vertical speed.
        p.animator.tick(movement::animation::AnimContext{});
        vy = 0;
    }
}

// The player takes the ride's speeds and state; the horse gallops; the board
// leaves its wake.
void Special::hand_to_player(const RideTick& t, movement::player::Player& p, combat::Combat& c, bool casting) {
    p.vx = vx;
    p.vy = vy;
    p.gravity_used = gravity;
    p.grounded = airborne ? 0 : 1;
    // Set only when exactly one of Left and Right is held.
    p.direction_changed = (((t.held & LEFT) != 0) != ((t.held & RIGHT) != 0)) ? 1 : 0;
    p.jump_press = t.jump_started ? 1 : 0;
    ++p.ticks;
    if (mount_sprite) {
        if (!airborne) {
            // On the ground, the counter wraps at 24, so the frame stays within 144 to 150. In the
            // air, the frame comes from the vertical speed.
            if ((mount_counter & 0x18u) == 0x18u) mount_counter = 0;
            mount_frame = 144u + ((mount_counter >> 2) & 7u);
        } else {
            mount_frame = vy < -256 ? 160 : vy > 255 ? 162 : 161;
        }
        mount_counter = static_cast<std::uint16_t>(mount_counter + 1);
    }
    if (!casting) wake(*this, p, c);
}

// No input is read. The actions are cleared, only the left margin holds, and the rider falls to
// the ground or wave line.
SpecialEvents Special::tick_dying(movement::player::Player& p, combat::Combat& c) {
    SpecialEvents events;
    vx = 0;
    gravity = GRAVITY;
    pose_and_scroll(*this, p, c, false);
    const auto [px, py] = p.position();
    auto check = c.check_player(px, py, p.facing != 0, p.camera_x, p.camera_y, play::hits::HitCandidate{});
    events.sounds.insert(events.sounds.end(), check.sounds.begin(), check.sounds.end());
    events.signals.insert(events.signals.end(), check.signals.begin(), check.signals.end());
    if (holds_stop(check.signals)) scrolling = false;
    if (warnings.tick(p.camera_x)) events.sounds.push_back(warning_sound);
    // Only the left margin is enforced while dying.
    if (wrap::sub32(wrap::asr(p.x, 8), p.camera_x) < SCREEN_LEFT) {
        p.x = with_low_byte(wrap::shl32(wrap::add32(p.camera_x, SCREEN_LEFT), 8), p.x);
    }
    attack_ticks = hurt_ticks = 0;
    spinning = false;
    spin = 0;
    crouch = 0;
    bounce_pending = false;
    std::int32_t ground = ground_y;
    if (board) {
        ground = wrap::add32(ground, 256 * bob[((bob_phase >> 5) + 1u) & 63u]);
        bob_phase = static_cast<std::uint16_t>(bob_phase + 32);
    }
    if (!airborne) {
        p.y = ground;
    } else {
        if (vy > FALL_CAP) vy = FALL_CAPPED;
        const std::int32_t before = vy;
        vy = wrap::add32(vy, GRAVITY);
        ++air_ticks;
        p.y = wrap::add32(p.y, vy);
        // A speed of at least -51 before gravity is at least 1 after it, the same landing test the
        // horse uses.
        if (before >= -51 && p.y >= ground) {
            p.y = ground;
            airborne = false;
            vy = 0;
        }
    }
    // The animator runs on its own, playing the death pose set elsewhere.
    p.animator.tick(movement::animation::AnimContext{});
    p.vx = vx;
    p.vy = vy;
    p.gravity_used = gravity;
    p.grounded = airborne ? 0 : 1;
    p.direction_changed = 0;
    p.jump_press = 0;
    ++p.ticks;
    wake(*this, p, c);
    return events;
}

}  // namespace special
