#pragma once

// The story between the intro's two sequences. Its pages are not drawn yet:
// the screen hands over to the intro's scene sequence at once.

#include <optional>

#include "front/front_end.hpp"
#include "game/modes/mode.hpp"

namespace story {

class Story final : public modes::Mode {
public:
    static Story create(front_end::Front front);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Story"; }
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }

private:
    explicit Story(front_end::Front front) : front_(std::move(front)) {}

    front_end::Front front_;
};

}  // namespace story
