#pragma once

// The intro: its title-logo sequence (code 0), which hands over to the story,
// and its scene sequence (codes 1 and 3), which hands over to the title. The
// sequences are not drawn yet: the screen passes on at once.

#include <cstdint>
#include <optional>

#include "front/front_end.hpp"
#include "front/screen_code.hpp"
#include "game/modes/mode.hpp"

namespace intro {

class Intro final : public modes::Mode {
public:
    static Intro create(front_end::Front front, front_end::ScreenCode code);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Intro"; }
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }

private:
    Intro(front_end::Front front, front_end::ScreenCode code) : front_(std::move(front)), code_(code) {}

    front_end::Front front_;
    front_end::ScreenCode code_;
};

}  // namespace intro
