// The gunboat's parts (kind-37 effects placed on the hull): building, the
// per-role steps, reaching and rising arms with their links, the wreck, the
// hit boxes; and the smaller effects and signals: smoke, debris, plumes,
// splashes, tile-cell uploads, the hull install and the hit palette.

#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss4/boss4.hpp"
#include "play/random.hpp"

namespace bosses::boss4 {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::hits::PaletteOp;
namespace signals = play::hits::signals;

// Four whole units in 16.16 form (0x40000); negated, it is the base leftward speed of splashes,
// debris and plumes.
constexpr std::int32_t FOUR = 4 << 16;
constexpr std::uint16_t COLOUR_LINE = 0x6000;

// The low 16 bits read as signed: 0x1FFFE gives -2 and 0x7FFF gives 32767.
std::int32_t sign16(std::uint32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }
std::uint16_t art(const Effect& e) { return static_cast<std::uint16_t>(e.art_word); }
// art_word keeps the tile word sign-extended, so a word with bit 15 set is stored as a negative
// number; art() casts it back to the raw 16 bits.
void set_art(Effect& e, std::uint32_t w) { e.art_word = wrap::signed16(static_cast<std::uint16_t>(w & 0xFFFF)); }
// Drops the colour line, so 0x6123 becomes 0x0123; it runs when a hit flash runs out and while a
// wrecked part sinks.
void clear_line(Effect& e) { set_art(e, art(e) & ~std::uint32_t{COLOUR_LINE}); }

// Moves the value by exactly one toward v and stops on it, so repeated calls never overshoot;
// approach counts a part as moved only while this changes a value.
void toward(std::int32_t& value, std::int32_t v) {
    if (value < v) ++value;
    else if (value > v) --value;
}

// A point's 16.16 value.
std::int64_t fixed(std::int32_t whole, std::uint16_t fraction) { return std::int64_t{whole} * 65536 + fraction; }

// The inverse of fixed: the high bits become the whole part and the low 16 bits the fraction, so
// -32768 (that is, -0.5) splits into whole -1 and fraction 0x8000.
void set_fixed(std::int32_t& whole, std::uint16_t& fraction, std::int64_t v) {
    whole = static_cast<std::int32_t>(v >> 16);
    fraction = static_cast<std::uint16_t>(v & 0xFFFF);
}

// Eases the effect's position toward the target by 1/2^shift of the distance.
void ease(Effect& e, std::int32_t tx, std::int32_t ty, const Enemy& o, unsigned shift) {
    // The target's fraction comes from the low words of the hull's home_x and home_y, so the arm
    // eases toward the same sub-unit point as the hull.
    const std::int64_t x = fixed(e.x, e.x_fraction), y = fixed(e.y, e.y_fraction);
    const std::int64_t gx = fixed(tx, static_cast<std::uint16_t>(o.home_x & 0xFFFF));
    const std::int64_t gy = fixed(ty, static_cast<std::uint16_t>(o.home_y & 0xFFFF));
    // Each call closes 1/2^shift of the gap: with shift 4, x at 100.0 and a target of 116.0 give
    // 101.0 and then 101.9375. The arms end each phase on a count, not on arrival.
    set_fixed(e.x, e.x_fraction, x + ((gx - x) >> shift));
    set_fixed(e.y, e.y_fraction, y + ((gy - y) >> shift));
}

// The links a part hangs from carry the part's number plus one.
bool link_of(const Effect& e, std::size_t part) {
    // Links are told apart from parts by the not-a-part role, and from other parts' links by
    // param, which holds the part's position among live parts at the time add_links ran.
    return e.kind == parts::PART_KIND && e.role == parts::NOT_A_PART && e.param == part + 1;
}

// Places the part's links at 1/16, 2/16, ... of the way from the part to the anchor.
void place_links(std::vector<Effect>& effects, std::size_t part, std::int32_t px, std::int32_t py, std::int32_t ax,
                 std::int32_t ay) {
    // j counts this part's links in list order, so the first sits 1/16 of the way toward the
    // anchor and the second 2/16; with the part at x 0 and the anchor at x 160 they land at 10, 20
    // and 30. The 64-bit product keeps the scaled distance from overflowing.
    std::int64_t j = 0;
    for (Effect& e : effects) {
        if (!link_of(e, part)) continue;
        ++j;
        e.x = static_cast<std::int32_t>(px + (std::int64_t{ax} - px) * j / 16);
        e.y = static_cast<std::int32_t>(py + (std::int64_t{ay} - py) * j / 16);
    }
}

// Clears only the live bit; the links stay in the list until the erase at the end of step_parts.
void drop_links(std::vector<Effect>& effects, std::size_t part) {
    for (Effect& e : effects)
        if (link_of(e, part)) e.alive = static_cast<std::uint8_t>(e.alive & ~1u);
}

// The part keeps its place on the hull.
void follow(Effect& e, const Enemy& o) {
    // origin_x and origin_y hold the part's offset from the hull; build_parts sets them, and the
    // arms rewrite them when they settle back.
    e.x = wrap::add32(o.x, e.origin_x);
    e.y = wrap::add32(o.y, e.origin_y);
}

// The part's mapping box, mirrored as the part is: x by its facing, y by a
// vertical flip of its tile word; the zero box for a mapping the part lacks.
combat::mapping::Box part_box(const enemies::ctx::Ctx& ctx, const Effect& e) {
    combat::mapping::Box b;
    const auto it = ctx.mappings.find(e.mapping);
    if (it == ctx.mappings.end()) return b;
    b = {it->second.box_x, it->second.box_y, static_cast<std::int32_t>(it->second.box_half_width),
         static_cast<std::int32_t>(it->second.box_half_height)};
    // A part that faces the other way mirrors the box's x offset about its position; bit 12 of the
    // tile word does the same for y.
    if (e.facing != 0) b.x = -b.x;
    if ((art(e) & 0x1000u) != 0) b.y = -b.y;
    return b;
}

// Moves the parts that have a speed, acceleration or fraction by them.
void move_parts(std::vector<Effect>& effects) {
    for (Effect& e : effects) {
        if (e.kind != parts::PART_KIND) continue;
        // Parts at rest, with no speed, acceleration or fraction, are skipped; a wrecked part gets
        // vx and ay in wreck and from then on moves here each tick.
        if (e.vx == 0 && e.vy == 0 && e.ax == 0 && e.ay == 0 && e.x_fraction == 0 && e.y_fraction == 0) continue;
        // Acceleration is applied before the move, so a new speed takes effect in the same tick.
        e.vx = play::objects::accelerate(e.vx, e.ax);
        e.vy = play::objects::accelerate(e.vy, e.ay);
        play::objects::advance(e.x, e.x_fraction, e.vx);
        play::objects::advance(e.y, e.y_fraction, e.vy);
    }
}

}  // namespace

