/*
 * Forwards each screen request to a builder function pointer held in a file-local table, which
 * install overwrites as a whole. Each accessor passes its arguments on unchanged, moving the owned
 * ones. It calls fatal instead of calling a null builder, so install must run before any screen is
 * asked for. A later install replaces every builder at once.
 */
#include "game/modes/screens.hpp"

#include <utility>

#include "base/fatal.hpp"

namespace modes::screens {

namespace {

Builders installed;

template <typename F>
F builder(F f) {
    // Only the one builder being asked for is checked, so a table with some entries left null
    // still works until one of those entries is requested.
    if (f == nullptr) fatal("a front-end screen was asked for before the front end installed its screens");
    return f;
}

}  // namespace

void install(const Builders& builders) { installed = builders; }

std::unique_ptr<Mode> tohl_logo(front_end::Front front) { return builder(installed.tohl_logo)(std::move(front)); }

std::unique_ptr<Mode> title_menu(const front_end::Front& front) { return builder(installed.title_menu)(front); }

std::unique_ptr<Mode> profile(const front_end::Front& front, profile::Data data, std::string_view status,
                              bool statistics) {
    return builder(installed.profile)(front, std::move(data), status, statistics);
}

std::unique_ptr<Mode> practice(const front_end::Front& front, profile::Data data, std::uint8_t kind,
                               std::optional<stage::id::StageId> preselected, std::string_view status) {
    return builder(installed.practice)(front, std::move(data), kind, preselected, status);
}

std::unique_ptr<Mode> stage_clear(std::unique_ptr<Mode> game) { return builder(installed.stage_clear)(std::move(game)); }

std::unique_ptr<Mode> game_over(std::unique_ptr<Mode> game) { return builder(installed.game_over)(std::move(game)); }

std::unique_ptr<Mode> pause(std::unique_ptr<Mode> game) { return builder(installed.pause)(std::move(game)); }

std::unique_ptr<Mode> round_card(std::unique_ptr<Mode> holding_game) {
    return builder(installed.round_card)(std::move(holding_game));
}

}  // namespace modes::screens
