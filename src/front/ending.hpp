#pragma once

// The ending after the last round: the cliff picture with the story pages
// rising beneath it, the staff roll over the water with the hero walking
// off, a closing fade, then the boot logo.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "front/ending/cliff.hpp"
#include "front/ending/pages.hpp"
#include "front/ending/scene.hpp"
#include "game/modes/front_state.hpp"
#include "game/modes/mode.hpp"

namespace ending {

// Sound commands: the ending's music, the staff roll's, the closing fade's.
inline constexpr std::uint32_t START_SOUND = 0x5A76;
inline constexpr std::uint32_t SCENE_SOUND = 0x5B36;
inline constexpr std::uint32_t CLOSING_SOUND = 0x59E6;

class Ending final : public modes::Mode {
public:
    // The ending of a finished game.
    static std::unique_ptr<Ending> create(const game::Game& game);
    // The ending read from the front-end state's image.
    static std::unique_ptr<Ending> create(front_end::Front front);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Ending"; }
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }
    std::vector<std::uint8_t> take_audio() override;

    std::uint8_t state() const { return state_; }
    std::uint32_t ticks() const { return ticks_; }
    std::size_t page() const { return page_; }
    std::uint32_t scroll() const { return scroll_; }
    std::uint32_t staff_ticks() const { return staff_ticks_; }
    std::uint32_t exit_ticks() const { return exit_ticks_; }
    std::uint32_t cliff_ticks() const { return cliff_ticks_; }
    const render::Fade& fade() const { return fade_; }
    const Timing& timing() const { return timing_; }
    const std::vector<Page>& pages() const { return pages_; }
    const std::vector<std::string>& staff() const { return staff_; }
    const cliff::Cliff* cliff() const { return cliff_ ? &*cliff_ : nullptr; }
    const scene::Scene* scene() const { return scene_ ? &*scene_ : nullptr; }
    const front_end::Front& front() const { return front_; }

private:
    explicit Ending(front_end::Front front) : front_(std::move(front)) {}

    void enter(std::uint8_t state);
    void queue(std::uint32_t address);
    std::optional<modes::ModeChange> rule(const input::Input& input);
    void draw_pages(render::Frame& frame) const;

    front_end::Front front_;
    Timing timing_;
    std::uint8_t state_ = 0;
    std::size_t page_ = 0;
    std::vector<Page> pages_;
    std::vector<std::string> staff_;
    std::vector<std::uint8_t> audio_;
    std::optional<scene::Scene> scene_;
    std::optional<cliff::Cliff> cliff_;
    std::uint32_t ticks_ = 0;
    std::uint32_t scroll_ = 0;  // 16.16 pixels
    std::uint32_t staff_ticks_ = 0;
    std::uint32_t exit_ticks_ = 0;
    std::uint32_t cliff_ticks_ = 0;
    render::Fade fade_ = render::Fade::In(0);
};

}  // namespace ending
