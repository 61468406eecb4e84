// The per-kind effect update: start delays, frame lists, bouncing debris,
// leaves, sparks, the ambient drips' life cycle, the forest props and the
// round-6 particles, then the motion and the view flag of every effect.

#include "enemies/ctx.hpp"

#include <algorithm>

#include "base/wrap.hpp"
#include "enemies/idioms.hpp"

namespace enemies::ctx {

namespace {

using play::objects::Effect;

// What follows a kind's step.
enum class Then : std::uint8_t {
    // Motion, then the view flag.
    Move,
    // Motion while the effect is still alive, then the view flag.
    DripMove,
    // The view flag alone.
    View,
    // Nothing more this tick.
    Stop,
};

// This is the hide_mask bit that view sets for an effect 256 or more pixels from the view centre.
// tumble and drip read it as the previous tick left it.
constexpr std::uint16_t OFF_VIEW = 0x0080;

// Removal only clears alive; update_effects erases such effects after the whole pass, so the
// vector is not reshaped while it is iterated.
void remove(Effect& e) { e.alive = 0; }

std::uint16_t art(const Effect& e) { return static_cast<std::uint16_t>(e.art_word); }
// The art word is stored sign-extended; art reads back its low 16 bits, and set_art keeps only the
// low 16 bits of what it is given.
void set_art(Effect& e, std::uint32_t word) { e.art_word = wrap::signed16(static_cast<std::uint16_t>(word)); }

// Entry i of the list becomes the mapping; past its end the effect goes.
void frame(Effect& e, const std::vector<std::uint16_t>& list, std::size_t i) {
    if (i < list.size())
        e.mapping = list[i];
    else
        remove(e);
}

// The first entry whose limit is at least t.
template <class Frames>
void limited_frame(Effect& e, const Frames& list, std::uint32_t t) {
    // With limits 3 then 7, t = 5 skips the first entry and takes the second; t = 8 finds none and
    // removes the effect.
    const auto it = std::ranges::find_if(list, [t](const auto& f) { return f.limit >= t; });
    if (it == list.end())
        remove(e);
    else
        e.mapping = it->mapping;
}

void motion(Effect& e) {
    // Velocity takes the acceleration first, so the new speed already moves the effect this tick.
    e.vx = play::objects::accelerate(e.vx, e.ax);
    e.vy = play::objects::accelerate(e.vy, e.ay);
    play::objects::advance(e.x, e.x_fraction, e.vx);
    play::objects::advance(e.y, e.y_fraction, e.vy);
}

class Stepper {
public:
    Stepper(Ctx& ctx, const game::terrain::Terrain& terrain, std::vector<Effect>& born)
        : ctx_(ctx), s_(ctx.shared), terrain_(terrain), born_(born) {}

    void step(Effect& e) {
        switch (e.kind) {
        // These kinds also get no delay countdown, no tick count and no view flag from this pass.
        case 13: case 25: case 26: case 27: case 28: case 37: return;  // their owners move them
        default: break;
        }
        // A delay of N holds the effect for N-1 ticks without counting them, and the tick it
        // reaches 0 is its first active one; a delay of 1 starts at once.
        if (e.delay != 0 && --e.delay != 0) return;
        // ticks stops at 0xFFFF instead of wrapping back to 0.
        if (e.ticks != 0xFFFF) ++e.ticks;
        switch (kind_step(e, e.ticks)) {
        case Then::Move: motion(e); view(e); break;
        case Then::DripMove:
            // DripMove skips motion for a drip that its own step has just removed.
            if (e.alive != 0) motion(e);
            view(e);
            break;
        case Then::View: view(e); break;
        case Then::Stop: break;
        }
    }

private:
    // Indexes wrap at 1024, and cosine reads 256 entries ahead of sine.
    std::int32_t sine(std::uint32_t k) const { return s_.sine.values[k & 1023]; }
    std::int32_t cosine(std::uint32_t k) const { return sine(k + 256); }

