/*
 * Runs an invisible spawner. On every tick it first settles all mines, then counts down a delay
 * kept in `flash_timer`. Each time the delay expires, it spawns one member and decrements the
 * count held in the low four bits of work[0]. The formation picks both the member code and the y
 * row, counted from the camera. When the count reaches zero, the spawner finishes.
 */
#include "enemies/round4/squadron.hpp"

#include "base/try.hpp"

namespace enemies::round4::jets {

namespace {

using play::objects::Enemy;

// The members take the art of the jets' group.
constexpr std::uint16_t MEMBER_ART = 0x70;

}  // namespace

Result<Squadron> Squadron::load(rom::Image image, const Mines& mines) {
    Squadron s;
    // Reads sixteen signed words, two bytes apart, starting at 0x1733C.
    for (std::size_t k = 0; k < s.y_table.size(); ++k) s.y_table[k] = TRY(rom::signed_word(image, 0x1733C + 2 * k));
    // The routine scales the code words by four in 16 bits; they sit inside
    // the y table.
    s.member_codes[0] = static_cast<std::uint16_t>(TRY(rom::word(image, 0x17344)) * 4u);
    s.member_codes[1] = static_cast<std::uint16_t>(TRY(rom::word(image, 0x17346)) * 4u);
    s.member_x = TRY(rom::signed_word(image, 0x17378));
    s.member_vx = TRY(read::pixels(image, 0x17380));
    s.interval = TRY(rom::word(image, 0x173F8));
    s.member_mapping = TRY(rom::word(image, 0x1738C));
    s.mines = mines;
    return s;
}

void Squadron::activate(ctx::Ctx&, Enemy& o, const play::spawns::Spawn& spawn) const {
    o.state = play::objects::ACTIVE;
    o.work[0] = static_cast<std::int32_t>(spawn.flags | 0x8000u);
}

void Squadron::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn, const game::terrain::Terrain&) const {
    mines.settle(ctx);
    if (o.routine == START) {
        stop(o);
        o.facing = 1;
        // Shifting right by 3 brings spawn flag bit 4 to bit 1, so masking with 2 gives 0 or 2.
        // Flags 0x13 give formation 2.
        o.work[1] = (o.work[0] >> 3) & 2;
        o.routine = NEXT;
    }
    if (o.routine == NEXT) {
        o.flash_timer = interval;
        // Masking drops bit 15 and the formation bit, leaving the member count. A count of zero
        // ends the spawner before anything is sent.
        o.work[0] &= 0xF;
        if (o.work[0] == 0) {
            finish(o);
            return;
        }
        o.routine = COUNTING;
    }
    // NEXT loads the interval and this decrements it on the same tick. A member is spawned on the
    // first tick that finds it already zero.
    if (o.flash_timer != 0) {
        o.flash_timer = static_cast<std::uint16_t>(o.flash_timer - 1u);
        return;
    }
    o.work[0] = minus_one(o.work[0]);
    o.routine = NEXT;
    const bool second = o.work[1] == 2;
    // Formation 2 alternates between rows 2 and 3 by the parity of the spawner's age. Formation 0
    // uses the count after its decrement as the row.
    const std::size_t row = second ? 2u + (o.age & 1u) : static_cast<std::size_t>(o.work[0] & 0xF);
    Child* child = ctx.spawn(member_codes[second ? 1 : 0], wrap::add32(ctx.camera_x, member_x),
                             wrap::add32(ctx.camera_y, y_table[row]));
    // A refused member is lost.
    if (child == nullptr) return;
    Enemy& m = child->enemy;
    m.vx = member_vx;
    m.art_word = ctx.tile_base(MEMBER_ART);
    m.facing = 1;
    m.mapping = member_mapping;
    // The spawn record holds health less one, so a stored 2 gives members 3 health.
    m.health = static_cast<std::uint16_t>(spawn.health_minus_one + 1u);
    // Each member is given the count left at its launch.
    m.work[1] = o.work[0];
}

}  // namespace enemies::round4::jets
