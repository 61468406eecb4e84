// What the round-7 boss shows beside its body: the attached objects (the
// pieces of its sword trails, chains and energy), its animation, the
// attached-object programs, the weapons' pieces, the burst and the shadows.

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "base/wrap.hpp"
#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/effects.hpp"
#include "bosses/boss7/state.hpp"
#include "enemies/ctx.hpp"

namespace bosses::boss7 {

namespace objects {

namespace {

// Builds the projectile both attach helpers share: an enemy shot owned by the enemy now running,
// at (x, y), with the given mapping, link and contact damage, param_b 2 and the attached lifetime.
// The programs pass a previous mapping as link: trail_program the frame before, the energy and
// chain programs the mapping attached on the call before.
play::objects::Projectile piece(const enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y,
                                std::uint16_t mapping, std::uint32_t link, std::uint8_t damage) {
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = x;
    p.y = y;
    p.mapping = mapping;
    p.link = link;
    p.contact_damage = damage;
    p.param_b = 2;
    p.lifetime = ATTACHED_LIFETIME;
    return p;
}

}  // namespace

// Unmirrored variant with param_a fixed at 0x2000. It returns what shoot_capped returns under
// SHOT_CAP, and trail_program ignores that result.
bool attach_behind(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping,
                   std::uint32_t link, std::uint8_t damage) {
    play::objects::Projectile p = piece(ctx, x, y, mapping, link, damage);
    p.param_a = 0x2000;
    return ctx.shoot_capped(std::move(p), SHOT_CAP);
}

// A mirrored piece sets bit 16 of link on top of the given value and carries a negative whole
// velocity.
bool attach(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping, std::uint32_t link,
            std::uint16_t param, bool mirrored, std::uint8_t damage) {
    play::objects::Projectile p = piece(ctx, x, y, mapping, mirrored ? link | 0x10000u : link, damage);
    p.param_a = param;
    // The velocity's whole part only marks the mirroring; the piece does not move.
    p.vx = mirrored ? static_cast<std::int32_t>(0xFFFF0000u) : 0;
    return ctx.shoot_capped(std::move(p), SHOT_CAP);
}

}  // namespace objects

namespace {

// Shared empty fallback, so animation() can return a reference for any word.
const Animation EMPTY;

}  // namespace

// The animation number sits in bits 2 to 7 of the word: 0x1C gives (0x1C >> 2) & 63 = 7. An index
// at or past animations.size() yields EMPTY, which animate treats as ending at once.
const Animation& Boss7::animation(std::uint32_t word) const {
    const std::size_t n = (word >> 2) & 63u;
    return n < animations.size() ? animations[n] : EMPTY;
}

// Advances the animation one step per call. Bits 8 to 15 of the word hold the frame index and bits
// 16 to 23 the ticks left. The low byte, which holds the animation number, and the top byte pass
// through unchanged. After set_animation raises RESTART, the next call shows frame 0. Later calls
// count down and step frames, and past the last frame ENDED is raised and the word stays put until
// the next restart.
void Boss7::animate(play::objects::Enemy& o) const {
    std::uint32_t flags = work::bits(o, work::FLAGS);
    std::uint32_t word = work::bits(o, work::ANIMATION);
    const Animation& a = animation(word);
    // Shows frame `index` and packs its index and duration into the word, each cut to its low
    // byte. A frame of duration d lasts d calls, counting the one that shows it. Durations 0 and 1
    // both last one call.
    const auto show = [&](std::size_t index) {
        o.mapping = a[index].mapping;
        word = (word & 0xFF0000FFu) | (static_cast<std::uint32_t>(index & 0xFFu) << 8) |
               (static_cast<std::uint32_t>(a[index].duration & 0xFFu) << 16);
    };
    if ((flags & flag::RESTART) != 0) {
        flags &= ~(flag::RESTART | flag::ENDED);
        if (a.empty()) flags |= flag::ENDED;
        else show(0);
    } else if ((flags & flag::ENDED) == 0) {
        const std::uint32_t ticks = (word >> 16) & 0xFFu;
        // For example, 3 ticks become 2. At 1 ticks, the value last_tick tests, the next call
        // moves on instead.
        if (ticks > 1) {
            word = (word & 0xFF00FFFFu) | ((ticks - 1) << 16);
        } else {
            // Reaching a.size() ends the animation with the last frame's mapping still shown.
            const std::size_t next = ((word >> 8) & 0xFFu) + 1;
            if (next < a.size()) show(next);
            else flags |= flag::ENDED;
        }
    }
    // Both words are written back only here, after every branch has changed the local copies.
    work::set_bits(o, work::FLAGS, flags);
    work::set_bits(o, work::ANIMATION, word);
}

// Fires one shot described by energy_table[entry]. The low six bits of its direction pick a
// half_turn pair modulo the table size. Bit 6 chooses which component is negated, and a direction
// above 96 marks the shot flipped. The two shifts scale the pair by 128: with bit 6 clear, vx =
// first * 128 and vy = -second * 128. The empty check also keeps the modulo from dividing by zero.
void Boss7::energy(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint32_t entry, bool raise) const {
    if (entry >= ENERGY_ENTRIES || half_turn.empty()) return;
    const EnergyEntry& e = energy_table[entry];
    const std::uint32_t d = e.direction;
    const Pair& h = half_turn[(d & 63u) % half_turn.size()];
    const bool bit6 = (d & 0x40u) != 0;
    const bool flipped = d > 96;
    const std::int32_t hx = wrap::shl32(h.first, 4);
    const std::int32_t hy = wrap::shl32(h.second, 4);
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    p.owner = ctx.current;
    p.vx = wrap::shl32(bit6 ? wrap::neg32(hx) : hx, 3);
    p.vy = wrap::shl32(bit6 ? hy : wrap::neg32(hy), 3);
    p.x = x;
    p.y = raise ? wrap::sub32(y, k<0x1F1EC>()) : y;
    p.mapping = e.mapping;
    const auto f = static_cast<std::uint8_t>(flipped ? 1 : 0);
    const auto second = static_cast<std::uint16_t>(e.mapping + 5u);
    p.frame_cycle = std::array<play::objects::CycleFrame, 4>{
        {{e.mapping, f, 0}, {second, f, 0}, {e.mapping, f, 0}, {second, f, 0}}};
    // flip is 1 when exactly one of "moving left" and "flipped" holds.
    p.flip = static_cast<std::uint8_t>((p.vx < 0) != flipped ? 1 : 0);
    p.contact_damage = energy_shot_damage;
    p.param_a = 0x2000;
    p.param_b = 0xFFFF;
    // The result is unchecked, so when the cap is reached no shot appears.
    ctx.shoot_capped(std::move(p), objects::SHOT_CAP);
}

// Returns the y of the shot point nearest the boss on the current priority layer, by |dx| + |dy|
// in 64 bits so the sums cannot overflow. The strict < keeps the first of equally near points.
// With none on that layer it falls back to 27 above the player.
std::int32_t Boss7::parry(const enemies::ctx::Ctx& ctx, const play::objects::Enemy& o) const {
    // Outside the snapshot the layer is 0.
    const std::uint8_t want = ctx.current_priority();
    const enemies::ctx::ShotPoint* best = nullptr;
    std::int64_t best_d = 0;
    for (const enemies::ctx::ShotPoint& p : ctx.shot_points) {
        if (p.priority != want) continue;
        const std::int64_t d = std::llabs(std::int64_t{p.x} - o.x) + std::llabs(std::int64_t{p.y} - o.y);
        if (best == nullptr || d < best_d) {
            best = &p;
            best_d = d;
        }
    }
    return best != nullptr ? best->y : wrap::sub32(ctx.player_y, 27);
}

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
namespace signals = play::hits::signals;
using work::at;

constexpr std::uint16_t HOOK_PARAM = 0x2000;
constexpr std::uint16_t PIECE_PARAM = 8192;
constexpr std::size_t TRAIL_ENTRIES = 3;
// hook_program aims REEL_OFFSET behind the hook, clamped to camera_x + REEL_LEFT through camera_x
// + REEL_RIGHT.
constexpr std::int32_t REEL_OFFSET = 32, REEL_LEFT = 40, REEL_RIGHT = 280;

// The frame an animation shows `tick` ticks after it starts, with the ticks
// left on it and the mapping of the frame before (0 for the first).
struct At {
    const Frame* frame = nullptr;
    std::uint32_t ticks_left = 0;
    std::uint16_t previous = 0;
};

// Adds up durations until tick falls inside a frame. With durations 3 and 2, tick 4 gives the
// second frame, 1 tick left, and the first frame's mapping as previous. Tick 5 gives an empty At.
// Zero-length frames are never returned but still become previous.
At frame_at(const Animation& a, std::uint32_t tick) {
    std::uint32_t start = 0;
    std::uint16_t previous = 0;
    for (const Frame& f : a) {
        if (tick < start + f.duration) return {&f, start + f.duration - tick, previous};
        start += f.duration;
        previous = f.mapping;
    }
    return {};
}

std::uint32_t total(const Animation& a) {
    std::uint32_t t = 0;
    for (const Frame& f : a) t += f.duration;
    return t;
}

// True for ages 2, 3, 6, 7 and so on: two ticks on, two off.
bool age_bit1(const Enemy& o) { return (o.age & 2u) != 0; }

}  // namespace