    void view(Effect& e) const {
        // The view centre is the camera plus (160, 112). With camera_x 0, x = 416 gives dx 256 and
        // is flagged; x = 415 is not.
        const std::int64_t dx = std::int64_t{e.x} - (std::int64_t{ctx_.camera_x} + 160);
        const std::int64_t dy = std::int64_t{e.y} - (std::int64_t{ctx_.camera_y} + 112);
        if (dx <= -256 || dx >= 256 || dy <= -256 || dy >= 256)
            e.hide_mask |= OFF_VIEW;
        else
            e.hide_mask &= static_cast<std::uint16_t>(~OFF_VIEW);
    }

    Then kind_step(Effect& e, std::uint32_t t) {
        switch (e.kind) {
        // ticks is already incremented, so the first active tick has t = 1 and shows entry 0; with
        // four impact frames the effect goes on tick 5.
        case 0: case 8: frame(e, s_.impact_frames, t - 1); return Then::Move;
        // Kind 1 advances one frame every frame_divisor ticks, or every 2 when that is 0: a
        // divisor of 3 shows entry 0 on ticks 1-3 and entry 1 on ticks 4-6.
        case 1: frame(e, s_.explosion_frames, (t - 1) / (e.frame_divisor == 0 ? 2u : e.frame_divisor)); return Then::Move;
        case 2: frame(e, s_.blast_frames, (t - 1) / 2); return Then::Move;
        case 3:
            e.facing ^= 1;  // it flickers
            frame(e, s_.fragment_frames, (t - 1) / 3);
            return Then::Move;
        case 4: tumble(e, t); return Then::Move;
        case 5: frame(e, s_.spark_frames, t - 1); return Then::Move;
        case 6: frame(e, s_.big_spark_frames, t - 1); return Then::Move;
        case 7: frame(e, s_.extra_frames, t - 1); return Then::Move;
        case 9: leaf(e, t); return Then::Move;
        case 10: frame(e, s_.poof_frames, (t - 1) / 8); return Then::Move;
        case 11: limited_frame(e, s_.sparkle_frames, t); return Then::Move;
        case 12: bounce(e); return Then::Move;
        case 14: case 15: case 16: {
            // Kinds 14 to 16 defer to the karura rules, which are handed the shared random word;
            // their answer decides both the mapping and removal.
            const auto answer = s_.karura_rules.update(e, terrain_, ctx_.random);
            if (answer.keep)
                e.mapping = answer.mapping;
            else
                remove(e);
            return Then::Move;
        }
        case 17: limited_frame(e, s_.pair_frames, t - 1); return Then::Move;
        // Drip kinds return their own Then, which can end the tick before motion and view.
        case 18: case 20: case 21: case 22: case 23: case 24: return drip(e, t);
        case 19: sway(e); return Then::Move;
        case 29:
            set_art(e, art(e) ^ 0x4000u);  // alternating colour lines
            e.count = minus_one(e.count);
            if (e.count < 0) remove(e);
            return Then::Move;
        case 30:
            // A false answer from the boulder rule removes the effect; any pieces it adds go into
            // born and first step next tick.
            if (!s_.props.boulder(e, terrain_, ctx_.random, born_)) remove(e);
            return Then::Move;
        case 31:
            e.count = minus_one(e.count);
            // The piece mapping alternates with the parity of count: b on even, a on odd.
            e.mapping = (e.count & 1) == 0 ? s_.props.piece_mapping_b : s_.props.piece_mapping_a;
            if (e.count <= 0) remove(e);
            return Then::Move;
        case 32:
            // The gate rule sees the player's position and may add to the signal list.
            s_.props.gate(e, ctx_.mappings, ctx_.player_x, ctx_.player_y, ctx_.signals);
            return Then::Move;
        case 33: case 34: spiral(e, t); return Then::Move;
        case 36: flicker(e); return Then::Move;
        case 38: timed(e, t); return Then::Move;
        default: return Then::Move;
        }
    }

