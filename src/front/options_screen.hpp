#pragma once

// The options screen. Its pages are not in place yet: it returns to the
// title (code 5) at once, keeping the options it was given.

#include <optional>

#include "front/front_end.hpp"
#include "game/modes/mode.hpp"

namespace options {

class OptionsScreen final : public modes::Mode {
public:
    static OptionsScreen create(front_end::Front front);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Options"; }
    std::optional<GameOptions> options() const override { return front_.options; }
    void set_options(const GameOptions& options) override { front_.options = options; }

private:
    explicit OptionsScreen(front_end::Front front) : front_(std::move(front)) {}

    front_end::Front front_;
};

}  // namespace options
