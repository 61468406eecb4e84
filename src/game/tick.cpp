// One tick of play: the options around the frame, the six-button ninjutsu
// selector, the door sequence and the hit-stop, and the frame's fixed order.

#include <algorithm>
#include <limits>

#include "base/fatal.hpp"
#include "combat/stage_objects/terrain.hpp"
#include "game/game.hpp"
#include "game/hooks.hpp"
#include "game/tick_helpers.hpp"
#include "sound/sound_events.hpp"

namespace game {

namespace {

using movement::player::pixel;

// The cue of the Mode button cycling the selector.
constexpr std::uint32_t SELECTOR_CUE = rom::address::SELECT_CUE;
constexpr std::uint16_t START_MASK = input::mask(input::Button::Start);
constexpr std::uint16_t MODE_MASK = input::mask(input::Button::Mode);
constexpr std::uint16_t SELECTOR_BUTTONS = static_cast<std::uint16_t>(
    MODE_MASK | input::mask(input::Button::Ninjutsu) | input::mask(input::Button::Attack) |
    input::mask(input::Button::Jump));
constexpr std::uint16_t DOWN_MASK = input::mask(input::Button::Down);
constexpr std::uint8_t SPLASH_EFFECT = 22;
constexpr std::uint16_t OBJECT_TYPE_28 = 28;

std::uint16_t without_start(std::uint16_t mask) { return static_cast<std::uint16_t>(mask & ~START_MASK); }

}  // namespace

void Game::apply_options() {
    const bool melee_only = game_options.shurikens == options::MELEE_ONLY;
    combat.input.melee_only = melee_only ? 1 : 0;
    stage_objects.shuriken_pickups_off = melee_only;
    combat.input.infinite_shurikens = game_options.infinite && !melee_only ? 1 : 0;
    if (melee_only) {
        combat.status.shurikens = 0;
    } else if (game_options.infinite) {
        combat.status.shurikens = 999;
    }
}

void Game::tick(std::uint16_t held, std::uint16_t pressed) {
    book_before_frame();

    const std::uint8_t layout = game_options.control;
    if (layout <= 3) {
        combat.input.attack_choice = 2;
    } else if ((pressed & input::mask(input::Button::X)) != 0) {
        combat.input.attack_choice = 1;
    } else {
        combat.input.attack_choice = layout == 4 && (pressed & input::mask(input::Button::Y)) != 0 ? 1 : 0;
    }
    combat.weapons.mode = combat.input.attack_choice;

    if (freeze == 0 && !ninjutsu) {
        if ((layout == 4 || layout == 5) && !death && player.frozen == 0 && !door &&
            (pressed & SELECTOR_BUTTONS) == MODE_MASK) {
            combat.weapons.ninjutsu_kind = static_cast<std::uint8_t>((combat.weapons.ninjutsu_kind + 1u) % 4u);
            if (auto cue_byte = rom::byte(*rom, SELECTOR_CUE)) extend_cues(*cue_byte);
        }
        apply_options();
        game_run_frame(held, pressed);
        apply_options();
        if (!death) step_door();
    } else {
        apply_options();
        game_run_frame(held, pressed);
        apply_options();
    }

    // Hit-stop: one frozen frame, two in the final boss's part while more than
    // five of its shots fly.
    const bool stop = combat.results.hit_stop != 0;
    combat.results.hit_stop = 0;
    if (stop) {
        unsigned add = 1;
        if (stage.round == 7 && stage.substage == 3 && stage.part == 0) {
            const bool boss = std::any_of(combat.lists.enemies.begin(), combat.lists.enemies.end(), [&](const auto& e) {
                return spawn_code(combat, e) == enemies::BOSS_CODE && e.routine == 0x0300;
            });
            const auto& projectiles = combat.lists.projectiles;
            const auto shots = std::count_if(projectiles.begin(), projectiles.end(), [](const auto& p) {
                return p.hostile != 0 && p.alive != 0 && p.pierce != 2;
            });
            if (boss && shots > 5) add = 2;
        }
        freeze = static_cast<std::uint8_t>(std::min(255u, freeze + add));
    }
    book_after_frame();
}

void Game::start_death(std::uint32_t pose) { player.start_death(pose); }

void Game::book_death(std::uint32_t pose, std::uint16_t counter) {
    if (!death) {
        run.round_died = true;
        ++run.stats.deaths;
    }
    if (run.challenge) run.challenge->hurt = true;
    death = death::Death{pose, counter};
}

// The frame in its fixed order. It stays one function because most of its
// steps may end the frame, and the order of those exits is the frame's logic.
void Game::game_run_frame(std::uint16_t held, std::uint16_t pressed) {
    // Hit-stop.
    if (freeze != 0) {
        --freeze;
        return;
    }
    // The fade after entering a part.
    if (entered_fade) {
        if (entered_fade->step + 1 >= 14) {
            entered_fade.reset();
        } else {
            ++entered_fade->step;
        }
    }
    // A request pending for the next ticks clears the part markers.
    if ((flags & 0x0F) != 0) markers.clear();
    // The shown score counts up by 10.
    if (combat.status.score_shown < combat.status.stage_score) {
        const std::uint32_t up = combat.status.score_shown > std::numeric_limits<std::uint32_t>::max() - 10
                                     ? std::numeric_limits<std::uint32_t>::max()
                                     : combat.status.score_shown + 10;
        combat.status.score_shown = std::min(up, combat.status.stage_score);
    }
    high_score = std::max(high_score, combat.status.stage_score);
    // An extra life, and the infinite shurikens.
    award_extra_life();
    if (game_options.infinite && game_options.shurikens != options::MELEE_ONLY) combat.status.shurikens = 999;
    // Stage clear.
    if ((flags & STAGE_CLEAR) != 0 && !finished) {
        flags = static_cast<std::uint8_t>(flags & ~STAGE_CLEAR);
        if (const auto next = next_stage()) {
            if (auto loaded = load_next(*next)) {
                if (loaded->current_music == current_music) loaded->pending_music.reset();
                *this = std::move(*loaded);
                return;
            }
        }
        finished = true;
        return;
    }
    // A lost life or a part to enter takes the frame; nothing runs once the
    // game is over or finished.
    if ((flags & LOSE_LIFE) != 0 && combat.status.game_over == 0) {
        lose_life();
        return;
    }
    if ((flags & ENTER_PART) != 0) {
        enter_requested_part();
        return;
    }
    if (finished || combat.status.game_over != 0) return;
    // The options combat reads, the item boxes the aim picks, the viewer's
    // effects and their sounds.
    combat.input.invincible = game_options.invincible ? 1 : 0;
    combat.input.level = game_options.level & 3u;
    set_item_box_targets();
    viewer.advance_effects();
    if (!viewer.sounds.empty()) {
        extend_cues(viewer.sounds);
        viewer.sounds.clear();
    }
    // Ninjutsu: a running cast holds the frame until it ends.
    const bool casting = ninjutsu.has_value();
    if (casting && !tick_ninjutsu()) return;
    // The player's frame: riding or on foot.
    if (special) {
        ride_frame(held, pressed);
        return;
    }
    walk_frame(held, pressed, casting);
}

// The on-foot frame: the scroll, the player check and the player's own tick,
// what follows from it, then the part's enemies, objects and attacks; a cast
// or a death holds the part's exits.
void Game::walk_frame(std::uint16_t held, std::uint16_t pressed, bool casting) {
    scroll_and_fall();
    const auto& s = section();
    set_camera_flags(s);
    const bool down = (held & DOWN_MASK) != 0;
    hand_player_view(down);
    const auto [px, py] = player.position();
    const play::hits::CombatEvents checked = check_player(px, py);
    player.flip_hit = combat.results.flip_hit;
    const auto [pad_held, pad_pressed] = boss_pad.read(without_start(held), without_start(pressed));
    combat.input.pad_held = pad_held;
    combat.input.pad_pressed = pad_pressed;
    const std::uint8_t forced = forced_event(s, checked.event);
    combat.weapons.nearest = combat.find_nearest_enemy(px, py, player.facing != 0);
    const PlayerMove moved = move_player(pad_held, pad_pressed, checked, forced);
    combat.weapons.nearest.reset();
    note_object_28(moved.standing);
    hold_invulnerability(moved.was_airborne);
    // A death the player's own animation reached is booked once.
    if (player.animator.pose == 46 && !death) book_death(46, player.animator.counter);
    run_death(pad_pressed);
    if (!combat.results.cues.empty()) {
        extend_cues(combat.results.cues);
        combat.results.cues.clear();
    }
    spawn_splashes();
    cue_player_moves();
    apply_camera_model();
    if (!arena && ((player.camera_flags & 0x40) != 0 || scroll_model().arena_hold)) clamp_player_to_screen();
    // A cast holds the rest of the part.
    if (casting) {
        combat.status.invulnerable_ticks = combat::CAST_INVULNERABILITY;
        sync_stage_camera();
        return;
    }
    // While the player dies, the part runs on but no exit is taken.
    if (death) {
        update_enemies(down);
        tick_objects(moved.standing);
        update_attacks();
        sync_stage_camera();
        return;
    }
    const bool objects_entered = take_section_exit(s);
    advance_arena(checked.event);
    update_enemies(down);
    tick_objects(objects_entered ? moved.standing : 0);
    update_attacks();
    sync_stage_camera();
}

// The auto-scroll, the part's vertical scroll, and a fall out of the picture.
void Game::scroll_and_fall() {
    auto_scroll.tick();
    scroll_y += std::int64_t{scroll_model().vertical_drift} * 65536;
    if (!death && below_screen()) {
        combat.status.health = 0;
        combat.status.player_dead = 1;
        combat.weapons.shield = 0;
        start_death(death::Death::FALL);
        book_death(death::Death::FALL, 0);
    }
}

// The player's camera flags from the section's words 4 and 7.
void Game::set_camera_flags(const stage::sections::Section& s) {
    const std::uint16_t w4 = s.words[4];
    const std::uint16_t w7 = s.words[7];
    player.camera_flags = static_cast<std::uint16_t>((w4 & 0x8FCF) | (((w7 >> 8) & 1u) << 4) |
                                                     (((w7 >> 4) & 1u) << 5) | ((w7 & 7u) << 12));
}

// What touched the player at (px, py), the harmful terrain included: a touch
// with the head alone pushes the player down, any other throws it up. The
// hits, sounds and signals go on to the game; the check with the hurt values
// is returned for the player's report. A hurt marks the run, a kill starts
// the death.
play::hits::CombatEvents Game::check_player(std::int32_t px, std::int32_t py) {
    play::hits::HitCandidate harm;
    if (player.harm != 0) {
        harm.value = play::hits::from_terrain(player.head_harm != 0);
        harm.kind = play::hits::HIT_NORMAL;
        harm.word = static_cast<std::uint16_t>((player.head_harm != 0 ? 1u : 0u) |
                                               (stage.round == 7 && stage.substage == 2 ? 2u : 0u));
    }
    auto checked = combat.check_player(px, py, player.facing != 0, player.camera_x, player.camera_y, harm);
    const bool hurt = checked.hurt != 0;
    const bool killed = checked.killed != 0;
    play::hits::CombatEvents lists;
    lists.hits.swap(checked.hits);
    lists.sounds.swap(checked.sounds);
    lists.signals.swap(checked.signals);
    hand_on(std::move(lists));
    if (hurt || killed) {
        if (run.challenge) run.challenge->hurt = true;
        damaged = true;
    }
    if (killed) {
        start_death(41);
        book_death(41, 0);
    }
    return checked;
}

// The event forced on the player: the door's, then the one combat reported,
// then the stop at the arena's exit.
std::uint8_t Game::forced_event(const stage::sections::Section& s, std::uint8_t forced_by_combat) const {
    if (door) return door->phase == 0 ? 6 : (door->variant == 1 ? 5 : 3);
    if (forced_by_combat != 0) return forced_by_combat;
    if (arena && arena->x <= s.exit.first && player.grounded != 0) return 3;
    return 0;
}

// The player's own tick over the stage objects of its layer, and what its
// hooks report: a cast, a throw, a hurt.
Game::PlayerMove Game::move_player(std::uint16_t pad_held, std::uint16_t pad_pressed,
                                   const play::hits::CombatEvents& checked, std::uint8_t forced) {
    using movement::player::event::PlayerEvent;
    // The layout as it runs: burned floors, exploded doors and the cells the
    // bosses and signals rewrote hold or stop the player as they show.
    const auto stage_terrain = viewer.state.terrain();
    const stage_objects::terrain::ObjectTerrain object_terrain(stage_terrain, stage_objects.objects,
                                                               combat.weapons.priority != 0);
    GameHooks hooks(combat);
    hooks.ninjutsu_forbidden = boss_pad.ninjutsu_forbidden ? 1 : 0;
    const auto report = hit_report(checked, static_cast<PlayerEvent>(forced));
    const bool was_airborne = player.grounded == 0;
    player.tick_with(pad_held, pad_pressed, object_terrain, report, hooks);
    // The weapons' sounds of the attacks the tick started.
    extend_cues(combat.weapons.sounds);
    combat.weapons.sounds.clear();
    const std::uint32_t standing = object_terrain.touched;
    if (hooks.cast) {
        ninjutsu.emplace(*hooks.cast);
        used_magic = true;
    }
    threw = threw || hooks.threw;
    used_magic = used_magic || hooks.used_magic;
    if (hooks.damaged) {
        damaged = true;
        if (run.challenge) run.challenge->hurt = true;
    }
    return {standing, was_airborne};
}

// Whether the player stands on an object of type 28. The mechanical hands
// have no record of their own to tell their type.
void Game::note_object_28(std::uint32_t standing) {
    combat.input.on_object_28 = 0;
    for (const auto& o : stage_objects.objects) {
        if (o.kind == OBJECT_TYPE_28 && (standing & stage_objects::terrain::record_bit(o)) != 0)
            combat.input.on_object_28 = 1;
    }
}

// The player's hurt request sets the hurt timer; a roll attack that lands
// while its animation runs keeps the player untouchable one tick longer.
void Game::hold_invulnerability(bool was_airborne) {
    if (player.hurt_request) combat.status.invulnerable_ticks = *player.hurt_request;
    if (was_airborne && player.grounded != 0 && player.animator.pose == movement::animation::POSE_ROLL_ATTACK &&
        !player.animator.finished) {
        combat.status.invulnerable_ticks = static_cast<std::uint16_t>(combat.status.invulnerable_ticks + 1u);
    }
}

// The player's splashes, up to the end marker: into and out of water with
// their sounds, the others unless held back.
void Game::spawn_splashes() {
    for (const auto& splash : player.splashes) {
        if (splash.kind == 255) break;
        std::uint8_t variant;
        bool sound = false;
        if (splash.kind == 2 || splash.kind == 3) {
            variant = splash.kind == 2 ? 0 : 1;
            sound = true;
        } else {
            if ((combat.input.splash_suppress & 7u) != 0) continue;
            variant = static_cast<std::uint8_t>(splash.kind | 2u);
        }
        auto e = play::objects::Effect::pushed(SPLASH_EFFECT);
        e.x = splash.x;
        e.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(splash.y) & ~std::uint32_t{15});
        e.count = combat.loaded.splash_value;
        e.param = variant;
        combat.lists.effects.push_back(e);
        if (sound) extend_cues(combat.loaded.splash_sounds[splash.kind - 2u]);
    }
    player.splashes.clear();
}

