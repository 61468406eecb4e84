/*
 * Tests SoundPlayer, which is created from a cartridge image and an output rate and renders
 * interleaved stereo int16 PCM. Commands arrive either through play_command, which queues them for
 * the driver to take one per tick, or through play_music and play_sfx, which act at once. Each
 * helper tick renders one 60 Hz frame's worth of samples, which runs one driver tick. Sound data
 * is described with the preset's Sound model and packed into an image. The tests then inspect
 * state the player exposes: music and effect tracks, flags, decoded samples, gain and the
 * communication byte.
 */
#include "sound/sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/cart/presets/sound.hpp"
#include "support/common/alloc_count.hpp"

namespace {

using sound::SoundPlayer;
using namespace support::sound;

// Throws with the player's own error text when creation fails, so a bad preset surfaces as a test
// exception rather than a silent skip.
SoundPlayer make_player(const Sound& s, std::uint32_t rate = 48000) {
    const auto image = image_with(s);
    auto player = SoundPlayer::create(image, rate);
    if (!player) throw std::runtime_error(player.error());
    return std::move(*player);
}

// Renders one 60 Hz tick at 48000 Hz: exactly one driver tick.
std::vector<std::int16_t> tick(SoundPlayer& p) {
    std::vector<std::int16_t> buffer(TICK_SAMPLES);
    const auto r = p.render(buffer);
    if (!r) throw std::runtime_error(r.error());
    return buffer;
}

// Returns the render error as a string, or "no error", so error cases can compare messages
// directly.
std::string tick_error(SoundPlayer& p) {
    std::vector<std::int16_t> buffer(TICK_SAMPLES);
    const auto r = p.render(buffer);
    return r ? std::string("no error") : r.error();
}

// Wraps raw DPCM bytes and a rate byte into the preset's sample descriptor.
DacSample dac_sample(Bytes dpcm, std::uint8_t rate) {
    DacSample d;
    d.dpcm = std::move(dpcm);
    d.rate = rate;
    return d;
}

// Largest absolute sample value. Tests compare it with 1000 to tell a sounding channel from a
// silent one.
double peak(const std::vector<std::int16_t>& samples) {
    double m = 0;
    for (auto s : samples) m = std::max(m, std::abs(static_cast<double>(s)));
    return m;
}

// Music on one FM channel (slot 1, channel id 0) playing a long sine at A4.
Music sine_music(std::uint8_t attenuation = 0) {
    Music m;
    m.voices = {sine_voice()};
    // The first FM channel only ends with $F2. The second jumps back to offset 2, which is the A4
    // note byte, so the note of duration $7F repeats without end.
    m.fm = {{Seq{0xF2}}, {Seq{0xEF, 0x00, A4, 0x7F}.jump(2), 0, attenuation}};
    return m;
}

TEST(SoundPlayerCreate, OutputRateLimits) {
    const auto image = image_with(default_sound());
    struct Case { std::uint32_t rate; bool ok; };
    // Both limits are inclusive: 8000 and 192000 pass, while 7999 and 192001 fail with the same
    // message.
    for (const Case c : {Case{0, false}, Case{7999, false}, Case{8000, true}, Case{48000, true}, Case{192000, true},
                         Case{192001, false}}) {
        const auto player = SoundPlayer::create(image, c.rate);
        EXPECT_EQ(player.has_value(), c.ok) << c.rate;
        if (!c.ok) {
            EXPECT_EQ(player.error(), "sound sample rate must be 8000..192000 Hz");
        }
    }
}

TEST(SoundPlayerCreate, RefusesBadSoundData) {
    struct Case {
        const char* name;
        std::function<void(Sound&)> corrupt;
        std::string message;
    };
    // Each case corrupts one field of the default sound. A header pointer beyond the image is
    // reported as a short header. A nonzero loop field in a descriptor is refused, and the message
    // gives that descriptor's ROM address.
    const Case cases[] = {
        {"cue table", [](Sound& s) { s.header_pointers[0x81] = 0xFFFFE; }, "short music header"},
        {"looped low sample", [](Sound& s) { s.samples[0x83].loop = 1; },
         "looped DAC descriptor $06aec1 needs an explicit loop policy"},
        {"looped high sample", [](Sound& s) { s.samples[0x90].loop = 0x80; },
         "looped DAC descriptor $078de6 needs an explicit loop policy"},
    };
    for (const Case& c : cases) {
        Sound s = default_sound();
        c.corrupt(s);
        const auto image = image_with(s);
        const auto player = SoundPlayer::create(image, 48000);
        ASSERT_FALSE(player) << c.name;
        EXPECT_EQ(player.error(), c.message) << c.name;
    }
}

TEST(SoundPlayerCreate, DecodesEveryDacSampleButTheEmptyOne) {
    Sound s = default_sound();
    s.samples[0x84] = dac_sample({0x18, 0x00}, 7);
    SoundPlayer p = make_player(s);
    // Every ID from $81 to $9D decodes except $87, whose default sample is empty.
    for (unsigned id = 0x81; id <= 0x9D; ++id) EXPECT_EQ(p.samples().find(static_cast<std::uint8_t>(id)) != nullptr, id != 0x87) << id;
    const auto* sample = p.samples().find(0x84);
    ASSERT_NE(sample, nullptr);
    // Each DPCM byte decodes to two PCM values, so two bytes give four. The later 400-byte sample
    // producing 800 values follows the same rule.
    EXPECT_EQ(*sample->data, (std::vector<std::int16_t>{256, -32512, -32512, -32512}));
    EXPECT_EQ(sample->rate, 7);
}

TEST(SoundPlayerQueue, OneCommandPerDriverTickAndOneTickPerRender) {
    SoundPlayer p = make_player(default_sound());
    // All three bytes are below $81. Each takes one driver tick to dequeue and starts nothing.
    for (std::uint8_t c : std::initializer_list<std::uint8_t>{0x01, 0x40, 0x80}) p.play_command(c);
    EXPECT_EQ(p.queued_commands(), 3u);
    tick(p);
    EXPECT_EQ(p.queued_commands(), 2u);
    tick(p);
    tick(p);
    EXPECT_EQ(p.queued_commands(), 0u);
    EXPECT_TRUE(p.effect_tracks().empty()) << "bytes below $81 are consumed and ignored";
}

TEST(SoundPlayerQueue, TheFirstFrameOfANewPlayerRunsADriverTick) {
    SoundPlayer p = make_player(default_sound());
    p.play_command(0x9D);
    // A buffer of a single stereo frame is enough, because a new player runs a driver tick on its
    // first frame.
    std::vector<std::int16_t> one_frame(2);
    ASSERT_TRUE(p.render(one_frame));
    EXPECT_EQ(p.effect_tracks().size(), 1u);
}

TEST(SoundPlayerQueue, KeepsOnlyTheNewest32Commands) {
    SoundPlayer p = make_player(default_sound());
    p.play_command(0x9D);  // dropped by the overflow below
    // 1 + 39 = 40 commands are queued, but only the newest 32 are kept. The oldest, $9D, is
    // dropped, and the 32 ticks that follow only drain zeros.
    for (int i = 0; i < 39; ++i) p.play_command(0x00);
    EXPECT_EQ(p.queued_commands(), 32u);
    for (int i = 0; i < 32; ++i) tick(p);
    EXPECT_TRUE(p.effect_tracks().empty());
    p.play_command(0x9D);
    tick(p);
    EXPECT_EQ(p.effect_tracks().size(), 1u);
}

TEST(SoundPlayerQueue, OddBufferFailsAndChangesNothing) {
    SoundPlayer p = make_player(default_sound());
    p.play_command(0x9D);
    // Three samples do not make whole stereo frames. The render is refused before anything is
    // written or dequeued.
    std::vector<std::int16_t> odd(3, 7);
    const auto r = p.render(odd);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "PCM buffer must contain complete stereo frames");
    EXPECT_EQ(odd, (std::vector<std::int16_t>{7, 7, 7}));
    EXPECT_EQ(p.queued_commands(), 1u);
}