// Runs the program named by the state word, once per call. start_program packed the state as a
// counter in the low 16 bits, the number from bit 16, and MIRRORED. It packed the origin as signed
// 16-bit x and y halves. Program holds references to the local state and the PROGRAM_STEP slot, so
// a routine can rewrite both, which is how chain_program switches to HOOK. Numbers no case names
// run debris_program.
void Boss7::run_program(enemies::ctx::Ctx& ctx, Enemy& o) const {
    std::uint32_t state = work::bits(o, work::OBJECT_STATE);
    const std::uint32_t number = program::number(state);
    if (number == 0) return;
    const std::uint32_t c = state & 0xFFFFu;
    const std::uint32_t origin = work::bits(o, work::OBJECT_ORIGIN);
    const std::int32_t ox = static_cast<std::int16_t>(origin & 0xFFFFu);
    // Arithmetic shifts keep the signs: origin 0xFFF00010 gives x = 16, y = -16.
    const std::int32_t oy = static_cast<std::int32_t>(origin) >> 16;
    const bool m = (state & program::MIRRORED) != 0;
    std::int32_t& step = at(o, work::PROGRAM_STEP);
    const Program p{state, c, ox, oy, m, step};
    bool done = false;
    switch (number) {
    case program::SWORD_TRAIL: done = trail_program(ctx, p); break;
    case program::ENERGY: done = energy_program(ctx, o, p); break;
    case program::CHAIN: done = chain_program(ctx, o, p); break;
    case program::HOOK: done = hook_program(ctx, o, p); break;
    default: done = debris_program(ctx, o, p); break;
    }
    // The counter grows on every call and stops at 0xFFFF. The switch from CHAIN to HOOK does not
    // reset it.
    state = (state & ~0xFFFFu) | std::min<std::uint32_t>(c + 1, 0xFFFF);
    if (done) {
        // Clears bits 16 to 19, where start_program wrote the number, and raises STRUCK on the
        // boss.
        state &= ~0xF0000u;
        set_flags(o, flag::STRUCK);
    }
    work::set_bits(o, work::OBJECT_STATE, state);
}