void Boss4::build_parts(enemies::ctx::Ctx& ctx, const Enemy& o, const std::vector<parts::Spec>& chain) const {
    // Every kind-37 effect is removed, links included, so a rebuild for the second hull starts
    // from an empty set of parts.
    std::erase_if(ctx.effects, [](const Effect& e) { return e.kind == parts::PART_KIND; });
    for (const parts::Spec& s : chain) {
        Effect e = pushed(parts::PART_KIND);
        e.origin_x = s.dx;
        e.origin_y = s.dy;
        e.x = wrap::add32(o.x, s.dx);
        e.y = wrap::add32(o.y, s.dy);
        e.mapping = s.mapping;
        // Bit 11, the horizontal flip, moves out of the art word into facing; bit 15 stays in the
        // art word and is also copied to priority.
        set_art(e, s.flags & ~0x0800u);
        e.role = s.role;
        e.facing = static_cast<std::uint8_t>((s.flags >> 11) & 1u);
        e.priority = static_cast<std::uint8_t>(s.flags >> 15);
        ctx.effects.push_back(e);
    }
}

// The i-th live part in list order steps one unit per axis toward offsets[i], over the first
// min(n, offsets.size()) parts. The result stays true while anything moved, so callers repeat the
// call each tick and go on once it returns false: an origin of (3,-2) aimed at (5,-2) takes two
// calls that move and a third that reports false.
bool Boss4::approach(std::vector<Effect>& effects, std::span<const parts::Pair> offsets, std::size_t n) {
    bool moved = false;
    std::size_t i = 0;
    for (Effect& e : effects) {
        if (i >= std::min(n, offsets.size())) break;
        if (!parts::is_part(e)) continue;
        const std::int32_t x = e.origin_x, y = e.origin_y;
        toward(e.origin_x, offsets[i].first);
        toward(e.origin_y, offsets[i].second);
        moved = moved || x != e.origin_x || y != e.origin_y;
        ++i;
    }
    return moved;
}

