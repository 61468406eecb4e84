#pragma once

// The front-end screens the mode stack opens by name, and the installation
// of the builders through which play opens them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "front/boot_logo.hpp"
#include "game/modes/front_state.hpp"
#include "front/game_over.hpp"
#include "front/pause_screen.hpp"
#include "front/practice_screen.hpp"
#include "game/profile/data.hpp"
#include "front/profile/screen.hpp"
#include "front/round_screens.hpp"
#include "front/screen.hpp"
#include "front/title_screen.hpp"
#include "game/modes/mode.hpp"

namespace front_end {

// The boot logo as a mode: the front-end state beside the animation.
class TohlLogo final : public modes::Mode {
public:
    // The variant the front's logo seed picks (stepping the seed).
    static std::unique_ptr<TohlLogo> create(Front front);
    // A given variant; the seed is left as it is.
    static std::unique_ptr<TohlLogo> with_variant(Front front, std::uint8_t variant);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "TohlLogo"; }
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }
    std::vector<std::uint8_t> take_audio() override { return logo_.take_audio(); }

    const Front& front() const { return front_; }

private:
    TohlLogo(Front front, BootLogo logo) : front_(std::move(front)), logo_(std::move(logo)) {}

    Front front_;
    BootLogo logo_;
};

// The title screen as a mode: the screen core beside the title's state.
class Title final : public modes::Mode {
public:
    // At its start state, or at its menu when the front asks to resume there.
    static std::unique_ptr<Title> create(Front front);
    // The title entered straight at its menu.
    static std::unique_ptr<modes::Mode> menu(const Front& front);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Title"; }
    void menu_event(const menu::MenuEvent& event) override;
    void menu_context(bool saved_run, std::string_view status) override { state_.menu_context(saved_run, status); }
    std::optional<options::GameOptions> options() const override { return screen_.front.options; }
    void set_options(const options::GameOptions& options) override { screen_.front.options = options; }
    std::vector<std::uint8_t> take_audio() override { return screen_.take_audio(); }

    const Screen& screen() const { return screen_; }
    const TitleState& state() const { return state_; }

private:
    Title() = default;
    void open_menu();
    TitleContext context() const;

    Screen screen_;
    TitleState state_;
};

// Hands the mode stack the builders of the screens it opens (the title menu,
// the profile and practice screens, the screens over a suspended game). Every
// program that runs play calls it once before the first tick.
void install_screens();

}  // namespace front_end
