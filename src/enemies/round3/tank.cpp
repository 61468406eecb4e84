/*
 * Runs the glass tank's three variants, chosen by work[0], which activate sets from spawn flag bit
 * 0. The pod wall and the incubator go through step, a routine machine that can hand over to the
 * next routine within one tick. The capsule has its own update_capsule path that checks terrain
 * each tick. Releases spawn the mutant code and record the point in work[2] and work[3]. The death
 * routine later breaks stage cells at that recorded point.
 */
#include "enemies/round3/tank.hpp"

#include "base/try.hpp"

namespace enemies::round3::tank {

namespace {

using play::objects::Enemy;

constexpr std::uint16_t MUTANT = 0xFC;
// A capsule further than this beyond the view is dropped.
constexpr std::int64_t CAPSULE_MARGIN = 96;

void release(ctx::Ctx& ctx, Enemy& o, std::int32_t x, std::int32_t y) {
    o.work[2] = x;
    o.work[3] = y;
    ctx.spawn(MUTANT, x, y);
}

}  // namespace

Result<Tank> Tank::load(rom::Image image) {
    Tank t;
    // Pods are pairs of signed words 4 bytes apart, dx then dy, for A, B and C.
    for (std::size_t k = 0; k < t.pods.size(); ++k)
        t.pods[k] = Offset{TRY(read::signed_word(image, 0x18AE4 + 4 * k)), TRY(read::signed_word(image, 0x18AE6 + 4 * k))};
    t.pod_x_range = TRY(read::word(image, 0x18C60));
    t.pod_y_range = TRY(read::word(image, 0x18C6E));
    t.graphics_group = TRY(rom::word(image, 0x18B24));
    t.incubator_routine = TRY(rom::word(image, 0x18B46));
    t.hurt_routine = TRY(rom::word(image, 0x18B7A));
    t.death_routine = TRY(rom::word(image, 0x18B80));
    t.incubator_mapping = TRY(rom::word(image, 0x18B8C));
    t.release_mask = TRY(rom::word(image, 0x18BA0));
    t.release_x_range = TRY(read::word(image, 0x18BAE));
    t.release_y_range = TRY(read::word(image, 0x18BBC));
    t.capsule_mapping_base = TRY(rom::word(image, 0x18DCA));
    t.capsule_gravity = TRY(rom::word(image, 0x18DBE));
    t.capsule_tile_word = TRY(rom::word(image, 0x18DC4));
    t.capsule_fall_gravity = TRY(rom::word(image, 0x18F1A));
    t.mutant_limit = TRY(rom::byte(image, 0x18F35));
    t.glass = TRY(Glass::load(image));
    const std::uint32_t list = TRY(rom::pointer(image, 0x19040));
    t.metatiles = TRY(shared::metatile_list(image, list));
    t.metatile_y_offset = TRY(rom::word(image, 0x1904E));
    return t;
}

// The incubator can be hit only while INCUBATING, and the capsule only while FALLING or SLIDING.
// The pod wall and every other routine return PASSES.
std::uint8_t Tank::reaction(const Enemy& o) const {
    switch (o.work[0]) {
    case INCUBATOR: return o.routine == INCUBATING ? DEFAULT : PASSES;
    case CAPSULE: return o.routine == FALLING || o.routine == SLIDING ? DEFAULT : PASSES;
    default: return PASSES;
    }
}

void Tank::activate(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn) const {
    // Base activation runs first. The variant written after it can only be 0 or 1, because only
    // flag bit 0 is kept.
    Behavior::activate(ctx, o, spawn);
    o.work[0] = spawn.flags & 1;
}

void Tank::break_cells(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    for (const shared::MetatileEntry& m : metatiles)
        ctx.signals.push_back(play::hits::build(play::hits::signals::CellChange{
            add(x, m.x_offset), add(add(y, metatile_y_offset), m.y_offset), m.metatile}));
}

bool Tank::mutant_allowed(const ctx::Ctx& ctx, const Enemy& o) const {
    // Without a parent index that fits the snapshot, only a non-zero mutant_limit is required.
    // With a parent, mutants already queued in ctx.children this tick are counted against the
    // limit. For example, a limit of 3 with parent.work[2] = 2 and one queued gives 3 < 3, so the
    // mutant is refused.
    if (!o.parent || *o.parent >= ctx.snapshot.size()) return mutant_limit > 0;
    std::int64_t queued = 0;
    for (const Child& child : ctx.children) queued += child.code == MUTANT;
    const ctx::SnapshotEntry& parent = ctx.snapshot[*o.parent];
    return parent.work[1] >= 0 && parent.work[2] + queued < mutant_limit;
}

void Tank::break_capsule(ctx::Ctx& ctx, Enemy& o) const {
    glass.play(ctx);
    glass.burst(ctx, o.x, o.y);
    if (mutant_allowed(ctx, o)) ctx.spawn(MUTANT, o.x, o.y);
    finish(o);
}

bool Tank::step(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case START: {
        o.flash_timer = 0;
        stop(o);
        const auto base = ctx.graphics_bases.find(graphics_group);
        // A graphics group missing from graphics_bases leaves the tank with no art word.
        o.art_word = base == ctx.graphics_bases.end() ? std::nullopt : std::optional{base->second};
        o.mapping = 0;
        o.work[1] = 0;
        o.routine = o.work[0] == INCUBATOR ? incubator_routine : PODS;
        return false;
    }
    case PODS:
    case PODS_B: {
        // Pods are checked from C down to A. Each bursts once, when the player is within both
        // ranges and its flag is still clear. When several burst in one tick, work[2] and work[3]
        // keep the last one handled, which is the lowest index.
        for (std::size_t k = pods.size(); k-- > 0;) {
            const std::int32_t x = add(o.x, pods[k].dx);
            const std::int32_t y = add(o.y, pods[k].dy);
            const std::int32_t flag = 1 << k;
            if ((o.work[1] & flag) != 0 || distance(ctx.player_x, x) >= pod_x_range ||
                distance(ctx.player_y, y) >= pod_y_range)
                continue;
            o.work[1] |= flag;
            release(ctx, o, x, y);
            glass.burst(ctx, x, y);
            break_cells(ctx, x, y);
            glass.play(ctx);
        }
        // PODS_B is folded into PODS, and the wall is finished once all three flags are set (7).
        o.routine = PODS;
        if (o.work[1] == 7) finish(o);
        return false;
    }
    case INCUBATE:
        o.hit_routine = hurt_routine;
        o.kill_routine = death_routine;
        o.mapping = incubator_mapping;
        o.routine = INCUBATING;
        // Returns true so that INCUBATING runs in this same tick.
        return true;
    case INCUBATING:
        if (ctx.process_hit(o) != play::objects::HIT_NONE) return true;
        // Releases are rate-limited by flash_timer, which rises each tick. A mask of 0x3F allows
        // at most one release every 64 ticks, and only while the player is within both ranges.
        if ((o.flash_timer & release_mask) == 0 && distance(ctx.player_x, o.x) < release_x_range &&
            distance(ctx.player_y, o.y) < release_y_range)
            release(ctx, o, o.x, o.y);
        return false;
    default:
        if (o.routine != death_routine) {
            o.routine = o.previous_routine;
            return false;
        }
        // Cells are broken at the last release point, not at the tank's own position, before the
        // shards are burst at the tank.
        break_cells(ctx, o.work[2], o.work[3]);
        glass.play(ctx);
        glass.play(ctx);
        glass.burst(ctx, o.x, o.y);
        finish(o);
        return false;
    }
}