void Boss4::start_rise(enemies::ctx::Ctx& ctx, Enemy& o, std::size_t i) const {
    Effect* p = parts::part(ctx.effects, i);
    if (p == nullptr) return;
    // State 4 makes the rising arm set itself up on its next step.
    part_state(*p) = 4;
    o.work[work::REACH_X] = o.x;
    // The shared reach slots take the rise target: part 0 uses pairs_words[0] as its y offset and
    // pairs_words[1] as the value the arm later takes as its mapping, and any other part uses [2]
    // and [3]. second_hull_rise starts part 1's rise only after part 0's has returned to state 0.
    o.work[work::REACH_Y] = wrap::add32(o.y, parts.pairs_words[i == 0 ? 0 : 2]);
    o.work[work::REACH_VALUE] = parts.pairs_words[i == 0 ? 1 : 3];
}

void Boss4::step_parts(enemies::ctx::Ctx& ctx, Enemy& o) const {
    // The boss fights except while installing (routine 0), while the first hull sinks (44) and
    // once it is wrecked (132 and on); before routine 48 the first hull's contact damage applies.
    const bool fighting = o.routine != 0 && o.routine != 44 && o.routine <= 131;
    const std::uint8_t damage = o.routine < 48 ? damage_2f22f : damage_2f237;
    // Read once, before any part steps this tick.
    const bool part1_gone = [&] {
        const Effect* p = parts::part_ref(ctx.effects, 1);
        return p == nullptr || (p->flags & DESTROYED) != 0;
    }();

    // The bound is taken before the loop, so links, tips, splashes and debris pushed by the steps
    // are not stepped this tick. e() re-indexes on every use because push_back may reallocate the
    // vector and invalidate references.
    const std::size_t end = ctx.effects.size();
    std::size_t number = 0;
    for (std::size_t k = 0; k < end; ++k) {
        if (!parts::is_part(ctx.effects[k])) continue;
        // The part number counts live parts only, which matches parts::part and the param of the
        // part's links.
        const std::size_t i = number++;
        const auto e = [&]() -> Effect& { return ctx.effects[k]; };
        const std::uint8_t role = e().role;
        // Hull roles always touch the player; a target part (role 12) touches only until it is
        // wrecked, in state 8 and on.
        if (fighting && (role == 0 || role == 4 || role == 8 || (role == 12 && part_state(e()) <= 4))) {
            const combat::mapping::Box b = part_box(ctx, e());
            contact(ctx, wrap::add32(e().x, b.x), wrap::add32(e().y, b.y), b.half_width, b.half_height, e().y, damage);
        }
        switch (role) {
        case 4: step_sliding_part(ctx, o, k); break;
        case 12: step_target_part(ctx, o, k); break;
        case 16: step_reaching_arm(ctx, o, k, i, fighting, part1_gone); break;
        case 24: step_rising_arm(ctx, o, k, i); break;
        case 28: step_flicker_part(ctx, o, k); break;
        case 0:
        case 8: follow(e(), o); break;
        default: break;
        }
    }

    // Motion runs after all the steps; then dead kind-37 effects (dropped links, and any part
    // whose live bit was cleared) are removed before the hit boxes are registered.
    move_parts(ctx.effects);
    std::erase_if(ctx.effects, [](const Effect& e) { return e.kind == parts::PART_KIND && (e.alive & 1u) == 0; });
    if (fighting) register_boxes(ctx, o);
}

std::uint8_t Boss4::add_links(enemies::ctx::Ctx& ctx, std::size_t k, std::size_t number) const {
    // Taken as a copy, since the push_backs below can reallocate the vector and move the part.
    const Effect part = ctx.effects[k];
    // A link faces the other way if the part faces that way or its art word has bit 11 set; the
    // result also orients the reaching arm's tip.
    const std::uint8_t flip = (part.facing != 0 || (art(part) & 0x0800u) != 0) ? 1 : 0;
    // The number of links comes from a MOVEQ operand plus one; each link takes mapping words[3]
    // and the part's art without bit 11.
    for (std::int64_t n = 0; n < parts.moveq_3005c_plus_one; ++n) {
        Effect link = pushed(parts::PART_KIND);
        link.role = parts::NOT_A_PART;
        link.mapping = parts.words[3];
        set_art(link, art(part) & ~0x0800u);
        link.facing = flip;
        link.priority = static_cast<std::uint8_t>(art(part) >> 15);
        link.param = static_cast<std::uint16_t>(number + 1);
        ctx.effects.push_back(link);
    }
    return flip;
}

