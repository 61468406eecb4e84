// Play driven by input tapes as a user runs it: the trace, pausing, the frame
// width, determinism and bad traces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <sstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "play/spawns.hpp"
#include "game/game.hpp"
#include "input/input.hpp"
#include "sound/sound.hpp"
#include "support/cart/addresses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/cart/presets/game.hpp"
#include "support/cart/presets/sound.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

struct TapeRun {
    support::TempDir dir;
    std::string rom = (dir / "game.bin").string();

    explicit TapeRun(const std::vector<std::uint8_t>& image = support::game_image()) {
        support::write_file(rom, std::string(image.begin(), image.end()));
    }

    support::RunResult play(const std::string& tape_text, std::vector<std::string> extra, const std::string& name = "t") const {
        const std::string tape = (dir / (name + ".tape")).string();
        support::write_file(tape, tape_text);
        std::vector<std::string> args{"--headless", "--play", "--rom", rom, "--input-script", tape};
        args.insert(args.end(), extra.begin(), extra.end());
        return support::run_native(args);
    }
    std::string trace(const std::string& name) const { return (dir / (name + ".csv")).string(); }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Everything after the tick number.
std::string columns(const std::string& row) { return row.substr(row.find(',')); }

// The trace's rows after its header, each split into its columns.
std::vector<std::vector<std::string>> rows_of(const std::string& trace) {
    std::vector<std::vector<std::string>> out;
    const auto text = lines(support::read_file(trace));
    for (std::size_t i = 1; i < text.size(); ++i) {
        std::vector<std::string> fields;
        std::istringstream in(text[i]);
        for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
        out.push_back(fields);
    }
    return out;
}

enum Column : std::size_t { TICK, PART, X, Y, COMPLETE = 8, ROUND, SUBSTAGE, HEALTH, SCORE, LIVES };

// The values a column takes, each run of equal values once.
std::vector<std::string> changes(const std::vector<std::vector<std::string>>& rows, Column c) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        if (out.empty() || out.back() != r.at(c)) out.push_back(r.at(c));
    return out;
}

// The game the executable plays, run in-process on the same tape, for what
// the trace does not show (shurikens, shots, enemies, sound cues). Each tick
// checks the trace row the executable wrote for it against the game's values,
// so what the test reads here is what the executable played.
struct Replay {
    game::Game game;
    input::Tape tape;
    std::uint64_t t = 0;

    Replay(const std::vector<std::uint8_t>& image, const std::string& text)
        : game(load(image)), tape(parse(text)) {}

    static game::Game load(const std::vector<std::uint8_t>& image) {
        auto g = game::Game::load_stage(image, stage::id::StageId{1, 1, 0});
        if (!g) throw std::runtime_error(g.error());
        return std::move(*g);
    }
    static input::Tape parse(const std::string& text) {
        auto tape = input::parse_tape(text);
        if (!tape) throw std::runtime_error(tape.error());
        return std::move(*tape);
    }

    // The next tick, its sound bytes, and its row compared.
    std::vector<std::uint8_t> tick(const std::vector<std::string>& row) {
        static_cast<void>(game.tick(tape.at(t)));
        EXPECT_EQ(row.at(TICK), std::to_string(t));
        EXPECT_EQ(row.at(X), std::to_string(game.player.x)) << t;
        EXPECT_EQ(row.at(Y), std::to_string(game.player.y)) << t;
        EXPECT_EQ(row.at(HEALTH), std::to_string(game.combat.status.health)) << t;
        EXPECT_EQ(row.at(SCORE), std::to_string(game.combat.status.stage_score)) << t;
        EXPECT_EQ(row.at(LIVES), std::to_string(game.combat.status.lives)) << t;
        ++t;
        return game.take_audio();
    }
};

// The player's shots in flight.
std::vector<play::objects::Projectile> player_shots(const game::Game& g) {
    std::vector<play::objects::Projectile> out;
    for (const auto& p : g.combat.lists.projectiles)
        if (p.hostile == 0) out.push_back(p);
    return out;
}

// `count` presses of `buttons`, one every 30 ticks.
std::string presses(const std::string& buttons, int count) {
    std::string tape;
    for (int i = 0; i < count; ++i) tape += "0 * 29\n" + buttons + "\n";
    return tape;
}