TEST(SoundPlayerMusic, TracksFirstTickOnTheDriverTickAfterTheCommand) {
    SoundPlayer p = make_player(default_sound());
    p.play_command(0x81);
    tick(p);
    // Ten music tracks exist after the command's tick. Their duration stays 1 until the next
    // driver tick runs them.
    ASSERT_EQ(p.music_tracks().size(), 10u);
    for (const auto& t : p.music_tracks()) {
        EXPECT_EQ(t.duration, 1) << "not ticked yet";
        EXPECT_FALSE(t.keyed);
    }
    EXPECT_EQ(p.current_music(), 0x81);
    tick(p);
    const auto tracks = p.music_tracks();
    // The slot order is DAC first, then FM from slot 1, then PSG from slot 7.
    EXPECT_EQ(tracks[0].kind, sound::track::DAC);
    EXPECT_EQ(tracks[0].channel, 6);
    EXPECT_EQ(tracks[1].kind, sound::track::FM);
    EXPECT_EQ(tracks[1].channel, 0);
    EXPECT_EQ(tracks[7].kind, sound::track::PSG);
    EXPECT_EQ(tracks[9].channel, 0xC0);
    for (const auto& t : tracks) EXPECT_GT(t.duration, 1);
}

TEST(SoundPlayerMusic, TrackStateAfterTicks) {
    SoundPlayer p = make_player(default_sound());
    ASSERT_TRUE(p.play_music(0x81));
    tick(p);
    const auto tracks = p.music_tracks();
    // FM slot 1: note A4 − 12 at timing 2, lasting 12 ticks, voice 0, attenuation 0.
    const auto& fm = tracks[1];
    EXPECT_TRUE(fm.keyed);
    EXPECT_EQ(fm.note, A4 - 12);
    EXPECT_EQ(fm.duration, 12);
    // Block 3 sits above bit 11 and frequency number 1084 in the low 11 bits. One octave up, the
    // note keeps 1084 and only the block changes, which is what the masked check below relies on.
    EXPECT_EQ(fm.block_frequency, (3 << 11) | 1084);
    EXPECT_EQ(fm.pan, 0xC0);
    EXPECT_EQ(fm.attenuation, 0);
    EXPECT_EQ(tracks[3].attenuation, 8);
    // PSG slot 0: note A4 at period 254.
    const auto& psg = tracks[7];
    EXPECT_TRUE(psg.keyed);
    // PSG pitch is 3579545 Hz over 32 × period; period 254 gives about 440.4 Hz.
    EXPECT_DOUBLE_EQ(psg.psg_frequency, 3579545.0 / (32.0 * 254));
    EXPECT_EQ(psg.psg_env_level, 0);
    for (int i = 0; i < 3; ++i) tick(p);
    EXPECT_EQ(p.music_tracks()[7].psg_env_level, 3) << "one envelope step per tick";
    for (int i = 0; i < 9; ++i) tick(p);
    // Twelve ticks on, slot 1 moves to its second note, A4 + 0.
    EXPECT_EQ(p.music_tracks()[1].note, A4);
    EXPECT_EQ(p.music_tracks()[1].block_frequency & 0x7FF, 1084);
}

