/*
 * Loads the riding mode's side tables from the cartridge image and runs their sprites each tick as
 * entries of combat's effect list, found by their kind. Warnings walks a list of scroll triggers
 * in order, keeping a bounded set of active warnings whose ages decide when the warning sound
 * plays. SlashBoard snaps its effects onto the player while a given pose lasts, and removes them
 * once it ends. ThrownRider and HorseWreck move the death sprites under gravity through 16-bit
 * position fractions, testing landing with lands_at against the terrain's material. Each update
 * works only on effects already pushed, by allocate or by Special::throw_rider.
 */
#include "combat/special/companions.hpp"

#include <algorithm>
#include <limits>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "combat/combat.hpp"
#include "movement/player.hpp"

namespace special {

namespace {

// The warning lists: rounds 1 and 2 share the first.
constexpr std::uint32_t EARLY_WARNINGS = 0x377BC;
constexpr std::uint32_t LATE_WARNINGS = 0x377C4;
// Warnings start this far right of the view's left edge.
constexpr std::int32_t WARNING_LEAD = 416;
constexpr std::int32_t WARNING_TICKS = 160;

constexpr std::uint32_t SLASH_POSE = 0x26E98;
constexpr std::uint32_t SLASH_MAPPING = 0x26E82;

constexpr std::uint32_t RIDER_FRAME = 0x26CF0;
constexpr std::uint32_t RIDER_SPLIT = 0x26CF8;
constexpr std::uint32_t RIDER_HOP = 0x26D00;
constexpr std::uint32_t RIDER_SPREAD = 0x26D54;
constexpr std::uint32_t RIDER_SPLASH_DROP = 0x26D5E;
constexpr std::uint32_t DEATH_DROP = 0x21AE0;
constexpr std::uint32_t RIDER_MAPPING_A = 0x26CF5;
constexpr std::uint32_t RIDER_MAPPING_B = 0x26D05;
constexpr std::uint32_t RIDER_GRAVITY = 0x26D1A;
constexpr std::uint32_t RIDER_START = 0x26CD4;
constexpr std::uint32_t RIDER_RESTART = 0x26CE2;

constexpr std::uint32_t WRECK_DROP = 0x21AF8;
constexpr std::uint32_t WRECK_MAPPING = 0x26D99;
constexpr std::uint32_t WRECK_MAPPING_STEP = 0x26DA0;
constexpr std::uint32_t WRECK_SPEED = rom::address::THROWN_BACK_SPEED;
constexpr std::uint32_t WRECK_GRAVITY = 0x26DB6;
constexpr std::uint32_t WRECK_START = 0x26D96;
constexpr std::uint32_t WRECK_DURATION = 0x26D9C;
constexpr std::uint32_t WRECK_Y_MASK = 0x26DCE;

// Materials 1-5, 7, 8, 10, 12 and 14 stop a falling sprite: bit m of $55BE.
constexpr std::uint16_t LANDING_MATERIALS = 0x55BE;

constexpr std::uint8_t RIDER_KIND = 26;
constexpr std::uint8_t WRECK_KIND = 27;
constexpr std::uint8_t SLASH_KIND = 28;
constexpr std::uint8_t SPLASH_KIND = 24;

// Read errors pass up through TRY. Otherwise the word goes through rom::quick_count and is
// widened.
Result<std::uint32_t> quick(rom::Image image, std::uint32_t at) {
    return static_cast<std::uint32_t>(rom::quick_count(TRY(rom::word(image, at))));
}

// ADD.L with the 68000's saturation as the cartridge's motion code does it.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    // The sum is taken in 64 bits so the clamp sees the true value. For example, INT32_MAX + 1
    // stays INT32_MAX instead of wrapping.
    const std::int64_t s = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

// Moves by (vx, vy) through the 16-bit fractions.
void advance(play::objects::Effect& e, std::int32_t extra_x) {
    // The 16-bit fraction plus the 16.16 speed carries its whole part into the pixel position and
    // keeps the low 16 bits as the new fraction. For example, fraction 0xC000 plus vx 0x8000 gives
    // 0x14000, which moves x by 1 and leaves fraction 0x4000. extra_x is added in whole pixels.
    const std::int32_t s = wrap::add32(std::int32_t{e.x_fraction}, e.vx);
    e.x = wrap::add32(wrap::add32(e.x, extra_x), wrap::asr(s, 16));
    e.x_fraction = static_cast<std::uint16_t>(static_cast<std::uint32_t>(s) & 0xFFFFu);
    const std::int32_t t = wrap::add32(std::int32_t{e.y_fraction}, e.vy);
    e.y = wrap::add32(e.y, wrap::asr(t, 16));
    e.y_fraction = static_cast<std::uint16_t>(static_cast<std::uint32_t>(t) & 0xFFFFu);
}

play::objects::Effect effect(std::uint8_t kind, std::int32_t x, std::int32_t y) {
    auto e = play::objects::Effect::pushed(kind);
    e.x = x;
    e.y = y;
    return e;
}

std::int32_t pixels(std::int32_t fixed) { return wrap::asr(fixed, 8); }

}  // namespace

namespace warning {

Result<Warnings> Warnings::load(rom::Image image, unsigned round_index) {
    Warnings w;
    // Rounds with index 0 and 1 use the early list and later rounds use the late one. Words are
    // read until one has bit 15 set, and a failed read fails the whole load.
    for (std::uint32_t at = round_index <= 1 ? EARLY_WARNINGS : LATE_WARNINGS;; at += 2) {
        const std::uint16_t v = TRY(rom::word(image, at));
        if ((v & 0x8000u) != 0) break;
        w.triggers.push_back(v);
    }
    // The reserve lets tick push up to MAX_ACTIVE warnings without reallocating.
    w.active.reserve(MAX_ACTIVE);
    return w;
}

bool Warnings::tick(std::int32_t camera_x) {
    // At most one trigger passes per tick, once the view's left edge plus 416 reaches it. For
    // example, trigger 1000 fires at camera_x 584. With MAX_ACTIVE warnings already shown, the
    // trigger is still used up but no warning starts.
    if (next < triggers.size() && wrap::add32(camera_x, WARNING_LEAD) >= triggers[next]) {
        ++next;
        if (active.size() < MAX_ACTIVE) active.push_back({WARNING_TICKS, 0});
    }
    bool sound = false;
    for (auto& a : active) {
        a.age = static_cast<std::uint16_t>(a.age + 1);
        // The sound plays when any active warning's age has bits 2 and 3 set, that is ages 12 to
        // 15 of every 16.
        if ((a.age & 0x0Cu) == 0x0Cu) sound = true;
        a.countdown = wrap::sub32(a.countdown, 1);
    }
    // The countdown starts at 160 and drops once a tick, so a warning is erased at the end of its
    // 161st tick.
    std::erase_if(active, [](const Active& a) { return a.countdown < 0; });
    return sound;
}

}  // namespace warning

namespace thrown {

// Negative coordinates never land. Otherwise the low 4 bits of the material select one bit of
// LANDING_MATERIALS.
bool lands_at(const game::terrain::Terrain& stage, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0) return false;
    const std::uint8_t m = stage.material_at(x, y) & 0x0Fu;
    return ((unsigned{LANDING_MATERIALS} >> m) & 1u) != 0;
}

Result<SlashBoard> SlashBoard::load(rom::Image image) {
    SlashBoard b;
    b.pose = TRY(rom::word(image, SLASH_POSE));
    b.mapping = TRY(rom::word(image, SLASH_MAPPING));
    return b;
}

// Only pushes the effect at pixel (x, y). update places it from the next call on.
void SlashBoard::allocate(combat::Combat& combat, std::int32_t x, std::int32_t y) const {
    auto e = effect(SLASH_KIND, x, y);
    e.aside = 1;
    combat.lists.effects.push_back(e);
}

void SlashBoard::update(combat::Combat& combat, const movement::player::Player& player) const {
    // Once the player leaves the slash pose, every slash effect is removed. While the pose lasts,
    // each one snaps to the player's 24.8 position, with the fraction byte moved into the top byte
    // of the 16-bit fraction. For example, x 0x1234 gives pixel 0x12 and fraction 0x3400.
    if (player.animator.pose != pose) {
        std::erase_if(combat.lists.effects, [](const play::objects::Effect& e) { return e.kind == SLASH_KIND; });
        return;
    }
    for (auto& e : combat.lists.effects) {
        if (e.kind != SLASH_KIND) continue;
        e.mapping = mapping;
        e.x = pixels(player.x);
        e.y = pixels(player.y);
        e.x_fraction = static_cast<std::uint16_t>((static_cast<std::uint32_t>(player.x) & 0xFFu) << 8);
        e.y_fraction = static_cast<std::uint16_t>((static_cast<std::uint32_t>(player.y) & 0xFFu) << 8);
    }
}

Result<ThrownRider> ThrownRider::load(rom::Image image) {
    ThrownRider r;
    r.frame = TRY(rom::word(image, RIDER_FRAME));
    r.split = TRY(rom::word(image, RIDER_SPLIT));
    // The hop is sign-extended from 16 bits, so it can move the sprite either way.
    r.hop = wrap::signed16(TRY(rom::word(image, RIDER_HOP)));
    r.spread = TRY(quick(image, RIDER_SPREAD));
    r.splash_drop = TRY(quick(image, RIDER_SPLASH_DROP));
    r.drop = TRY(rom::word(image, DEATH_DROP));
    r.mapping_a = TRY(rom::byte(image, RIDER_MAPPING_A));
    r.mapping_b = TRY(rom::byte(image, RIDER_MAPPING_B));
    // The long at RIDER_GRAVITY is read raw and taken as a signed 16.16 acceleration.
    r.gravity = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, RIDER_GRAVITY)));
    r.start = TRY(rom::word(image, RIDER_START));
    r.restart = TRY(rom::word(image, RIDER_RESTART));
    return r;
}

