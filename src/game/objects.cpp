// The game's side of combat and the stage objects: what it hands them before
// they run, and what it does with what they report.

#include <algorithm>

#include "game/game.hpp"
#include "game/profile/achievements.hpp"
#include "game/tick_helpers.hpp"

namespace game {

namespace {

std::uint32_t pose_of(const movement::player::Player& player) { return static_cast<std::uint32_t>(player.animator.pose); }

// The player blinks, and enemies cannot touch it, on the even ticks of its
// invulnerability.
bool blinking(const movement::player::Player& player, const combat::Combat& combat) {
    const std::uint32_t pose = pose_of(player);
    return combat.status.invulnerable_ticks >= combat::INVULNERABILITY_BLINK_FROM && player.ticks % 2 == 0 &&
           combat.weapons.shield == 0 && pose < 64 && pose != 29 && pose != 50 && pose != 54 && pose != 62 &&
           !(pose >= 40 && pose <= 47);
}

// The frame of the stage's first tile animation this tick: 0 without one, and
// for a channel that follows the scenery's phase.
std::uint64_t animation_frame(const Game& game) {
    const auto& animation = game.assets().effects.tile_animation;
    if (!animation || animation->channels.empty()) return 0;
    const auto& channel = animation->channels.front();
    const std::size_t clock = game.viewer.state.tile_animation.clock;
    // A phase-driven channel loops with the scenery, not with the clock.
    if (channel.phase_driven || channel.frames.empty() || clock < channel.start) return 0;
    return channel.frame_number(clock, 0) % channel.frames.size();
}

}  // namespace

movement::player::HitReport hit_report(const play::hits::CombatEvents& events,
                                       movement::player::event::PlayerEvent action) {
    movement::player::HitReport r;
    const auto tag = static_cast<std::uint32_t>(events.hit_value >> 32);
    const auto low = static_cast<std::uint32_t>(events.hit_value);
    if (tag <= 2) r.source = static_cast<std::uint8_t>(tag);
    r.from_above = tag == 1 && low != 0;
    if (tag == 2) r.source_x = static_cast<std::int32_t>(low);
    r.damage = events.damage;
    if (events.hit_kind <= 1) r.hit = events.hit_kind;
    r.blocked_damage = events.blocked_damage;
    r.bounce = events.recoil != 0;
    r.action = action;
    return r;
}

void Game::book_hits(std::span<const play::hits::HitRecord> records) {
    // One record at a time: a list of them would cost the tick an allocation.
    for (const auto& h : records) {
        const profile::Hit hit{h.code, h.kind(), static_cast<std::uint8_t>(h.killed() ? 1 : 0)};
        run.hits(std::span(&hit, 1));
    }
}

void Game::hand_on(play::hits::CombatEvents events) {
    book_hits(events.hits);
    extend_cues(events.sounds);
    apply_signals(events.signals);
    combat.recycle(std::move(events));
}

void Game::hand_player_view(bool down_held) {
    // The animator's 8.8 counter is the pose's frame word; the frame number
    // picks the player's mapping.
    combat.set_player_pose(player.animator.pose, player.animator.counter, player.animator.frame, down_held);
    const auto a = player.anchors();
    combat.weapons.anchors = std::array{combat::Point{a[0], a[1]}, combat::Point{a[2], a[3]}};
}

void Game::update_enemies(bool down_held) {
    if (session && !session->time_trial) clear_explore_enemies();
    const auto [lo, hi] = view_camera_limits();
    viewer.bounds_override = std::pair{lo, hi};
    const auto fixed_x = assets().data.scroll.fixed_camera_x;
    combat.input.view_left = std::max(fixed_x.value_or(lo), 0);
    combat.input.view_right = std::min(part_width(), fixed_x.value_or(hi) + static_cast<std::int32_t>(render::WIDTH));
    combat.input.game_flags[0] = arena ? arena->phase : 0;
    // The enemies see the player as this tick's move left it.
    hand_player_view(down_held);
    combat.weapons.airborne = player.grounded == 0;
    combat.input.untouchable = blinking(player, combat) ? 1 : 0;
    boss_pad.reversed = false;
    boss_pad.ninjutsu_forbidden = false;

    const auto [x, y] = player.position();
    auto events = combat.update_objects(x, y, player.facing != 0, player.camera_x, player.camera_y,
                                        viewer.state.terrain());
    if (special) {
        const auto stop = play::hits::Signal::with_tag(play::hits::signals::RidingStop::TAG);
        if (play::hits::contains(events.signals, stop)) special->scrolling = false;
    }
    hand_on(std::move(events));
}

void Game::update_attacks() {
    const auto [x, y] = player.position();
    hand_on(combat.update_attacks(x, y, player.facing != 0, player.camera_x, player.camera_y,
                                  viewer.state.terrain()));
}

void Game::tick_objects(std::uint32_t standing) {
    using namespace play::hits;
    std::vector<Signal> kept;
    kept.swap(signals);
    for (const auto& s : kept) {
        if (auto hands = read<signals::MechHands>(s)) stage_objects.place_mech_hands(hands->positions(), combat);
    }
    for (const auto& s : kept) {
        const auto pickup = read<signals::Pickup>(s);
        if (!pickup || pickup->flag == signals::Pickup::NONE) continue;
        if (pickup->type <= 1 && stage_objects.shuriken_pickups_off) continue;
        if (stage_objects.pickups.size() > 7) break;
        play::pickups::Pickup p;
        p.x = pickup->x;
        p.y = pickup->y;
        // The signal's value is the pickup's horizontal speed: it drifts in
        // from where it was released, as the drop previews foresaw.
        p.vx = pickup->value;
        p.base_mapping = p.mapping = static_cast<std::uint16_t>(stage_objects.tables.pickup_mappings[pickup->type & 7]);
        p.kind = pickup->type;
        p.state = 1;
        p.layer = pickup->flag;
        stage_objects.pickups.push_back(p);
    }
    combat.input.player_mapping_index = player.animator.frame;

    const auto [camera_x, camera_y] = std::pair{player.camera_x, player.camera_y};
    const auto terrain = viewer.state.terrain();
    const stage_objects::TickContext context{combat,   player,   terrain, camera_x, camera_y, animation_frame(*this),
                                             standing};
    const auto events = stage_objects.tick(context);
    apply_object_events(events, kept);
}

void Game::apply_object_events(const stage_objects::ObjectEvents& events, std::span<const play::hits::Signal> kept) {
    using namespace play::hits;
    for (const auto& s : kept) {
        if (auto cell = read<signals::CellChange>(s)) edit_layout(cell->x, cell->y, cell->value);
    }
    for (const auto& burned : events.burned) edit_layout(burned.x, burned.y, burned.metatile);
    // A lift that starts moving starts the part's scroll.
    if (events.lift_started && auto_scroll.active()) auto_scroll.running = true;
    if (events.mounted_hit && special && special->board && !special->airborne) special->launch = true;
    for (const auto& op : events.palette_ops) apply_palette_op(op);
    if (!events.palette_ops.empty()) viewer.state.palettes = render::cram_palettes(viewer.state.cram);
    run.stats.pickups += events.collected.size();
    for (const auto& taken : events.pickups_taken) {
        run.candidates |= profile::rules::pickup({stage, taken.x, taken.y}, taken.kind);
    }
    extend_cues(events.sounds);
    if (events.crushed && !death) {
        run.round_died = true;
        ++run.stats.deaths;
        if (run.challenge) run.challenge->hurt = true;
        death = death::Death{41, player.animator.counter};
    }
    // A trigger fades line 0 to black, then ends the stage (parameter 0) or
    // asks for part parameter − 1.
    if (events.trigger != 0) {
        auto& line = viewer.state.cram[0];
        bool changed = false;
        for (auto& word : line) {
            std::uint16_t w = word;
            for (unsigned shift : {0u, 4u, 8u}) {
                if (((std::uint32_t{w} >> shift) & 0xFu) != 0) w = static_cast<std::uint16_t>(w - (1u << shift));
            }
            changed = changed || w != word;
            word = w;
        }
        if (changed) {
            viewer.state.palettes = render::cram_palettes(viewer.state.cram);
        } else if (events.trigger_param == 0) {
            flags |= STAGE_CLEAR;
        } else if (events.trigger_param - 1u < sections.size()) {
            pending_part = events.trigger_param - 1u;
            flags |= ENTER_PART;
        }
    }
}

void Game::add_part_marker() {
    auto marker = markers::Markers::entry(*rom, stage, (section().mode & BOSS_PART) != 0);
    if (marker && *marker && markers.size() < markers::MAX_MARKERS) markers.push_back(**marker);
}

std::string Game::report() const {
    return assets().data.report() + player_assets->report() + combat.report() + stage_objects.report();
}

}  // namespace game
