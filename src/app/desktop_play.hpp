#pragma once

// The game scene as the desktop loop drives it: the mode stack and, beside
// it, the developer tools. The loop and its event rules talk to the game
// through this, so they can be exercised with a stand-in mode stack.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/devtools/devtools.hpp"
#include "game/menu.hpp"
#include "game/modes.hpp"
#include "settings/display.hpp"
#include "video/render.hpp"

namespace desktop {

class GamePlay {
public:
    virtual ~GamePlay() = default;

    // The running mode's name ("Game" during play).
    virtual std::string_view mode_name() const = 0;
    virtual void menu_event(const menu::MenuEvent& event) = 0;
    virtual void draw(render::Frame& frame) const = 0;
    // The profile and the continue file.
    virtual void checkpoint() = 0;
    virtual std::optional<options::GameOptions> options() const = 0;
    virtual void set_options(const options::GameOptions& options) = 0;
    virtual void display_context(const settings::display::DisplaySettings& display,
                                 const std::optional<std::string>& crt_error) = 0;
    virtual std::optional<settings::display::DisplaySettings> take_display_settings() = 0;

    // The developer tools; every call below does nothing without them.
    virtual bool has_tools() const = 0;
    // The tools themselves, for the panel; none in a stand-in.
    virtual devtools::DevTools* dev_tools() = 0;
    virtual bool tools_paused() const = 0;
    virtual std::uint64_t scale_ticks(std::uint64_t real) = 0;
    virtual void before_tick() = 0;
    virtual void after_tick() = 0;
    // F5 and F6: the tools' status text afterwards.
    virtual std::string save(std::uint64_t tick) = 0;
    virtual std::string load() = 0;
};

// The real mode stack with its developer tools.
class ModesPlay final : public GamePlay {
public:
    explicit ModesPlay(modes::Modes& modes) : modes_(modes) {}

    // Creates the tools, connects their slot files and the continue file
    // (none of either without a configuration folder).
    void enable_tools(std::span<const std::uint8_t> rom, std::array<bool, 4> effects,
                      const std::optional<std::filesystem::path>& folder);

    std::string_view mode_name() const override { return modes_.name(); }
    void menu_event(const menu::MenuEvent& event) override { modes_.menu_event(event); }
    void draw(render::Frame& frame) const override { modes_.draw(frame); }
    void checkpoint() override { modes_.checkpoint(); }
    std::optional<options::GameOptions> options() const override { return modes_.options(); }
    void set_options(const options::GameOptions& options) override { modes_.set_options(options); }
    void display_context(const settings::display::DisplaySettings& display,
                         const std::optional<std::string>& crt_error) override {
        modes_.display_context(display, crt_error);
    }
    std::optional<settings::display::DisplaySettings> take_display_settings() override {
        return modes_.take_display_settings();
    }

    bool has_tools() const override { return tools_.has_value(); }
    devtools::DevTools* dev_tools() override { return tools_ ? &*tools_ : nullptr; }
    bool tools_paused() const override { return tools_ && tools_->paused; }
    std::uint64_t scale_ticks(std::uint64_t real) override { return tools_ ? tools_->scale_ticks(real) : real; }
    void before_tick() override {
        if (tools_) tools_->before_tick(modes_);
    }
    void after_tick() override {
        if (tools_) tools_->after_tick(modes_);
    }
    std::string save(std::uint64_t tick) override;
    std::string load() override;

private:
    modes::Modes& modes_;
    std::optional<devtools::DevTools> tools_;
};

}  // namespace desktop