TEST(SoundPlayerMusic, CurrentMusicEndsWithItsTracks) {
    Sound s = default_sound();
    Music m;
    // Both FM channels finish within five ticks, and once no track remains current_music clears.
    m.fm = {{Seq{0x81, 3, 0xF2}}, {Seq{0x80, 2, 0xE3}}};
    s.music[0x85] = m;
    SoundPlayer p = make_player(s);
    EXPECT_EQ(p.current_music(), std::nullopt);
    ASSERT_TRUE(p.play_music(0x85));
    EXPECT_EQ(p.current_music(), 0x85);
    for (int i = 0; i < 5; ++i) tick(p);
    EXPECT_EQ(p.current_music(), std::nullopt);
}

TEST(SoundPlayerMusic, InvalidCommandsAndCounts) {
    Sound s = default_sound();
    Music eight;
    // Eight FM channels, four PSG channels and seven effect channels are each more than the player
    // accepts for one cue.
    eight.fm.assign(8, Channel{Seq{0xF2}});
    s.music[0x86] = eight;
    Music four_psg;
    four_psg.psg.assign(4, Channel{Seq{0xF2}});
    s.music[0x87] = four_psg;
    Effect seven;
    seven.channels.assign(7, EffectChannel{0x80, 2, Seq{0xF2}});
    s.effects[0xC0] = seven;
    SoundPlayer p = make_player(s);
    // The accepted ranges are music $81..$9C and effects $9D..$D8. A refused cue starts no tracks.
    EXPECT_EQ(p.play_music(0x9D).error(), "invalid music command $9d");
    EXPECT_EQ(p.play_music(0x80).error(), "invalid music command $80");
    EXPECT_EQ(p.play_sfx(0x9C).error(), "invalid SFX command $9c");
    EXPECT_EQ(p.play_sfx(0xD9).error(), "invalid SFX command $d9");
    EXPECT_EQ(p.play_music(0x86).error(), "invalid music channel count");
    EXPECT_EQ(p.play_music(0x87).error(), "invalid music channel count");
    EXPECT_EQ(p.play_sfx(0xC0).error(), "invalid SFX channel count");
    EXPECT_TRUE(p.music_tracks().empty());
    EXPECT_TRUE(p.effect_tracks().empty());
}