// Runs in two phases over the counter. Until the first animation's total t1, each call attaches
// its current frame, blank on odd counts. At c == t1 the sound plays. The second animation then
// runs with three echoes lagging 1, 2 and 3 calls, offset by trail_list and dealing echo_damage.
// With t1 = 4 and t2 = 5, it is done at c2 = 8 (c = 12), after the last echo passes the end.
bool Boss7::trail_program(enemies::ctx::Ctx& ctx, const Program& p) const {
    const std::uint32_t c = p.count;
    const std::int32_t ox = p.x;
    const std::int32_t oy = p.y;
    const Animation& first = animation(static_cast<std::uint32_t>(k<0x1E4BC>()));
    const Animation& second = animation(static_cast<std::uint32_t>(k<0x1E57C>()));
    const std::uint32_t t1 = total(first), t2 = total(second);
    if (c < t1) {
        const At f = frame_at(first, c);
        const std::uint16_t mapping = (c & 1u) != 0 || f.frame == nullptr ? 0 : f.frame->mapping;
        objects::attach_behind(ctx, ox, oy, mapping, f.previous, trail_damage);
        return false;
    }
    if (c == t1) ctx.effect_sound(trail_sound());
    const std::uint32_t c2 = c - t1;
    if (const At f = frame_at(second, c2); f.frame != nullptr)
        objects::attach_behind(ctx, ox, oy, f.frame->mapping, f.previous, trail_damage);
    // Entries 0 to 2 are read, so trail_list needs at least three.
    const auto list = trail_list();
    for (std::size_t i = 0; i < TRAIL_ENTRIES; ++i) {
        const auto lag = static_cast<std::uint32_t>(i + 1);
        if (c2 < lag) continue;
        const At f = frame_at(second, c2 - lag);
        if (f.frame == nullptr) continue;
        objects::attach_behind(ctx, wrap::add32(ox, list[i].first), wrap::add32(oy, list[i].second),
                               f.frame->mapping, f.previous, echo_damage);
    }
    return c2 >= t2 + TRAIL_ENTRIES;
}