// The wall jump's cue and dust, the jump cue, and the combo's closing cut.
void Game::cue_player_moves() {
    if (player.wall_jump_launch != 0 && player.frozen == 0) {
        cue(sound_events::SoundEvent::WALL_JUMP);
        combat.spawn_player_dust(pixel(player.x), pixel(player.y) - 16);
    }
    if (player.frozen == 0 && (player.jump_press != 0 || player.air_action == 0)) cue(sound_events::SoundEvent::JUMP);
    if (player.animator.pose == 24 && player.animator.counter == 0x0980) combat.start_combo_cut();
}

// The section's exit, once the player reached it outside an arena, a door
// and a boss part: a door, a camera-lock arena with its music, the next part
// or the stage's end, or the seamless hand-off. False when the hand-off's
// objects were not entered.
bool Game::take_section_exit(const stage::sections::Section& s) {
    bool objects_entered = true;
    if (!arena && !door && (s.mode & BOSS_PART) == 0) {
        const auto [ex, ey] = player.position();
        if (s.exit_reached(ex, ey, s.mode)) {
            const bool has_next = stage.part + 1u < sections.size();
            if ((s.mode & 0x0400) != 0) {
                begin_door_exit();
            } else if ((s.decoded(4) & 0x40) != 0) {
                arena = Arena{player.camera_x, player.camera_y, 0};
                if (s.word12 != 0) {
                    if (auto music = stage::id::camera_lock_music(*rom)) {
                        if (*music != current_music) pending_music = *music;
                        current_music = *music;
                    }
                }
            } else if ((s.mode & 0x0020) != 0) {
                if (has_next) {
                    pending_part = stage.part + 1u;
                    flags |= ENTER_PART;
                } else {
                    flags |= STAGE_CLEAR;
                }
            } else if (!has_next) {
                flags |= STAGE_CLEAR;
            } else {
                objects_entered = seamless_handoff();
            }
        }
    }
    return objects_entered;
}

