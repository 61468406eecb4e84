#include "bosses/boss5/parts.hpp"

#include "base/try.hpp"

namespace bosses::boss5::parts {

namespace {

constexpr std::uint16_t TERMINATOR = 0xFFFF;

}  // namespace

Result<FrameList> timed(rom::Image image, std::uint32_t address) {
    FrameList out;
    for (std::size_t k = 0;; ++k) {
        const std::size_t at = address + 4 * k;
        const std::uint16_t key = TRY(rom::word(image, at));
        if (key == TERMINATOR) return out;
        const std::uint16_t mapping = TRY(rom::word(image, at + 2));
        if (k == MAX_TIMED_PAIRS) return fail("unterminated animation list");
        out.push_back(Frame{key, mapping});
    }
}

Result<MechPart> MechPart::load(rom::Image image) {
    MechPart m;
    for (std::size_t k = 0; k < m.sweep_frames.size(); ++k) {
        m.sweep_frames[k].key = TRY(rom::word(image, SWEEP_FRAMES + 4 * k));
        m.sweep_frames[k].mapping = TRY(rom::word(image, SWEEP_FRAMES + 4 * k + 2));
    }
    m.idle_mapping = TRY(rom::word(image, IDLE_MAPPING));
    m.charge_frames = TRY(timed(image, CHARGE_FRAMES));
    m.phase_frames = TRY(timed(image, PHASE_FRAMES));
    m.beam_frames = TRY(timed(image, BEAM_FRAMES));
    m.sweep_sound = TRY(rom::byte(image, SWEEP_SOUND));
    m.phase_sound = TRY(rom::byte(image, PHASE_SOUND));
    for (std::size_t k = 0; k < m.launch_points.size(); ++k) {
        LaunchPoint& p = m.launch_points[k];
        p.dx = TRY(rom::signed_word(image, LAUNCH_POINTS[k] + 2u));
        p.delay = TRY(rom::word(image, LAUNCH_POINTS[k]));
        p.dy = TRY(rom::signed_word(image, LAUNCH_POINTS[k] + 4u));
    }
    m.slopes = TRY(bosses::slopes(image));
    m.half_turn = TRY(bosses::half_turn(image));
    m.launch_sound = TRY(rom::byte(image, LAUNCH_SOUND));
    for (std::size_t k = 0; k < m.turn_words.size(); ++k) m.turn_words[k] = TRY(rom::word(image, TURN_WORDS[k]));
    m.beam_flags = TRY(rom::word(image, BEAM_FLAGS));
    m.shot_flags = TRY(rom::word(image, SHOT_FLAGS));
    return m;
}

std::string MechPart::label(std::uint16_t) const { return "Enemy7C $30FAC (Boss5 parts)"; }

// The parts act on their parent's commands once the round-5 boss is ported;
// until then they stay where they were spawned.
void MechPart::update(enemies::ctx::Ctx&, combat::objects::Enemy&, const combat::spawns::Spawn&,
                      const game::terrain::Terrain&) const {}

}  // namespace bosses::boss5::parts