    // Tumbling debris: the flip bits change every 8 ticks; it bounces back
    // at three quarters of its speed until its bounces run out, then falls
    // through and goes once it is far outside the view.
    void tumble(Effect& e, std::uint32_t t) const {
        // Bits 11 and 12 of the art word take one of four flip patterns chosen by (t >> 3) & 3, so
        // the pattern sequence repeats every 32 ticks.
        set_art(e, (art(e) & ~0x1800u) | s_.flip_patterns[(t >> 3) & 3]);
        if (e.stage != 0) {
            // Once it is falling through, the only way it goes is by being flagged off view on the
            // previous tick.
            if (e.hide_mask & OFF_VIEW) remove(e);
            return;
        }
        if (!terrain_.solid_at(e.x, e.y)) return;
        e.count = minus_one(e.count);
        if (e.count < 0) {
            e.stage = 1;
            return;
        }
        // This snaps y down to a multiple of 16 before the bounce: 0x123 becomes 0x120.
        e.y &= ~0xF;
        const std::int32_t up = wrap::neg32(e.vy);
        // The reversed speed is halved plus quartered: vy 400 gives up = -400, then -200 + -100 =
        // -300.
        e.vy = wrap::add32(wrap::asr(up, 1), wrap::asr(up, 2));
    }

    // A leaf shakes in place eight times, then swings down.
    void leaf(Effect& e, std::uint32_t t) const {
        if (e.stage == 0) {
            if ((t & 7) != 0) return;
            // The shake walks leaf_steps backwards: count 0 takes entry 3 and count 1 takes entry
            // 2.
            e.x = wrap::add32(e.x, s_.leaf_steps[3 - (static_cast<std::uint32_t>(e.count) & 3)]);
            e.count = wrap::add32(e.count, 1);
            if (e.count == 8) {
                e.stage = 1;
                e.param = 3;
                e.count = s_.leaf_life + 1;
                e.ay = static_cast<std::int32_t>(s_.leaf_gravity);
            }
            return;
        }
        e.param = wrap::add16(e.param, 16);
        const std::int32_t c = cosine(e.param);
        // Horizontal speed is the cosine times about 8.5: c = 100 gives 800 + 2 * 25 = 850.
        e.vx = 8 * c + 2 * wrap::asr(c, 2);
        e.facing = static_cast<std::uint8_t>(e.vx < 0);
        e.count = minus_one(e.count);
        if (e.count < 0) remove(e);
    }

    // A piece bounces at half its speed on landing while `stage` counts
    // down, and goes at the landing that ends it.
    void bounce(Effect& e) const {
        // Only a piece moving down or resting on solid ground counts as landing, and only while
        // stage is non-zero; at stage 0 it passes through the ground.
        if (e.stage != 0 && e.vy >= 0 && terrain_.solid_at(e.x, e.y)) {
            if (--e.stage == 0) {
                remove(e);
            } else {
                e.y &= ~0xF;
                // The speed is reversed at half: vy 300 becomes -150.
                e.vy = -wrap::asr(e.vy, 1);
            }
        }
        e.count = minus_one(e.count);
        // count runs out independently of the bounces and also removes the piece.
        if (e.count < 0) remove(e);
    }

    void sway(Effect& e) const {
        // param wraps at 128, but the masked index repeats every 64 steps, so the swing repeats
        // every 64 ticks; the +256 starts it that many entries along.
        const std::int32_t c = s_.sine.values[(16u * e.param + 256u) & 0x3F0u];
        // The offset is c * 4.25 * 40 >> 16, roughly c * 170 / 65536 pixels from origin_x.
        const std::int64_t swing = std::int64_t{4 * c + wrap::asr(c, 2)} * 40;
        e.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{e.origin_x} + (swing >> 16)));
        e.param = static_cast<std::uint16_t>((e.param + 1u) & 0x7Fu);
        // The effect goes once it is more than 200 pixels below the camera's top.
        if (std::int64_t{e.y} > std::int64_t{ctx_.camera_y} + 200) remove(e);
    }

