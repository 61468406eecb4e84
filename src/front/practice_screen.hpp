#pragma once

// The practice screen: the choice between EXPLORE (a stage without enemies)
// and TIME TRIAL (against the ghost of the best time), then the list of every
// round and substage, locked until completed in a normal game or earned
// through the round's clear achievement. Choosing an unlocked stage hands it
// to the mode stack.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cart/stage/id.hpp"
#include "base/fixed_text.hpp"
#include "game/modes/front_state.hpp"
#include "front/menu.hpp"
#include "game/practice/rules.hpp"
#include "game/profile/data.hpp"
#include "game/modes/mode.hpp"

namespace practice {

class PracticeScreen final : public modes::Mode {
public:
    // Queues the title music; the cursor opens on the preselected stage when
    // the list has it. `status` shows in place of the hint line.
    static std::unique_ptr<PracticeScreen> create(const front_end::Front& front, profile::Data data,
                                                  std::uint8_t mode, std::optional<stage::id::StageId> preselected,
                                                  std::string_view status);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Practice"; }
    void menu_event(const menu::MenuEvent& event) override;
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }
    std::vector<std::uint8_t> take_audio() override;

    // Text in the font at scale 1, one cell per character: "-" a short bar,
    // every UTF-8 byte of other characters a tile.
    void text(render::Frame& frame, std::int32_t x, std::int32_t y, std::string_view text,
              render::Color color) const;
    std::size_t rows() const { return mode_ == CHOICE ? 2 : stages_.size(); }

    const profile::Data& data() const { return data_; }
    const front_end::Front& front() const { return front_; }
    const std::vector<stage::id::StageId>& stages() const { return stages_; }
    std::string_view status() const { return status_; }
    const menu::Menu& menu() const { return menu_; }
    std::uint8_t mode() const { return mode_; }
    bool back_requested() const { return back_requested_; }
    bool choose_requested() const { return choose_requested_; }

private:
    PracticeScreen() = default;

    void step(std::int32_t d);
    std::optional<modes::ModeChange> choose();
    void draw_stages(render::Frame& frame) const;

    profile::Data data_;
    front_end::Front front_;
    std::vector<stage::id::StageId> stages_;
    // Each stage's valid time-trial record as shown, empty without one:
    // checking a record walks its whole ghost, too slow for every frame.
    std::vector<FixedText<16>> best_times_;
    std::string status_;
    std::vector<std::uint8_t> audio_;
    menu::Menu menu_;
    std::int32_t repeat_dir_ = 0;
    std::uint16_t repeat_ticks_ = 0;
    bool back_requested_ = false;
    bool choose_requested_ = false;
    std::uint8_t mode_ = CHOICE;
};

}  // namespace practice
