/*
 * Loads the kusarigama fighter's constants and animation scripts from the cartridge image and runs
 * it as a state machine on its routine word. update knocks away shurikens while it guards, handles
 * hits and sets its facing; then routine calls step again and again. step sends the routine word
 * to wake, chain, close_in or fall, and each of these returns true only when the next routine must
 * run in the same tick. The attacks share work[0] as the script position or countdown and work[1]
 * as the hold timer. work[4] records whether throw_chain launched a chain; CHAIN_OUT waits on it
 * and drop_weapon destroys it. Chains are found again among the projectiles by their owner being
 * ctx.current.
 */
#include "enemies/round2/kusarigama.hpp"

#include <cstdlib>
#include <optional>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "enemies/shared.hpp"

namespace enemies::round2::kusarigama {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint16_t GRAPHICS = 0xE0;
// At most 15 entries may come before the terminating word; see read_script.
constexpr std::size_t MAX_SCRIPT = 15;
// These are written to hit_routine and kill_routine at START. KILLED_AT equals KILLED, and HURT_AT
// matches no routine that step lists, so fall's default case handles it.
constexpr std::uint16_t HURT_AT = 0x30;
constexpr std::uint16_t KILLED_AT = 0x28;
// The second script-0 entry that shows the guard pose.
constexpr std::size_t GUARD_ENTRY = 4;
// The Effect::pushed kinds for the dropped weapon and for the spark of a knocked shuriken.
constexpr std::uint8_t PIECE = 12;
constexpr std::uint8_t SPARK = 5;
// The shared sound of a knocked-out shuriken.
constexpr std::uint8_t KNOCK_SOUND = 8;

// Follows the pointer at `pointer` to 4-byte entries, each a mapping word then a control word. A
// mapping with bit 15 set ends the script and is not kept. Up to 15 entries load; a 16th entry
// that is not the terminator fails the load, as does any failed read.
Result<Script> read_script(rom::Image image, std::size_t pointer) {
    const std::uint32_t at = TRY(rom::pointer(image, pointer));
    Script script;
    for (std::size_t k = 0;; ++k) {
        const std::uint16_t mapping = TRY(rom::word(image, at + 4 * k));
        if ((mapping & 0x8000u) != 0) return script;
        if (k == MAX_SCRIPT) return fail("unterminated $E0 script");
        script.push_back(ScriptEntry{mapping, TRY(rom::word(image, at + 4 * k + 2))});
    }
}

// Reads four 4-byte records: the mapping word, then a word of which only bit 11 is kept.
Result<ChainFrames> read_chain(rom::Image image, std::size_t at) {
    ChainFrames frames{};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].mapping = TRY(rom::word(image, at + 4 * i));
        // Bit 11 of the second word: mirrored.
        frames[i].mirror = bit(TRY(rom::word(image, at + 4 * i + 2)), 11);
    }
    return frames;
}

// Returns null for a negative index or one past the end; the routines take that as the end of the
// script.
const ScriptEntry* entry(const Script& script, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= script.size()) return nullptr;
    return &script[static_cast<std::size_t>(index)];
}

}  // namespace

