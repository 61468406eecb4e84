#include "combat/combat.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "bosses/bosses.hpp"
#include "cart/stage/sections.hpp"
#include "sound/sound_events.hpp"

namespace combat {

namespace {

// The cartridge's default lives, health and shurikens (level 0's).
constexpr std::uint32_t DEFAULT_LIVES = 0x615E;
constexpr std::uint32_t DEFAULT_HEALTH = 0x615F;
constexpr std::uint32_t DEFAULT_SHURIKENS = 0x6174;
// Sound events of the shuriken throw, the behaviours' context and the hurt sound.
constexpr std::uint8_t THROW_EVENT = 2;
constexpr std::uint8_t CONTEXT_EVENT = 16;
constexpr std::uint8_t HURT_EVENT = 31;
// Section word 14 selects the ambient drips.
constexpr std::size_t DRIP_WORD = 14;
constexpr std::uint16_t MODE_BOSS = 0x1000;
constexpr std::uint16_t BOSS_ART_WORD = 0x2000;

std::uint8_t drip_rule_set(std::uint16_t selector) {
    switch (selector) {
    case 4: return 1;
    case 8: return 2;
    case 16: return 3;
    default: return 0;
    }
}

}  // namespace

Result<Combat> Combat::load_stage(rom::Image image, stage::id::StageId stage) {
    Combat c;
    const std::uint16_t mode = TRY(spawns::mode_flags(image, stage));
    if ((mode & MODE_BOSS) == 0) c.spawns = TRY(spawns::spawn_records(image, stage));

    for (std::uint16_t id = 0; id <= mapping::LAST_VERIFIED; ++id) {
        if (auto m = mapping::Mapping::load(image, id)) c.mappings.emplace(id, std::move(*m));
    }
    for (std::uint16_t id : REQUIRED_MAPPINGS) {
        if (!c.mappings.contains(id)) return fail(fmt::format("combat mapping ${:x} does not load", id));
    }
    c.player_mappings.reserve(PLAYER_FRAMES);
    for (std::size_t i = 0; i < PLAYER_FRAMES; ++i) c.player_mappings.push_back(TRY(rom::word(image, PLAYER_MAPPINGS + 4 * i)));
    for (std::uint16_t id : c.player_mappings) {
        if (!c.mappings.contains(id)) return fail(fmt::format("player mapping ${:x} does not load", id));
    }

    c.shared = TRY(enemies::shared::Shared::load(image));
    c.roster = TRY(enemies::Roster::load(image, stage));

    // An enemy shows its behaviour's first mapping, or without one its placeholder.
    c.enemies.reserve(c.spawns.size());
    for (std::size_t i = 0; i < c.spawns.size(); ++i) {
        const spawns::Spawn& s = c.spawns[i];
        objects::Enemy e = objects::Enemy::from_spawn(i, s);
        const enemies::Behavior* b = c.roster.find(s.code);
        e.mapping = b ? b->initial_mapping(s.code) : s.placeholder;
        c.enemies.push_back(e);
    }
    // A boss part's one object is its boss, active at once, so it is never
    // activated, drawn with the base word $2000 and mapping 0.
    if (const auto boss = TRY(bosses::record(image, stage))) {
        c.spawns.push_back(boss->spawn());
        objects::Enemy e = objects::Enemy::from_spawn(c.spawns.size() - 1, c.spawns.back());
        e.state = objects::ACTIVE;
        e.art_word = BOSS_ART_WORD;
        c.enemies.push_back(e);
    }

    if (image.size() <= DEFAULT_HEALTH) return fail("missing default health");
    c.lives = image[DEFAULT_LIVES];
    c.health = c.full_health = image[DEFAULT_HEALTH];
    c.shurikens = c.full_shurikens = image.size() > DEFAULT_SHURIKENS ? image[DEFAULT_SHURIKENS] : 0;
    c.front_layer = static_cast<std::uint8_t>((mode >> 8) & 1u);
    if (image.size() <= SHOT_DAMAGE) return fail("missing projectile damage");
    c.shot_damage = image[SHOT_DAMAGE];
    c.sound_a = TRY(sound_events::SoundEvent::command(THROW_EVENT, image));
    c.sound_b = TRY(sound_events::SoundEvent::command(CONTEXT_EVENT, image));
    c.sound_c = TRY(sound_events::SoundEvent::command(HURT_EVENT, image));

    const auto sections = TRY(stage::sections::sections(image, stage.round - 1u, stage.substage - 1u));
    if (stage.part < sections.size()) c.drip_state.rule_set = drip_rule_set(sections[stage.part].words[DRIP_WORD]);
    return c;
}

hits::CombatEvents Combat::update_objects(std::int32_t, std::int32_t, bool, std::int32_t, std::int32_t,
                                          const game::terrain::Terrain&) {
    ++frame_counter;
    return {};
}

hits::CombatEvents Combat::update_attacks(std::int32_t, std::int32_t, bool, std::int32_t, std::int32_t,
                                          const game::terrain::Terrain&) {
    return {};
}

hits::CombatEvents Combat::check_player(std::int32_t, std::int32_t, bool, std::int32_t, std::int32_t,
                                        const hits::HitCandidate&) {
    return {};
}

void Combat::set_player_pose(std::uint32_t, std::uint16_t, std::size_t frame_index, bool) {
    player_mapping_index = frame_index;
}

std::uint8_t Combat::start_player_attack(std::uint8_t, std::int32_t, std::int32_t, bool) { return 2; }

void Combat::start_combo_cut() {}

void Combat::spawn_player_dust(std::int32_t, std::int32_t) {}

std::int32_t Combat::find_nearest_enemy(std::int32_t, std::int32_t, bool) const { return NO_TARGET; }

std::size_t Combat::strike_visible(std::int32_t, std::int32_t, std::uint8_t) { return 0; }

std::vector<stage_objects::pickups::Drop> Combat::approaching_pickups(std::int32_t, std::int32_t) const { return {}; }

void Combat::new_life() {
    projectiles.clear();
    weapons.shield = 0;
    health = full_health;
    shurikens = full_shurikens;
    invulnerable_ticks = 0;
    player_dead = 0;
}

void Combat::draw_list(render::Frame&, std::uint8_t, const render::Lines&, std::span<const render::Tile>,
                       std::int32_t, std::int32_t) const {}

void Combat::draw_front(render::Frame&, const render::Lines&, std::span<const render::Tile>, std::int32_t,
                        std::int32_t) const {}

void Combat::draw_effect(render::Frame&, const render::Lines&, std::span<const render::Tile>, std::int32_t,
                         std::int32_t, const objects::Effect&) const {}

void Combat::draw_player_attacks(render::Frame&, const render::Lines&, std::span<const render::Tile>, std::int32_t,
                                 std::int32_t, std::uint8_t) const {}

std::string Combat::report() const {
    std::string out =
        fmt::format("Combat: {} original spawn records; recovered enemy sequences\n", spawns.size());
    for (const auto& s : spawns) {
        const enemies::Behavior* b = roster.find(s.code);
        out += fmt::format("  ${:05x}: ({},{}) flags=${:04x} type=${:02x} handler=${:05x} {}\n", s.address, s.x, s.y,
                           s.flags, s.code, s.handler, b ? b->label(s.code) : "unported");
    }
    return out;
}

}  // namespace combat
