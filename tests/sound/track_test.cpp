/*
 * Drives a single sound::track::Track over a synthetic ROM image one tick at a time and checks
 * either its fields afterwards or the exact error text of the first failing tick. rig() builds
 * that image from the default sound tables, after any edit. It places the sequence first and then
 * the sine and rich voices end to end, loads the DAC samples from the finished image and
 * constructs the track pointing at both. Rig::run() then ticks the track against the shared image,
 * samples and driver flags. Most tests are tables of sequence bytes with the state expected after
 * a fixed number of ticks.
 */
#include "sound/track.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <optional>

#include "support/cart/presets/sound.hpp"

namespace {

using sound::track::Kind;
using sound::track::Track;
using namespace support::sound;

// Sits 256 bytes below $100000, the first address the truncation tests report as past the image,
// so a long forward branch from a sequence placed here leaves the image.
constexpr std::uint32_t HIGH = 0xFFF00;

// One track reading `sequence` from a synthetic image with the default
// sound tables (plus any edits) and the sine and rich voices.
struct Rig {
    std::vector<std::uint8_t> image;
    // Loaded from the same image, so DAC notes resolve sample IDs against what the image holds.
    sound::dac::Samples samples;
    // Driver-wide state that the track writes as it reads flags, such as tempo, pending command,
    // pause, volume and LFO register; the flag tests read it back.
    sound::DriverFlags flags;
    // Address at which cart.place put the sequence; the error messages that name an address are
    // built from it.
    std::uint32_t start = 0;
    // Address of the voice table, where voice 0 is the sine voice and voice 1 the rich voice.
    std::uint32_t voices = 0;
    // Optional only because the track needs start and voices, which exist once the image is built.
    std::optional<Track> track;

