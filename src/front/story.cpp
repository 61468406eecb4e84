#include "front/story.hpp"

#include "front/router.hpp"

namespace story {

Story Story::create(front_end::Front front) { return Story(std::move(front)); }

std::optional<modes::ModeChange> Story::tick(const input::Input&) {
    return front_end::go(front_, front_end::ScreenCode::IntroScenes);
}

void Story::draw(render::Frame& frame) const { frame.clear(render::Color{}); }

}  // namespace story
