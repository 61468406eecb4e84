/*
 * Loads the piece records and stored boxes the Hydra's part objects use, then moves each part
 * every tick according to the kind in work word 0. Segments, mouth and head follow their parent
 * Hydra through the snapshot. They read the body position, neck phase, mouth opening and head
 * state that HydraState::store packed into the parent's work words, and place themselves from
 * those. Thrown pieces fly on their own velocity and leave a one-tick hurt box while near the
 * view. A part whose parent is missing, out of range, at priority 2 or not live vanishes without
 * an explosion.
 */
#include "bosses/boss3/parts.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "bosses/boss3/boss3.hpp"
#include "bosses/boss3/state.hpp"
#include "enemies/ctx.hpp"

namespace bosses::boss3::parts {

namespace {

// The box of a sprite mapping: only its header is kept.
Result<combat::mapping::Box> box_of(rom::Image image, std::uint16_t id) {
    // Only the header fields are kept. A failed mapping load is passed back through TRY and fails
    // the whole Puppet::load.
    const combat::mapping::Mapping m = TRY(combat::mapping::Mapping::load(image, id));
    return combat::mapping::Box{m.box_x, m.box_y, static_cast<std::int32_t>(m.box_half_width),
                                static_cast<std::int32_t>(m.box_half_height)};
}

}  // namespace

// Segment records are read before their boxes because each box is looked up by that segment's own
// mapping. The head's box comes from the separate operand word at HEAD_MAPPING, not from the head
// record's mapping. Any failed read aborts the load.
Result<Puppet> Puppet::load(rom::Image image) {
    Puppet p;
    for (std::size_t k = 0; k < p.segments.size(); ++k) p.segments[k] = TRY(Record::load(image, SEGMENT_RECORDS[k]));
    p.head_mapping = TRY(rom::word(image, HEAD_MAPPING));
    p.mouth = TRY(Record::load(image, MOUTH_RECORD));
    p.head = TRY(Record::load(image, HEAD_RECORD));
    p.puppet = TRY(Record::load(image, PUPPET_RECORD));
    for (std::size_t k = 0; k < p.segments.size(); ++k) p.segment_boxes[k] = TRY(box_of(image, p.segments[k].mapping));
    p.head_box = TRY(box_of(image, p.head_mapping));
    return p;
}

std::string Puppet::label(std::uint16_t) const { return "Boss3_Hydra $2BFF2 part"; }

void Puppet::update(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, const play::spawns::Spawn&,
                    const game::terrain::Terrain&) const {
    // Thrown pieces are handled first and skip the parent check entirely.
    if (o.work[0] == THROWN) {
        thrown(ctx, o);
        return;
    }
    // The parent index is range-checked before it reads the snapshot, so the order of these tests
    // matters.
    if (!o.parent || *o.parent >= ctx.snapshot.size() || ctx.snapshot[*o.parent].priority == 2 ||
        !ctx.snapshot[*o.parent].live) {
        vanish(o);
        return;
    }
    // Hits are taken before the part moves this tick.
    ctx.process_hit(o);
    const enemies::ctx::SnapshotEntry& hydra = ctx.snapshot[*o.parent];
    // Body position is 16.16 fixed point, so the parts shift it right by 16 to get whole pixels.
    const std::int32_t body_x = hydra.work[work::BODY_X], body_y = hydra.work[work::BODY_Y];
    switch (o.work[0]) {
    case SEGMENT_A:
    case SEGMENT_B: {
        // SEGMENT_A uses record and box 0, SEGMENT_B record and box 1.
        const auto k = static_cast<std::size_t>(o.work[0] - SEGMENT_A);
        o.x = wrap::add32(segments[k].dx, wrap::asr(body_x, 16));
        // Example: body_y 0x00500000 (80 px) with dy 8 gives y = 88 + BODY_DROP.
        o.y = wrap::add32(wrap::add32(segments[k].dy, wrap::asr(body_y, 16)), BODY_DROP);
        o.stored_box = segment_boxes[k];
        // The segment keeps its stored box but shows no mapping.
        o.mapping = 0;
        break;
    }
    case MOUTH: {
        // The neck phase is the low half of work word NECK. Halving it and masking to 10 bits
        // gives the sine index, and the entry 256 further on gives sq. This is the same formula
        // breath_tick uses, so the mouth and its breath sparkles stay in step.
        const std::uint32_t w = (static_cast<std::uint32_t>(hydra.work[work::NECK]) >> 1) & 0x3FFu;
        const std::int32_t sp = ctx.shared.sine.values[w];
        const std::int32_t sq = ctx.shared.sine.values[(w + 256u) & 0x3FFu];
        // Byte 1 of work word MOUTH is the opening, which lowers the mouth by that many pixels.
        const auto open = static_cast<std::int32_t>((static_cast<std::uint32_t>(hydra.work[work::MOUTH]) >> 8) & 0xFFu);
        // Computed in 16.16: body_x + dx·65536 − (sq with its low two bits cleared) − 16·sq, then
        // shifted to whole pixels. With sq 0 the mouth sits at body x plus dx.
        o.x = wrap::asr(wrap::sub32(wrap::sub32(wrap::add32(body_x, wrap::shl32(mouth.dx, 16)), sq & ~3), wrap::shl32(sq, 4)), 16);
        o.y = wrap::asr(wrap::add32(wrap::add32(wrap::add32(body_y, wrap::shl32(wrap::add32(mouth.dy, open), 16)), 4 * sp),
                                    wrap::shl32(BODY_DROP, 16)),
                        16);
        o.mapping = mouth.mapping;
        o.art_word = mouth.art;
        o.stored_box.reset();
        break;
    }
    case HEAD:
        // At rest the head shows nothing and has no box, so hit_by answers 0 for it.
        if ((static_cast<std::uint32_t>(hydra.work[work::HEAD]) & 0xFFu) == HEAD_REST) {
            o.mapping = 0;
            o.stored_box.reset();
            break;
        }
        // HEAD_X and HEAD_Y are the 16.16 values the Hydra's head_step keeps.
        o.x = wrap::asr(hydra.work[work::HEAD_X], 16);
        o.y = wrap::asr(hydra.work[work::HEAD_Y], 16);
        o.mapping = head_mapping;
        // Bit 11 of the attribute word moves out into facing and is cleared from art_word.
        // Example: art 0x2800 gives art_word 0x2000 and facing 1.
        o.art_word = static_cast<std::uint16_t>(head.art & ~0x0800u);
        o.facing = static_cast<std::uint8_t>((head.art >> 11) & 1u);
        o.stored_box = head_box;
        break;
    default: break;
    }
}

void Puppet::thrown(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const {
    // Velocity takes its acceleration before the position advances, so each move already uses the
    // new speed.
    o.vx = play::objects::accelerate(o.vx, o.ax);
    o.vy = play::objects::accelerate(o.vy, o.ay);
    play::objects::advance(o.x, o.x_fraction, o.vx);
    play::objects::advance(o.y, o.y_fraction, o.vy);
    // work[1] starts at 32 from throw_pieces. The piece stays at priority 1, with bit 15 of its
    // attribute set, for 32 ticks (counts 31 down to 0). On the 33rd tick both drop.
    o.work[1] = wrap::add32(o.work[1], -1);
    const bool young = o.work[1] >= 0;
    o.priority = young ? 1 : 0;
    if (o.art_word)
        o.art_word = static_cast<std::uint16_t>(young ? (*o.art_word | 0x8000u) : (*o.art_word & 0x7FFFu));
    // The view is widened by 96 pixels on each side. rise measures the piece against the camera y
    // plus 112 and must stay strictly within ±256.
    const std::int64_t left = std::int64_t{ctx.camera_x} + ctx.window_left - 96;
    const std::int64_t right = std::int64_t{ctx.camera_x} + ctx.window_right + 96;
    const std::int64_t rise = std::int64_t{ctx.camera_y} - o.y + 112;
    if (o.struck == 0 && o.x > left && o.x < right && rise < 256 && rise > -256) {
        // The box lasts one tick, so it is re-emitted on every tick the piece survives.
        hurtbox(ctx, o.x, o.y, puppet.mapping, puppet.damage, 0, 0, 0);
        ctx.projectiles.back().priority = young ? 1 : 0;
        return;
    }
    vanish(o);
}

// Marks the object DYING with no lingering and clears its mapping and motion. No effect is spawned
// here.
void Puppet::vanish(play::objects::Enemy& o) {
    o.state = play::objects::DYING;
    o.lingering = 0;
    o.mapping = 0;
    o.vx = o.vy = o.ax = o.ay = 0;
}

// Passes code 0x78 and damage 0. hit_by ignores both and answers by kind alone.
std::uint8_t Puppet::hit(const play::objects::Enemy& object) const { return hit_by(object, 0x78, 0); }

std::uint8_t Puppet::hit_by(const play::objects::Enemy& object, std::uint16_t, std::uint8_t) const {
    switch (object.work[0]) {
    case SEGMENT_A:
    case SEGMENT_B: return 2;
    case HEAD: return object.stored_box ? 1 : 0;
    case THROWN: return 8;
    default: return 0;
    }
}

}  // namespace bosses::boss3::parts
