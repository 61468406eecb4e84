#include "front/options_screen.hpp"

#include "front/router.hpp"

namespace options {

OptionsScreen OptionsScreen::create(front_end::Front front) { return OptionsScreen(std::move(front)); }

std::optional<modes::ModeChange> OptionsScreen::tick(const input::Input&) {
    return front_end::go(front_, front_end::ScreenCode::Title);
}

void OptionsScreen::draw(render::Frame& frame) const { frame.clear(render::Color{}); }

}  // namespace options