// Each call attaches one piece linked through step to the mapping attached before. Frames are
// looked up by counter only on age_bit1 ticks. On the other ticks the piece is blank and step
// becomes 0. A frame with one particular mapping fires an energy shot on its last tick: entry 8
// when mirrored, 0 otherwise. The program ends on the first on-tick whose count is past the
// animation.
bool Boss7::energy_program(enemies::ctx::Ctx& ctx, Enemy& o, const Program& p) const {
    const std::uint32_t c = p.count;
    const std::int32_t ox = p.x;
    const std::int32_t oy = p.y;
    const bool m = p.mirrored;
    std::int32_t& step = p.step;
    std::uint16_t mapping = 0;
    if (age_bit1(o)) {
        const At f = frame_at(animation(static_cast<std::uint32_t>(k<0x1EFD0>())), c);
        if (f.frame == nullptr) {
            return true;
        }
        mapping = f.frame->mapping;
        if (mapping == w<0x1F042>() && f.ticks_left == 1) {
            energy(ctx, ox, oy, m ? 8 : 0, false);
            ctx.effect_sound(b<0x1F076>());
        }
    }
    objects::attach(ctx, ox, oy, mapping, static_cast<std::uint32_t>(step), PIECE_PARAM, m, weapon_damage);
    step = mapping;
    return false;
}

