#pragma once

// The story between the intro's two sequences: the prologue scrolls up row
// by row over a background picture, scrolls away and fades out, then the
// intro's scene sequence follows; Start fades out and goes to the title.
// The Japanese release shows its own text in 16x16 glyphs converted from
// its 1-bit font, both read from the dump the rebuilt image carries.

#include <cstdint>
#include <memory>
#include <optional>

#include "base/result.hpp"
#include "cart/addresses.hpp"
#include "cart/rom.hpp"
#include "game/modes/front_state.hpp"
#include "front/screen_code.hpp"
#include "game/modes/mode.hpp"
#include "video/front_vdp.hpp"

namespace story {

inline constexpr std::uint32_t TEXT = 0x8326;
// The Japanese dump's text and font, in the rebuilt image's second MiB.
inline constexpr std::uint32_t JAPANESE_TEXT = 0x1081CC;
inline constexpr std::uint32_t JAPANESE_GLYPHS = rom::address::JAPANESE_GLYPHS;
inline constexpr std::size_t JAPANESE_GLYPH_COUNT = 160;
inline constexpr std::size_t JAPANESE_ROW_CHARACTERS = 20;

enum class Phase : std::uint8_t { Load = 0, Type = 1, ScrollOut = 2, FadeOut = 3, Skip = 4 };

// What a tick of the art asks of the screen.
struct Step {
    enum class Kind : std::uint8_t { Running, Wait, Skipped } kind = Kind::Running;
    std::uint32_t wait = 0;
    std::uint8_t code = 255;  // taken when the wait ends; 255 none
};

struct StoryArt {
    front_vdp::FrontVdp video;
    std::uint32_t text_position = TEXT;
    std::uint16_t line_tick = 0;   // compared as signed
    std::uint16_t rows = 0;
    std::uint16_t row_offset = 0;  // inside plane A's map, 0..$1FFF
    bool japanese = false;
    Phase phase = Phase::Load;

    // The font's tiles in a fresh VDP; fails with their loader's message.
    static Result<StoryArt> create(rom::Image image, std::uint16_t frame_counter);

    // The frame step, then one step of the phase; `start` is a new Start
    // press. A failure ends the story.
    Result<Step> tick(rom::Image image, bool start);

    Result<Step> load(rom::Image image);
    // One typing step of the Latin text.
    Result<void> lines_step(rom::Image image);
    Result<void> japanese_step(rom::Image image);
    void scroll_out();
    Step fade_out();
    Step skip();

private:
    // After the last row the scroll-out follows.
    void end_after(std::size_t last_row);
    // 80 words of $8000 from each of `address`, +128 and +256.
    void blank_bands(std::uint16_t address);
};

// The 160 glyphs as 4-bit tiles: per glyph its left half's top and bottom
// tiles, then its right half's, set bits in colour 11.
Result<std::vector<std::uint8_t>> japanese_glyphs(rom::Image image);

class Story final : public modes::Mode {
public:
    static std::unique_ptr<Story> create(front_end::Front front);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Story"; }
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }

    const front_end::Front& front() const { return front_; }
    const std::optional<StoryArt>& art() const { return art_; }
    std::uint32_t wait() const { return wait_; }

private:
    explicit Story(front_end::Front front);
    modes::ModeChange leave(front_end::ScreenCode code, bool carry);

    front_end::Front front_;
    std::optional<StoryArt> art_;
    std::uint32_t wait_ = 0;
    std::uint8_t pending_ = 255;
};

}  // namespace story
