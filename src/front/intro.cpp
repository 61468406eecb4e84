#include "front/intro.hpp"

#include "front/router.hpp"

namespace intro {

Intro Intro::create(front_end::Front front, front_end::ScreenCode code) { return Intro(std::move(front), code); }

std::optional<modes::ModeChange> Intro::tick(const input::Input&) {
    using front_end::ScreenCode;
    return front_end::go(front_, code_ == ScreenCode::Intro ? ScreenCode::Story : ScreenCode::Title);
}

void Intro::draw(render::Frame& frame) const { frame.clear(render::Color{}); }

}  // namespace intro