Result<Kusarigama> Kusarigama::load(rom::Image image) {
    Kusarigama k;
    k.idle_mapping = TRY(rom::word(image, 0x1A59E));
    k.fall_mapping = TRY(rom::word(image, 0x1A4FE));
    // The four script pointers sit 4 bytes apart.
    for (std::size_t i = 0; i < k.scripts.size(); ++i) k.scripts[i] = TRY(read_script(image, 0x1A4EE + 4 * i));
    k.near = TRY(read::word(image, 0x1A5AC));
    k.close = TRY(read::word(image, 0x1A5EC));
    k.countdown = TRY(read::word(image, 0x1A5B2));
    k.screen_range = TRY(read::word(image, 0x1A674));
    k.catch_range = TRY(read::word(image, 0x1A69E));
    k.chain_dy[0] = TRY(read::signed_word(image, 0x1A808));
    k.chain_dy[1] = TRY(read::signed_word(image, 0x1A80A));
    k.chain_dx = TRY(read::word(image, 0x1A80C));
    k.chain_vx = TRY(read::long_value(image, 0x1A84C));
    k.chain_ax = TRY(read::signed_word(image, 0x1A852));
    k.chain_frames[0] = TRY(read_chain(image, 0x1A8A4));
    k.chain_frames[1] = TRY(read_chain(image, 0x1A8B4));
    k.chain_damage = TRY(shared::shot_damage(image, 0x0A));
    k.chain_sound = TRY(rom::byte(image, 0x1A897));
    k.slash_mapping = TRY(rom::word(image, rom::address::BLADE_MAPPING));
    k.slash_damage = TRY(shared::shot_damage(image, 0x35));
    k.fall_vy = TRY(read::long_value(image, 0x1A754));
    k.fall_gravity = TRY(read::word(image, 0x1A75C));
    k.fall_vx = TRY(read::long_value(image, 0x1A76A));
    k.weapon_mapping = TRY(rom::word(image, 0x1A500));
    k.weapon_dx = TRY(read::signed_word(image, 0x1A502));
    k.weapon_dy = TRY(read::signed_word(image, 0x1A504));
    k.weapon_vy = TRY(read::pixels(image, 0x1A506));
    k.weapon_gravity = TRY(read::word(image, 0x1A508));
    return k;
}

// Hits pass through it before START has run and while it is off screen.
std::uint8_t Kusarigama::reaction(const Enemy& o) const {
    return o.routine == START || o.off_screen != 0 ? PASSES : DEFAULT;
}

// Only the mapping is compared, so script 0's guard pose counts as guarding even while another
// script that uses the same mapping is playing.
bool Kusarigama::guarding(const Enemy& o) const {
    if (o.mapping == idle_mapping) return true;
    // A script 0 too short for the guard pose never matches it.
    const ScriptEntry* pose = entry(scripts[0], GUARD_ENTRY);
    return pose != nullptr && o.mapping == pose->mapping;
}

void Kusarigama::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&,
                        const game::terrain::Terrain& terrain) const {
    // Off screen nothing runs: no flash count, no guard, no hit and no routine.
    if (o.off_screen != 0) return;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // The guard is judged on the mapping left by last tick's routine, before hits and this tick's
    // routine change it.
    if (guarding(o)) knock_shurikens(ctx, o);
    ctx.process_hit(o);
    const std::uint16_t flags = ctx.spawn_flags;
    // With flag bits 4 and 5 both set it turns to the player every tick, taking facing 1 when the
    // player is at or past its x. Otherwise bit 4 fixes the facing.
    if (bit(flags, 4) != 0 && bit(flags, 5) != 0)
        o.facing = ctx.player_x >= o.x ? 1 : 0;
    else
        o.facing = bit(flags, 4);
    routine(ctx, o, flags, terrain);
}

void Kusarigama::knock_shurikens(ctx::Ctx& ctx, const Enemy& o) const {
    const bool player_left = ctx.player_x < o.x;
    // d is the shuriken's x minus o.x, less 16 when facing 1 and plus 16 otherwise.
    const std::int32_t front = o.facing == 1 ? -16 : 16;
    for (Projectile& p : ctx.projectiles) {
        if (p.hostile != 0 || p.alive == 0) continue;
        const std::int64_t d = std::int64_t{p.x} - o.x + front;
        const std::int64_t above = std::int64_t{o.y} - p.y;
        // A shuriken is knocked only within 18 pixels of that point, on the side the player is on,
        // and 1 to 56 pixels above o.y. For example, with o.x 100 and facing 0, p.x 80 gives d -4,
        // which is knocked only when the player is on the left.
        if (std::abs(d) >= 19 || (d < 0) != player_left || above < 1 || above > 56) continue;
        p.alive = 0;
        Effect spark = Effect::pushed(SPARK);
        spark.x = p.x;
        spark.y = p.y;
        // Uses the first shared spark frame, or mapping 0 when the list is empty.
        spark.mapping = ctx.shared.spark_frames.empty() ? std::uint16_t{0} : ctx.shared.spark_frames.front();
        ctx.effects.push_back(spark);
        ctx.visible_sound(p.x, p.y, KNOCK_SOUND);
    }
}