    // Runs ticks; the first failure's message, or "" when all succeeded.
    std::string run(int ticks) {
        // Stops at the first failing tick, so later ticks never run on a track that is already in
        // error.
        for (int i = 0; i < ticks; ++i) {
            const auto r = track->tick(image, samples, flags);
            if (!r) return r.error();
        }
        // An empty string stands for success, so the error table can compare the result directly
        // with its expected message.
        return "";
    }
    Track& t() { return *track; }
};

struct RigOptions {
    // Defaults give an FM track at timing 1 with unedited tables, placed in the cartridge's free
    // space.
    Kind kind = sound::track::FM;
    // The dividing timing that multiplies each duration byte; see the duration tests.
    std::uint8_t timing = 1;
    // Applied to the default Sound before the image is built, so edited envelopes and periods end
    // up in the image the track reads.
    std::function<void(Sound&)> edit;
    std::uint32_t place_from = support::FREE_SPACE;
};

RigOptions of_kind(Kind kind) {
    RigOptions o;
    o.kind = kind;
    return o;
}
RigOptions with_timing(std::uint8_t timing) {
    RigOptions o;
    o.timing = timing;
    return o;
}
// Takes a kind too, because PSG envelope and period edits only matter on a PSG track.
RigOptions edited(std::function<void(Sound&)> edit, Kind kind = sound::track::FM) {
    RigOptions o;
    o.kind = kind;
    o.edit = std::move(edit);
    return o;
}
RigOptions placed_from(std::uint32_t at) {
    RigOptions o;
    o.place_from = at;
    return o;
}

Rig rig(const Bytes& sequence, RigOptions options = {}) {
    Sound s = default_sound();
    // The edit has to run before image_with, since the image is built from s.
    if (options.edit) options.edit(s);
    Rig r;
    r.image = image_with(s, [&](support::Cartridge& cart) {
        // The sequence is placed before the voices, so place_from decides only where the sequence
        // goes.
        r.start = cart.place(sequence, options.place_from);
        Bytes voices;
        // Concatenated in this order, so voice index 1, as chosen by $EF $01, selects
        // rich_voice().
        for (const Voice& v : {sine_voice(), rich_voice()}) voices.insert(voices.end(), v.begin(), v.end());
        r.voices = cart.place(voices);
    });
    auto samples = sound::dac::Samples::load(r.image);
    // Throws rather than continuing with empty samples, which would make the DAC tests fail with
    // misleading errors.
    if (!samples) throw std::runtime_error(samples.error());
    r.samples = std::move(*samples);
    // The second argument is $80 for PSG tracks and 0 for the others.
    r.track.emplace(options.kind, options.kind == sound::track::PSG ? 0x80 : 0, r.start, r.voices, options.timing, 0, 0);
    return r;
}

// Each corrupt sequence gets three ticks, and the first failure's message must match exactly.
// Messages are functions because some embed r.start, which is only known once the sequence is
// placed.
TEST(SoundTrackErrors, CorruptSequencesEndWithTheirMessage) {
    struct Case {
        const char* name;
        Bytes sequence;
        RigOptions options;
        std::function<std::string(const Rig&)> message;
    };
    // Wraps a constant message in the function shape used by the cases that need no address.
    auto fixed = [](std::string m) { return [m](const Rig&) { return m; }; };
    // In the unknown extended command case, $E1 $01 takes two bytes, so the $FF flag sits at start
    // + 2. The message names that flag's address, not the address of the $05 that follows it. In
    // the first case, $E1 $00 then jumps back to the start with no note in between.
    const Case cases[] = {
        {"flags looping without time", Seq{0xE1, 0x00}.jump(0), {},
         [](const Rig& r) { return fmt::format("sequence made no timed progress near ${:06x}", r.start); }},
        {"unbounded recursion", Seq{}.call(0), {}, fixed("sequence call stack overflow")},
        {"return at top level", Seq{0xF9}, {}, fixed("sequence return with empty stack")},
        {"unknown extended command", Seq{0xE1, 0x01, 0xFF, 0x05}, {},
         [](const Rig& r) { return fmt::format("unknown extended sound command $05 at ${:06x}", r.start + 2); }},
        {"loop index 8", Seq{0xF7, 0x08, 0x02, 0x00, 0x00}, {}, fixed("sequence loop index exceeds track storage")},
        {"FM3 index 4", Seq{0xFE, 0x00, 0x01, 0x04, 0x00}, {}, fixed("invalid FM3 pitch index")},
        {"jump past the image", Seq{}.branch_raw(0xF6, 0x7FFF), placed_from(HIGH), fixed("sequence branch outside ROM")},
        {"pitch envelope 9", Seq{0xF4, 0x09, A4, 0x05}, {}, fixed("unverified pitch envelope 9")},
        {"pitch envelope looping", Seq{0xF4, 0x03, A4, 0x05},
         edited([](Sound& s) { s.pitch_envelopes[2] = {0x80}; }), fixed("pitch envelope has no timed progress")},
        {"PSG envelope 11", Seq{0xF5, 0x0B, A4, 0x05}, of_kind(sound::track::PSG), fixed("unverified PSG envelope index")},
        {"PSG envelope looping", Seq{0xF5, 0x04, A4, 0x05},
         edited([](Sound& s) { s.psg_envelopes[3] = {0x82, 0x00}; }, sound::track::PSG),
         fixed("PSG envelope has no timed progress")},
        {"pan envelope 4", Seq{0xE4, 0x01, 0x04, 0x01, 0x02, 0x01, A4, 0x05}, {}, fixed("invalid panning envelope")},
        {"pan step wrapping to 0", Seq{0xE4, 0x01, 0x01, 0xFF, 0xFF, 0x01, A4, 0x05}, {}, fixed("invalid panning envelope")},
        {"DAC note without a sample", Seq{0x87, 0x05}, of_kind(sound::track::DAC), fixed("invalid DAC sample ID $87")},
    };
    for (const Case& c : cases) {
        Rig r = rig(c.sequence, c.options);
        // Three ticks are enough for every case here to fail; a sequence that instead ran cleanly
        // would return "" and fail the comparison.
        EXPECT_EQ(r.run(3), c.message(r)) << c.name;
    }
}

TEST(SoundTrackErrors, VoiceAndPositionPastTheImage) {
    // The reported $100009 lies $19 past the voice table moved to $FFFF0. This shows voice 1's
    // read beginning past the end of the image.
    Rig r = rig(Seq{0xEF, 0x01, A4, 0x05});
    r.t().voice_table = 0xFFFF0;
    EXPECT_EQ(r.run(1), "truncated ROM byte at $100009");
    Rig past = rig(Seq{A4, 1});
    // $100000 is the first address past the image, so the very first sequence byte read fails.
    past.t().position = 0x100000;
    EXPECT_EQ(past.run(1), "truncated ROM byte at $100000");
}

// Length is duration byte × timing, taken modulo 256, with a result of 0 lasting 256. For example,
// $30 × 6 = 288, and 288 − 256 = 32; $40 × 4 = 256 wraps to 0 and so lasts 256.
TEST(SoundTrackDurations, ScaledByTheDividingTimingModulo256) {
    struct Case { const char* name; Bytes sequence; std::uint8_t timing; std::uint16_t duration; };
    const Case cases[] = {
        {"duration $30 at timing 6 wraps to 32", {0x30}, 6, 32},
        {"duration 0 lasts 256", {0x00}, 1, 256},
        {"a product of 256 lasts 256", {0x40}, 4, 256},
        {"note with its duration", {A4, 0x05}, 3, 15},
        {"note without one reuses the saved duration", {A4, A4}, 3, 0},
    };
    for (const Case& c : cases) {
        Rig r = rig(c.sequence, with_timing(c.timing));
        ASSERT_EQ(r.run(1), "") << c.name;
        // A 0 in the table stands for 256, which includes the saved duration before any note has
        // set one.
        EXPECT_EQ(r.t().duration, c.duration == 0 ? 256 : c.duration) << c.name;
    }
}

TEST(SoundTrackDurations, NoteAfterNoteKeepsTheSavedDuration) {
    Rig r = rig(Seq{A4, 0x04, A4 + 1, A4 + 2, 0x02});
    ASSERT_EQ(r.run(1), "");
    EXPECT_EQ(r.t().duration, 4);
    // Four ticks use up A4's four, so A4+1 is read next; having no duration byte, it keeps 4.
    ASSERT_EQ(r.run(4), "");
    EXPECT_EQ(r.t().note, A4 + 1);
    EXPECT_EQ(r.t().duration, 4);
    // A4+2 carries its own byte $02, which replaces the saved duration.
    ASSERT_EQ(r.run(4), "");
    EXPECT_EQ(r.t().note, A4 + 2);
    EXPECT_EQ(r.t().duration, 2);
}

TEST(SoundTrackFlow, LoopRunsItsSectionNTimesAndRearms) {
    Seq seq{A4, 0x01};
    // Appends a loop on counter 0 with three passes back to offset 0, then $F2 to end the track.
    seq.loop(0, 3, 0)({0xF2});
    Rig r = rig(seq);
    int notes = 0;
    // Bounded at ten ticks, so a loop that never ends fails the count instead of hanging the test.
    for (int i = 0; i < 10 && r.t().playing; ++i) {
        ASSERT_EQ(r.run(1), "");
        if (r.t().playing) ++notes;
    }
    EXPECT_EQ(notes, 3);
    EXPECT_FALSE(r.t().playing);
    EXPECT_TRUE(r.t().finished);
    // Counter 0 returns to zero once the passes are done, so the same loop would run its three
    // passes again if reached anew.
    EXPECT_EQ(r.t().loop_counters[0], 0);
}

TEST(SoundTrackFlow, CallAndReturn) {
    Seq seq;
    seq.call(4)({0xF2});  // bytes 0..2 call, 3 end, 4 the subroutine
    seq({A4, 0x02, 0xF9});
    Rig r = rig(seq);
    // One tick follows the call into the subroutine and starts its note, leaving one frame on the
    // call stack.
    ASSERT_EQ(r.run(1), "");
    EXPECT_EQ(r.t().call_depth, 1);
    EXPECT_EQ(r.t().note, A4);
    // The note's two ticks run out, $F9 pops back to offset 3, and $F2 stops the track.
    ASSERT_EQ(r.run(2), "");
    EXPECT_EQ(r.t().call_depth, 0);
    EXPECT_FALSE(r.t().playing);
}

TEST(SoundTrackKeying, TieKeepsTheNoteSounding) {
    for (const bool tied : {false, true}) {
        // $E8 $05 sets a note fill of 5 on a note of length 3, so the fill has not keyed the note
        // off when the second note arrives.
        Seq seq{0xE8, 0x05, A4, 0x03};
        if (tied) seq({0xE7});
        seq({A4 + 2, 0x03});
        Rig r = rig(seq);
        ASSERT_EQ(r.run(1), "");
        EXPECT_EQ(r.t().fill_counter, 5);
        ASSERT_EQ(r.run(3), "");
        EXPECT_TRUE(r.t().keyed);
        EXPECT_EQ(r.t().note, A4 + 2);
        EXPECT_EQ(r.t().fill_counter, tied ? 3 : 5) << "a tied note does not restart the note fill";
        // 1216 is the frequency number the test expects for A4+2; the mask drops the block bits
        // above bit 10.
        EXPECT_EQ(r.t().block_frequency & 0x7FF, 1216) << "the new pitch applies either way";
    }
}

TEST(SoundTrackKeying, NoteFillKeysOffBeforeTheNextNote) {
    Rig r = rig(Seq{0xE8, 0x02, A4, 0x05});
    // The fill of 2 keeps the note keyed for two ticks and keys it off on the third, while the
    // note's length of 5 keeps the track playing.
    ASSERT_EQ(r.run(2), "");
    EXPECT_TRUE(r.t().keyed);
    ASSERT_EQ(r.run(1), "");
    EXPECT_FALSE(r.t().keyed);
    EXPECT_TRUE(r.t().playing);
}

TEST(SoundTrackKeying, NoiseKeysOnARestBeforeAnyNote) {
    struct Case { const char* name; Bytes sequence; int ticks; bool keyed; };
    // $F3 $04 selects a noise mode in which a rest before any note keys the channel on. With $07,
    // or once a note has played, or in tone mode, a rest keys it off.
    const Case cases[] = {
        {"noise rest before any note", {0xF3, 0x04, 0x80, 0x05}, 1, true},
        {"noise mode with both rate bits", {0xF3, 0x07, 0x80, 0x05}, 1, false},
        {"noise rest after a note", {0xF3, 0x04, A4, 0x02, 0x80, 0x05}, 3, false},
        {"tone rest", {0x80, 0x05}, 1, false},
    };
    for (const Case& c : cases) {
        Rig r = rig(c.sequence, of_kind(sound::track::PSG));
        ASSERT_EQ(r.run(c.ticks), "") << c.name;
        EXPECT_EQ(r.t().keyed, c.keyed) << c.name;
    }
}

// The word holds the block above bit 10 and the frequency number in bits 0–10. For example, $8D is
// twelve notes above $81 and gives block 1 with the same number, 2048 + 682. Transposing $81 by
// +12 gives the same word, and detune $FE, which is −2, lowers 682 to 680.
TEST(SoundTrackPitch, FmNoteToBlockAndFrequencyNumber) {
    struct Case { const char* name; Bytes sequence; std::uint16_t word; };
    const Case cases[] = {
        {"note $81", {0x81, 0x05}, 682},
        {"note $8d is one block up", {0x8D, 0x05}, 2048 + 682},
        {"transpose +12", {0xFB, 0x0C, 0x81, 0x05}, 2048 + 682},
        {"detune -2", {0xE1, 0xFE, 0x81, 0x05}, 680},
        {"A4", {A4, 0x05}, (4 << 11) | 1084},
        {"pitch envelope $84 $02 $05 adds 10", {0xF4, 0x02, A4, 0x05}, ((4 << 11) | 1084) + 10},
        {"envelope without $84 adds nothing", {0xF4, 0x03, A4, 0x05}, (4 << 11) | 1084},
    };
    for (const Case& c : cases) {
        // One pitch envelope is edited to $05 $81 with no $84; the "envelope without $84" case
        // expects it to add nothing to the word.
        Rig r = rig(c.sequence, edited([](Sound& s) { s.pitch_envelopes[2] = {0x05, 0x81}; }));
        ASSERT_EQ(r.run(1), "") << c.name;
        EXPECT_EQ(r.t().block_frequency, c.word) << c.name;
        // Two more ticks must leave the word unchanged, so the +10 from the envelope is applied
        // once and not again on each tick.
        ASSERT_EQ(r.run(2), "") << c.name;
        EXPECT_EQ(r.t().block_frequency, c.word) << c.name << " holds";
    }
}

TEST(SoundTrackPitch, ModulationSweepsAndTurns) {
    Rig r = rig(Seq{0xF0, 0x01, 0x01, 0x02, 0x04, A4, 0x20});
    const int base = (4 << 11) | 1084;
    std::vector<int> offsets;
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(r.run(1), "");
        offsets.push_back(r.t().block_frequency - base);
    }
    // The offset from A4's word stays 0 for two ticks, climbs by 2 to 4, holds for a tick, and
    // then comes back down.
    EXPECT_EQ(offsets, (std::vector<int>{0, 0, 2, 4, 4, 2, 0}));
}