void Tank::update_capsule(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    if (ctx.process_hit(o) != play::objects::HIT_NONE || o.routine == CAPSULE_DEATH) {
        break_capsule(ctx, o);
        return;
    }
    // The capsule survives only inside the window widened by CAPSULE_MARGIN on each side, and
    // within 255 lines of camera_y + 112. With camera_x 1000 and window_left 0, the left limit is
    // 904.
    const std::int64_t left = std::int64_t{ctx.camera_x} + ctx.window_left - CAPSULE_MARGIN;
    const std::int64_t right = std::int64_t{ctx.camera_x} + ctx.window_right + CAPSULE_MARGIN;
    if (!(left < o.x && o.x < right) || distance(add(ctx.camera_y, 112), o.y) > 255) {
        finish(o);
        return;
    }
    // The capsule's mapping alternates between the base and base + 1 on successive ticks.
    o.mapping = static_cast<std::uint16_t>(capsule_mapping_base + (o.flash_timer & 1));
    if (o.routine == SLIDING) {
        // A sliding capsule moves one pixel a tick in the direction held in work[5]. When the
        // terrain at its position is no longer solid, it falls with capsule_fall_gravity.
        o.x = add(o.x, o.work[5]);
        if (!terrain.solid_at(o.x, o.y)) {
            o.ay = capsule_fall_gravity;
            o.routine = FALLING;
        }
        return;
    }
    if (!terrain.solid_at(o.x, o.y)) return;
    const std::uint8_t m = terrain.material_at(o.x, o.y);
    // On landing, y is snapped down to a multiple of 16 by clearing its low four bits, and the
    // landing count and both vertical terms are reset.
    o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~15u);
    o.work[4] = add(o.work[4], -1);
    o.vy = o.ay = 0;
    // The low three bits of the material pick the outcome: 3 slides right, 4 slides left, and
    // anything else bursts the capsule.
    switch (m & 7) {
    case 3:
        o.work[5] = 1;
        o.routine = SLIDING;
        break;
    case 4:
        o.work[5] = -1;
        o.routine = SLIDING;
        break;
    default: break_capsule(ctx, o);
    }
}

void Tank::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    // A capsule advances its own flash_timer inside update_capsule, so the timer is incremented
    // only once per tick on either path.
    if (o.work[0] == CAPSULE) {
        update_capsule(ctx, o, terrain);
        return;
    }
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // Each hand-over moves on to a later routine or ends; the bound only
    // guards against routine words that send the machine round in a circle.
    for (int hand_overs = 0; hand_overs < 16 && step(ctx, o); ++hand_overs) {
    }
}

}  // namespace enemies::round3::tank