void Kusarigama::routine(ctx::Ctx& ctx, Enemy& o, std::uint16_t flags, const game::terrain::Terrain& terrain) const {
    // Read once: the routines that follow in the same tick see the same answer.
    const bool near_player = distance(ctx.player_x, o.x) < near;
    // Runs routines until one returns false; each true hands straight on to the next.
    while (step(ctx, o, flags, near_player, terrain)) {
    }
}

// One routine; true when the next one runs in the same update.
bool Kusarigama::step(ctx::Ctx& ctx, Enemy& o, std::uint16_t flags, bool near_player,
                      const game::terrain::Terrain& terrain) const {
    // Any routine word not listed, KILLED, FALLING and the hurt routine among them, goes to fall.
    switch (o.routine) {
    case START:
    case IDLE:
    case COUNTDOWN:
        return wake(ctx, o, flags, near_player);
    case PLAY:
    case HOLD:
    case CHAIN_OUT:
    case RETRACT:
    case RETRACT_HOLD:
        return chain(ctx, o, flags);
    case CLOSE:
    case CLOSE_HOLD:
        return close_in(ctx, o);
    default:
        return fall(ctx, o, terrain);
    }
}

// Asleep until the player comes near, then a countdown before the next attack.
bool Kusarigama::wake(ctx::Ctx& ctx, Enemy& o, std::uint16_t flags, bool near_player) const {
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        stop(o);
        o.hit_routine = HURT_AT;
        o.kill_routine = KILLED_AT;
        o.work[4] = 0;
        o.routine = IDLE;
        // IDLE first runs on the next tick.
        return false;
    case IDLE:
        o.mapping = idle_mapping;
        if (!near_player) return false;
        o.work[0] = countdown;
        o.routine = COUNTDOWN;
        // Returning true lets COUNTDOWN take its first tick now, so the countdown lasts countdown
        // + 1 ticks, counting this one.
        return true;
    case COUNTDOWN:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return false;
        // The script index is flag bit 8 doubled plus flag bit 0, a value from 0 to 3; with bit 8
        // clear it is 0 or 1.
        o.work[3] = 2 * bit(flags, 8) + bit(flags, 0);
        o.work[0] = 0;
        // Bit 8 always picks the close attack; otherwise the close attack is chosen only when the
        // player is within `close`. Either attack starts on the next tick.
        o.routine = bit(flags, 8) != 0 || distance(ctx.player_x, o.x) < close ? CLOSE : PLAY;
        return false;
    default:
        return false;
    }
}