TEST(TickCommandLine, AJumpMovesTheTraceAndEveryRowIsFilled) {
    const TapeRun run;
    const auto r = run.play("0 * 40\n0x10 * 20\n0 * 20\n", {"--trace", run.trace("jump")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(support::read_file(run.trace("jump")));
    ASSERT_EQ(rows.size(), 81u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].find(",,"), std::string::npos) << rows[i];
        EXPECT_EQ(rows[i].rfind(std::to_string(i - 1) + ",", 0), 0u);
    }
    // The y column moves while the jump is held.
    const auto y_at = [&](std::size_t row) {
        std::vector<std::string> fields;
        std::istringstream in(rows[row]);
        for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
        return fields.at(3);
    };
    EXPECT_NE(y_at(41), y_at(50));
}

TEST(TickCommandLine, APauseHoldsEveryColumnButTheTick) {
    const TapeRun run(support::preset_image("game-screens"));
    const auto r = run.play("0 * 30\n0x40\n0 * 20\n", {"--trace", run.trace("pause")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("mode=Pause"), std::string::npos) << r.out;
    const auto rows = lines(support::read_file(run.trace("pause")));
    ASSERT_EQ(rows.size(), 52u);
    for (std::size_t i = 33; i < rows.size(); ++i) EXPECT_EQ(columns(rows[i]), columns(rows[32]));
}

TEST(TickCommandLine, TheFrameWidthDoesNotChangePlayAndRunsRepeat) {
    const TapeRun run;
    const std::string tape = "0x02 * 60\n0x12 * 30\n0x22\n0x02 * 100\n";
    const auto narrow = run.play(tape, {"--trace", run.trace("narrow")});
    const auto again = run.play(tape, {"--trace", run.trace("again")});
    const auto wide = run.play(tape, {"--widescreen", "--trace", run.trace("wide")});
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    ASSERT_EQ(wide.status, 0) << wide.err;
    EXPECT_EQ(narrow.out, again.out);
    EXPECT_EQ(support::read_file(run.trace("narrow")), support::read_file(run.trace("again")));
    EXPECT_EQ(support::read_file(run.trace("narrow")), support::read_file(run.trace("wide")));
}

TEST(TickCommandLine, ADoorPartLeadsThroughItsDoorToTheNextPart) {
    const TapeRun run(support::without_enemies(support::game_image(), {{1, 2, 1}, {1, 2, 2}}));
    const auto r = run.play("0x02 * 900\n", {"--round", "1", "--substage", "2", "--part", "1", "--trace", run.trace("door")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("round=1-2 part=2 "), std::string::npos) << r.out;
    const auto rows = rows_of(run.trace("door"));
    EXPECT_EQ(changes(rows, PART), (std::vector<std::string>{"1", "2"}));
    // The exit door and the fade after it hold the player where it reached
    // the exit, Right held all the while.
    std::size_t entered = 0;
    while (entered < rows.size() && rows[entered][PART] == "1") ++entered;
    ASSERT_GT(entered, 160u);
    ASSERT_LT(entered, rows.size());
    for (std::size_t i = entered - 150; i < entered; ++i) EXPECT_EQ(rows[i][X], rows[entered - 1][X]) << i;
    EXPECT_NE(rows.back()[X], rows[entered][X]) << "the walk goes on in the next part";
}

TEST(TickCommandLine, FallingWithNoLifeLeftEndsInGameOverAndStartContinues) {
    const TapeRun run;
    // A part without a floor: the player falls out of the picture every life;
    // Attack ends each death's wait.
    const std::vector<std::string> stage{"--round", "1", "--substage", "2", "--part", "0"};
    auto args = stage;
    args.insert(args.end(), {"--trace", run.trace("over")});
    const auto over = run.play(presses("0x20", 27), args, "over");
    ASSERT_EQ(over.status, 0) << over.err;
    EXPECT_NE(over.out.find("mode=GameOver"), std::string::npos) << over.out;
    const auto rows = rows_of(run.trace("over"));
    EXPECT_EQ(changes(rows, LIVES), (std::vector<std::string>{"3", "2", "1", "0"}));
    // The game stands still behind the game-over screen.
    for (std::size_t i = rows.size() - 30; i < rows.size(); ++i)
        EXPECT_EQ(std::vector(rows[i].begin() + 1, rows[i].end()), std::vector(rows.back().begin() + 1, rows.back().end()));

    args = stage;
    args.insert(args.end(), {"--trace", run.trace("continue")});
    // The prompt fades in, Start continues; a second Start skips the round card.
    const auto continued = run.play(presses("0x20", 27) + "0 * 30\n0x40\n0 * 30\n0x40\n0 * 80\n", args, "continue");
    ASSERT_EQ(continued.status, 0) << continued.err;
    EXPECT_NE(continued.out.find("round=1-2 part=0 "), std::string::npos) << continued.out;
    EXPECT_NE(continued.out.find("mode=Game\n"), std::string::npos) << continued.out;
    const auto after = rows_of(run.trace("continue"));
    EXPECT_EQ(after.back()[LIVES], "3");
    EXPECT_NE(after.back()[HEALTH], "0");
}

TEST(TickCommandLine, ClearingASubstageGoesOnWithTheNextOne) {
    const TapeRun run(support::without_enemies(support::game_image(), {{1, 1, 0}, {1, 1, 1}}));
    const auto r = run.play("0x02 * 600\n", {"--trace", run.trace("substage")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("round=1-2 part=0 "), std::string::npos) << r.out;
    const auto rows = rows_of(run.trace("substage"));
    EXPECT_EQ(changes(rows, PART), (std::vector<std::string>{"0", "1", "0"}));
    EXPECT_EQ(changes(rows, SUBSTAGE), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(changes(rows, COMPLETE), (std::vector<std::string>{"false", "true", "false"}));
}

TEST(TickCommandLine, ClearingARoundsLastSubstageGoesOnWithTheNextRound) {
    // Round 1 with two substages: its second is the last, and its last part's
    // exit clears the round; the next round follows the tally and the card.
    std::vector<std::uint8_t> image = support::game_image();
    const auto record = rom::pointer(image, stage::id::ROUND_TABLE);
    ASSERT_TRUE(record) << record.error();
    support::put_word(image, *record, 2);
    const TapeRun run(support::without_enemies(image, {{1, 2, 2}}));
    const auto r = run.play("0x02 * 600\n", {"--round", "1", "--substage", "2", "--part", "2", "--frames", "2000", "--trace",
                                             run.trace("round")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("round=2-1 part=0 "), std::string::npos) << r.out;
    const auto rows = rows_of(run.trace("round"));
    EXPECT_EQ(changes(rows, ROUND), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(changes(rows, SUBSTAGE), (std::vector<std::string>{"2", "1"}));
}

TEST(TickCommandLine, FramesBeyondTheTapeRunWithoutButtons) {
    const TapeRun run;
    const auto r = run.play("0x02 * 5\n", {"--frames", "30", "--trace", run.trace("long")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ticks=30 "), std::string::npos) << r.out;
    EXPECT_EQ(lines(support::read_file(run.trace("long"))).size(), 31u);
}

// The WAV of a run of `ticks` ticks without input on `image`.
std::string stage_wav(const std::vector<std::uint8_t>& image, std::size_t ticks) {
    const TapeRun run(image);
    const std::string wav = (run.dir / "w.wav").string();
    const auto r = run.play("0 * " + std::to_string(ticks) + "\n", {"--wav", wav});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string bytes = support::read_file(wav);
    EXPECT_EQ(bytes.size(), 44 + ticks * TICK_SAMPLES * 2);
    bytes.resize(44 + ticks * TICK_SAMPLES * 2);
    return bytes;
}

// The image of the stage game whose stage music (1-1 part 0, its enemies
// left out) has one FM track playing `sequence` with a sine voice at `tempo`.
std::vector<std::uint8_t> stage_music_image(const support::sound::Seq& sequence, std::uint8_t tempo = 0) {
    using namespace support::sound;
    const auto music = stage::id::stage_music(support::game_image(), {1, 1, 0});
    EXPECT_TRUE(music) << music.error();
    Sound sound = default_sound();
    Music m;
    m.voices = {sine_voice()};
    m.tempo = tempo;
    m.fm = {{Seq{0xF2}}, {sequence}};
    sound.music[music.value_or(0x81)] = m;
    return support::without_enemies(image_with_presets(sound, {"game"}), {{1, 1, 0}});
}

// Sample i of tick t of a WAV.
int wav_sample(const std::string& bytes, std::size_t t, std::size_t i) {
    const std::size_t at = 44 + 2 * (t * TICK_SAMPLES + i);
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Each tick of a WAV sounding or silent, judged on its second half (after a
// key-off's release), as the runs of equal ticks from the first sound on.
// Every tick must be clearly one or the other.
std::vector<std::size_t> sounding_runs(const std::string& bytes) {
    const std::size_t ticks = (bytes.size() - 44) / (2 * TICK_SAMPLES);
    std::vector<std::size_t> runs;
    bool sounding = false;
    for (std::size_t t = 0; t < ticks; ++t) {
        int peak = 0;
        for (std::size_t i = TICK_SAMPLES / 2; i < TICK_SAMPLES; ++i) peak = std::max(peak, std::abs(wav_sample(bytes, t, i)));
        EXPECT_TRUE(peak > 1000 || peak < 50) << "tick " << t << " peak " << peak;
        const bool now = peak > 1000;
        if (runs.empty() && !now) continue;
        if (runs.empty() || now != sounding) runs.push_back(0);
        ++runs.back();
        sounding = now;
    }
    return runs;
}

// The stage's music keeps its header's tempo in play: a sine note of 2 ticks
// and a rest of 2 ticks, heard tick by tick in the WAV of a run without
// input. A tempo modifier t delays every t-th driver tick of the music, which
// then takes none of a note's time: note and rest last 3 ticks each with
// t = 3 and 4 with t = 2. With t = 1 every tick is delayed and the music
// never reads its first note.
TEST(TickCommandLine, TheStageMusicPlaysAtItsHeadersTempo) {
    using namespace support::sound;
    struct Case {
        std::uint8_t tempo;
        std::size_t run;  // ticks of each note and each rest; 0: silent
    };
    for (const Case c : {Case{0, 2}, Case{3, 3}, Case{2, 4}, Case{1, 0}}) {
        const std::string bytes = stage_wav(stage_music_image(Seq{0xEF, 0x00, A4, 2, 0x80, 2}.jump(2), c.tempo), 120);
        std::vector<std::size_t> runs = sounding_runs(bytes);
        if (c.run == 0) {
            EXPECT_TRUE(runs.empty()) << "tempo 1";
            continue;
        }
        ASSERT_GT(runs.size(), 10u) << "tempo " << int{c.tempo};
        runs.pop_back();  // cut by the end of the run
        EXPECT_EQ(runs, std::vector<std::size_t>(runs.size(), c.run)) << "tempo " << int{c.tempo};
    }
}

// What the stage music's sequence asks of the driver takes effect in play.
// $EB leaves effect $9D (a sine blip of 16 ticks) pending while the music
// rests: it starts on the next tick. $FF $02 3 after a note and a rest of 2
// ticks, read with the note after them: that note keeps its 2 ticks, every
// note and rest after it lasts 6.
TEST(TickCommandLine, ThePendingCommandAndTempoChangeOfTheStageMusicTakeEffect) {
    using namespace support::sound;
    struct Case {
        const char* name;
        Seq sequence;
        std::vector<std::size_t> runs;  // from the first sound
        std::size_t then;               // the length of every run after them, to the end; 0: silence to the end
    };
    Seq tempo_change{0xEF, 0x00, A4, 2, 0x80, 2, 0xFF, 0x02, 0x03};
    const std::size_t top = tempo_change.here();
    tempo_change({A4, 2, 0x80, 2}).jump(top);
    const Case cases[] = {
        {"pending effect", Seq{0xEF, 0x00, A4, 2, 0x80, 2, 0xEB, 0x9D, 0x80, 0x7F}, {2, 3, 16}, 0},
        {"tempo change", tempo_change, {2, 2, 2}, 6},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> runs = sounding_runs(stage_wav(stage_music_image(c.sequence), 100));
        ASSERT_GT(runs.size(), c.runs.size()) << c.name;
        runs.pop_back();  // cut by the end of the run
        std::vector<std::size_t> expected = c.runs;
        if (c.then != 0) {
            ASSERT_GE(runs.size(), c.runs.size() + 8) << c.name;
            expected.resize(runs.size(), c.then);
        }
        EXPECT_EQ(runs, expected) << c.name;
    }
}

// $FF $03 8 3 read with a tied note after a note of 10 ticks: from the tick
// after, the note sounds at half its level (8 steps of the carrier's
// attenuation), and stays there.
TEST(TickCommandLine, AVolumeChangeOfTheStageMusicHalvesItsLevel) {
    using namespace support::sound;
    const std::string bytes =
        stage_wav(stage_music_image(Seq{0xEF, 0x00, A4, 10, 0xFF, 0x03, 0x08, 0x03, 0xE7, A4, 0x7F}), 60);
    const std::size_t ticks = (bytes.size() - 44) / (2 * TICK_SAMPLES);
    std::vector<double> levels;
    for (std::size_t t = 0; t < ticks; ++t) {
        double sum = 0;
        for (std::size_t i = 0; i < TICK_SAMPLES; ++i) sum += std::pow(wav_sample(bytes, t, i), 2.0);
        levels.push_back(std::sqrt(sum / static_cast<double>(TICK_SAMPLES)));
    }
    const auto first = std::ranges::find_if(levels, [](double l) { return l > 1000.0; });
    ASSERT_LT(first + 40, levels.end());
    const double full = first[4];
    // Ticks 5..10 of the first note at full level, 12..40 at half.
    for (std::ptrdiff_t t = 5; t <= 10; ++t) EXPECT_NEAR(first[t - 1] / full, 1.0, 0.02) << t;
    for (std::ptrdiff_t t = 12; t <= 40; ++t) EXPECT_NEAR(first[t - 1] / full, 0.5, 0.02) << t;
}

// The enemy of the part's spawn record `code`.
const play::objects::Enemy* enemy_of(const game::Game& g, std::uint16_t code) {
    for (const auto& e : g.combat.lists.enemies)
        if (e.spawn < g.combat.lists.spawns.size() && g.combat.lists.spawns[e.spawn].code == code) return &e;
    return nullptr;
}

constexpr std::uint16_t KOMUSO = 0x24;

// Walking right for 100 ticks brings the komuso at x 384 into view, 160 px
// ahead: too far for the sword, so Attack throws. The player stands and
// throws again 60 ticks later.
const std::string TWO_THROWS = "0x02 * 100\n0x20\n0 * 59\n0x20\n0 * 60\n";

TEST(TickCommandLine, ThrownShurikensFlyRightAndKillTheKomuso) {
    const TapeRun run;
    const auto r = run.play(TWO_THROWS, {"--trace", run.trace("throw")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = rows_of(run.trace("throw"));
    ASSERT_EQ(rows.size(), 221u);

    Replay replay(support::game_image(), TWO_THROWS);
    const std::uint16_t ammo = support::game_tables::AMMO[0];
    std::vector<std::int32_t> flight;
    std::optional<std::uint16_t> health_after_first;
    for (std::size_t t = 0; t < rows.size(); ++t) {
        replay.tick(rows[t]);
        const auto& g = replay.game;
        const auto shots = player_shots(g);
        const int thrown = t < 100 ? 0 : t < 160 ? 1 : 2;
        EXPECT_EQ(g.combat.status.shurikens, ammo - thrown) << t;
        if (thrown == 0) {
            EXPECT_TRUE(shots.empty()) << t;
        } else if (thrown == 1 && !shots.empty()) {
            flight.push_back(shots.front().x);
        }
        if (t == 159) health_after_first = enemy_of(g, KOMUSO)->health;
    }
    // The first star leaves the hand on the press and flies right, 8 px a
    // tick, until it strikes the komuso, which survives that first hit.
    ASSERT_GE(flight.size(), 2u);
    for (std::size_t i = 1; i < flight.size(); ++i) EXPECT_EQ(flight[i], flight[i - 1] + 8) << i;
    EXPECT_LT(flight.back(), 384);
    EXPECT_EQ(health_after_first, 1);
    // The second kills it: its BCD score, $0190, shows in the trace.
    const auto* komuso = enemy_of(replay.game, KOMUSO);
    ASSERT_NE(komuso, nullptr);
    EXPECT_EQ(komuso->health, 0);
    EXPECT_EQ(komuso->state, play::objects::DYING);
    EXPECT_EQ(changes(rows, SCORE), (std::vector<std::string>{"0", "190"}));
    std::size_t scored = 0;
    while (scored < rows.size() && rows[scored][SCORE] == "0") ++scored;
    EXPECT_GT(scored, 160u);
}

TEST(TickCommandLine, ScoringPastTheExtraLifeThresholdGivesALifeAndItsCue) {
    // Level 0 gives a life every 1000 points here, and the komuso is worth
    // 1250: killing it with the two throws above crosses the first threshold
    // only.
    auto image = support::game_image();
    support::put_word(image, support::game_tables::EXTRA_LIFE_STEPS, 0x0001);
    support::put_word(image, play::spawns::SCORES + KOMUSO, 0x1250);
    support::force_release_crc(image);
    const TapeRun run(image);
    const auto r = run.play(TWO_THROWS, {"--trace", run.trace("extra")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = rows_of(run.trace("extra"));
    EXPECT_EQ(changes(rows, SCORE), (std::vector<std::string>{"0", "1250"}));
    EXPECT_EQ(changes(rows, LIVES), (std::vector<std::string>{"3", "4"}));
    std::size_t scored = 0;
    while (scored < rows.size() && rows[scored][SCORE] == "0") ++scored;
    ASSERT_LT(scored + 1, rows.size());
    // The game checks the threshold early in its tick, before the objects
    // score: the life comes on the tick after the kill.
    EXPECT_EQ(rows[scored][LIVES], "3");
    EXPECT_EQ(rows[scored + 1][LIVES], "4");

    // The extra-life cue, the command byte at $5C56, is queued with the life;
    // the next threshold is a step further.
    const auto cue = rom::byte(image, 0x5C56);
    ASSERT_TRUE(cue);
    Replay replay(image, TWO_THROWS);
    std::vector<std::size_t> cued;
    for (std::size_t t = 0; t < rows.size(); ++t) {
        const auto audio = replay.tick(rows[t]);
        if (std::find(audio.begin(), audio.end(), *cue) != audio.end()) cued.push_back(t);
        if (t == scored + 1) {
            EXPECT_EQ(replay.game.extra_life, (std::pair<std::uint32_t, std::uint32_t>{2000, 1000}));
        }
    }
    EXPECT_EQ(cued, (std::vector<std::size_t>{scored + 1}));
}

// The longest run of ticks after `from` in which the x column stays put.
std::size_t longest_stop(const std::vector<std::vector<std::string>>& rows, std::size_t from) {
    std::size_t best = 0, run = 0;
    for (std::size_t i = from + 1; i < rows.size(); ++i) {
        run = rows[i].at(X) == rows[i - 1].at(X) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

TEST(TickCommandLine, ANinjutsuPressCastsOnlyWithCastsInStock) {
    // Walking right, Ninjutsu at tick 30: a cast holds the player in its pose
    // while the casting animation runs; lives of the plain image start with no
    // casts, so there the player walks on.
    auto stocked = support::game_image();
    stocked[support::address::NINJUTSU_COUNT] = 3;
    support::force_release_crc(stocked);
    const std::string tape = "0x02 * 30\n0x82\n0x02 * 40\n";
    const TapeRun with(stocked);
    const auto cast = with.play(tape, {"--trace", with.trace("cast")});
    ASSERT_EQ(cast.status, 0) << cast.err;
    const auto cast_rows = rows_of(with.trace("cast"));
    ASSERT_EQ(cast_rows.size(), 71u);
    EXPECT_GE(longest_stop(cast_rows, 30), 10u);

    const TapeRun without;
    const auto walk = without.play(tape, {"--trace", without.trace("walk")});
    ASSERT_EQ(walk.status, 0) << walk.err;
    EXPECT_EQ(longest_stop(rows_of(without.trace("walk")), 30), 0u);
}

TEST(TickCommandLine, OnTheHorseTheViewScrollsAndAHeldJumpRisesElevenTicks) {
    const TapeRun run;
    const auto r = run.play("0 * 30\n0x10 * 15\n0 * 45\n",
                            {"--round", "2", "--substage", "1", "--trace", run.trace("horse")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = rows_of(run.trace("horse"));
    ASSERT_EQ(rows.size(), 90u);
    enum : std::size_t { VY = 4, CAMERA_X = 5, GROUNDED = 7 };
    // One pixel a tick from the second tick on, the rider carried along.
    for (std::size_t t = 0; t < rows.size(); ++t) EXPECT_EQ(rows[t].at(CAMERA_X), std::to_string(t)) << t;
    EXPECT_EQ(std::stol(rows[29].at(X)) - std::stol(rows[0].at(X)), 29 * 256);
    // The jump: gravity once, then eleven ticks held without it.
    EXPECT_EQ(rows[29].at(GROUNDED), "true");
    for (std::size_t t = 30; t <= 41; ++t) EXPECT_EQ(rows[t].at(VY), "-1148") << t;
    EXPECT_EQ(rows[42].at(VY), "-1096");
}

TEST(TickCommandLine, OnTheBoardAJumpPressedAtTickTLeavesTheWaterAtTPlusFour) {
    const TapeRun run;
    const auto r = run.play("0 * 20\n0x10 * 12\n0 * 20\n",
                            {"--round", "4", "--substage", "1", "--trace", run.trace("board")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = rows_of(run.trace("board"));
    ASSERT_EQ(rows.size(), 52u);
    enum : std::size_t { GROUNDED = 7 };
    for (std::size_t t = 0; t < 24; ++t) EXPECT_EQ(rows[t].at(GROUNDED), "true") << t;
    EXPECT_EQ(rows[24].at(GROUNDED), "false");
    // The board rides the wave: its y moves before the jump.
    EXPECT_NE(rows[0].at(Y), rows[23].at(Y));
}

TEST(TickCommandLine, BadTapesAndTracesEndWithTheirMessage) {
    const TapeRun run;
    struct Case {
        std::string tape;
        std::string message;
    };
    for (const Case& c : {Case{"1\n2\nzz\n", "invalid button mask at line 3"},
                          Case{"4096\n", "unknown button bits at line 1"},
                          Case{"1 * 0\n", "invalid repeat count at line 1"},
                          Case{"1 * 18446744073709551616\n", "invalid repeat count at line 1"}}) {
        const auto r = run.play(c.tape, {}, "bad");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("bad.tape: " + c.message), std::string::npos) << r.err;
    }
    const auto huge = run.play("2 * 18446744073709551615\n", {"--frames", "3"});
    EXPECT_EQ(huge.status, 0) << huge.err;
    EXPECT_NE(huge.out.find("ticks=3 "), std::string::npos);

    const auto r = run.play("0\n", {"--trace", (run.dir / "missing" / "t.csv").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

// An output named on the command line that is the tape or the image being
// read is refused before anything is written, by any of its names.
TEST(TickCommandLine, AnOutputThatIsAnInputIsRefused) {
    const TapeRun run;
    const std::string tape = (run.dir / "t.tape").string();
    const std::string linked = (run.dir / "linked.tape").string();
    const std::string tape_text = "0x02 * 3\n";
    const std::string image(support::game_image().begin(), support::game_image().end());
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--trace", tape}, "trace file is the input tape: " + tape},
        {{"--trace", linked}, "trace file is the input tape: " + linked},
        {{"--trace", run.rom}, "trace file is the ROM image: " + run.rom},
        {{"--capture", tape}, "capture file is the input tape: " + tape},
        {{"--wav", run.rom}, "WAV file is the ROM image: " + run.rom},
        {{"--asset-report", run.rom}, "asset report file is the ROM image: " + run.rom},
    };
    support::write_file(tape, tape_text);
    std::filesystem::create_symlink(tape, linked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto refused = run.play(tape_text, c.args, "t");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(refused.err.ends_with("error: " + c.message + "\n")) << refused.err;
        EXPECT_EQ(support::read_file(tape), tape_text);
        EXPECT_EQ(support::read_file(run.rom), image);
    }
}

}  // namespace