TEST(SoundPlayerEffects, PriorityDecidesWhetherAnEffectSounds) {
    struct Case {
        const char* name;
        std::uint8_t first_priority, second_priority;
        bool second_admitted;
        std::uint8_t latched;
    };
    // An effect is admitted when its priority is at least the latched one, which the admitted
    // effect then becomes. Priorities of $80 and above are admitted without replacing the latched
    // value, for example 0x70 stays after 0x80.
    const Case cases[] = {
        {"equal priority is admitted", 0x40, 0x40, true, 0x40},
        {"higher priority is admitted", 0x40, 0x50, true, 0x50},
        {"lower priority is refused", 0x40, 0x30, false, 0x40},
        {"$80 and above pass without latching", 0x70, 0x80, true, 0x70},
        {"$ff passes too", 0x7F, 0xFF, true, 0x7F},
    };
    for (const Case& c : cases) {
        Sound s = default_sound();
        Effect second;
        second.channels.push_back({0x80, 5, Seq{0x80, 0x10, 0xE3}});
        s.effects[0xA0] = second;
        // The priority table is indexed from command $81.
        s.priorities[0x9D - 0x81] = c.first_priority;
        s.priorities[0xA0 - 0x81] = c.second_priority;
        SoundPlayer p = make_player(s);
        ASSERT_TRUE(p.play_sfx(0x9D));
        ASSERT_TRUE(p.play_sfx(0xA0));
        EXPECT_EQ(p.effect_tracks().size(), c.second_admitted ? 2u : 1u) << c.name;
        EXPECT_EQ(p.flags().effect_priority, c.latched) << c.name;
    }
}

TEST(SoundPlayerEffects, EndOfEffectReleasesThePriority) {
    SoundPlayer p = make_player(default_sound());
    ASSERT_TRUE(p.play_sfx(0x9D));  // two notes of 8 ticks, then $E3
    EXPECT_EQ(p.flags().effect_priority, 0x40);
    // Sixteen ticks cover the two 8-tick notes. The seventeenth reads $E3, which ends the effect
    // and resets the latched priority to 0.
    for (int i = 0; i < 16; ++i) tick(p);
    EXPECT_EQ(p.flags().effect_priority, 0x40);
    tick(p);
    EXPECT_EQ(p.flags().effect_priority, 0);
    ASSERT_EQ(p.effect_tracks().size(), 1u) << "an ended effect stays in the list";
    EXPECT_FALSE(p.effect_tracks()[0].playing);
    EXPECT_FALSE(p.effect_tracks()[0].finished) << "the player took the flag";
}

TEST(SoundPlayerEffects, NoiseAndThirdToneShareAChannel) {
    // Channels $E0 and $C0 share one slot, so whichever effect starts second takes it, in either
    // order.
    for (const auto& [first, second] : {std::pair{0xE0, 0xC0}, std::pair{0xC0, 0xE0}}) {
        Sound s = default_sound();
        s.effects[0xA0].channels.push_back({0x80, static_cast<std::uint8_t>(first), Seq{0xF3, 0x04, 0x80, 0x10, 0xE3}});
        s.effects[0xA1].channels.push_back({0x80, static_cast<std::uint8_t>(second), Seq{A4, 0x10, 0xE3}});
        SoundPlayer p = make_player(s);
        ASSERT_TRUE(p.play_sfx(0xA0));
        ASSERT_TRUE(p.play_sfx(0xA1));
        ASSERT_EQ(p.effect_tracks().size(), 1u);
        EXPECT_EQ(p.effect_tracks()[0].channel, second);
    }
}

TEST(SoundPlayerEffects, MusicStartSilencesEffects) {
    SoundPlayer p = make_player(default_sound());
    ASSERT_TRUE(p.play_sfx(0x9E));
    // Effect $9E starts three tracks. Starting music drops all of them and resets the latched
    // priority.
    EXPECT_EQ(p.effect_tracks().size(), 3u);
    ASSERT_TRUE(p.play_music(0x81));
    EXPECT_TRUE(p.effect_tracks().empty());
    EXPECT_EQ(p.flags().effect_priority, 0);
}

