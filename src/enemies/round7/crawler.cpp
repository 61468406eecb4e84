/*
 * Runs one wall crawler per tick as a state machine on routine. START finds which side the wall is
 * on and sets the climb. CRAWL moves along it and counts down a random wait. LEAP then flies under
 * gravity until terrain is met ahead, snaps to that 8-aligned column and crawls again. KILLED
 * freezes it, and the blink state toggles its mapping until a countdown ends. Every probe and
 * speed comes from load.
 */
#include "enemies/round7/crawler.hpp"

#include "base/try.hpp"
#include "play/random.hpp"

namespace enemies::round7::crawler {

namespace {

using play::objects::Enemy;

constexpr std::uint16_t START = 0;
constexpr std::uint16_t CRAWL = 1;
constexpr std::uint16_t LEAP = 2;
constexpr std::uint16_t KILLED = 3;
constexpr std::uint16_t BLINK = 4;

// The crawl turns round with the fraction of its speed kept.
void reverse(Enemy& o) { o.vy = with_whole(o.vy, wrap::neg32(whole(o.vy))); }

}  // namespace

// Each field comes from a fixed ROM address; a failing read ends load through TRY.
Result<Crawler> Crawler::load(rom::Image image) {
    Crawler c;
    c.mapping = TRY(rom::word(image, 0x199BC));
    c.climb_speed = TRY(rom::signed_word(image, 0x1996C));
    c.wait_mask = TRY(rom::word(image, 0x19978));
    c.wait_base = TRY(rom::word_i(image, 0x1997C));
    c.wall_probe = TRY(rom::word_i(image, 0x19988));
    c.nudge = TRY(rom::signed_byte(image, 0x199A1));
    c.side_probe = TRY(rom::signed_byte(image, 0x199E9));
    c.leap_vx = TRY(rom::signed_byte(image, 0x19A09));
    c.leap_vy = TRY(rom::signed_word(image, 0x19A20));
    c.leap_gravity = TRY(rom::word_i(image, 0x19A26));
    c.head_probe = TRY(rom::word_i(image, 0x19A56));
    c.landing_inset = TRY(rom::signed_byte(image, 0x19A8F));
    c.death_gravity = TRY(rom::word_i(image, 0x19AE4));
    c.blink_ticks = TRY(rom::word_i(image, 0x19AEA));
    return c;
}

// The result is wait_base plus a random value masked by wait_mask; e.g. base 32 with mask 0x3F
// gives 32..95 ticks.
std::int32_t Crawler::wait(ctx::Ctx& ctx) const {
    return wait_base + static_cast<std::int32_t>(random::next(ctx.random) & wait_mask);
}

void Crawler::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                     const game::terrain::Terrain& terrain) const {
    // flash_timer advances every tick, and crawl uses its bit 3 to switch between two mappings
    // every 8 ticks.
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        stop(o);
        o.x_fraction = o.y_fraction = 0;
        o.kill_routine = KILLED;
        o.vy = px(climb_speed);
        o.work[0] = wait(ctx);
        // facing records the side the wall was found on; the side probe in crawl and the leap
        // direction both key off it.
        o.facing = terrain.solid_at(wrap::add32(o.x, wall_probe), o.y) ? 1 : 0;
        o.x = o.facing == 1 ? wrap::sub32(o.x, nudge) : wrap::add32(o.x, nudge);
        o.mapping = mapping;
        o.routine = CRAWL;
        return;
    case CRAWL: crawl(ctx, o, terrain); return;
    case LEAP: leap(o, terrain); return;
    case KILLED:
        o.vx = o.vy = 0;
        o.ay = death_gravity;
        o.work[2] = o.mapping;
        o.mapping = 0;
        o.routine = BLINK;
        // The blink lasts blink_ticks - 1 ticks: with 4, work[0] is 3 and the blink state finishes
        // on the tick it sees 1, after 3 toggles. With blink_ticks 1 there is no blink, and the
        // object goes straight to DYING.
        o.work[0] = wrap::add32(blink_ticks, -1);
        if (blink_ticks == 1) {
            o.state = play::objects::DYING;
            o.lingering = 0;
            stop(o);
        }
        return;
    default: {
        // Each blink tick swaps the mapping between 0 and the one saved in work[2].
        o.mapping = o.mapping != 0 ? 0 : static_cast<std::uint16_t>(o.work[2]);
        const std::int32_t before = o.work[0];
        dec(o.work[0]);
        if (before == 1) finish(o);
        return;
    }
    }
}

void Crawler::crawl(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    o.mapping = static_cast<std::uint16_t>(mapping + ((o.flash_timer >> 3) & 1u));
    // Solid terrain one whole-pixel step ahead vertically is treated as a ceiling or floor.
    if (terrain.solid_at(o.x, wrap::add32(o.y, whole(o.vy)))) {
        reverse(o);
    } else {
        // While the way ahead is clear, the point side_probe toward the wall must stay solid; once
        // the wall ends beside it, the crawl turns back.
        const std::int32_t side = o.facing == 1 ? wrap::add32(o.x, side_probe) : wrap::sub32(o.x, side_probe);
        if (!terrain.solid_at(side, o.y)) reverse(o);
    }
    if (dec(o.work[0]) != 0) return;
    // The leap uses leap_vx negated when facing is 1. The whole crawl speed goes into work[1] so
    // the landing can restore it, and a fresh wait is drawn now.
    o.vx = with_whole(o.vx, o.facing == 1 ? wrap::neg32(leap_vx) : leap_vx);
    o.work[1] = whole(o.vy);
    o.vy = with_whole(o.vy, leap_vy);
    o.ay = leap_gravity;
    o.work[0] = wait(ctx);
    o.routine = LEAP;
}

void Crawler::leap(Enemy& o, const game::terrain::Terrain& terrain) const {
    const std::int32_t dx = whole(o.vx);
    const std::int32_t ahead = wrap::add32(o.x, dx);
    if (terrain.solid_at(ahead, wrap::sub32(wrap::add32(o.y, whole(o.vy)), head_probe))) {
        // Undo the coming vertical move: (y, fraction) -= vy.
        const std::int64_t at = (std::int64_t{o.y} << 16) + o.y_fraction - o.vy;
        o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(at) >> 16));
        o.y_fraction = static_cast<std::uint16_t>(static_cast<std::uint64_t>(at));
    }
    if (!terrain.solid_at(ahead, wrap::add32(o.y, whole(o.vy)))) return;
    // reach is this tick's full 16.16 x step floored to whole units, and masking off the low 3
    // bits gives the column. Moving left, x lands landing_inset past the column's start; otherwise
    // it lands landing_inset short of the next column. E.g. reach 83, dx > 0, inset 2 gives 86. A
    // dx of 0 takes the second formula with facing 0.
    const std::int64_t reach = ((std::int64_t{o.x} << 16) + o.x_fraction + o.vx) >> 16;
    const auto column = static_cast<std::int32_t>(reach & ~std::int64_t{7});
    o.x = dx < 0 ? wrap::add32(column, landing_inset) : wrap::sub32(wrap::add32(column, 8), landing_inset);
    o.facing = dx > 0 ? 1 : 0;
    o.vx = 0;
    // The crawl resumes at the speed saved when the leap began, with the fractions cleared.
    o.vy = px(o.work[1]);
    o.ax = o.ay = 0;
    o.x_fraction = o.y_fraction = 0;
    o.routine = CRAWL;
}

}  // namespace enemies::round7::crawler