// Pays out chain pieces as energy_program does until the chain animation ends on an on-tick. While
// the boss shows one mapping, it goes straight to the throw instead. The throw raises STRUCK and
// fires a catching hook from the origin, its offset and speed negated unless mirrored, linked to
// the last chain mapping. If the hook is accepted, the shared state's number becomes HOOK. If it
// is refused, returning true ends the program.
bool Boss7::chain_program(enemies::ctx::Ctx& ctx, Enemy& o, const Program& p) const {
    std::uint32_t& state = p.state;
    const std::uint32_t c = p.count;
    const std::int32_t ox = p.x;
    const std::int32_t oy = p.y;
    const bool m = p.mirrored;
    std::int32_t& step = p.step;
    const bool recoiling = o.mapping == w<0x33FD2>();
    bool thrown = recoiling;
    if (!recoiling) {
        std::uint16_t mapping = 0;
        if (age_bit1(o)) {
            const At f = frame_at(animation(static_cast<std::uint32_t>(k<0x1F2E4>())), c);
            if (f.frame == nullptr) thrown = true;
            else mapping = f.frame->mapping;
        }
        if (!thrown) {
            objects::attach(ctx, ox, oy, mapping, static_cast<std::uint32_t>(step), PIECE_PARAM, m, chain_damage);
            step = mapping;
        }
    }
    if (!thrown) return false;
    set_flags(o, flag::STRUCK);
    Projectile hook = Projectile::enemy_shot();
    hook.owner = ctx.current;
    hook.x = wrap::add32(ox, m ? k<0x1F342>() : wrap::neg32(k<0x1F342>()));
    hook.y = wrap::add32(oy, k<0x1F366>());
    hook.vx = m ? k<0x1F346>() : wrap::neg32(k<0x1F346>());
    const auto f = static_cast<std::uint8_t>(m ? 1 : 0);
    hook.mapping = w<0x1F414>();
    hook.frame_cycle = std::array<play::objects::CycleFrame, 4>{
        {{w<0x1F414>(), f, 0}, {w<0x1F424>(), f, 0}, {w<0x1F414>(), f, 0}, {w<0x1F424>(), f, 0}}};
    hook.link = (m ? 0x10000u : 0u) + static_cast<std::uint32_t>(step);
    hook.param_a = HOOK_PARAM;
    hook.contact_damage = chain_damage;
    hook.catches = 1;
    if (ctx.shoot_capped(std::move(hook), objects::SHOT_CAP))
        state = (state & ~0xF0000u) | (program::HOOK << 16);
    else
        return true;
    return false;
}

// Follows the hook by owner and either of its two cycle mappings, and ends when the hook is gone.
// Until the hook has caught, nothing happens. After a catch, a missing pose counts as 1. A pose
// above 73, a marked pose, or the boss showing the mapping that makes chain_program throw removes
// the hook and ends the program. Otherwise each call shoves the player toward the target:
// unmirrored hook x 200, camera 0, player 150 gives target 168 and a shove of 18.
bool Boss7::hook_program(enemies::ctx::Ctx& ctx, Enemy& o, const Program& p) const {
    const bool m = p.mirrored;
    const auto it = std::find_if(ctx.projectiles.begin(), ctx.projectiles.end(), [&](const Projectile& shot) {
        return shot.owner == ctx.current && (shot.mapping == w<0x1F414>() || shot.mapping == w<0x1F424>());
    });
    if (it == ctx.projectiles.end()) {
        return true;
    }
    if (it->caught == 0) return false;
    const std::size_t pose = ctx.pose.value_or(1);
    if (pose > 73 || marked(pose) || o.mapping == w<0x33FD2>()) {
        it->alive = 0;
        return true;
    }
    const std::int32_t x = m ? wrap::add32(it->x, REEL_OFFSET) : wrap::sub32(it->x, REEL_OFFSET);
    const std::int32_t target =
        std::clamp(x, wrap::add32(ctx.camera_x, REEL_LEFT), wrap::add32(ctx.camera_x, REEL_RIGHT));
    ctx.signals.push_back(play::hits::build(signals::ShovePlayer{wrap::sub32(target, ctx.player_x)}));
    return false;
}