// Only the first rider effect in the list is moved.
void ThrownRider::update(combat::Combat& combat, movement::player::Player& player, std::uint16_t& death_timer,
                         const game::terrain::Terrain& stage) const {
    const auto found = std::find_if(combat.lists.effects.begin(), combat.lists.effects.end(),
                                    [](const play::objects::Effect& e) { return e.kind == RIDER_KIND; });
    if (found == combat.lists.effects.end()) return;
    const std::size_t index = static_cast<std::size_t>(found - combat.lists.effects.begin());
    // The offset of death_timer from start is wrapped to 16 bits, and its high byte is the phase.
    // In phase 0 the death timer and the animator counter are wound back to restart and the sprite
    // is hidden, so nothing moves yet.
    const auto e_now = static_cast<std::uint16_t>(death_timer - start);
    const unsigned phase = e_now >> 8;
    if (phase == 0) {
        death_timer = restart;
        player.animator.counter = restart;
        combat.lists.effects[index].mapping = 0;
        return;
    }
    if (phase == 1) player.animator.frame = static_cast<std::uint16_t>(frame);
    auto& e = combat.lists.effects[index];
    std::uint16_t shown = mapping_a;
    // From split on, the second mapping shows. Exactly at split, the sprite hops by `hop` once.
    if (e_now >= split) {
        shown = mapping_b;
        if (e_now == split) e.y = wrap::sub32(e.y, hop);
    }
    std::array<std::int32_t, 2> splash_x{};
    bool splashes = false;
    // Landing is tested 2 pixels left of the sprite, and only until stage 1 marks it landed. The
    // two splashes sit `spread` pixels either side of that test point.
    if (e.stage != 1 && lands_at(stage, wrap::sub32(e.x, 2), e.y)) {
        e.stage = 1;
        splashes = true;
        const std::int32_t left = wrap::sub32(e.x, 2);
        splash_x = {wrap::sub32(left, static_cast<std::int32_t>(spread)), wrap::add32(left, static_cast<std::int32_t>(spread))};
    }
    // The speed changes before the move, and each tick also shifts the sprite 2 pixels left.
    e.vx = saturating_add(e.vx, e.ax);
    e.vy = saturating_add(e.vy, gravity);
    advance(e, -2);
    e.ay = gravity;
    // A landed rider is hidden by mapping 0.
    e.mapping = e.stage == 1 ? 0 : shown;
    if (!splashes) return;
    const std::int32_t sy = wrap::add32(pixels(player.y), static_cast<std::int32_t>(splash_drop));
    const auto& rules = combat.loaded.shared.ambient;
    for (const std::int32_t sx : splash_x) {
        // The splashes start at the player's pixel y plus splash_drop. Their x is offset by the
        // whole part of (-sink_long - 0x40000), and their fraction is the low 16 bits of
        // -sink_long. Their vx is -0x40000, which is -4 pixels per tick in 16.16.
        auto s = effect(SPLASH_KIND, wrap::add32(sx, wrap::asr(wrap::sub32(wrap::neg32(rules.sink_long), 0x40000), 16)), sy);
        s.x_fraction = static_cast<std::uint16_t>(static_cast<std::uint32_t>(wrap::neg32(rules.sink_long)) & 0xFFFFu);
        s.vx = static_cast<std::int32_t>(0xFFFC0000u);
        s.count = rules.sink_word;
        s.priority = combat.weapons.priority;
        combat.lists.effects.push_back(s);
    }
}