void Boss4::splash_test(enemies::ctx::Ctx& ctx, const Effect& e) const {
    // Only a part whose low-word y lies in [signed_words[0], signed_words[1]) makes a splash.
    const std::int32_t y = sign16(static_cast<std::uint32_t>(e.y));
    if (y < parts.signed_words[0] || y >= parts.signed_words[1]) return;
    Effect s = pushed(23);
    // The low two bits of y spread splashes by 0, 16, 32 or 48 units to the right.
    s.x = wrap::add32(e.x, (e.y & 3) * 16);
    s.y = parts.signed_words[5];
    s.count = parts.signed_words[6];
    // Splashes drift left at 4.0 plus the boss drift; with a drift of 0 the speed is -0x40000.
    s.vx = wrap::neg32(wrap::add32(FOUR, ctx.boss.drift));
    ctx.effects.push_back(s);
}

// State 0 records the home x offset in count; state 8 slides the part left one unit per tick and
// returns to state 4 on reaching that offset, so a count of 10 and an origin of 13 give 12, 11 and
// then 10, where it stops.
void Boss4::step_sliding_part(enemies::ctx::Ctx& ctx, const Enemy& o, std::size_t k) const {
    const auto e = [&]() -> Effect& { return ctx.effects[k]; };
    std::uint16_t& state = part_state(e());
    follow(e(), o);
    if (state == 0) {
        e().count = e().origin_x;
        state = 4;
    } else if (state == 8) {
        const std::int32_t old = e().origin_x;
        e().origin_x = wrap::sub32(old, 1);
        if (old == wrap::add32(e().count, 1)) state = 4;
    }
}

// A target part's life runs like this. State 0 loads its count from signed_words[3], and state 4
// follows the hull while the count is not negative. The first tick the count is negative, the part
// is wrecked and moves to state 8, where it falls under wreck's speed until y reaches
// signed_words[7]. It is then marked destroyed and shielded, and in state 12 it follows the hull
// again.
void Boss4::step_target_part(enemies::ctx::Ctx& ctx, const Enemy& o, std::size_t k) const {
    const auto e = [&]() -> Effect& { return ctx.effects[k]; };
    std::uint16_t& state = part_state(e());
    if (state == 0) {
        e().count = parts.signed_words[3];
        state = 4;
        return;
    }
    if (state == 4 && e().count >= 0) {
        // The hit flash counts down here; at zero the colour line is cleared.
        std::uint16_t& flash = part_flash(e());
        if (flash > 0 && --flash == 0) clear_line(e());
        follow(e(), o);
        return;
    }
    if (state == 4) {
        wreck(ctx, o, k, 1);
        part_state(e()) = 8;
    }
    if (part_state(e()) == 8) {
        clear_line(e());
        if (e().y >= parts.signed_words[7]) {
            e().flags = static_cast<std::uint16_t>(e().flags | DESTROYED | SHIELDED);
            part_state(e()) = 12;
        }
        return;
    }
    follow(e(), o);
}