TEST(SoundPlayerEffects, QuietEffectAndVoiceAddress) {
    SoundPlayer p = make_player(default_sound());
    ASSERT_TRUE(p.play_sfx(0xA5));
    const auto& t = p.effect_tracks()[0];
    EXPECT_EQ(t.gain, 0.7);
    EXPECT_EQ(t.voice_address_value(), t.voice_table);
    EXPECT_EQ(t.kind, sound::track::FM);
}

TEST(SoundPlayerMix, BusyEffectMasksMusicOnItsChannel) {
    struct Case {
        const char* name;
        std::uint8_t control;
        std::uint8_t channel;
        bool music_heard;
    };
    const Case cases[] = {
        {"playing effect on the music's channel", 0x80, 0, false},
        {"effect that never plays", 0x00, 0, true},
        {"effect on another channel", 0x80, 1, true},
    };
    for (const Case& c : cases) {
        Sound s = default_sound();
        s.music[0x82] = sine_music();
        // An effect that rests forever: busy, but silent itself.
        s.effects[0xA0].channels.push_back({c.control, c.channel, Seq{0x80, 0x7F}.jump(0)});
        SoundPlayer p = make_player(s);
        ASSERT_TRUE(p.play_music(0x82));
        // One tick lets the music start sounding. The effect is started after it, and the level is
        // measured on the second tick after that.
        tick(p);
        ASSERT_TRUE(p.play_sfx(0xA0));
        tick(p);
        const double level = peak(tick(p));
        EXPECT_EQ(level > 1000.0, c.music_heard) << c.name << " " << level;
    }
}

TEST(SoundPlayerDac, CuesPlaySamplesOnTheDacChannel) {
    Sound s = default_sound();
    s.samples[0x88] = dac_sample(Bytes(400, 0x11), 0x20);
    SoundPlayer p = make_player(s);
    // Cue commands map to sample IDs by command − $DA + $88, so $DB gives $89.
    p.play_command(0xDA);  // sample ID $88
    tick(p);
    ASSERT_EQ(p.effect_tracks().size(), 1u);
    const auto& t = p.effect_tracks()[0];
    EXPECT_EQ(t.kind, sound::track::DAC);
    EXPECT_EQ(t.channel, 6);
    // The track reports not playing even while its play position is still inside the sample.
    EXPECT_FALSE(t.playing);
    ASSERT_TRUE(t.sample);
    EXPECT_LT(t.play_position, static_cast<double>(t.sample->size())) << "still sounding its sample";
    EXPECT_DOUBLE_EQ(t.step, sound::dac::playback_rate(0x20));
    EXPECT_EQ(t.sample->size(), 800u);
    p.play_command(0xDB);
    tick(p);
    ASSERT_EQ(p.effect_tracks().size(), 1u) << "a new cue replaces the DAC track";
    EXPECT_EQ(p.effect_tracks()[0].sample->size(), p.samples().find(0x89)->data->size());
}

TEST(SoundPlayerDac, InvalidSampleIds) {
    struct Case { std::uint8_t command; const char* message; };
    // Using the same mapping, $D9, $F0 and $FB give $87, $9E and $A9. The error shows up when the
    // tick takes the command, not when it is queued.
    for (const Case c : {Case{0xD9, "invalid DAC sample ID $87"}, Case{0xF0, "invalid DAC sample ID $9e"},
                         Case{0xFB, "invalid DAC sample ID $a9"}}) {
        SoundPlayer p = make_player(default_sound());
        p.play_command(c.command);
        EXPECT_EQ(tick_error(p), c.message);
    }
}

TEST(SoundPlayerFade, FadeOutWithoutMusicStopsAfter160Ticks) {
    SoundPlayer p = make_player(default_sound());
    ASSERT_TRUE(p.play_sfx(0x9E));
    p.play_command(0xDA);
    tick(p);
    p.play_command(0xFC);
    // Fading with no music drops every effect track except the DAC cue and resets the priority.
    // fade_steps then counts down for 160 ticks, after which the DAC track is gone as well.
    tick(p);
    ASSERT_EQ(p.effect_tracks().size(), 1u) << "only the DAC cue survives";
    EXPECT_EQ(p.effect_tracks()[0].kind, sound::track::DAC);
    EXPECT_EQ(p.flags().effect_priority, 0);
    int ticks = 0;
    while (p.flags().fade_steps != 0 && ticks < 1000) {
        tick(p);
        ++ticks;
    }
    EXPECT_EQ(ticks, 160);
    EXPECT_TRUE(p.effect_tracks().empty());
}