TEST(SoundTrackPitch, PsgPeriods) {
    struct Case { const char* name; std::uint16_t period; std::uint8_t detune; bool keyed; double hz; };
    // Frequency is 3579545 / (32 × period). Period 1 gives 3579545 / 32 = 111860.78125. Period 0
    // and period 2 less a detune of $FF both come out at that same value. Entry $8000 keys off
    // instead.
    const Case cases[] = {
        {"A4", 254, 0, true, 3579545.0 / (32 * 254)},
        {"period 1", 1, 0, true, 111860.78125},
        {"period 0 plays as 1", 0, 0, true, 111860.78125},
        {"period 2 less detune 1", 2, 0xFF, true, 111860.78125},
        {"silent entry keys off", 0x8000, 0, false, 0.0},
    };
    for (const Case& c : cases) {
        Rig r = rig(Seq{0xE1, c.detune, A4, 0x05},
                    edited([&](Sound& s) { s.psg_periods[56] = c.period; }, sound::track::PSG));
        ASSERT_EQ(r.run(1), "") << c.name;
        EXPECT_EQ(r.t().keyed, c.keyed) << c.name;
        if (c.keyed) {
            EXPECT_DOUBLE_EQ(r.t().psg_frequency, c.hz) << c.name;
        }
        EXPECT_EQ(r.t().duration, 5) << c.name << ": the duration counts regardless";
    }
}