    // Kinds 33 and 34 turn around their origin at `stage` per tick while the
    // radius shrinks with `count`.
    void spiral(Effect& e, std::uint32_t t) const {
        // The first active tick only places the effect; turning and shrinking start on tick 2.
        if (t >= 2) {
            e.param = wrap::add16(e.param, e.stage);
            const std::int32_t before = e.count;
            e.count = minus_one(e.count);
            // The mapping steps back by one whenever count, before this step, was a multiple of 8.
            if ((static_cast<std::uint32_t>(before) & 7) == 0) e.mapping = wrap::add16(e.mapping, -1);
        }
        // The radius is 4 * (count + 8): count 24 gives 128 and count 0 gives 32.
        const std::int64_t r = 4 * (std::int64_t{e.count} + 8);
        const std::int64_t s = sine(e.param);
        // The cosine term is scaled by 17/16 and cut to 16 bits, which makes the path slightly
        // wider than it is tall.
        const std::int64_t c = static_cast<std::int16_t>(static_cast<std::uint16_t>((17 * cosine(e.param)) >> 4));
        e.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{e.origin_x} + ((c * r) >> 16)));
        e.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{e.origin_y} + ((r * s) >> 16)));
        if (e.count < 1) remove(e);
    }

    void flicker(Effect& e) const {
        // On even counts the four-step phase advances; its bit 0 becomes facing and its bit 1
        // becomes art bit 12.
        if ((static_cast<std::uint32_t>(e.count) & 1) == 0) {
            e.param = static_cast<std::uint16_t>((e.param + 1u) & 3u);
            e.facing = static_cast<std::uint8_t>(e.param & 1);
            set_art(e, (art(e) & ~0x1000u) | ((e.param >> 1) & 1u) << 12);
        }
        e.count = minus_one(e.count);
        if (e.count < 1) {
            // When count runs out it reloads from frame_divisor, at least 1, steps stage down once
            // and advances the mapping; stage 0 removes the effect.
            e.count = std::max<std::int32_t>(e.frame_divisor, 1);
            if (e.stage != 0) --e.stage;
            e.mapping = wrap::add16(e.mapping, 1);
        }
        if (e.stage == 0) remove(e);
    }

    void timed(Effect& e, std::uint32_t t) const {
        // The frame clock is t shifted by the low word of count, so count 10 starts the sequence
        // 10 ticks in; the sum wraps at 16 bits.
        const auto u = static_cast<std::uint16_t>(t + (static_cast<std::uint32_t>(e.count) & 0xFFFF) - 1);
        if (e.stage != 0) {
            limited_frame(e, s_.sparkle_frames, u);
            return;
        }
        const auto it = std::ranges::find_if(s_.timed_frames, [u](const shared::TimedFrame& f) { return f.limit >= u; });
        if (it == s_.timed_frames.end()) {
            remove(e);
            return;
        }
        e.mapping = it->mapping;
        // Timed frames always set bit 15 of the art word.
        set_art(e, it->attribute | 0x8000u);
    }

    // The ambient drips after their creation: a drip far outside the view
    // since the last tick goes at once.
    Then drip(Effect& e, std::uint32_t t) const {
        const play::ambient::Rules& rules = s_.ambient;
        // Every drip goes once it is flagged off view, except kind 20 while it still hangs at
        // stage 0.
        if ((e.kind != 20 || e.stage != 0) && (e.hide_mask & OFF_VIEW)) {
            remove(e);
            return Then::Stop;
        }
        switch (e.kind) {
        case 18:
            // Kind 18 flips facing every 4 ticks and art bit 12 every 8 ticks, and keeps art bit
            // 11 cleared.
            e.facing = static_cast<std::uint8_t>((t >> 2) & 1);
            set_art(e, (art(e) & ~0x1800u) | ((t >> 3) & 1) << 12);
            return Then::DripMove;
        case 20: falling_drip(e, rules); return Then::DripMove;
        case 22: {
            e.count = minus_one(e.count);
            if (e.count < 0) {
                remove(e);
                return Then::View;
            }
            // The column is (count >> 3) & 3, so count 27 gives column 3.
            const std::size_t column = (static_cast<std::uint32_t>(e.count) >> 3) & 3;
            // Its creator keeps the row and column inside the table.
            if (e.stage >= rules.frame_table.size() || column >= rules.frame_table[e.stage].size()) {
                remove(e);
                return Then::View;
            }
            const play::ambient::Art& a = rules.frame_table[e.stage][column];
            e.mapping = a.mapping;
            // Bit 11 of the table's attribute becomes facing instead of staying in the art word.
            set_art(e, a.attribute & ~0x0800u);
            e.facing = static_cast<std::uint8_t>((a.attribute >> 11) & 1);
            return Then::View;
        }
        case 23: {
            e.count = minus_one(e.count);
            if (e.count < 0) {
                remove(e);
                return Then::DripMove;
            }
            // The splash frame is (count >> 3) & 3, so count 17 gives frame 2.
            const play::ambient::SplashFrame& f = rules.splash_frames[(static_cast<std::uint32_t>(e.count) >> 3) & 3];
            const std::uint16_t previous = art(e);
            e.mapping = f.mapping;
            // The frame's low 11 bits are ORed into the previous word with its bit 11 cleared.
            // That old bit 11 is ORed into facing, and priority is the frame's high flag XOR the
            // old bit 15.
            set_art(e, (previous & ~0x0800u) | (f.attribute & 0x07FFu));
            e.facing |= static_cast<std::uint8_t>((previous >> 11) & 1);
            e.priority = static_cast<std::uint8_t>(f.high ^ (previous >> 15));
            return Then::DripMove;
        }
        case 24: {
            e.count = minus_one(e.count);
            if (e.count < 0) {
                remove(e);
                return Then::DripMove;
            }
            // The particle frame is (count >> 2) & 7, so count 13 gives frame 3.
            const play::ambient::Frame& f = rules.particle_frames[(static_cast<std::uint32_t>(e.count) >> 2) & 7];
            e.mapping = f.mapping;
            // Priority is set when the frame's high flag differs from the effect's mark.
            e.priority = static_cast<std::uint8_t>(f.high != e.mark);
            return Then::DripMove;
        }
        default: return Then::DripMove;  // 21
        }
    }

    // Kind 20 leaves the ceiling, falls, lands in a splash and fades.
    void falling_drip(Effect& e, const play::ambient::Rules& rules) const {
        if (e.stage == 0) {
            // Stage 0 moves down 8 pixels a tick directly while drip_bytes is non-zero for the
            // material just below; a zero byte starts a free fall with acceleration drift_c.
            e.y = wrap::add32(e.y, 8);
            if (rules.drip_bytes[terrain_.material_at(e.x, wrap::add32(e.y, 1)) & 0xF] != 0) return;
            set_art(e, rules.drip2_words[0]);
            e.ay = rules.drift_c;
            e.stage = 1;
        }
        if (e.stage == 1) {
            // Stage 1 falls under motion until drip_bytes is non-zero at its own point, then
            // settles 4 pixels above that 16-pixel cell's top and stops.
            if (rules.drip_bytes[terrain_.material_at(e.x, e.y) & 0xF] == 0) return;
            e.y = wrap::add32(e.y & ~0xF, -4);
            set_art(e, rules.drip2_words[1]);
            e.ay = 0;
            e.vy = 0;
            e.stage = 2;
            e.count = rules.drift_a;
        }
        // Stages fall through within one tick, so the landing tick already counts drift_a down
        // once.
        if (e.stage == 2) {
            e.count = minus_one(e.count);
            if (e.count >= 0) return;
            set_art(e, rules.drip2_words[2]);
            e.count = rules.drift_b;
            e.stage = 3;
        }
        // Stage 3 counts drift_b down and removes the drip; it is also reached in the same tick
        // stage 2 ends.
        e.count = minus_one(e.count);
        if (e.count < 0) remove(e);
    }

    Ctx& ctx_;
    const shared::Shared& s_;
    const game::terrain::Terrain& terrain_;
    std::vector<Effect>& born_;
};

}  // namespace

void Ctx::update_effects(const game::terrain::Terrain& terrain) {
    // Boulder pieces, moved from the next tick on.
    std::vector<Effect> born;
    Stepper stepper(*this, terrain, born);
    for (Effect& e : effects) stepper.step(e);
    // Erasing after the pass lets an effect removed early keep its slot while the others step.
    std::erase_if(effects, [](const Effect& e) { return e.alive == 0; });
    // Born pieces join at the end, after the surviving effects.
    effects.insert(effects.end(), born.begin(), born.end());
}

}  // namespace enemies::ctx
