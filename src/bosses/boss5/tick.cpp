/*
 * Runs the round-5 boss each tick and steps it through its scripts. The STEP word holds script ×
 * 256 + index: enter turns it into a routine from scripts, advance bumps the index, and a script
 * that runs out rolls on to the next one. update sends the arena signals, counts down the screen
 * shake and the hurt tint, and applies hits through hits. It may then cut a first-phase routine
 * short on the boss cue. Finally it runs routine and, unless the boss is dying, places and draws
 * the body.
 */
#include "bosses/boss5/boss5.hpp"

#include <algorithm>
#include <utility>

#include "base/wrap.hpp"
#include "bosses/boss5/state.hpp"
#include "enemies/ctx.hpp"
#include "play/random.hpp"

namespace bosses::boss5 {

namespace {

using play::objects::Enemy;
using play::hits::PaletteOp;
namespace signals = play::hits::signals;

constexpr std::uint32_t OPENING = 0, FIRST_PHASE = 1, PHASE_CHANGE_SCRIPT = 3, SECOND_PHASE = 4, DEATH_SCRIPT = 6;
// What the boss keeps the player and camera to for the whole fight.
constexpr std::int32_t PLAYER_X_LIMIT = 432;
constexpr std::int32_t SECTION_LIMIT = 128;
// The hurt tint: line 1, the first twelve colours stepped toward the tint.
constexpr std::uint8_t BODY_LINE = 1;
constexpr std::uint8_t TINT_STEPPED = 12;
constexpr std::uint16_t HIT_FLASH_COLOUR = 0x0FF0;
constexpr std::int32_t FLASH_TICKS = 64;
// Health at which a hit in the first phase starts the change to the second.
constexpr std::uint16_t PHASE_CHANGE_HEALTH = 10;

using work::at;

}  // namespace

std::string Boss5::label(std::uint16_t) const { return "Boss5 $30654 (+ core, part C)"; }

// STEP 0x0102 means script 1, index 2. Past a script's end, script 0 goes to 1, 3 goes to 4 and
// the others restart at index 0; a missing or empty script leaves the boss in ROUTINE_WAIT.
void Boss5::enter(Enemy& o) const {
    const std::int32_t step = at(o, work::STEP);
    const std::int32_t s = wrap::asr(step, 8);
    const auto i = static_cast<std::size_t>(step & 0xFF);
    if (s >= 0 && s < static_cast<std::int32_t>(SCRIPT_COUNT) && i < scripts[static_cast<std::size_t>(s)].size()) {
        o.routine = scripts[static_cast<std::size_t>(s)][i];
        at(o, work::COUNT) = 0;
        return;
    }
    // Script 0 opens once and leads into 1, script 3 into 4; the rest repeat.
    const std::int32_t next = s == 0 ? 1 : s == 3 ? 4 : s;
    at(o, work::STEP) = static_cast<std::int32_t>(static_cast<std::uint32_t>(next) << 8);
    const bool exists = next >= 0 && next < static_cast<std::int32_t>(SCRIPT_COUNT) &&
                        !scripts[static_cast<std::size_t>(next)].empty();
    o.routine = exists ? scripts[static_cast<std::size_t>(next)].front() : ROUTINE_WAIT;
    at(o, work::COUNT) = 0;
}

void Boss5::advance(Enemy& o) const {
    at(o, work::STEP) = static_cast<std::int32_t>(static_cast<std::uint32_t>(at(o, work::STEP)) + 1u);
    enter(o);
}

// Scripts 0, 2 and 5 give 2; scripts 1 and 4 give 3, or 2 while FLASH is above zero; all other
// scripts give 0.
std::uint8_t Boss5::hit(const Enemy& o) const {
    switch (script_of(o)) {
    case 0:
    case 2:
    case 5: return 2;
    case 1:
    case 4: return at(o, work::FLASH) > 0 ? 2 : 3;
    default: return 0;
    }
}

std::uint8_t Boss5::hit_by(const Enemy& o, std::uint16_t, std::uint8_t) const { return hit(o); }

void Boss5::update(enemies::ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                   const game::terrain::Terrain& terrain) const {
    ctx.signals.push_back(play::hits::build(signals::FrontLayer{}));
    ctx.signals.push_back(play::hits::build(signals::LimitPlayerX{PLAYER_X_LIMIT}));
    ctx.signals.push_back(play::hits::build(signals::SectionLimit{SECTION_LIMIT}));

    std::int32_t& shake = at(o, work::SHAKE);
    if (shake > 0) --shake;
    // Decremented first, then read from the table only on even values: starting from 19, offsets
    // come at 18, 16, ..., 2, with 0 on the ticks between.
    const bool shaking = shake > 0 && shake % 2 == 0 && static_cast<std::size_t>(shake) < shake_table.size();
    const std::int32_t offset = shaking ? shake_table[static_cast<std::size_t>(shake)] : 0;
    ctx.signals.push_back(play::hits::build(signals::GameValue{offset}));

    std::int32_t& flash = at(o, work::FLASH);
    if (flash > 0) {
        --flash;
        // Retints at flash 60, 56, ..., 0; each colour's low nibble gains twice HURT_LEVEL, capped
        // at 15, so 0x0246 at level 3 becomes 0x024C, and the top nibble is dropped.
        if (flash % 4 == 0) {
            Colours tint = hurt_palette;
            const auto red = static_cast<std::uint32_t>(at(o, work::HURT_LEVEL)) * 2u;
            for (std::size_t i = 0; i < tint_count; ++i) {
                const auto sum = static_cast<std::uint16_t>((tint[i] & 0xFu) + red);
                tint[i] = static_cast<std::uint16_t>((tint[i] & 0x0FF0u) | std::min<std::uint16_t>(sum, 15));
            }
            ctx.palette_op(PaletteOp::step_first(tint, BODY_LINE, TINT_STEPPED));
        }
    }

    hits(ctx, o);
    rubble_fall(ctx, terrain);

    const bool cue = script_of(o) == static_cast<std::int32_t>(FIRST_PHASE) && ctx.boss.boss_cue != 0;
    // The cue acts only in script 1, outside the sweeps and with no live hostile shot; it then
    // picks the sweep 48 or the launch wait 68 at random and restarts the count.
    if (cue && o.routine != 48 && o.routine != 52 && o.routine != 56 &&
        std::none_of(ctx.projectiles.begin(), ctx.projectiles.end(),
                     [](const play::objects::Projectile& p) { return p.hostile != 0 && p.alive != 0; })) {
        o.routine = (enemies::random::next(ctx.random) & 1u) != 0 ? 48 : 68;
        at(o, work::COUNT) = 0;
    }

    if (routine(ctx, o)) return;
    o.mapping = body_mappings[script_of(o) == static_cast<std::int32_t>(SECOND_PHASE) ? 1 : 0];
    place(o);
    draw_body(ctx, o);
}

void Boss5::hits(enemies::ctx::Ctx& ctx, Enemy& o) const {
    const std::uint8_t r = ctx.process_hit(o);
    if (r == play::objects::HIT_KILLED) {
        o.routine = ROUTINE_DEATH;
        at(o, work::STEP) = static_cast<std::int32_t>(DEATH_SCRIPT << 8);
        // −1 makes the first death tick take death's setup branch, because routine reads the count
        // before incrementing it.
        at(o, work::COUNT) = -1;
        return;
    }
    if (r != play::objects::HIT_HURT) return;
    // The hit's routine switch is undone: the boss takes hits where it stands.
    o.routine = o.previous_routine;
    // At health 10 or less in script 1, the hit starts script 3 instead of flashing and tells the
    // upper part.
    if (o.health <= PHASE_CHANGE_HEALTH && script_of(o) == static_cast<std::int32_t>(FIRST_PHASE)) {
        at(o, work::FLASH) = 0;
        at(o, work::STEP) = static_cast<std::int32_t>(PHASE_CHANGE_SCRIPT << 8);
        enter(o);
        at(o, work::UPPER_COMMAND) = next_command(at(o, work::UPPER_COMMAND), PHASE_CHANGE);
        return;
    }
    ctx.palette_op(PaletteOp::fill_first(HIT_FLASH_COLOUR, BODY_LINE, static_cast<std::uint8_t>(tint_count)));
    at(o, work::FLASH) = FLASH_TICKS;
    const std::uint32_t h = std::min<std::uint32_t>(std::uint32_t{o.health} + o.damage_taken, 0xFFFF);
    const std::int64_t limit = std::max<std::int64_t>(
        std::int64_t{hurt_threshold} - std::int64_t{at(o, work::HURT_LEVEL)} * std::int64_t{hurt_step}, 0);
    // h is health plus damage_taken; the level rises once h − 1 falls below hurt_threshold −
    // HURT_LEVEL × hurt_step, so each level needs hurt_step more lost.
    if (std::int64_t{h == 0 ? 0 : h - 1} < limit) ++at(o, work::HURT_LEVEL);
    // The lower part is sent LAUNCH only when no projectile has bit 0 of hostile set.
    if (std::none_of(ctx.projectiles.begin(), ctx.projectiles.end(),
                     [](const play::objects::Projectile& p) { return (p.hostile & 1u) != 0; }))
        at(o, work::LOWER_COMMAND) = next_command(at(o, work::LOWER_COMMAND), LAUNCH);
}

void Boss5::place(Enemy& o) const {
    // The body sits 4 pixels left of the anchor when facing is 1, which routines set when the
    // player is to the right, and 4 pixels right otherwise, and 176 below the anchor.
    o.x = wrap::add32(at(o, work::ANCHOR_X), o.facing != 0 ? -4 : 4);
    o.y = wrap::add32(at(o, work::ANCHOR_Y), 176);
}

}  // namespace bosses::boss5