TEST(SoundTrackEnvelopes, PsgEnvelopeStepsHoldsAndKeysOff) {
    Rig r = rig(Seq{0xF5, 0x02, A4, 0x20}, of_kind(sound::track::PSG));  // 0 0 2 2 4 $83
    std::vector<int> levels;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(r.run(1), "");
        levels.push_back(r.t().psg_env_level);
    }
    // Levels step 0, 0, 2, 2, 4 and then hold at 4 when $83 ends the envelope.
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 2, 2, 4, 4}));
    EXPECT_FALSE(r.t().keyed) << "$83 keys off";
    Rig hold = rig(Seq{0xF5, 0x01, A4, 0x40}, of_kind(sound::track::PSG));  // 0..15 then $81
    // Thirty ticks pass the sixteen steps 0 to 15, so the $81 hold has been reached and must keep
    // both the level and the key-on.
    ASSERT_EQ(hold.run(30), "");
    EXPECT_EQ(hold.t().psg_env_level, 15);
    EXPECT_TRUE(hold.t().keyed);
}

TEST(SoundTrackEnvelopes, PanEnvelopeHoldsOrWraps) {
    struct Case { std::uint8_t mode; std::vector<int> pans; };
    const Case cases[] = {
        {2, {0xC0, 0x80, 0x40, 0x80, 0x80, 0x80}},
        {3, {0xC0, 0x80, 0x40, 0x80, 0xC0, 0x80}},
    };
    // Mode 2 stops at $80 once the steps run out, while mode 3 starts again from $C0.
    for (const Case& c : cases) {
        Rig r = rig(Seq{0xE4, c.mode, 0x01, 0x01, 0x03, 0x01, A4, 0x7F});
        std::vector<int> pans;
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(r.run(1), "") << int(c.mode);
            pans.push_back(r.t().pan);
        }
        EXPECT_EQ(pans, c.pans) << int(c.mode);
        EXPECT_EQ(r.t().voice_address[1], r.t().pan_step);
    }
}

