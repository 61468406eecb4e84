#include "front/screens.hpp"

namespace front_end {

void StandIn::draw(render::Frame& frame) const {
    if (wrapped_) wrapped_->draw(frame);
}

std::vector<std::uint8_t> StandIn::take_audio() { return modes::take_held_audio(wrapped_.get(), own_); }

const game::Game* StandIn::game() const { return wrapped_ ? wrapped_->game() : nullptr; }

game::Game* StandIn::game_mut() { return wrapped_ ? wrapped_->game_mut() : nullptr; }

std::unique_ptr<modes::Mode> Title::menu(const Front&) { return std::make_unique<StandIn>("Title"); }

}  // namespace front_end

namespace round_screens {

std::unique_ptr<modes::Mode> StageClear::round_card(std::unique_ptr<modes::Mode> holding_game) {
    return std::make_unique<front_end::StandIn>("RoundCard", std::move(holding_game));
}

}  // namespace round_screens

namespace practice {

std::unique_ptr<modes::Mode> PracticeScreen::create(const front_end::Front&, profile::Data, bool, std::uint32_t,
                                                    std::string) {
    return std::make_unique<front_end::StandIn>("Practice");
}

}  // namespace practice

namespace profile::screen {

std::unique_ptr<modes::Mode> ProfileScreen::create(const front_end::Front&, std::uint8_t, Data, std::string) {
    return std::make_unique<front_end::StandIn>("Profile");
}

}  // namespace profile::screen
