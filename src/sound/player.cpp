// The driver's command queue, its 60 Hz tick and the render loop.

#include <algorithm>
#include <cmath>

#include "cart/assets/player_assets.hpp"
#include "sound/sound.hpp"
#include "sound/bits.hpp"
#include "base/try.hpp"

namespace sound {

namespace {
// Enough room that starting cues and effects never reallocates in play.
constexpr std::size_t MUSIC_CAPACITY = 10;
constexpr std::size_t EFFECT_CAPACITY = 24;
// With FADE_STEPS 40 and this delay, one step comes every fourth tick, so a fade lasts about 160
// ticks.
constexpr std::uint8_t FADE_DELAY = 3;
// Twice the Butterworth Q values of the two stages.
constexpr double STAGE1_K = 1.0823922;
constexpr double STAGE2_K = 2.613126;
}  // namespace

// The assets are validated before the rate is checked. The image is copied, and the DAC samples
// are decoded from that copy. The cutoff is 0.45 of the lower of the output rate and the chip
// rate, for example 21600 Hz at 48000 Hz output when the chip rate is higher.
Result<SoundPlayer> SoundPlayer::create(rom::Image image, std::uint32_t output_rate) {
    if (auto assets = assets::player_assets::SoundAssets::load(image); !assets) return fail(assets.error());
    if (output_rate < 8000 || output_rate > 192000) return fail("sound sample rate must be 8000..192000 Hz");
    SoundPlayer player;
    player.image_.assign(image.begin(), image.end());
    auto samples = TRY(dac::Samples::load(player.image_));
    player.samples_ = std::move(samples);
    player.rate_ = output_rate;
    const double cutoff = 0.45 * std::min(static_cast<double>(output_rate), ym2612::CHIP_RATE);
    player.filter_ = {Biquad::low_pass(cutoff, STAGE1_K), Biquad::low_pass(cutoff, STAGE2_K)};
    player.music_.reserve(MUSIC_CAPACITY);
    player.staged_.reserve(MUSIC_CAPACITY);
    player.effects_.reserve(EFFECT_CAPACITY);
    return player;
}

// The queue is a ring buffer. When it is full, moving the head drops the oldest command: with head
// 5 and 32 queued, the head becomes 6 and the new command lands at (6+31)%32 = 5.
void SoundPlayer::play_command(std::uint8_t command) {
    if (queue_size_ >= QUEUE_CAPACITY) {
        queue_head_ = (queue_head_ + 1) % QUEUE_CAPACITY;
        --queue_size_;
    }
    queue_[(queue_head_ + queue_size_) % QUEUE_CAPACITY] = command;
    ++queue_size_;
}

void SoundPlayer::set_music_gain(double gain) {
    // NaN counts as silence rather than poisoning the mix.
    gain_target_ = gain >= 0.0 ? std::min(gain, 1.0) : 0.0;
}

std::uint8_t SoundPlayer::take_communication() {
    const std::uint8_t value = flags_.communication;
    flags_.communication = 0;
    return value;
}

// A music number is reported only while at least one music track still plays.
std::optional<std::uint8_t> SoundPlayer::current_music() const {
    const bool playing = std::any_of(music_.begin(), music_.end(), [](const track::Track& t) { return t.playing; });
    return playing ? current_music_ : std::nullopt;
}

// Every driver flag goes back to its default except the stem selection.
void SoundPlayer::clear_driver_state() {
    const std::uint8_t stem = flags_.stem;
    flags_ = DriverFlags{};
    flags_.stem = stem;
}

void SoundPlayer::stop() {
    current_music_.reset();
    music_.clear();
    effects_.clear();
    clear_driver_state();
}

// The accumulator gains 60 per frame and loses the rate at each wrap. At 48000 Hz from 0, to_wrap
// is (48000+59)/60 = 800, so ticks come every 800 frames. An odd sample count fails before
// anything is written.
Result<void> SoundPlayer::render(std::span<std::int16_t> samples) {
    if (samples.size() % 2 != 0) return fail("PCM buffer must contain complete stereo frames");
    const std::size_t frames = samples.size() / 2;
    for (std::size_t frame = 0; frame < frames;) {
        // A tick runs only at the start of a period, so a buffer that ends mid-period resumes
        // without ticking again.
        if (accumulator_ < 60) {
            if (auto ticked = driver_tick(); !ticked) {
                // What a failed tick would have made stays silent.
                std::fill(samples.begin() + static_cast<long>(2 * frame), samples.end(), std::int16_t{0});
                return ticked;
            }
        }
        // The accumulator gains 60 a frame; the frame on which it wraps past
        // the rate is the last before the next driver tick.
        const std::size_t to_wrap = (rate_ - accumulator_ + 59) / 60;
        const std::size_t run = std::min(to_wrap, frames - frame);
        output_frames(samples.subspan(2 * frame, 2 * run));
        accumulator_ += static_cast<std::uint32_t>(60 * run);
        // Subtracting only when the run reached the wrap keeps the accumulator below rate_+60.
        if (run == to_wrap) accumulator_ -= rate_;
        frame += run;
    }
    return {};
}

void SoundPlayer::start_fade() {
    // Only DAC effects survive. DAC music is stopped here, so the fade steps attenuate FM and PSG
    // only.
    std::erase_if(effects_, [](const track::Track& t) { return t.kind != track::DAC; });
    flags_.effect_priority = 0;
    for (auto& t : music_) {
        if (t.kind == track::DAC) t.playing = false;
    }
    flags_.fade_steps = FADE_STEPS;
    flags_.fade_delay = FADE_DELAY;
}

void SoundPlayer::fade_step() {
    if (flags_.fade_delay != 0) {
        --flags_.fade_delay;
        return;
    }
    // At the last step everything stops instead of attenuating again.
    if (flags_.fade_steps == 1) {
        stop();
        return;
    }
    --flags_.fade_steps;
    flags_.fade_delay = FADE_DELAY;
    for (auto& t : music_) {
        if (!t.playing || t.kind == track::DAC) continue;
        t.attenuation = bits::add8(t.attenuation, 1);
        // PSG attenuation is 4 bits, so a PSG track is silent above 15. An FM track is silent at
        // 128 or more.
        const bool silent = t.kind == track::PSG ? t.attenuation > 15 : (t.attenuation & 0x80) != 0;
        if (silent) {
            t.playing = false;
            t.off();
        }
    }
}

// Each tick runs in this order: the tempo count, the fade, at most one command, the music tracks,
// the effects, and then any pending tempo or volume change.
Result<void> SoundPlayer::driver_tick() {
    const rom::Image image{image_};
    bool delayed = false;
    if (flags_.tempo_modifier != 0) {
        // When the counter passes 1 it reloads, and this tick stretches every music track's
        // duration by one. With modifier 4, every fourth tick is stretched.
        const std::uint8_t was = flags_.tempo_counter--;
        if (was == 1) {
            delayed = true;
            flags_.tempo_counter = flags_.tempo_modifier;
        }
    }
    if (flags_.fade_steps != 0) fade_step();

    std::optional<std::uint8_t> command;
    if (queue_size_ != 0) {
        // A queued command wins over a pending one, and the pending flag is cleared either way.
        command = queue_[queue_head_];
        queue_head_ = (queue_head_ + 1) % QUEUE_CAPACITY;
        --queue_size_;
        flags_.pending_command = *command;
        flags_.pending_command_present = 0;
    } else if (flags_.pending_command_present) {
        command = flags_.pending_command;
        flags_.pending_command_present = 0;
    }
    if (command) {
        const std::uint8_t c = *command;
        if (c >= 0x81 && c <= 0x9C) {
            // A music command returns straight away, so no track ticks on that tick.
            TRY(play_music(c));
            return {};
        }
        if (c >= 0x9D && c <= 0xD8) {
            TRY(play_sfx(c));
        } else if (c >= 0xD9 && c <= 0xFB) {
            TRY(dac_cue(c));
        } else if (c == 0xFC) {
            start_fade();
        } else if (c == 0xFD || c == 0xFE) {
            effects_.clear();
            flags_.effect_priority = 0;
        } else if (c == 0xFF) {
            stop();
        }
    }

    if (!flags_.music_paused) {
        for (auto& t : music_) {
            if (delayed) t.duration = static_cast<std::uint16_t>((t.duration & 0xFF) + 1);
            TRY(t.tick(image, samples_, flags_));
        }
    }
    for (auto& t : effects_) {
        TRY(t.tick(image, samples_, flags_));
        if (t.finished) {
            // A finished effect gives up the effect priority.
            t.finished = false;
            flags_.effect_priority = 0;
        }
    }
    if (flags_.tempo_change_pending) {
        flags_.tempo_change_pending = 0;
        for (auto& t : music_) t.dividing_timing = flags_.tempo_change;
    }
    if (flags_.volume_change_pending) {
        flags_.volume_change_pending = 0;
        for (auto& t : music_) {
            const unsigned amount = t.kind == track::PSG ? flags_.volume_psg : flags_.volume_fm;
            // The raise is clamped at 255 instead of wrapping.
            t.attenuation = static_cast<std::uint8_t>(std::min(255u, t.attenuation + amount));
        }
    }
    return {};
}

}  // namespace sound