// On on-ticks this pushes debris at the origin, alternating effect_mapping() and the next mapping
// across each pair of ticks. It ends once c + 1 reaches effect_ticks(): with 10 ticks that is c =
// 9, the tenth call.
bool Boss7::debris_program(enemies::ctx::Ctx& ctx, Enemy& o, const Program& p) const {
    const std::uint32_t c = p.count;
    const std::int32_t ox = p.x;
    const std::int32_t oy = p.y;
    if (age_bit1(o)) {
        play::objects::Effect e = play::objects::Effect::pushed(DEBRIS_KIND);
        e.x = ox;
        e.y = oy;
        e.mapping = static_cast<std::uint16_t>(effect_mapping() + (o.age & 1u));
        e.art_word = 0x2000;
        ctx.effects.push_back(e);
    }
    return static_cast<std::int64_t>(c) + 1 >= effect_ticks();
}

// One pass per weapon the flags mark: taken back when its pose is over, its
// strike answered, pushed when missing, then boxed and placed. Kept whole:
// every stage works on the one projectile the pass found or pushed.
void Boss7::weapons(enemies::ctx::Ctx& ctx, Enemy& o) const {
    if (!has(o, flag::weapon(1) | flag::weapon(2) | flag::weapon(3))) return;
    // Interruption means the mapping that also breaks the hook, or a pose above 64 other than 66.
    // It takes back every marked weapon this call.
    const bool interrupted = o.mapping == w<0x33FD2>() || (ctx.pose && *ctx.pose > 64 && *ctx.pose != 66);
    const bool bit1 = age_bit1(o);
    const Animation& strike = animation(static_cast<std::uint32_t>(k<0x33B42>()));
    // Weapon 2 lasts only while the boss shows this last strike mapping, which is 0 for an empty
    // animation.
    const std::uint16_t strike_last = strike.empty() ? 0 : strike.back().mapping;
    for (std::uint32_t kind = 1; kind <= 3; ++kind) {
        const std::uint32_t mark = flag::weapon(kind);
        if (!has(o, mark)) continue;
        // Searched again after a push rather than keeping an earlier result.
        const auto find = [&] {
            return std::find_if(ctx.projectiles.begin(), ctx.projectiles.end(), [&](const Projectile& p) {
                return p.owner == ctx.current && p.kind == kind;
            });
        };
        bool clear = interrupted;
        // End conditions are tested only on on-ticks. Weapon 1 ends on start_mapping, weapon 2
        // when the boss leaves strike_last, and weapon 3 when the boss shows neither of two
        // neighbouring mappings.
        if (!clear && bit1) {
            switch (kind) {
            case 1: clear = o.mapping == start_mapping(); break;
            case 2: clear = o.mapping != strike_last; break;
            default:
                clear = o.mapping != w<0x337AE>() && o.mapping != static_cast<std::uint16_t>(w<0x337AE>() + 1u);
                break;
            }
        }
        if (clear) {
            // A weapon whose mark is gone is taken back with it, so that no
            // unseen weapon keeps striking the player.
            set_flags(o, 0, mark);
            if (const auto it = find(); it != ctx.projectiles.end()) ctx.projectiles.erase(it);
            continue;
        }
        auto it = find();
        // Weapons 1 and 2 sound when struck. Weapon 2 then becomes a burst where it stood, drops
        // its mark and raises STRUCK. Weapons 1 and 3 stay, and their struck flag is reset below.
        if (bit1 && it != ctx.projectiles.end() && it->struck != 0) {
            if (kind <= 2) ctx.sounds.push_back(weapon_sound(kind));
            if (kind == 2) {
                const std::int32_t wx = it->x, wy = it->y;
                ctx.projectiles.erase(it);
                set_flags(o, flag::STRUCK, mark);
                burst(ctx, wx, wy);
                continue;
            }
        }
        // A marked weapon with no projectile is pushed at the boss. If the cap refuses it, the
        // mark is dropped so the push is not retried.
        if (it == ctx.projectiles.end()) {
            Projectile p = Projectile::enemy_shot();
            p.owner = ctx.current;
            p.kind = static_cast<std::uint8_t>(kind);
            p.param_a = kind == 1 ? 0x3000 : 0x2000;
            p.flip = o.facing;
            p.contact_damage = weapon_damage;
            p.strikable = 1;
            p.x = o.x;
            p.y = o.y;
            if (!ctx.shoot_capped(std::move(p), objects::SHOT_CAP)) {
                set_flags(o, 0, mark);
                continue;
            }
            it = find();
            if (it == ctx.projectiles.end()) continue;
        }
        Projectile& p = *it;
        // The box x is mirrored when the weapon moves left or is flipped. The box y is negated
        // when param_a has 0x1000, as weapon 1's 0x3000 does. An unknown mapping leaves the box
        // default-built.
        const auto found = ctx.mappings.find(p.mapping);
        combat::mapping::Box box;
        if (found != ctx.mappings.end()) {
            const bool left = p.vx < 0 || p.flip != 0;
            box.x = left ? wrap::neg32(found->second.box_x) : found->second.box_x;
            box.y = (p.param_a & 0x1000u) != 0 ? wrap::neg32(found->second.box_y) : found->second.box_y;
            box.half_width = static_cast<std::int32_t>(found->second.box_half_width);
            box.half_height = static_cast<std::int32_t>(found->second.box_half_height);
        }
        if (kind == 1) {
            box.half_width = wrap::add32(box.half_width, 16);
            box.half_height = wrap::add32(box.half_height, 32);
        }
        p.box_mode = 2;
        p.box = box;
        // Off ticks hide the weapon and leave it in place, though its box was set.
        if (!bit1) {
            p.mapping = 0;
            continue;
        }
        std::int32_t dx = 0, dy = 0;
        // spread holds x, y pairs by kind: weapon 1 uses spread[2] and [3], weapon 2 uses [4] and
        // [5], and weapon 3 sits on the boss's origin.
        if (kind <= 2) {
            dx = spread[2 * kind];
            dy = spread[2 * kind + 1];
        }
        p.x = wrap::add32(o.x, o.facing != 0 ? wrap::neg32(dx) : dx);
        p.y = wrap::add32(o.y, dy);
        p.struck = 0;
        p.mapping = weapon_mapping(kind, o.age);
    }
}

