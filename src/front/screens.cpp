/*
 * Builds the boot-logo and title modes and registers with the mode stack the builders that open
 * screens by name. Each mode owns its copy of the front-end state. The logo sends the code its
 * animation returns straight to the router. The title first steps its screen core, then lets the
 * title state choose, and leaves only through a fade-out, so its router call comes from
 * Screen::step.
 */
#include "front/screens.hpp"

#include "front/router.hpp"
#include "game/game.hpp"
#include "game/modes/screens.hpp"

namespace front_end {

std::unique_ptr<TohlLogo> TohlLogo::create(Front front) {
    const std::uint8_t variant = BootLogo::next_variant(front.logo_seed);
    return with_variant(std::move(front), variant);
}

std::unique_ptr<TohlLogo> TohlLogo::with_variant(Front front, std::uint8_t variant) {
    BootLogo logo = BootLogo::with_variant(*front.rom, variant, front.frame_counter);
    // Clearing the music record lets a later screen see no music playing, so the title queues its
    // own track on arrival.
    front.music.reset();
    return std::unique_ptr<TohlLogo>(new TohlLogo(std::move(front), std::move(logo)));
}

std::optional<modes::ModeChange> TohlLogo::tick(const input::Input& input) {
    const auto code = logo_.tick(input, front_.speed_mask, front_.frame_counter, front_.music);
    if (!code) return std::nullopt;
    return go(front_, *code);
}

void TohlLogo::draw(render::Frame& frame) const { logo_.draw(frame); }

std::unique_ptr<Title> Title::create(Front front) {
    std::unique_ptr<Title> title(new Title());
    const rom::Image image = *front.rom;
    title->state_ = TitleState::create(image, front.cram, front.speed_mask);
    // CRAM is zeroed only after TitleState has taken what it needs from it.
    front.cram.fill(0);
    const std::optional<std::uint8_t> music = TitleState::music(image);
    // A music command is queued only when the title's track differs from the one recorded as
    // playing. Coming back with the same track therefore does not restart it.
    if (music != front.music) {
        if (music) title->screen_.audio.push_back(*music);
        front.music = music;
    }
    title->screen_.front = std::move(front);
    // resume_menu is set by tick() when a choice asks to be remembered, so the menu reopens at the
    // saved entry.
    if (title->screen_.front.resume_menu) title->open_menu();
    return title;
}

std::unique_ptr<modes::Mode> Title::menu(const Front& front) {
    std::unique_ptr<Title> title = create(front);
    title->open_menu();
    return title;
}

void Title::open_menu() {
    const Front& f = screen_.front;
    state_.open_menu(*f.rom, f.menu_selected, f.menu_top);
}

TitleContext Title::context() const {
    const Front& f = screen_.front;
    return TitleContext{*f.rom, screen_.ticks, screen_.next.has_value(), f.menu_selected, f.menu_top};
}

std::optional<modes::ModeChange> Title::tick(const input::Input& input) {
    // Once the fade-out ends, the router's change is returned and the title state is not ticked.
    if (auto change = screen_.step()) return change;
    Front& f = screen_.front;
    const auto choice = state_.tick(context(), input.pressed, f.frame_counter, f.speed_mask);
    if (!choice) return std::nullopt;
    // Storing the selection and scroll top lets a later Title built from this front reopen the
    // menu where it was left.
    if (choice->remember) {
        f.menu_selected = state_.main.selected;
        f.menu_top = state_.main.top;
        f.resume_menu = true;
    }
    // This only starts the fade-out; the change itself comes from a later step().
    screen_.leave(choice->code);
    return std::nullopt;
}

void Title::draw(render::Frame& frame) const {
    state_.draw(*screen_.front.rom, frame, screen_.fade, screen_.front.font);
}

void Title::menu_event(const menu::MenuEvent& event) {
    const TitleContext c = context();
    // Events the state does not take in the current context are dropped.
    if (!state_.takes_events(c)) return;
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, menu::Hover>) {
                state_.hover(e.x, e.y);
            } else if constexpr (std::is_same_v<E, menu::Click>) {
                state_.click(c, e.x, e.y);
            } else if constexpr (std::is_same_v<E, menu::Scroll>) {
                state_.scroll(e.delta);
            } else {
                // Any event that is not a hover, click or scroll is handled as back.
                state_.back(c.image);
            }
        },
        event);
}

void install_screens() {
    modes::screens::install(modes::screens::Builders{
        .tohl_logo = [](Front front) -> std::unique_ptr<modes::Mode> { return TohlLogo::create(std::move(front)); },
        .title_menu = &Title::menu,
        .profile = [](const Front& front, profile::Data data, std::string_view status,
                      bool statistics) -> std::unique_ptr<modes::Mode> {
            return profile::screen::ProfileScreen::create(front, std::move(data), status, statistics);
        },
        .practice = [](const Front& front, profile::Data data, std::uint8_t kind,
                       std::optional<stage::id::StageId> preselected,
                       std::string_view status) -> std::unique_ptr<modes::Mode> {
            return practice::PracticeScreen::create(front, std::move(data), kind, preselected, status);
        },
        .stage_clear = &round_screens::StageClear::suspend,
        .game_over = &game_over::GameOver::suspend,
        .pause = &pause_screen::Pause::suspend,
        .round_card = &round_screens::StageClear::round_card,
    });
}

}  // namespace front_end