Result<HorseWreck> HorseWreck::load(rom::Image image) {
    HorseWreck w;
    // The drop is the sum of two words, taken in 32 bits so it cannot wrap.
    w.drop = static_cast<std::uint32_t>(TRY(rom::word(image, DEATH_DROP))) + TRY(rom::word(image, WRECK_DROP));
    w.mapping_a = TRY(rom::byte(image, WRECK_MAPPING));
    w.mapping_b = static_cast<std::uint16_t>(w.mapping_a + TRY(quick(image, WRECK_MAPPING_STEP)));
    // The speed word is negated in 16 bits, sign-extended and scaled by 16384 into 16.16. For
    // example, a word of 2 gives -2 × 16384 = -32768, which is -0.5 pixel per tick.
    const auto speed = static_cast<std::uint16_t>(0u - TRY(rom::word(image, WRECK_SPEED)));
    w.vx = std::int32_t{wrap::signed16(speed)} * 16384;
    w.gravity = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, WRECK_GRAVITY)));
    w.start = TRY(rom::word(image, WRECK_START));
    w.duration = TRY(rom::word(image, WRECK_DURATION));
    w.y_mask = TRY(rom::word(image, WRECK_Y_MASK));
    return w;
}

// Every wreck effect is updated. It shows mapping_a until `duration` has passed since start, then
// mapping_b.
void HorseWreck::update(combat::Combat& combat, std::uint16_t death_timer, const game::terrain::Terrain& stage) const {
    const auto elapsed = static_cast<std::uint16_t>(death_timer - start);
    for (auto& e : combat.lists.effects) {
        if (e.kind != WRECK_KIND) continue;
        e.mapping = elapsed < duration ? mapping_a : mapping_b;
        // x first moves by the loaded vx here, and then again by the effect's own vx in advance.
        const std::int32_t s = wrap::add32(std::int32_t{e.x_fraction}, vx);
        e.x = wrap::add32(e.x, wrap::asr(s, 16));
        e.x_fraction = static_cast<std::uint16_t>(static_cast<std::uint32_t>(s) & 0xFFFFu);
        e.ay = gravity;
        std::int32_t w = e.vy;
        // On ground or water, the vertical speed's sign flips. y is masked with y_mask and
        // sign-extended from 16 bits.
        if (e.x >= 0 && e.y >= 0 && lands_at(stage, e.x, e.y)) {
            w = wrap::neg32(e.vy);
            e.y = wrap::signed16(static_cast<std::uint16_t>(static_cast<std::uint32_t>(e.y) & y_mask));
        }
        e.vx = saturating_add(e.vx, e.ax);
        // The new speed is gravity plus the possibly flipped speed. For example, vy 300 on landing
        // becomes gravity - 300.
        e.vy = saturating_add(gravity, w);
        advance(e, 0);
    }
}

}  // namespace thrown

}  // namespace special