// Each case's flags are followed by a 16-tick rest, so one tick reads all of them and stops at the
// rest. In the $E6/$EC case, $FF plus $03 wraps in eight bits to 2. In the $EE case, the write to
// register $23 is dropped and only $22 is stored.
TEST(SoundTrackFlags, CoordinationFlagEffects) {
    struct Case {
        const char* name;
        Bytes flags;  // followed by a rest of 16 ticks
        std::function<void(const Rig&)> check;
    };
    const Case cases[] = {
        {"$e0 pan", {0xE0, 0x7F}, [](const Rig& r) { EXPECT_EQ(r.track->pan, 0x40); }},
        {"$e5 FM amount", {0xE5, 0x01, 0x02}, [](const Rig& r) { EXPECT_EQ(r.track->attenuation, 2); }},
        {"$e6 and $ec wrap", {0xE6, 0xFF, 0xEC, 0x03}, [](const Rig& r) { EXPECT_EQ(r.track->attenuation, 2); }},
        {"$ea tempo", {0xEA, 0x05}, [](const Rig& r) {
             EXPECT_EQ(r.flags.tempo_modifier, 5);
             EXPECT_EQ(r.flags.tempo_counter, 5);
         }},
        {"$eb pending command", {0xEB, 0x9D}, [](const Rig& r) {
             EXPECT_EQ(r.flags.pending_command_present, 1);
             EXPECT_EQ(r.flags.pending_command, 0x9D);
         }},
        {"$ee only register $22", {0xEE, 0x23, 0x01, 0xEE, 0x22, 0x0B}, [](const Rig& r) { EXPECT_EQ(r.flags.lfo_register, 0x0B); }},
        {"$fa timing", {0xFA, 0x03}, [](const Rig& r) { EXPECT_EQ(r.track->dividing_timing, 3); }},
        {"$ff 01 pause", {0xFF, 0x01, 0x02}, [](const Rig& r) { EXPECT_EQ(r.flags.music_paused, 1); }},
        {"$ff 02 tempo change", {0xFF, 0x02, 0x04}, [](const Rig& r) {
             EXPECT_EQ(r.flags.tempo_change_pending, 1);
             EXPECT_EQ(r.flags.tempo_change, 4);
         }},
        {"$ff 03 then $ff 04", {0xFF, 0x03, 0x05, 0x06, 0xFF, 0x04}, [](const Rig& r) {
             // $FF $04 after $FF $03 leaves no volume change pending but keeps the two volumes
             // that $03 set.
             EXPECT_EQ(r.flags.volume_change_pending, 0);
             EXPECT_EQ(r.flags.volume_fm, 5);
             EXPECT_EQ(r.flags.volume_psg, 6);
         }},
        {"$ff 00 SSG-EG", {0xFF, 0x00, 0x18, 0x09, 0x0A, 0x00}, [](const Rig& r) {
             EXPECT_EQ(r.track->voice.operators[0].envelope.ssg_eg, 0x08);
             EXPECT_EQ(r.track->voice.operators[2].envelope.ssg_eg, 0x0A);
             EXPECT_EQ(r.track->voice.operators[3].envelope.ks_ar, 0x1F);
         }},
        {"$fe FM3 offsets", {0xFE, 0x01, 0x00, 0x03, 0x02}, [](const Rig& r) {
             EXPECT_EQ(r.track->voice.fm3_offsets, (std::array<std::uint16_t, 4>{0x10, 0x00, 0xFFF0, 0x20}));
         }},
        {"$ef voice 1", {0xEF, 0x01}, [](const Rig& r) {
             const Voice v = rich_voice();
             EXPECT_EQ(r.track->voice.algorithm, 4);
             EXPECT_EQ(r.track->voice.feedback, 7);
             EXPECT_EQ(r.track->voice.operators[1].phase.dt_mul, v[2]);
             EXPECT_EQ(r.track->voice.operators[3].tl, v[24]);
             EXPECT_EQ(r.track->voice.operators[2].envelope.sl_rr, v[19]);
         }},
        {"$ed register writes by slot", {0xED, 0x34, 0x71, 0xED, 0x48, 0x22, 0xED, 0x9C, 0xFB, 0xED, 0xB4, 0xFF, 0xED, 0xB0, 0x2D},
         [](const Rig& r) {
             // Register addresses map slot 1 to operator 3 and slot 2 to operator 2, so operator
             // indices are not the low address bits taken in order.
             EXPECT_EQ(r.track->voice.operators[2].phase.dt_mul, 0x71) << "slot 1 is operator 3";
             EXPECT_EQ(r.track->voice.operators[1].tl, 0x22) << "slot 2 is operator 2";
             EXPECT_EQ(r.track->voice.operators[3].envelope.ssg_eg, 0x0B);
             EXPECT_EQ(r.track->pan, 0xC0);
             EXPECT_EQ(r.track->voice.ams_fms, 0x37);
             EXPECT_EQ(r.track->voice.algorithm, 5);
             EXPECT_EQ(r.track->voice.feedback, 5);
         }},
        {"$e9 LFO sensitivity", {0xE9, 0xA8, 0xFF}, [](const Rig& r) {
             EXPECT_EQ(r.flags.lfo_register, 0xA8);
             EXPECT_EQ(r.track->voice.ams_fms, 0x37);
             EXPECT_EQ(r.track->voice.operators[0].envelope.am_d1r & 0x80, 0x80);
             EXPECT_EQ(r.track->voice.operators[1].envelope.am_d1r & 0x80, 0x00);
             EXPECT_EQ(r.track->voice.operators[2].envelope.am_d1r & 0x80, 0x80);
         }},
        {"$fc/$fd modulation switch", {0xF0, 0, 1, 1, 2, 0xFD, 0xFC}, [](const Rig& r) { EXPECT_TRUE(r.track->mod_enabled); }},
    };
    for (const Case& c : cases) {
        Bytes seq = c.flags;
        // A rest of $10 ticks ends every case, so the one tick run below stops there.
        seq.insert(seq.end(), {0x80, 0x10});
        Rig r = rig(seq);
        ASSERT_EQ(r.run(1), "") << c.name;
        SCOPED_TRACE(c.name);
        c.check(r);
    }
}

