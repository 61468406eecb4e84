#pragma once

// The achievements and statistics screen: a read-only view of a copy of the
// profile, with three tabs (filters of the 49 achievements, or the standard
// and practice totals and the best round times), a list cursor per tab and a
// detail pane for the selected row or the profile store's error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/modes/front_state.hpp"
#include "front/menu.hpp"
#include "game/profile/data.hpp"
#include "game/modes/mode.hpp"

namespace profile::screen {

// One statistic row: its label, the counter it reads and whether the counter
// counts ticks (shown as a time).
struct Metric {
    std::string_view label;
    std::uint64_t Stats::*counter;
    bool time = false;
};

inline constexpr std::array<Metric, 10> METRICS{{
    {"PLAY TIME", &Stats::ticks, true},
    {"GAMES CLEARED", &Stats::completions, false},
    {"ROUNDS CLEARED", &Stats::rounds, false},
    {"DEATHS", &Stats::deaths, false},
    {"CONTINUES", &Stats::continues, false},
    {"ENEMY KILLS", &Stats::enemies, false},
    {"STARS THROWN", &Stats::shurikens, false},
    {"MELEE HITS", &Stats::melee_hits, false},
    {"MAGIC USED", &Stats::ninjutsu, false},
    {"ITEMS COLLECTED", &Stats::pickups, false},
}};

inline constexpr std::size_t TABS = 3;

// The achievement indices a filter shows, ascending; kept in place so that
// asking for them never touches the heap.
struct Filtered {
    std::array<std::uint8_t, 49> indices{};
    std::size_t size = 0;

    std::size_t operator[](std::size_t i) const { return indices[i]; }
};

struct Pointer {
    bool valid = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class ProfileScreen final : public modes::Mode {
public:
    // The screen over a copy of the profile: the statistics screen when
    // `statistics` is set (opening on PRACTICE after a practice run), else
    // the achievements; the detail pane open while the store reports a status.
    static std::unique_ptr<ProfileScreen> create(const front_end::Front& front, Data data, std::string_view status,
                                                 bool statistics);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Profile"; }
    void menu_event(const menu::MenuEvent& event) override;
    void menu_context(bool saved_run, std::string_view status) override;
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }

    // The achievements the current tab's filter passes.
    Filtered achievements() const;
    void change_tab(std::size_t tab);
    // Rows of the current tab's list.
    std::size_t rows() const;

    // Text in the font at scale 1: "," and "'" made from the "." tile, "-" a
    // short bar, bytes from 0x80 tile 0.
    void text(render::Frame& frame, std::int32_t x, std::int32_t y, std::string_view text,
              render::Color color) const;

    const Data& data() const { return data_; }
    const front_end::Front& front() const { return front_; }
    const std::string& status() const { return status_; }
    const std::array<menu::Menu, TABS>& views() const { return views_; }
    std::size_t tab() const { return tab_; }
    const Pointer& pointer() const { return pointer_; }
    bool statistics() const { return statistics_; }
    bool back_requested() const { return back_requested_; }
    bool show_details() const { return show_details_; }

private:
    ProfileScreen() = default;

    menu::Menu& view() { return views_[tab_]; }
    const menu::Menu& view() const { return views_[tab_]; }
    void keep_visible();
    void step(std::int32_t d);
    void scroll(std::int32_t d);
    void click_scroll_bar(std::int32_t y);
    bool unlocked(std::size_t index) const { return data_.unlocked.contains(index); }
    bool practice_run() const { return data_.last_run && data_.last_run->practice; }
    void set_status(std::string_view status);

    // Drawing, in the order the picture is built.
    void draw_top(render::Frame& frame) const;
    void draw_tabs(render::Frame& frame) const;
    void draw_best_times(render::Frame& frame) const;
    void draw_metrics(render::Frame& frame) const;
    void draw_achievements(render::Frame& frame, const Filtered& list) const;
    void draw_footer(render::Frame& frame) const;
    void draw_scroll_bar(render::Frame& frame) const;
    void draw_details(render::Frame& frame, const Filtered& list) const;

    Data data_;
    front_end::Front front_;
    std::string status_;
    std::array<menu::Menu, TABS> views_{};
    std::size_t tab_ = 0;
    Pointer pointer_;
    std::int32_t repeat_dir_ = 0;
    std::uint16_t repeat_ticks_ = 0;
    bool statistics_ = false;
    bool back_requested_ = false;
    bool show_details_ = false;
    // Wrapped once, so that drawing never allocates: each achievement's
    // description, and the explanation of the status.
    std::vector<std::vector<std::string>> descriptions_;
    std::vector<std::string> explanation_;
};

// What the detail pane says about a status text of the profile store.
std::string_view explain(std::string_view status);

}  // namespace profile::screen