// Emits one debris effect per burst_list piece. The sine table has 1024 steps per turn, so angle +
// 256 reads the cosine. Both components are shifted left by the piece's shift, and vx is mirrored
// when the boss's side is set. The first timer holds the number of burst frames.
void Boss7::burst(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    const bool mirrored = ctx.boss.side != 0;
    const std::uint16_t mapping = burst_frames.empty() ? 0 : burst_frames.front().first;
    for (const BurstPiece& piece : burst_list()) {
        const auto angle = static_cast<std::uint32_t>(piece.angle);
        const auto shift = static_cast<unsigned>(piece.shift) & 31u;
        const std::int32_t cos = ctx.shared.sine.values[(angle + 256u) & 1023u];
        const std::int32_t sin = ctx.shared.sine.values[angle & 1023u];
        play::objects::Effect e = play::objects::Effect::pushed(DEBRIS_KIND);
        e.x = x;
        e.y = y;
        const std::int32_t vx = wrap::shl32(cos, shift);
        e.vx = mirrored ? wrap::neg32(vx) : vx;
        e.vy = wrap::shl32(sin, shift);
        e.mapping = mapping;
        e.art_word = 0x2000;
        e.timers = {static_cast<std::uint16_t>(burst_frames.size()), 0};
        ctx.effects.push_back(e);
    }
}