bool Game::seamless_handoff() {
    sync_stage_camera();
    const auto k = static_cast<std::uint8_t>(stage.part + 1u);
    stage.part = k;
    auto [part_assets_k, part_combat_k] = part_state(k);
    const auto& s = sections[k];
    const auto [nx, ny] = s.handoff_player_fixed8(player.x, player.y);
    player.x = nx;
    player.y = ny;
    const std::int32_t old_cx = player.camera_x;
    const std::int32_t old_cy = player.camera_y;
    player.camera_x = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(s.handoff_origin.first) + (static_cast<std::uint32_t>(old_cx) & 511u)));
    player.camera_y = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(s.handoff_origin.second) + (static_cast<std::uint32_t>(old_cy) & 511u)));
    viewer.plane_b_shift = wrap::add32(viewer.plane_b_shift, wrap::sub32(old_cx, player.camera_x));
    auto_scroll.rearm(s.words[13], player.camera_x, player.camera_y);
    scroll_y += (std::int64_t{old_cy} - last_camera_y) * 65536;
    last_camera_y = player.camera_y;
    player.spawn_x = s.decoded(2);
    player.spawn_y = s.decoded(3);
    viewer.state = assets::StageState(std::move(part_assets_k));
    carry_status(combat, part_combat_k);
    combat = std::move(part_combat_k);
    viewer.forest_event.reset();
    // A part entered: any trial of the last part is dropped unjudged.
    run.challenge.reset();
    run.challenge_done = false;
    auto entered = stage_objects.enter_part(*rom, stage);
    if (!entered) fatal("previously validated section objects");
    add_part_marker();
    return *entered;
}