TEST(SoundTrackDac, NotesChooseSamplesAndRates) {
    struct Case { std::uint8_t note; std::uint8_t id; double step; };
    // $88 and $8B play the same sample $85 at different rates, while $81 and $90 play the sample
    // with their own ID.
    const Case cases[] = {
        {0x81, 0x81, sound::dac::playback_rate(0x02)},
        {0x88, 0x85, sound::dac::playback_rate(0x01)},  // pitched drum: rate bytes from $698e8
        {0x8B, 0x85, sound::dac::playback_rate(0x08)},
        {0x90, 0x90, sound::dac::playback_rate(0x11)},
    };
    for (const Case& c : cases) {
        Rig r = rig(Seq{c.note, 0x05}, of_kind(sound::track::DAC));
        ASSERT_EQ(r.run(1), "") << int(c.note);
        ASSERT_TRUE(r.t().sample) << int(c.note);
        // Compares pointers, so the track must point into the loaded sample's own data.
        EXPECT_EQ(r.t().sample, r.samples.find(c.id)->data) << int(c.note);
        EXPECT_DOUBLE_EQ(r.t().step, c.step) << int(c.note);
    }
    Rig rest = rig(Seq{0x80, 0x05}, of_kind(sound::track::DAC));
    ASSERT_EQ(rest.run(1), "");
    EXPECT_FALSE(rest.t().sample) << "a rest loads nothing";
}

}  // namespace