// One pass over the shadow effects: each takes the step of its stage, then
// moves and leaves the next shadow of its trail. Kept whole: the stages only
// decide whether it moves and where the trail goes, and the pass after them
// acts on that.
void Boss7::shadows(enemies::ctx::Ctx& ctx, const Enemy& o) const {
    // h is both the distance an unheld shadow travels to rest and the further distance before a
    // released one dies. speed starts each move.
    const std::int32_t h = k<0x37D6A>();
    const std::int32_t speed = k<0x37D8E>();
    const std::uint16_t shown = (o.age & 1u) == 0 ? w<0x37D72>() : 0;
    // The loop is indexed and re-checks size because trail shadows pushed during the pass are
    // reached later in the same pass.
    for (std::size_t i = 0; i < ctx.effects.size(); ++i) {
        if (ctx.effects[i].kind != SHADOW_KIND || ctx.effects[i].alive == 0) continue;
        const bool held = (ctx.effects[i].flags & 2u) != 0;
        const std::int32_t base = held ? ctx.effects[i].origin_y : wrap::sub32(ctx.effects[i].origin_y, h);
        std::optional<std::int32_t> trail;
        bool moves = false;
        bool mapping_kept = false;
        // Parks the shadow at stage 12. Once the shadow one frame before it has set flag 4, the
        // flag is consumed and the final move starts at stage 16.
        auto release = [&](play::objects::Effect& e) {
            e.stage = 12;
            if ((e.flags & 4u) != 0) {
                e.flags = static_cast<std::uint16_t>(e.flags & ~4u);
                e.stage = 16;
                e.vy = speed;
            }
        };
        play::objects::Effect& e = ctx.effects[i];
        switch (e.stage) {
        case 0: {
            const std::int32_t sx = wrap::sub32(e.x, ctx.camera_x), sy = wrap::sub32(e.y, ctx.camera_y);
            // A shadow more than 15 past the camera's left or top, or beyond 336 and 240 from it,
            // is removed before it starts.
            if (sx < -15 || sx > 336 || sy < -15 || sy > 240) {
                e.alive = 0;
                continue;
            }
            if (held) {
                e.stage = 8;
            } else {
                e.stage = 4;
                e.vy = speed;
            }
            moves = true;
            mapping_kept = true;
            break;
        }
        case 4:
            // Once y reaches base, the shadow snaps there, stops, and leaves a trail shadow at
            // base.
            if (e.y > base) {
                moves = true;
            } else {
                e.y = base;
                e.vy = 0;
                trail = base;
                release(e);
            }
            break;
        case 8:
            trail = e.y;
            release(e);
            break;
        case 12: release(e); break;
        default:
            // Once y is h past base, the shadow dies and sets flag 4 on the first shadow with the
            // same origin_x and the next frame number, so the trail releases in order.
            if (e.y <= wrap::sub32(base, h)) {
                e.alive = 0;
                e.mapping = shown;
                const std::int32_t anchor = e.origin_x;
                const auto next = static_cast<std::uint16_t>(e.frame + 1u);
                for (play::objects::Effect& other : ctx.effects) {
                    if (other.kind == SHADOW_KIND && other.origin_x == anchor && other.frame == next) {
                        other.flags = static_cast<std::uint16_t>(other.flags | 4u);
                        break;
                    }
                }
                continue;
            }
            moves = true;
            break;
        }
        // Read before moving, so the trail shadow appears where this one was.
        const std::int32_t x_before = ctx.effects[i].x;
        if (moves) {
            play::objects::Effect& m = ctx.effects[i];
            if (!mapping_kept) m.mapping = shown;
            m.vy = play::objects::accelerate(m.vy, m.ay);
            m.vx = play::objects::accelerate(m.vx, m.ax);
            play::objects::advance(m.x, m.x_fraction, m.vx);
            play::objects::advance(m.y, m.y_fraction, m.vy);
        }
        if (trail) {
            play::objects::Effect t = play::objects::Effect::pushed(SHADOW_KIND);
            t.kind_arg = 1;
            t.origin_x = t.x = x_before;
            t.origin_y = t.y = *trail;
            t.art_word = 0x2000;
            t.frame = static_cast<std::uint16_t>(ctx.effects[i].frame + 1u);
            ctx.effects.push_back(t);
        }
    }
}

}  // namespace bosses::boss7
