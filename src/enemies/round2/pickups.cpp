/*
 * Loads two pickup schedules plus a shared lead offset and speed, then releases one schedule's
 * entries in order as the camera passes each entry's x. update walks the chosen schedule with
 * work[1] as a cursor and sends at most one pickup signal per tick. approaching_drops reads the
 * same cursor without changing it and predicts, for each entry still to come, the tick the player
 * reaches it and where that pickup will be by then.
 */
#include "enemies/round2/pickups.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "play/hits.hpp"

namespace enemies::round2::pickups {

namespace {

using play::objects::Enemy;

// A first word equal to this ends a schedule.
constexpr std::uint16_t END = 0xFFFF;

// Each 4-byte entry is a word holding the layer in bit 15 and x in the low 15 bits, then a kind
// byte and a y byte. The terminator is checked before the size limit, so 64 entries followed by a
// terminator still load.
Result<std::vector<Scheduled>> read_schedule(rom::Image image, std::size_t pointer) {
    const std::uint32_t at = TRY(rom::pointer(image, pointer));
    std::vector<Scheduled> schedule;
    for (std::size_t k = 0;; ++k) {
        const std::size_t entry = at + 4 * k;
        const std::uint16_t word = TRY(rom::word(image, entry));
        if (word == END) return schedule;
        if (k == PickupScheduler::MAX_ENTRIES) return fail("unterminated $3629C schedule");
        Scheduled s;
        s.x = word & 0x7FFFu;
        s.layer = bit(word, 15);
        s.kind = TRY(rom::byte(image, entry + 2));
        s.y = TRY(rom::byte(image, entry + 3));
        schedule.push_back(s);
    }
}

// Bits 2..11 of the spawn flags.
std::int32_t schedule_index(std::uint16_t flags) { return (flags >> 2) & 0x3FF; }

}  // namespace

Result<PickupScheduler> PickupScheduler::load(rom::Image image) {
    PickupScheduler p;
    p.schedules[0] = TRY(read_schedule(image, 0x3629C));
    p.schedules[1] = TRY(read_schedule(image, 0x362A0));
    p.lead = TRY(read::word(image, 0x361B8));
    p.speed = TRY(read::pixels(image, rom::address::PICKUP_SPEED));
    return p;
}

void PickupScheduler::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                             const game::terrain::Terrain&) const {
    if (o.routine == 0) {
        o.work[0] = schedule_index(spawn.flags);
        o.work[1] = 0;
        o.routine = 4;
    }
    const std::int32_t index = o.work[0];
    const std::int32_t next = o.work[1];
    // An index outside the two schedules, or a cursor past the last entry, finishes the object; a
    // schedule that has run out removes it this way.
    if (index < 0 || index >= 2 || next < 0 || static_cast<std::size_t>(next) >= schedules[static_cast<std::size_t>(index)].size()) {
        finish(o);
        return;
    }
    const Scheduled& e = schedules[static_cast<std::size_t>(index)][static_cast<std::size_t>(next)];
    // One a tick, once the camera has passed it.
    if (std::int64_t{e.x} >= ctx.camera_x) return;
    play::hits::signals::Pickup pickup;
    pickup.x = wrap::add32(static_cast<std::int32_t>(e.x), lead);
    pickup.y = static_cast<std::int32_t>(e.y);
    pickup.value = speed;
    pickup.type = e.kind;
    pickup.flag = e.layer;
    ctx.signals.push_back(play::hits::build(pickup));
    // The cursor moves only after a release, so entries the camera has already passed come out one
    // per tick.
    o.work[1] = next + 1;
}

std::vector<play::pickups::Drop> PickupScheduler::approaching_drops(const Enemy& o,
                                                                    const play::spawns::Spawn& spawn,
                                                                    std::int32_t x, std::int32_t dx) const {
    std::vector<play::pickups::Drop> drops;
    if (dx <= 0) return drops;
    std::int32_t index = schedule_index(spawn.flags);
    std::int32_t start = 0;
    // Once running, the object's own index and cursor replace the spawn flags, so only entries not
    // yet released are predicted.
    if (o.routine != 0) {
        index = o.work[0];
        start = o.work[1];
        if (index < 0 || start < 0) return drops;
    }
    if (index >= 2) return drops;
    const std::vector<Scheduled>& schedule = schedules[static_cast<std::size_t>(index)];
    if (static_cast<std::size_t>(start) > schedule.size()) return drops;
    const std::int64_t step = wrap::asr(speed, 16);
    // Ticks until the player passes each entry, one more at least from one
    // entry to the next.
    std::int64_t n = 1;
    for (std::size_t k = static_cast<std::size_t>(start); k < schedule.size(); ++k) {
        const Scheduled& e = schedule[k];
        // f is the distance in 1/256 pixel until the player is past the entry, and i rounds f/dx
        // up. With e.x 100, x 0 and dx 512, f is 25856 and i is 51.
        const std::int64_t f = std::max<std::int64_t>((std::int64_t{e.x} + 1) * 256 - x, 0);
        std::int64_t i = (f + dx - 1) / dx;
        if (i < n) i = n;
        n = i + 1;
        play::pickups::Drop d;
        // The pickup starts lead past the entry and loses step whole pixels for each tick after
        // the first; the sum is wrapped to 32 bits.
        d.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{e.x} + lead - step * (i - 1)));
        d.y = static_cast<std::int32_t>(e.y);
        d.speed = speed;
        d.kind = e.kind;
        d.layer = e.layer;
        drops.push_back(d);
    }
    return drops;
}

}  // namespace enemies::round2::pickups