TEST(SoundPlayerFade, MusicLosesOneStepEveryFourTicks) {
    SoundPlayer p = make_player(default_sound());
    ASSERT_TRUE(p.play_music(0x81));
    tick(p);
    p.play_command(0xFC);
    tick(p);
    // The DAC music track stops as soon as the fade starts, while FM attenuation rises by 1 on
    // every fourth tick.
    EXPECT_FALSE(p.music_tracks()[0].playing) << "the DAC track stops at once";
    const std::uint8_t before = p.music_tracks()[1].attenuation;
    for (int i = 0; i < 3; ++i) tick(p);
    EXPECT_EQ(p.music_tracks()[1].attenuation, before);
    tick(p);
    EXPECT_EQ(p.music_tracks()[1].attenuation, before + 1);
    // Fifteen more steps push the PSG attenuation past 15, which stops the PSG track while the FM
    // track keeps playing.
    for (int i = 0; i < 4 * 15; ++i) tick(p);
    EXPECT_FALSE(p.music_tracks()[7].playing) << "PSG tracks stop beyond attenuation 15";
    EXPECT_TRUE(p.music_tracks()[1].playing);
}

TEST(SoundPlayerStop, StopAndEffectStopCommands) {
    SoundPlayer p = make_player(default_sound());
    ASSERT_TRUE(p.play_music(0x81));
    ASSERT_TRUE(p.play_sfx(0x9E));  // admitted after music
    // $FD stops effects only. $FF below stops music and clears current_music but leaves the stem
    // setting alone.
    p.play_command(0xFD);
    tick(p);
    EXPECT_TRUE(p.effect_tracks().empty());
    EXPECT_EQ(p.music_tracks().size(), 10u);
    p.set_stem(sound::STEM_PSG);
    p.play_command(0xFF);
    tick(p);
    EXPECT_TRUE(p.music_tracks().empty());
    EXPECT_EQ(p.current_music(), std::nullopt);
    EXPECT_EQ(p.flags().stem, sound::STEM_PSG) << "stop keeps the stem";
}

TEST(SoundPlayerGain, ClampedAndSlewedOver80Milliseconds) {
    SoundPlayer p = make_player(default_sound());
    p.set_music_gain(1.5);
    tick(p);
    // Values above 1 are clamped to 1.
    EXPECT_EQ(p.music_gain(), 1.0);
    p.set_music_gain(-1.0);
    // The negative target is clamped to 0 but reached through a slew. Four ticks are still short
    // of the 80 ms ramp; the fifth passes it.
    for (int i = 0; i < 4; ++i) tick(p);  // about 3551 chip samples
    EXPECT_GT(p.music_gain(), 0.1);
    tick(p);  // past 4262 chip samples
    EXPECT_EQ(p.music_gain(), 0.0);
}

TEST(SoundPlayerCommunication, SequencesRaiseTheByte) {
    Sound s = default_sound();
    Music m;
    // $E2 $5A raises the communication byte to $5A. take_communication reads it and clears it to
    // 0.
    m.fm = {{Seq{0xE2, 0x5A, 0x80, 0x7F}.jump(3)}};
    s.music[0x88] = m;
    SoundPlayer p = make_player(s);
    ASSERT_TRUE(p.play_music(0x88));
    tick(p);
    EXPECT_EQ(p.communication(), 0x5A);
    EXPECT_EQ(p.take_communication(), 0x5A);
    EXPECT_EQ(p.communication(), 0);
}

// The driver ticks, counted from the one that processes the music command
// (tick 0), on which music track `slot` reads a new note. The sequences read
// a different note each time, so a read is a change of the track's note.
std::vector<int> note_reads(SoundPlayer& p, std::size_t slot, int ticks) {
    // Tick 0 is the one already run by the caller, so counting starts at 1.
    std::vector<int> reads;
    for (int t = 1; t <= ticks; ++t) {
        const std::uint8_t before = p.music_tracks()[slot].note;
        tick(p);
        if (p.music_tracks()[slot].note != before) reads.push_back(t);
    }
    return reads;
}

// Notes from `first` upward, each lasting `duration`, then the end.
Seq scale(std::uint8_t first, std::uint8_t duration, std::uint8_t count) {
    // Each note is appended as a note-and-duration pair after the $EF $00 prefix, and the sequence
    // ends with $F2.
    Seq seq{0xEF, 0x00};
    for (std::uint8_t k = 0; k < count; ++k) seq({static_cast<std::uint8_t>(first + k), duration});
    return seq({0xF2});
}

