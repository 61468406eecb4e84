/*
 * Holds the shared geometry and reaction rules that both sides' shots and the player's attacks
 * use. A shot's look combines its mapping, its horizontal mirror and bit 12 of its art word, and
 * box placement turns a mapping's offset box into world coordinates, mirroring the offsets as
 * asked. The remaining functions compute an enemy's answer, the turn a deflected shot takes, a
 * bounce, and the decoding of explosion bytes.
 */
#include "combat/shots.hpp"

#include <algorithm>

#include "base/wrap.hpp"

namespace combat::shots {

play::objects::Look current_look(const play::objects::Projectile& p) {
    return {p.mapping, static_cast<std::uint8_t>(mirrored(p) ? 1 : 0),
            static_cast<std::uint8_t>((static_cast<std::uint16_t>(p.art_word) & 0x1000) != 0 ? 1 : 0)};
}

mapping::Box placed_box(const mapping::Mappings& mappings, std::uint16_t id, std::int32_t x, std::int32_t y,
                        bool mirror_x, bool mirror_y) {
    const auto found = mappings.find(id);
    if (found == mappings.end()) return {};
    const mapping::Mapping& m = found->second;
    return {wrap::add32(x, mirror_x ? wrap::neg32(m.box_x) : m.box_x),
            wrap::add32(y, mirror_y ? wrap::neg32(m.box_y) : m.box_y), static_cast<std::int32_t>(m.box_half_width),
            static_cast<std::int32_t>(m.box_half_height)};
}

mapping::Box look_box(const mapping::Mappings& mappings, const play::objects::Projectile& p, const play::objects::Look& look) {
    // In box mode 2 the projectile's own box offsets are added as they are, without any mirroring.
    if (p.box_mode == 2)
        return {wrap::add32(p.x, p.box.x), wrap::add32(p.y, p.box.y), p.box.half_width, p.box.half_height};
    return placed_box(mappings, look.mapping, p.x, p.y, look.mirror != 0, look.vertical_mirror != 0);
}

mapping::Box shot_box(const mapping::Mappings& mappings, const play::objects::Projectile& p) {
    return placed_box(mappings, p.mapping, p.x, p.y, mirrored(p), (static_cast<std::uint16_t>(p.art_word) & 0x1000) != 0);
}

mapping::Box spread_box(const mapping::Mappings& mappings, const weapons::SpreadShot& s) {
    const bool mirror_x = s.steered != 0 ? (s.flip & 0x0800) != 0 : s.left != 0;
    const bool mirror_y = s.steered != 0 && (s.flip & 0x1000) != 0;
    // Spread shot positions are 16.16, so they are shifted down to whole pixels first.
    return placed_box(mappings, s.mapping, s.x >> 16, s.y >> 16, mirror_x, mirror_y);
}

std::uint8_t probe(const enemies::Roster& roster, std::uint16_t code, const play::objects::Enemy& e, std::uint8_t damage) {
    // The behaviour receives the damage as well; queue_shot_strike always passes 0.
    if (const enemies::Behavior* b = roster.find(code)) return b->hit_by(e, code, damage);
    return e.state == play::objects::FLASHING ? 1 : 3;
}

play::objects::Turn deflection(std::uint8_t from, std::uint16_t code, std::uint64_t frame_counter, std::int32_t shot_y,
                               std::int32_t enemy_y) {
    std::int8_t step = 1;
    if (code == 0x18) {
        // The result depends on the low two bits of the frame counter: 0 gives 1, 1 and 2 give -1,
        // and 3 gives -3.
        step = static_cast<std::int8_t>(-static_cast<std::int32_t>(frame_counter & 3) | 1);
    } else if (wrap::add32(shot_y, 24) < enemy_y) {
        step = -1;
    }
    // The turn starts active from `from`, moves by the chosen step, and lasts four steps.
    return {1, from, step, 4};
}

void bounce(play::objects::Projectile& p) {
    // The mirror is read before vx changes, and facing is then set so that the mirror stays as it
    // was.
    const bool mirror = mirrored(p);
    p.bounce = 0;
    p.mapping = static_cast<std::uint16_t>(p.mapping + 1u);
    const auto speed = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.vx) +
                                                 (static_cast<std::uint32_t>(p.step_x) << 16));
    // A speed of 0x20000 with no fixed step becomes -0x8000.
    p.vx = wrap::asr(wrap::neg32(speed), 2);
    p.step_x = 0;
    p.facing = (mirror != moving_left(p)) ? 1 : 0;
    // This sets the downward pull that makes the shot fall.
    p.ay = 0x3400;
    p.lifetime = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{p.age} + 16u, 0xFFFF));
    p.contact_damage = 0;
    p.no_contact = p.pass_through = p.bounced = 1;
}

enemies::shared::ExplosionSpec burst_spec(const std::array<std::uint8_t, 12>& bytes) {
    // Bytes 00 01 80 00 read as 0x00018000.
    const auto long_at = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
               bytes[at + 3];
    };
    return {long_at(0), long_at(4), bytes[8]};
}

}  // namespace combat::shots
