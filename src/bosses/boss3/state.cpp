/*
 * Unpacks the Hydra's state from the boss object's work words and motion fields at the start of a
 * tick, and packs it back at the end. The layout load reads must match the one store writes, byte
 * for byte. Packed words put byte 0 in the lowest eight bits. Only the low two bytes of home y
 * belong to this state, and store keeps the rest.
 */
#include "bosses/boss3/state.hpp"

namespace bosses::boss3 {

namespace {

// Reinterpret the bits between signed and unsigned without changing them.
std::uint32_t u(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::int32_t s(std::uint32_t v) { return static_cast<std::int32_t>(v); }
// Example: byte_of(0x11223344, 1) is 0x33. bytes(0x44, 0x33, 0x22, 0x11) builds that word back.
std::uint8_t byte_of(std::uint32_t v, unsigned k) { return static_cast<std::uint8_t>(v >> (8 * k)); }
std::uint32_t bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return std::uint32_t{b0} | std::uint32_t{b1} << 8 | std::uint32_t{b2} << 16 | std::uint32_t{b3} << 24;
}

}  // namespace

HydraState HydraState::load(const play::objects::Enemy& o) {
    HydraState h;
    h.body_x = o.work[work::BODY_X];
    h.body_y = o.work[work::BODY_Y];
    const std::uint32_t neck = u(o.work[work::NECK]);
    // The neck word's low half is the angle and its high half the wobble. Example: 0x00200100
    // gives angle 0x0100 and wobble 0x0020.
    h.angle = static_cast<std::uint16_t>(neck);
    h.wobble = static_cast<std::uint16_t>(neck >> 16);
    h.head_x = o.work[work::HEAD_X];
    h.head_y = o.work[work::HEAD_Y];
    const std::uint32_t head = u(o.work[work::HEAD]);
    h.head_state = byte_of(head, 0);
    h.head_hold = byte_of(head, 1);
    // The drool counter is the signed high half, so 0xFFFF reads as −1.
    h.head_drool_timer = static_cast<std::int16_t>(head >> 16);
    const std::uint32_t mouth = u(o.work[work::MOUTH]);
    h.mouth_state = byte_of(mouth, 0);
    h.mouth_open = byte_of(mouth, 1);
    h.fire_timer = byte_of(mouth, 2);
    const std::uint32_t flags = u(o.work[work::FLAGS]);
    // Bits 0, 1 and 2 are attack, breathe and fireball, and byte 1 is the hit lock, matching what
    // store writes.
    h.attack = (flags & 1u) != 0;
    h.breathe = (flags & 2u) != 0;
    h.fireball_live = (flags & 4u) != 0;
    h.hit_lock = byte_of(flags, 1);
    h.pace = o.vx;
    h.fall_speed = o.vy;
    h.drool_timer = o.ax;
    h.breath_timer = o.ay;
    // home_x holds the script cursor in its low half and the signed hurt countdown in its high
    // half.
    h.cursor = static_cast<std::uint16_t>(u(o.home_x));
    h.hurt_timer = static_cast<std::int16_t>(u(o.home_x) >> 16);
    h.flash_timer = byte_of(u(o.home_y), 0);
    h.band = byte_of(u(o.home_y), 1);
    const std::uint32_t extra = u(o.extra);
    h.shake = byte_of(extra, 0);
    h.patch_tick = byte_of(extra, 1);
    h.throw_timer = byte_of(extra, 2);
    h.cycle_tick = byte_of(extra, 3);
    return h;
}

void HydraState::store(play::objects::Enemy& o) const {
    o.work[work::BODY_X] = body_x;
    o.work[work::BODY_Y] = body_y;
    o.work[work::NECK] = s(std::uint32_t{angle} | std::uint32_t{wobble} << 16);
    o.work[work::HEAD_X] = head_x;
    o.work[work::HEAD_Y] = head_y;
    // The drool counter goes into the high half as its 16-bit pattern, so −1 is stored as 0xFFFF.
    o.work[work::HEAD] = s(bytes(head_state, head_hold, 0, 0) | std::uint32_t{static_cast<std::uint16_t>(head_drool_timer)} << 16);
    o.work[work::MOUTH] = s(bytes(mouth_state, mouth_open, fire_timer, 0));
    const std::uint32_t flags = (attack ? 1u : 0u) | (breathe ? 2u : 0u) | (fireball_live ? 4u : 0u);
    o.work[work::FLAGS] = s(flags | std::uint32_t{hit_lock} << 8);
    o.vx = pace;
    o.vy = fall_speed;
    o.ax = drool_timer;
    o.ay = breath_timer;
    o.home_x = s(std::uint32_t{cursor} | std::uint32_t{static_cast<std::uint16_t>(hurt_timer)} << 16);
    // Bytes 2 and 3 of home y are not the fight's.
    o.home_y = s((u(o.home_y) & 0xFFFF0000u) | bytes(flash_timer, band, 0, 0));
    o.extra = s(bytes(shake, patch_tick, throw_timer, cycle_tick));
}

}  // namespace bosses::boss3