double rms(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (auto v : samples) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// The header's tempo modifier t counts driver ticks down from t; the tick on
// which the count was 1 is delayed: before the music tracks tick, each one's
// duration counter becomes its low 8 bits plus 1, so that tick takes none of
// a note's time. Notes of 2 ticks are then read every 3 ticks with t = 3 and
// every 4 with t = 2; with t = 1 every tick is delayed and the music never
// reads past its first duration. A note of 256 ticks (duration byte 0) has
// low bits 0, so a delayed tick right after it reads the next note at once.
TEST(SoundPlayerDriver, TheTempoModifierDelaysEveryNthTickOfTheMusic) {
    struct Case {
        std::uint8_t tempo;
        std::uint8_t duration;
        std::vector<int> reads;
    };
    // With t = 0 no tick is delayed, so 2-tick notes are read every 2 ticks. With duration byte 0
    // and t = 2, the delayed tick right after the first note reads the second at once.
    const Case cases[] = {
        {0, 2, {1, 3, 5, 7, 9, 11}},
        {3, 2, {1, 4, 7, 10}},
        {2, 2, {1, 5, 9}},
        {1, 2, {}},
        {2, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        Sound s = default_sound();
        Music m;
        m.voices = {sine_voice()};
        m.tempo = c.tempo;
        m.fm = {{Seq{0xF2}}, {scale(A4, c.duration, 8)}};
        s.music[0x85] = m;
        SoundPlayer p = make_player(s);
        p.play_command(0x85);
        tick(p);
        // Right after the command's tick, both the modifier and the counter hold the header's
        // tempo value.
        EXPECT_EQ(p.flags().tempo_modifier, c.tempo);
        EXPECT_EQ(p.flags().tempo_counter, c.tempo);
        EXPECT_EQ(note_reads(p, 1, 12), c.reads) << "tempo " << int{c.tempo} << ", duration " << int{c.duration};
    }
}

// $EB in a music sequence leaves a command pending; the next driver tick
// whose queue is empty runs it, once. A queued command is taken instead, and
// the pending one is lost.
TEST(SoundPlayerDriver, ACommandLeftPendingByTheMusicRunsOnTheNextTick) {
    Sound s = default_sound();
    Music m;
    m.voices = {sine_voice()};
    // The jump to offset 4 lands on the A4 note, so the $EB $9D pair runs only once.
    m.fm = {{Seq{0xF2}}, {Seq{0xEF, 0x00, 0xEB, 0x9D, A4, 0x7F}.jump(4)}};
    s.music[0x85] = m;
    for (const bool queued : {false, true}) {
        SoundPlayer p = make_player(s);
        p.play_command(0x85);
        tick(p);
        // The music tracks first run on this second tick, which reads $EB.
        tick(p);
        EXPECT_EQ(p.flags().pending_command_present, 1);
        EXPECT_EQ(p.flags().pending_command, 0x9D);
        EXPECT_TRUE(p.effect_tracks().empty());
        if (queued) p.play_command(0x00);
        tick(p);
        EXPECT_EQ(p.flags().pending_command_present, 0) << queued;
        if (queued) {
            tick(p);
            EXPECT_TRUE(p.effect_tracks().empty()) << "the pending command is lost";
            continue;
        }
        // Effect $9D started on this tick: its first note lasts 8 ticks, and
        // it is not started again on the ticks after.
        ASSERT_EQ(p.effect_tracks().size(), 1u);
        EXPECT_EQ(p.effect_tracks()[0].note, A4);
        for (int t = 0; t < 8; ++t) tick(p);
        EXPECT_EQ(p.effect_tracks()[0].note, A4 + 7);
    }
}

// $FF $02 asks for a new dividing timing; it reaches every music track at
// the end of the driver tick, after all of them have read their notes of the
// tick with the old one, and no effect track.
TEST(SoundPlayerDriver, ATempoChangeReachesEveryMusicTrackAtTheEndOfTheTick) {
    Sound s = default_sound();
    Music m;
    m.voices = {sine_voice()};
    Seq first{0xEF, 0x00, 0xFF, 0x02, 0x03};
    for (std::uint8_t k = 0; k < 4; ++k) first({static_cast<std::uint8_t>(A4 + k), 2});
    m.fm = {{Seq{0xF2}}, {first}, {scale(A4 - 8, 2, 4)}};
    s.music[0x85] = m;
    SoundPlayer p = make_player(s);
    p.play_command(0x85);
    // $9D is queued behind the music so that an effect track exists and can be checked for the
    // timing it keeps.
    p.play_command(0x9D);
    tick(p);
    tick(p);
    for (std::size_t slot = 1; slot < 3; ++slot) {
        EXPECT_EQ(p.music_tracks()[slot].dividing_timing, 3) << slot;
        EXPECT_EQ(p.music_tracks()[slot].duration, 2) << slot << ": read with the old timing";
    }
    ASSERT_EQ(p.effect_tracks().size(), 1u);
    EXPECT_EQ(p.effect_tracks()[0].dividing_timing, 1);
    // Notes read from then on last 2 x 3 ticks.
    SoundPlayer again = make_player(s);
    again.play_command(0x85);
    tick(again);
    // The first note was read with the old timing and lasts 2 ticks. From tick 3 on, each note
    // lasts 2 × 3 = 6 ticks, so the next read is on tick 9.
    EXPECT_EQ(note_reads(again, 1, 12), (std::vector<int>{1, 3, 9}));
}

// $FF $03 f p raises every music track's attenuation at the end of the
// driver tick, by f (FM and DAC tracks) or p (PSG tracks), up to 255, once.
// 8 steps of a carrier's attenuation halve an FM voice's level.
TEST(SoundPlayerDriver, AVolumeChangeRaisesEveryMusicTracksAttenuationOnce) {
    Sound s = default_sound();
    Music m;
    m.voices = {sine_voice()};
    // Slot 1 plays A4 for 10 ticks and then applies $FF $03 with FM step 8 and PSG step 3. Slot 2
    // starts at $FA, and $FA + 8 saturates at 255. The PSG track goes from 2 to 5.
    m.fm = {{Seq{0x80, 0x7F}}, {Seq{0xEF, 0x00, A4, 10, 0xFF, 0x03, 0x08, 0x03, 0xE7, A4, 0x7F}, 0, 0},
            {Seq{0xEF, 0x00, A4, 0x7F}, 0, 0xFA}};
    m.psg = {{Seq{A4, 0x7F}, 0, 2}};
    s.music[0x85] = m;
    SoundPlayer p = make_player(s);
    p.set_stem(sound::STEM_FM);
    p.play_command(0x85);
    tick(p);
    std::vector<double> levels;
    for (int t = 1; t <= 16; ++t) {
        levels.push_back(rms(tick(p)));
        // The change becomes visible from tick 11, the tick after the 10-tick note ends.
        const bool changed = t >= 11;
        const auto tracks = p.music_tracks();
        ASSERT_EQ(tracks.size(), 4u);
        EXPECT_EQ(tracks[0].attenuation, changed ? 8 : 0) << t;
        EXPECT_EQ(tracks[1].attenuation, changed ? 8 : 0) << t;
        EXPECT_EQ(tracks[2].attenuation, changed ? 255 : 0xFA) << t;
        EXPECT_EQ(tracks[3].attenuation, changed ? 5 : 2) << t;
    }
    // Ticks 5..10 at full level, 12 on at half.
    ASSERT_GT(levels[4], 1000.0);
    // Tick 11 is left out of both comparisons because the change lands during it.
    for (int t = 6; t <= 10; ++t) EXPECT_NEAR(levels[static_cast<std::size_t>(t - 1)] / levels[4], 1.0, 0.02) << t;
    for (int t = 12; t <= 16; ++t) EXPECT_NEAR(levels[static_cast<std::size_t>(t - 1)] / levels[4], 0.5, 0.02) << t;
}

TEST(SoundPlayerMemory, RenderingAndStartingCuesAllocateNothing) {
    SoundPlayer p = make_player(default_sound());
    std::vector<std::int16_t> buffer(TICK_SAMPLES);
    ASSERT_TRUE(p.play_music(0x81));
    ASSERT_TRUE(p.play_sfx(0x9E));
    // The counter covers everything from here on. Rendering and queueing music, effect, DAC and
    // fade commands must all run without a single heap allocation.
    const support::AllocationCount allocations;
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(p.render(buffer));
    for (std::uint8_t c : std::initializer_list<std::uint8_t>{0x9D, 0xDA, 0xB0, 0x93, 0xFC, 0x9E}) p.play_command(c);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(p.render(buffer));
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
