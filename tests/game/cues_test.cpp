/*
 * Tests the game's queue of sound bytes. extend_cues keeps at most CUE_LIMIT effect bytes and
 * drops the oldest. A music byte goes to pending_music and current_music instead, unless it is
 * already the current music. While a death is running without LOSE_LIFE, most effects are dropped.
 * cue and sound_communication turn event numbers, and the driver's resume byte, into queue entries
 * by reading the ROM. take_audio hands over the pending music before the cues and leaves both
 * empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/game.hpp"
#include "sound/sound_events.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every test starts from this game with its queue drained, so it sees only the bytes it adds
// itself.
game::Game quiet_game() {
    game::Game g = support::fresh_game();
    g.take_audio();  // the stage's music
    return g;
}

TEST(GameCues, QueueKeepsTheLatest256AndNeverQueuesMusic) {
    game::Game g = quiet_game();
    // The loop pushes 257 bytes cycling through 16 values, one more than the limit. The first
    // byte, 0xA0, falls out, so 0xA1 is at the front. At i = 256, 256 % 16 is 0, so 0xA0 is at the
    // back.
    for (int i = 0; i < 257; ++i) g.extend_cues(static_cast<std::uint8_t>(0xA0 + i % 16));
    ASSERT_EQ(g.cues.size(), game::CUE_LIMIT);
    EXPECT_EQ(g.cues.front(), 0xA1);  // the first was dropped
    EXPECT_EQ(g.cues.back(), 0xA0);

    game::Game m = quiet_game();
    const std::uint8_t current = m.current_music;
    m.extend_cues(current);
    EXPECT_TRUE(m.cues.empty());
    EXPECT_FALSE(m.pending_music);  // the playing music is not restarted
    // Picks a music byte that differs from the current one, so the switch can be seen.
    const std::uint8_t other = current == 0x85 ? 0x86 : 0x85;
    m.extend_cues(Bytes{0xA1, other, 0xA2});
    EXPECT_EQ(m.cues, (Bytes{0xA1, 0xA2}));
    EXPECT_EQ(m.current_music, other);
    EXPECT_EQ(m.pending_music, other);
    // The music byte comes before the effects. A second take finds nothing, because the first one
    // emptied both.
    EXPECT_EQ(m.take_audio(), (Bytes{other, 0xA1, 0xA2}));
    EXPECT_TRUE(m.take_audio().empty());
}

TEST(GameCues, DyingQuietlyDropsEffectsUntilTheLifeIsLost) {
    game::Game g = quiet_game();
    g.death = death::Death{41, 0};
    const std::uint8_t music = g.current_music == 0x81 ? 0x82 : 0x81;
    // Of the six effects only 0xD9 and 0xFC stay queued during the death, while the music byte
    // still becomes pending.
    g.extend_cues(Bytes{0xA0, 0xD8, 0xD9, 0xDA, 0xFB, 0xFC, music});
    EXPECT_EQ(g.cues, (Bytes{0xD9, 0xFC}));
    EXPECT_EQ(g.pending_music, music);
    // Once the life is lost, effects queue normally again.
    g.flags |= game::LOSE_LIFE;
    g.extend_cues(0xA0);
    EXPECT_EQ(g.cues.back(), 0xA0);
}

TEST(GameCues, EventsAndTheDriversResumeByte) {
    game::Game g = quiet_game();
    g.cue(14);  // effects row 0
    ASSERT_EQ(g.cues.size(), 1u);
    EXPECT_EQ(g.cues[0], g.rom->at(sound_events::EFFECT_ROWS));
    g.cue(200);  // no such event: nothing
    EXPECT_EQ(g.cues.size(), 1u);

    // sound_communication(3) asks for the ROM's resume byte as music, but only when it differs
    // from current_music. Code 0 asks for nothing.
    const std::uint8_t resume = g.rom->at(game::RESUME_MUSIC);
    g.sound_communication(0);
    EXPECT_FALSE(g.pending_music);
    g.current_music = static_cast<std::uint8_t>(resume + 1);
    g.sound_communication(3);
    EXPECT_EQ(g.pending_music, resume);
    EXPECT_EQ(g.current_music, resume);
    g.pending_music.reset();
    g.sound_communication(3);  // already the current music
    EXPECT_FALSE(g.pending_music);
}

}  // namespace
