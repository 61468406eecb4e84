/*
 * Moves a crawler along terrain with one whole unit of speed per tick. It picks its next direction
 * from twelve probes loaded from the image: probes 0 to 5 serve horizontal travel and probes 6 to
 * 11 serve vertical travel. START snaps it to the 8-unit grid and picks right or left from spawn
 * flag bit 0, which activate stores in work[3]. Each tick also steps a tile offset that shifts its
 * art word. The death routine starts a blinking fall that ends in finish.
 */
#include "enemies/round3/crawler.hpp"

#include "base/try.hpp"

namespace enemies::round3::crawler {

namespace {

using play::objects::Enemy;

// The probe pairs: the signed bytes at A and A + 2.
constexpr std::array<std::size_t, 12> PROBES = {0x19147, 0x19151, 0x1915B, 0x19165, 0x19171, 0x1918D,
                                                0x191CF, 0x191D9, 0x191E3, 0x191ED, 0x191F9, 0x19215};

// A probe mirrored by the signs of the velocity.
bool solid_ahead(const game::terrain::Terrain& terrain, const Enemy& o, const Probe& p) {
    // Probe offsets are mirrored by the sign of each velocity, so one table serves both directions
    // of an axis.
    const std::int32_t dx = o.vx < 0 ? wrap::neg32(p.dx) : p.dx;
    const std::int32_t dy = o.vy < 0 ? wrap::neg32(p.dy) : p.dy;
    return terrain.solid_at(add(o.x, dx), add(o.y, dy));
}

// The whole parts of both velocities, fractions kept.
void head(Enemy& o, std::uint16_t routine, std::int32_t vx, std::int32_t vy) {
    o.routine = routine;
    o.vx = with_whole(o.vx, vx);
    o.vy = with_whole(o.vy, vy);
}

}  // namespace

Result<Crawler> Crawler::load(rom::Image image) {
    Crawler c;
    c.mapping = TRY(rom::word(image, 0x190D6));
    c.tile_wrap = TRY(read::word(image, 0x19082));
    c.death_routine = TRY(rom::word(image, 0x1910C));
    c.death_gravity = TRY(read::word(image, 0x19242));
    c.blink_ticks = TRY(read::word(image, 0x19248));
    for (std::size_t k = 0; k < PROBES.size(); ++k)
        c.probes[k] = Probe{TRY(rom::signed_byte(image, PROBES[k])), TRY(rom::signed_byte(image, PROBES[k] + 2))};
    return c;
}

void Crawler::activate(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn) const {
    Behavior::activate(ctx, o, spawn);
    o.work[3] = spawn.flags & 1;
}

void Crawler::crawl_horizontally(Enemy& o, const game::terrain::Terrain& terrain) const {
    const bool right = o.routine == RIGHT;
    // The whole speed is refreshed to ±1 each tick while any fraction is kept.
    head(o, o.routine, right ? 1 : -1, 0);
    const Probe& front = probes[0];
    // The front probe is mirrored by direction alone. A solid cell there ends the tick, and the
    // crawler turns down only when probe 4 is also solid.
    if (terrain.solid_at(add(o.x, right ? front.dx : wrap::neg32(front.dx)), add(o.y, front.dy))) {
        if (solid_ahead(terrain, o, probes[4])) head(o, DOWN, 0, 1);
        return;
    }
    // With the front open, probe 1 turns it up only when probe 5 is solid; when probe 1 is clear,
    // probe 2 turns it up and probe 3 turns it down. If none is solid, the heading is kept.
    if (solid_ahead(terrain, o, probes[1])) {
        if (solid_ahead(terrain, o, probes[5])) head(o, UP, 0, -1);
    } else if (solid_ahead(terrain, o, probes[2])) {
        head(o, UP, 0, -1);
    } else if (solid_ahead(terrain, o, probes[3])) {
        head(o, DOWN, 0, 1);
    }
}

void Crawler::crawl_vertically(Enemy& o, const game::terrain::Terrain& terrain) const {
    const bool down = o.routine == DOWN;
    head(o, o.routine, 0, down ? 1 : -1);
    const Probe& front = probes[6];
    // The vertical case mirrors the horizontal one: probe 6 is the front, probe 10 confirms a
    // right turn, and probes 7, 11, 8 and 9 choose between left and right.
    if (terrain.solid_at(add(o.x, front.dx), add(o.y, down ? front.dy : wrap::neg32(front.dy)))) {
        if (solid_ahead(terrain, o, probes[10])) head(o, RIGHT, 1, 0);
        return;
    }
    if (solid_ahead(terrain, o, probes[7])) {
        if (solid_ahead(terrain, o, probes[11])) head(o, LEFT, -1, 0);
    } else if (solid_ahead(terrain, o, probes[8])) {
        head(o, LEFT, -1, 0);
    } else if (solid_ahead(terrain, o, probes[9])) {
        head(o, RIGHT, 1, 0);
    }
}

void Crawler::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                     const game::terrain::Terrain& terrain) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    o.work[0] = static_cast<std::uint16_t>(o.work[0] + TILE_STEP);
    // The offset steps by TILE_STEP and wraps only on exact equality; tile_wrap 16 gives 4, 8, 12,
    // then 0.
    if (o.work[0] == tile_wrap) o.work[0] = 0;
    // Without a graphics base for CODE, the art word is left unchanged.
    if (const auto base = ctx.graphics_bases.find(CODE); base != ctx.graphics_bases.end())
        o.art_word = static_cast<std::uint16_t>(base->second + o.work[0]);

    switch (o.routine) {
    case START: {
        o.mapping = mapping;
        o.work[0] = 0;
        stop(o);
        o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~7u);
        // y is rounded down to a multiple of 8, then 7 is added if the cell 8 above is solid,
        // otherwise 8. For example, y 0x53 becomes 0x57 or 0x58.
        o.y = add(o.y, terrain.solid_at(o.x, add(o.y, -8)) ? 7 : 8);
        o.kill_routine = death_routine;
        // A work[3] of 0 starts the crawler RIGHT, and 1 starts it LEFT.
        o.routine = static_cast<std::uint16_t>(o.work[3] + 1);
        break;
    }
    case RIGHT:
    case LEFT: crawl_horizontally(o, terrain); break;
    case DOWN:
    case UP: crawl_vertically(o, terrain); break;
    case DEATH:
        o.vx = o.vy = o.ax = 0;
        o.ay = death_gravity;
        o.routine = BLINK;
        o.mapping = 0;
        o.work[1] = count_down(blink_ticks);
        o.work[2] = 1;
        // A blink count of 1 sets DYING at once.
        if (blink_ticks == 1) {
            o.state = play::objects::DYING;
            o.lingering = 0;
            stop(o);
        }
        break;
    default:
        // The mapping alternates each tick with the toggle until the countdown reaches 0.
        o.mapping = o.work[2] == 1 ? mapping : 0;
        o.work[1] = count_down(o.work[1]);
        o.work[2] ^= 1;
        if (o.work[1] == 0) finish(o);
        break;
    }
}

}  // namespace enemies::round3::crawler
