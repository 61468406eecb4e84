// Every screen a code can name is built here, so the screens themselves only
// know the router and never each other.

#include "front/router.hpp"

#include "front/intro.hpp"
#include "front/options_screen.hpp"
#include "front/screens.hpp"
#include "front/story.hpp"
#include "game/attract.hpp"

namespace front_end {

namespace {

// Wraps `next` as the change that puts it in place of the current mode.
modes::ModeChange replace(std::unique_ptr<modes::Mode> next) {
    return modes::ModeChange{modes::change::Replace{std::move(next)}};
}

}  // namespace

// Works on a copy, so the caller's front is left unchanged. Some codes build a mode here; others
// return a request that the mode stack carries out itself (profile, practice, new game, continue,
// quit).
modes::ModeChange go(const Front& front, ScreenCode code) {
    Front clone = front;
    switch (code) {
        case ScreenCode::Intro:
        case ScreenCode::IntroScenes:
        case ScreenCode::IntroScenes3:
            // All three codes build the same intro mode, which receives the code to pick its
            // sequence.
            return replace(intro::Intro::create(std::move(clone), code));
        case ScreenCode::TohlLogo:
            return replace(TohlLogo::create(std::move(clone)));
        case ScreenCode::Story:
            return replace(story::Story::create(std::move(clone)));
        case ScreenCode::Title:
            return replace(Title::create(std::move(clone)));
        case ScreenCode::Options:
            return replace(
                std::make_unique<options::OptionsScreen>(options::OptionsScreen::create(std::move(clone))));
        case ScreenCode::Achievements:
            // The second field picks the profile screen's view: 0 for achievements, 1 for
            // statistics.
            return modes::ModeChange{modes::change::ProfileScreen{std::move(clone), 0}};
        case ScreenCode::Statistics:
            return modes::ModeChange{modes::change::ProfileScreen{std::move(clone), 1}};
        case ScreenCode::Practice: {
            // No finished attempt and no stage: the practice screen opens at its mode choice.
            modes::change::PracticeResult request;
            request.front = std::move(clone);
            return modes::ModeChange{std::move(request)};
        }
        case ScreenCode::NewGame:
            return modes::ModeChange{modes::change::NewGame{std::move(clone)}};
        case ScreenCode::Continue:
            return modes::ModeChange{modes::change::Continue{std::move(clone)}};
        case ScreenCode::Demo: {
            // The count goes up in the copy before the demo is built, so both the demo and the
            // fallback logo carry the new count. It wraps at 16 bits.
            clone.demo_count = static_cast<std::uint16_t>(clone.demo_count + 1u);
            if (auto demo = attract::Demo::create(clone)) return replace(*std::move(demo));
            return replace(TohlLogo::create(std::move(clone)));
        }
        case ScreenCode::Quit:
            // Quit, and any value outside the enumeration, ends in the Quit change below.
            break;
    }
    return modes::ModeChange{modes::change::Quit{}};
}

}  // namespace front_end