void Boss4::step_reaching_arm(enemies::ctx::Ctx& ctx, Enemy& o, std::size_t k, std::size_t i, bool fighting,
                              bool part1_gone) const {
    const auto e = [&]() -> Effect& { return ctx.effects[k]; };
    std::uint16_t& state = part_state(e());
    if (state < 16) {
        // A negative count wrecks the arm once: its links are dropped, the wreck effects are made,
        // and state 16 makes it sink.
        if (e().count < 0) {
            drop_links(ctx.effects, i);
            wreck(ctx, o, k, 0);
            part_state(e()) = 16;
            return;
        }
        // The head box, sized by head_half_width and head_half_height, strikes the player only
        // while ctx.boss.struck is zero and a player box exists.
        if (fighting && ctx.boss.struck == 0 && ctx.player_box) {
            const combat::mapping::Box b = part_box(ctx, e());
            const combat::mapping::Box head{wrap::add32(e().x, b.x), wrap::add32(e().y, b.y),
                                            parts.head_half_width, parts.head_half_height};
            if (head.overlaps({ctx.player_x, ctx.player_y, ctx.player_box->half_width,
                               ctx.player_box->half_height}))
                strike(ctx, parts.contact_damage, e().x);
        }
        // The flash runs down only once part 1 is gone.
        if (part1_gone) {
            std::uint16_t& flash = part_flash(e());
            if (flash > 0 && --flash == 0) clear_line(e());
        }
    }
    // State 4, set by reach, sets up the stretch: REACH_VALUE becomes the phase length
    // signed_words[4], the target becomes the arm's position plus neg_3004a and moveq_30050, links
    // are added and a tip effect is placed.
    if (part_state(e()) == 4) {
        o.work[work::REACH_VALUE] = parts.signed_words[4];
        o.work[work::REACH_X] = wrap::add32(parts.neg_3004a, e().x);
        o.work[work::REACH_Y] = wrap::add32(parts.moveq_30050, e().y);
        const std::uint8_t flip = add_links(ctx, k, i);
        Effect tip = pushed(8);
        tip.x = wrap::add32(e().x, parts.moveqs[2]);
        tip.y = wrap::add32(e().y, parts.moveqs[3]);
        tip.mapping = ctx.boss.exhaust_mappings.empty() ? std::uint16_t{0} : ctx.boss.exhaust_mappings.front();
        tip.art_word = e().art_word;
        tip.facing = flip;
        tip.priority = static_cast<std::uint8_t>(art(e()) >> 15);
        ctx.effects.push_back(tip);
        part_state(e()) = 8;
    }
    // s is read after the setup, so the first ease runs in the same tick that state 4 was handled.
    const std::uint16_t s = part_state(e());
    if (s == 8 || s == 12) {
        // The links hang between the arm and an anchor at the hull plus high_words[0] and
        // high_words[1].
        const std::int32_t ax = wrap::add32(o.x, parts.high_words[0]), ay = wrap::add32(o.y, parts.high_words[1]);
        // Going out (state 8) eases 1/16 of the way toward the reach target; coming back (state
        // 12) eases 1/32 toward the hull plus high_words[3], at the hull's y.
        if (s == 8) ease(e(), o.work[work::REACH_X], o.work[work::REACH_Y], o, 4);
        else ease(e(), wrap::add32(o.x, parts.high_words[3]), o.y, o, 5);
        place_links(ctx.effects, i, e().x, e().y, ax, ay);
        std::int32_t& left = o.work[work::REACH_VALUE];
        left = wrap::sub32(left, 1);
        // REACH_VALUE counts the phase. At zero, state 8 reloads it and turns back; state 12 keeps
        // the reached place as the new offset from the hull, drops the links and rests in state 0.
        if (left == 0 && s == 8) {
            left = parts.signed_words[4];
            part_state(e()) = 12;
        } else if (left == 0) {
            e().origin_x = wrap::sub32(e().x, o.x);
            e().origin_y = wrap::sub32(e().y, o.y);
            part_state(e()) = 0;
            drop_links(ctx.effects, i);
        }
    } else if (s == 16) {
        clear_line(e());
        if (e().y >= parts.signed_words[7]) {
            e().flags = static_cast<std::uint16_t>(e().flags | DESTROYED | SHIELDED);
            part_state(e()) = 20;
        }
    } else {
        follow(e(), o);
    }
}

void Boss4::step_rising_arm(enemies::ctx::Ctx& ctx, Enemy& o, std::size_t k, std::size_t i) const {
    const auto e = [&]() -> Effect& { return ctx.effects[k]; };
    std::uint16_t& state = part_state(e());
    if (state == 0) {
        follow(e(), o);
        return;
    }
    // State 4, set by start_rise, gives the arm a new mapping, no motion, a phase of
    // signed_words[4] ticks and a fresh set of links.
    if (state == 4) {
        e().mapping = parts.words[4];
        e().vx = e().vy = e().ax = e().ay = 0;
        e().count = parts.signed_words[4];
        add_links(ctx, k, i);
        part_state(e()) = 8;
    }
    const std::uint16_t s = part_state(e());
    if (s != 8 && s != 12) return;
    const std::int32_t ax = wrap::add32(o.x, parts.high_words[2]);
    splash_test(ctx, e());
    // Going up (state 8) eases toward the reach slots; coming down (state 12) eases toward
    // high_words[2] ahead of the hull, at its y, which is also the links' anchor.
    if (s == 8) ease(e(), o.work[work::REACH_X], o.work[work::REACH_Y], o, 4);
    else ease(e(), ax, o.y, o, 4);
    place_links(ctx.effects, i, e().x, e().y, ax, o.y);
    e().count = wrap::sub32(e().count, 1);
    if (e().count != 0) return;
    if (s == 8) {
        // At the top the arm takes the mapping that start_rise left in REACH_VALUE and starts
        // down.
        e().mapping = static_cast<std::uint16_t>(o.work[work::REACH_VALUE]);
        e().count = parts.signed_words[4];
        part_state(e()) = 12;
        // The state-12 step runs at once.
        splash_test(ctx, e());
        ease(e(), ax, o.y, o, 4);
        place_links(ctx.effects, i, e().x, e().y, ax, o.y);
        e().count = wrap::sub32(e().count, 1);
        if (e().count != 0) return;
    }
    // Once settled, the reached spot becomes the new offset from the hull and the links are
    // dropped; state 0 is what second_hull_rise waits for.
    e().origin_x = wrap::sub32(e().x, o.x);
    e().origin_y = wrap::sub32(e().y, o.y);
    part_state(e()) = 0;
    drop_links(ctx.effects, i);
}