// The chain attack: the script of poses, the chain thrown and caught again,
// and the pull back, pose by pose.
bool Kusarigama::chain(ctx::Ctx& ctx, Enemy& o, std::uint16_t flags) const {
    switch (o.routine) {
    case PLAY: {
        // The script index is masked to 0..3. Past the last entry the script ends and CHAIN_OUT is
        // entered without a throw.
        const ScriptEntry* e = entry(scripts[static_cast<std::uint32_t>(o.work[3]) & 3u], o.work[0]);
        if (e == nullptr) {
            o.routine = CHAIN_OUT;
            return false;
        }
        o.mapping = e->mapping;
        // Each entry shows for its PLAY tick and then ticks + 1 HOLD ticks; with ticks 2, the hold
        // reads 1, 0 and -1.
        o.work[1] = e->ticks();
        if (e->action()) {
            throw_chain(ctx, o, flags);
            // CHAIN_OUT follows whether or not the throw went; work[4] tells it which.
            o.routine = CHAIN_OUT;
        } else {
            // Any non-acting entry sets the pull back to begin at position 3.
            o.work[2] = 3;
            o.routine = HOLD;
        }
        return false;
    }
    case HOLD:
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] >= 0) return false;
        o.work[0] = o.work[0] + 1;
        o.routine = PLAY;
        return false;
    case CHAIN_OUT: {
        // When it is too far from the screen's centre, camera_x + 160, it abandons the attack and
        // goes back to IDLE, whether or not a chain is out.
        if (distance(wrap::add32(ctx.camera_x, 160), o.x) >= screen_range) {
            o.routine = IDLE;
            return false;
        }
        // With no chain recorded, it waits here until the screen test sends it back.
        if (o.work[4] == 0) return false;
        // Only the first live chain it owns is judged. When none is left, the pull back starts at
        // once.
        for (const Projectile& p : ctx.projectiles) {
            if (p.owner != ctx.current || !p.target_x || p.alive == 0) continue;
            // Still flying out, or on its way back but not yet in reach.
            if (!same_sign(p.vx, p.ax) || distance(o.x, p.x) >= catch_range) return false;
            break;
        }
        o.work[0] = o.work[2];
        o.routine = RETRACT;
        return false;
    }
    case RETRACT:
        // Starting from work[2] = 3, it shows entries 2, 1 and 0, each for this tick and three
        // RETRACT_HOLD ticks, and then counts down again.
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] < 0) {
            o.work[0] = countdown;
            o.routine = COUNTDOWN;
            return false;
        }
        // A position with no entry leaves the current mapping shown.
        if (const ScriptEntry* e = entry(scripts[static_cast<std::uint32_t>(o.work[3]) & 3u], o.work[0]))
            o.mapping = e->mapping;
        o.work[1] = 2;
        o.routine = RETRACT_HOLD;
        return false;
    case RETRACT_HOLD:
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] < 0) o.routine = RETRACT;
        return false;
    default:
        return false;
    }
}

// The close attack: the last script, a slash where it says so.
bool Kusarigama::close_in(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case CLOSE: {
        // The position is read and then advanced, so this tick shows entry p and the next CLOSE
        // reads p + 1.
        const std::int32_t p = o.work[0];
        o.work[0] = p + 1;
        const ScriptEntry* e = entry(scripts[3], p);
        if (e == nullptr) {
            o.work[0] = countdown;
            o.routine = COUNTDOWN;
            // Returning true lets the countdown take its first tick now.
            return true;
        }
        o.mapping = e->mapping;
        o.work[1] = e->ticks();
        // Acting entries of script 3 cut with the shared blade mapping and its damage.
        if (e->action()) slash(slash_mapping, slash_damage, ctx, o);
        o.routine = CLOSE_HOLD;
        return false;
    }
    case CLOSE_HOLD:
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] < 0) o.routine = CLOSE;
        return false;
    default:
        return false;
    }
}

