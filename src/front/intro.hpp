#pragma once

// The opening cinematic on its own front-end VDP, tick for tick as the
// cartridge runs it. Code 0 (after the boot logo) fades the title logo in,
// works its colours over while the intro music plays, scrolls it away and
// hands over to the story; codes 1 and 3 (after the story) play the scenes:
// two pictures with scrolling planes and moving sprites, a map drawn in
// part-way down one frame, a voice and a white flash, then the title. Start
// fades to black and goes to the title. Parts of the sequence wait for the
// sound driver's communication byte, with fixed ticks as a fallback.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "cart/addresses.hpp"
#include "game/modes/front_state.hpp"
#include "front/screen_code.hpp"
#include "game/modes/mode.hpp"
#include "video/front_vdp.hpp"

namespace intro {

// The cartridge's states 00, 04, 08, 0C and 10, and the skip.
inline constexpr std::uint16_t LOGO = 0;
inline constexpr std::uint16_t COLOURS = 4;
inline constexpr std::uint16_t FIRST_SCENE = 8;
inline constexpr std::uint16_t SECOND_SCENE = 12;
inline constexpr std::uint16_t LAST_CUE = 16;
inline constexpr std::uint16_t SKIP = 20;

// Pending codes that are not screen codes.
inline constexpr std::uint8_t PENDING_NOTHING = 14;
inline constexpr std::uint8_t PENDING_FIRST_SCENE = 15;
inline constexpr std::uint8_t PENDING_MAP_TRANSFER = 16;

inline constexpr std::uint32_t MUSIC = rom::address::TITLE_MUSIC;
inline constexpr std::uint32_t VOICE = 0x5FD6;
inline constexpr std::uint32_t TRANSFER_SOUND = 0x5FE6;

class Intro final : public modes::Mode {
public:
    static std::unique_ptr<Intro> create(front_end::Front front, front_end::ScreenCode code);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Intro"; }
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }
    std::vector<std::uint8_t> take_audio() override;
    void sound_communication(std::uint8_t byte) override;

    const front_end::Front& front() const { return front_; }
    const front_vdp::FrontVdp& video() const { return video_; }
    std::uint16_t state() const { return state_; }
    std::uint8_t cue() const { return cue_; }
    std::uint32_t wait() const { return wait_; }
    bool has_snapshot() const { return snapshot_.has_value(); }
    const std::optional<vdp::Vdp>& snapshot() const { return snapshot_; }

private:
    Intro(front_end::Front front, front_end::ScreenCode code);

    rom::Image image() const;
    Result<void> step();
    Result<void> logo();
    Result<void> colours();
    Result<void> first_scene_load();
    Result<void> first_scene();
    Result<void> second_scene();
    void last_cue();
    void skip();
    void map_transfer();
    void queue_byte(std::uint32_t address);
    void wait_for(std::uint32_t ticks, std::uint8_t pending, std::uint32_t skip_at = 0);
    modes::ModeChange leave(front_end::ScreenCode code);
    // Counter n, 1 to 5.
    std::uint16_t& counter(std::size_t n) { return counters_[n - 1]; }

    front_end::Front front_;
    front_vdp::FrontVdp video_;
    std::vector<std::uint8_t> audio_;
    std::uint32_t skip_armed_ = 0;
    std::uint32_t skip_at_ = 0;
    std::optional<vdp::Vdp> snapshot_;
    std::size_t snapshot_width_ = 0;
    std::uint32_t tick_count_ = 0;
    std::uint32_t wait_ = 0;
    std::uint16_t state_ = LOGO;
    std::array<std::uint16_t, 5> counters_{};  // counters 1 to 5
    std::uint8_t code_ = 0;
    bool music_pending_ = false;
    std::uint8_t pending_ = PENDING_NOTHING;
    std::uint8_t cue_ = 0;
    std::uint8_t highest_cue_ = 0;
};

}  // namespace intro