void Boss4::step_flicker_part(enemies::ctx::Ctx& ctx, const Enemy& o, std::size_t k) const {
    const auto e = [&]() -> Effect& { return ctx.effects[k]; };
    std::uint16_t& state = part_state(e());
    // Bit 2 of the state turns the flicker on, and each tick then picks a random tile.
    if ((state & 4u) != 0) {
        const std::uint16_t r = enemies::random::next(ctx.random);
        // Bits 11 and 12 of the random word become the flips, and bits 1-3 pick one of eight
        // tail_words.
        const std::uint32_t tile = (r & 0x1800u) | parts.tail_words[(r >> 1) & 7u];
        e().facing = static_cast<std::uint8_t>((tile >> 11) & 1u);
        // Bit 11 goes to facing, and bits 15 and 13 are forced on in the art word.
        set_art(e(), (tile & ~0x0800u) | 0xA000u);
        e().priority = 1;
        e().mapping = parts.words[5];
    }
    follow(e(), o);
}

void Boss4::register_boxes(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // Hull parts can be damaged only in steps 0 and 3; in other steps they only block, as roles 20
    // and 24 always do.
    const bool body = o.step == 0 || o.step == 3;
    for (const Effect& e : ctx.effects) {
        // Dead, destroyed or shielded effects give no box. Role 20 is NOT_A_PART, so links pass
        // this test and register blocking boxes.
        if (e.kind != parts::PART_KIND || e.alive == 0 || (e.flags & (DESTROYED | SHIELDED)) != 0) continue;
        const bool hull = e.role == 0 || e.role == 4 || e.role == 8;
        if (!hull && e.role != 20 && e.role != 24) continue;
        const auto it = ctx.mappings.find(e.mapping);
        if (it == ctx.mappings.end()) continue;
        const combat::mapping::Mapping& m = it->second;
        combat::WeaponContact c;
        c.kind = hull && body ? combat::WeaponContact::PART : combat::WeaponContact::BLOCKING;
        // Only a damageable box carries the current enemy's index.
        c.index = c.kind == combat::WeaponContact::PART ? ctx.current : 0;
        c.x = e.facing != 0 ? wrap::sub32(e.x, m.box_x) : wrap::add32(e.x, m.box_x);
        c.y = (art(e) & 0x1000u) != 0 ? wrap::sub32(e.y, m.box_y) : wrap::add32(e.y, m.box_y);
        c.half_width = static_cast<std::int32_t>(m.box_half_width);
        c.half_height = static_cast<std::int32_t>(m.box_half_height);
        c.priority = o.priority;
        ctx.weapon_parts.push_back(c);
    }
}