// Killed, it drops its weapon and falls until it lands and bursts; any other
// routine word is the hurt routine, which goes back to what it was doing.
bool Kusarigama::fall(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    switch (o.routine) {
    case KILLED:
        drop_weapon(ctx, o);
        return false;
    case FALLING:
        // It falls until the terrain at its position is solid, then bursts and is finished.
        if (!terrain.solid_at(o.x, o.y)) return false;
        ctx.burst(o.x, o.y);
        finish(o);
        return false;
    default:
        // Hurt: back to what it was doing.
        o.routine = o.previous_routine;
        return false;
    }
}
// Turns the killed fighter into a falling body and a separate thrown weapon piece.
void Kusarigama::drop_weapon(ctx::Ctx& ctx, Enemy& o) const {
    // Only when a chain was launched: every live chain it owns is removed, and a single explosion
    // goes off where the last one found was.
    if (o.work[4] != 0) {
        // The chain goes up in an explosion where the last of it was.
        std::optional<std::pair<std::int32_t, std::int32_t>> last;
        for (Projectile& p : ctx.projectiles) {
            if (p.owner != ctx.current || !p.target_x || p.alive == 0) continue;
            p.alive = 0;
            last = std::pair{p.x, p.y};
        }
        if (last) ctx.explode(last->first, last->second, ctx.shared.explosion);
    }
    o.vy = fall_vy;
    o.ay = fall_gravity;
    o.mapping = fall_mapping;
    o.routine = FALLING;
    // It is sent away from the player: the stored speed when the player is on its left, negated
    // otherwise.
    o.vx = ctx.player_x < o.x ? fall_vx : wrap::neg32(fall_vx);
    Effect weapon = Effect::pushed(PIECE);
    weapon.x = wrap::add32(o.x, weapon_dx);
    weapon.y = wrap::add32(o.y, weapon_dy);
    // The weapon gets half the body's horizontal speed by arithmetic shift, so -3 becomes -2.
    weapon.vx = wrap::asr(o.vx, 1);
    weapon.vy = weapon_vy;
    weapon.ay = weapon_gravity;
    weapon.count = WEAPON_LIFE;
    weapon.mapping = weapon_mapping;
    weapon.art_word = wrap::signed16(ctx.base(GRAPHICS));
    weapon.facing = o.facing;
    ctx.effects.push_back(weapon);
}

bool Kusarigama::throw_chain(ctx::Ctx& ctx, Enemy& o, std::uint16_t spawn_flags) const {
    // Cleared first, so a refused shot leaves no chain recorded.
    o.work[4] = 0;
    const bool right = o.facing == 1;
    Projectile chain = Projectile::enemy_shot();
    chain.look = play::objects::Look{};
    chain.owner = ctx.current;
    // The start offset is mirrored by facing, and the height offset is picked by bit 0 of the
    // spawn flags.
    chain.x = wrap::add32(o.x, right ? chain_dx : wrap::neg32(chain_dx));
    chain.y = wrap::add32(o.y, chain_dy[spawn_flags & 1u]);
    // It ends when it comes back within 8 pixels of where it started.
    chain.target_x = chain.x;
    // Speed and acceleration are mirrored together by facing, so their relation holds in both
    // directions.
    chain.vx = right ? chain_vx : wrap::neg32(chain_vx);
    chain.ax = right ? chain_ax : wrap::neg32(chain_ax);
    // Facing 1 takes record 0, and facing 0 takes record 1.
    const ChainFrames& frames = chain_frames[(o.facing ^ 1u) & 1u];
    chain.mapping = frames[0].mapping;
    chain.frame_cycle = frames;
    chain.art_word = wrap::signed16(ctx.base(GRAPHICS));
    chain.contact_damage = chain_damage;
    chain.pass_through = 1;
    chain.lifetime = 0xFFFF;
    // When shoot_capped refuses the shot, work[4] stays 0 and no sound plays.
    if (!ctx.shoot_capped(std::move(chain), 8)) return false;
    o.work[4] = 1;
    ctx.visible_sound(o.x, o.y, chain_sound);
    return true;
}

void Kusarigama::slash(std::uint16_t mapping, std::uint8_t damage, ctx::Ctx& ctx, const Enemy& o) const {
    Projectile cut = Projectile::enemy_shot();
    cut.x = o.x;
    // The cut starts 32 pixels above o.y, and its step_x of 8 points the way it faces.
    cut.y = wrap::add32(o.y, -32);
    cut.step_x = o.facing == 1 ? 8 : -8;
    cut.mapping = mapping;
    cut.contact_damage = damage;
    cut.pass_through = 1;
    cut.lifetime = SLASH_LIFE;
    ctx.shoot_capped(std::move(cut), 8);
}

}  // namespace enemies::round2::kusarigama