// The riding frame: the riding mode moves the player.
void Game::ride_frame(std::uint16_t held, std::uint16_t pressed) {
    const std::uint16_t pad_held = without_start(held);
    const std::uint16_t pad_pressed = without_start(pressed);
    if (death) {
        auto dying = special->tick_dying(player, combat);
        apply_signals(dying.signals);
        extend_cues(dying.sounds);
        run_death(pad_pressed);
        update_enemies(false);
        tick_objects(0);
        update_attacks();
        finish_ride_frame();
        return;
    }
    const auto [px, py] = player.position();
    combat.weapons.nearest = combat.find_nearest_enemy(px, py, player.facing != 0);
    const std::uint16_t ammo = combat.status.shurikens;
    const std::uint64_t shots = combat.status.stat_counters.shots;
    // A mounted object that ran into the player last tick pushes the board.
    const std::int32_t push = special->launch ? 1 : 0;
    special->launch = false;
    auto events = special->tick(pad_held, pad_pressed, push, player, combat);
    if (events.ninjutsu != 255) {
        ninjutsu.emplace(events.ninjutsu);
        used_magic = true;
    }
    const std::uint32_t death_pose = special->board ? 62 : 54;
    apply_signals(events.signals);
    if (events.hurt) {
        if (run.challenge) run.challenge->hurt = true;
        damaged = true;
    } else if (combat.status.shurikens < ammo || combat.status.stat_counters.shots > shots) {
        threw = true;
    }
    extend_cues(events.sounds);
    if (events.killed) {
        // Only the animator changes: the rider keeps its place and speeds.
        player.animator.set(death_pose, 0);
        book_death(death_pose, 0);
        player.animator.tick(movement::animation::AnimContext{});
        run_death(pad_pressed);
        if (special) special->throw_rider(player.x, player.y, combat);
    }
    combat.weapons.nearest.reset();
    update_enemies((held & DOWN_MASK) != 0);
    tick_objects(0);
    update_attacks();
    finish_ride_frame();
}

void Game::finish_ride_frame() {
    update_rider();
    if (special && special->slash_board) special->slash_board->update(combat, player);
    sync_stage_camera();
}

// The player's aim also picks intact item boxes that are in view.
void Game::set_item_box_targets() {
    combat.input.aim_targets.clear();
    for (const stage_objects::Object& o : stage_objects.objects) {
        if (o.kind != stage_objects::KIND_ITEM_BOX || o.param >= 0x100 || o.hidden) continue;
        combat.input.aim_targets.push_back({o.x, o.y, static_cast<std::uint8_t>(o.layer ? 1 : 0)});
    }
}

}  // namespace game