// a is 1 for a target part and 0 for a reaching arm; it chooses the debris layer and priority.
void Boss4::wreck(enemies::ctx::Ctx& ctx, const Enemy& o, std::size_t at, std::uint8_t a) const {
    signals::Pickup pickup;
    pickup.x = parts.signed_words[9];
    pickup.y = parts.signed_words[10];
    pickup.value = parts.shifted_36208;
    pickup.type = parts.moveq_bytes[0];
    ctx.signals.push_back(play::hits::build(pickup));
    // The wrecked part gets vx from longs[0] and ay from signed_words[2], which move_parts applies
    // from then on.
    ctx.effects[at].vx = static_cast<std::int32_t>(parts.longs[0]);
    ctx.effects[at].ay = parts.signed_words[2];
    // The position is copied before explode_with, which may add effects.
    const std::int32_t px = ctx.effects[at].x, py = ctx.effects[at].y;
    explode_with(ctx, px, py, 1);
    for (int n = 0; n < 8; ++n) {
        const std::uint16_t r = enemies::random::next(ctx.random);
        Effect d = pushed(12);
        // The debris start at the hull's low-word position, carrying the home fractions.
        d.x = sign16(static_cast<std::uint32_t>(o.x));
        d.y = sign16(static_cast<std::uint32_t>(o.y));
        // sign8(r) >> 5 lies in -4..3, so the whole x speed runs from quicks[0]-8 to quicks[0]-1;
        // r >> 14 adds 0..3 to the upward speed quicks[1].
        d.vx = (static_cast<std::int32_t>(parts.quicks[0]) + wrap::asr(sign8(r), 5) - 4) * 65536;
        d.vy = -(static_cast<std::int32_t>(parts.quicks[1]) + (r >> 14)) * 65536;
        d.ay = static_cast<std::int32_t>(parts.longs[1]);
        d.x_fraction = static_cast<std::uint16_t>(o.home_x & 0xFFFF);
        d.y_fraction = static_cast<std::uint16_t>(o.home_y & 0xFFFF);
        d.count = wrap::sub32(parts.signed_words[8], 1);
        d.mapping = parts.words[0];
        // With a 0, art bit 15 is set, the layer is 0 and the priority 1; with a 1, the art is 0,
        // the layer 1 and the priority 0.
        set_art(d, a == 0 ? 0x8000u : 0u);
        d.layer = a;
        d.priority = static_cast<std::uint8_t>(1 - a);
        ctx.effects.push_back(d);
    }
}

void Boss4::smoke(enemies::ctx::Ctx& ctx, const Enemy& o, std::int32_t extra_y) const {
    // Reads the current random word without advancing it, so all smoke made in one tick shares it.
    const std::uint16_t r = ctx.random;
    Effect e = pushed(2);
    // sign16(r) >> 9 gives an x spread of -64..63, and sign8(r) >> 2 a y spread of -32..31.
    e.x = wrap::add32(o.x, wrap::asr(sign16(r), 9));
    e.y = wrap::add32(wrap::add32(o.y, extra_y), wrap::asr(sign8(r), 2));
    e.vx = -8 * 65536;
    // s_2f3ea is given in whole units and is shifted into 16.16.
    e.vy = wrap::shl32(sinking.s_2f3ea, 16);
    e.ay = sinking.b_2f3f5;
    e.mapping = sinking.w_2f3f0;
    set_art(e, sinking.w_2f3d8 & ~0x0800u);
    e.facing = static_cast<std::uint8_t>((sinking.w_2f3d8 >> 11) & 1u);
    e.priority = static_cast<std::uint8_t>(sinking.w_2f3d8 >> 15);
    // Random bit 8 picks the layer.
    e.layer = static_cast<std::uint8_t>((r >> 8) & 1u);
    e.ticks = 1;
    ctx.effects.push_back(e);
}

void Boss4::debris(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    const std::uint16_t r = ctx.random;
    Effect e = pushed(12);
    e.x = wrap::add32(o.x, wrap::asr(sign16(r), 9));
    e.y = wrap::add32(o.y, wrap::asr(sign8(r), 2));
    e.vx = -FOUR;
    e.ay = static_cast<std::int32_t>(sinking.l_2f1dc);
    e.count = wrap::sub32(sinking.s_2f1e4, 1);
    e.mapping = sinking.w_2f1aa;
    // The tile base plus the low four random bits picks one of sixteen consecutive tiles; the
    // flips and priority are then split out as in build_parts.
    const std::uint32_t tile = ((r & 0xFu) + sinking.w_2f1ba) & 0xFFFFu;
    set_art(e, tile & ~0x0800u);
    e.facing = static_cast<std::uint8_t>((tile >> 11) & 1u);
    e.priority = static_cast<std::uint8_t>(tile >> 15);
    ctx.effects.push_back(e);
}

void Boss4::plumes_step(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    const std::int32_t t = o.work[work::TIMER];
    const auto& v = plumes.values;
    // A plume appears only once the hull's low-word y and TIMER reach v[0] and v[1] (compared
    // unsigned), and only on ticks where TIMER has none of v[2]'s bits set.
    if ((o.y & 0xFFFF) < (v[0] & 0xFFFF) || (t & 0xFFFF) < (v[1] & 0xFFFF) || (t & v[2]) != 0) return;
    ctx.effect_sound(plumes.count);
    Effect e = pushed(24);
    // The x offset is the random word from bit 8 up, masked by v[3].
    e.x = wrap::add32(o.x, (ctx.random >> 8) & v[3]);
    e.y = v[4];
    e.vx = -FOUR;
    e.count = ctx.boss.splash_timer;
    ctx.effects.push_back(e);
    // Each plume brings smoke raised by s_2e370.
    smoke(ctx, o, -sinking.s_2e370);
}

void Boss4::splash_step(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    const std::int32_t y = o.y & 0xFFFF;
    // A splash needs the hull's low-word y in [s_2eeb0, s_2eeb6) and timer_b clear of w_2eec0's
    // bits.
    if (y < splashes.s_2eeb0 || y >= splashes.s_2eeb6 || (o.timer_b & splashes.w_2eec0) != 0) return;
    Effect e = pushed(23);
    // The x offset is timer_b masked and shifted by 0 to 15 bits, then read as signed, so it can
    // fall on either side of the hull.
    const std::uint32_t shifted = static_cast<std::uint32_t>(o.timer_b & splashes.w_2eeea) << (splashes.shift & 15u);
    e.x = wrap::add32(o.x, sign16(shifted));
    e.y = wrap::add32(splashes.s_2ef00, o.y & splashes.s_2eefc);
    e.vx = wrap::neg32(wrap::add32(FOUR, ctx.boss.drift));
    e.count = splashes.s_2ef08;
    e.layer = (o.timer_b & splashes.bit) != 0 ? 1 : 0;
    ctx.effects.push_back(e);
}

void Boss4::cells(enemies::ctx::Ctx& ctx, std::uint16_t tile, std::uint32_t s0, std::uint32_t s1, std::uint32_t s2) {
    const std::uint32_t sources[3] = {s0, s1, s2};
    // Six one-row fills 64 apart from tile: even k fills 5 columns and odd k fills 32, and each
    // source word serves a pair through k/2. With tile T the targets are T, T+64, up to T+320.
    for (std::uint32_t k = 0; k < 6; ++k) {
        signals::PlaneFill f;
        f.columns = (k & 1u) == 0 ? 5 : 0x20;
        f.rows = 1;
        f.vram = static_cast<std::uint16_t>(tile + 64u * k);
        f.word = static_cast<std::uint16_t>(sources[k / 2] & 0xFFFF);
        ctx.signals.push_back(play::hits::build(f));
    }
}

void Boss4::draw_hull(enemies::ctx::Ctx& ctx, std::uint32_t layout) {
    signals::PlaneFill f;
    // Clears a 64 by 64 area at 0xC000 to word 0 first, then asks for the packed layout.
    f.columns = 0x40;
    f.rows = 0x40;
    f.vram = 0xC000;
    f.word = 0;
    ctx.signals.push_back(play::hits::build(f));
    ctx.signals.push_back(play::hits::build(signals::PlaneLzMap{static_cast<std::int32_t>(layout)}));
}

void Boss4::restore_hit_palette(enemies::ctx::Ctx& ctx) const {
    for (std::uint8_t k = 0; k < words_42122.size(); ++k) ctx.palette_op(PaletteOp::set_colour(words_42122[k], 0, k));
    ctx.palette_op(PaletteOp::set_line(palette, 1));
}

namespace parts {

bool is_part(const play::objects::Effect& effect) {
    // Clearing bit 0 of alive takes a part out of the count at once, so every later part's number
    // drops by one.
    return effect.kind == PART_KIND && effect.role != NOT_A_PART && (effect.alive & 1) != 0;
}

namespace {

// Position of the i-th part, or effects.size() when there are i or fewer.
std::size_t position(const std::vector<play::objects::Effect>& effects, std::size_t i) {
    // effects.size() marks not found; it is returned for any i past the last live part and for an
    // empty list.
    std::size_t seen = 0;
    for (std::size_t k = 0; k < effects.size(); ++k) {
        if (!is_part(effects[k])) continue;
        if (seen == i) return k;
        ++seen;
    }
    return effects.size();
}

}  // namespace

// The pointer stays good until the vector next grows or has elements erased.
play::objects::Effect* part(std::vector<play::objects::Effect>& effects, std::size_t i) {
    const std::size_t k = position(effects, i);
    return k < effects.size() ? &effects[k] : nullptr;
}

const play::objects::Effect* part_ref(const std::vector<play::objects::Effect>& effects, std::size_t i) {
    const std::size_t k = position(effects, i);
    return k < effects.size() ? &effects[k] : nullptr;
}

}  // namespace parts

}  // namespace bosses::boss4
