// The round-clear tally: the boss portrait, the five bonuses, their count
// into the score and the sheet that shows them.

#include <algorithm>
#include <limits>

#include "base/try.hpp"
#include "game/profile/achievements.hpp"
#include "front/round_screens.hpp"
#include "game/game.hpp"
#include "video/front_vdp.hpp"

namespace round_screens {

namespace {

constexpr std::uint32_t STAR_BONUS = 30000;
constexpr std::uint32_t NINJUTSU_BONUS = 5000;  // per cast left
constexpr std::uint32_t HEALTH_BONUS = 500;     // per point of health
constexpr std::uint32_t FULL_HEALTH_BONUS = 10000;
constexpr std::uint32_t PERFECT_BONUS = 50000;
// The most counted per tick.
constexpr std::uint32_t COUNT_STEP = 1000;

// Rounds 1..6 have a portrait; the last round's clear goes to the ending.
constexpr std::uint8_t PORTRAITS = 6;
// A map of more cells than VRAM has words is not a picture.
constexpr std::size_t MAX_CELLS = 0x10000;

// Where the sheet takes its numbers: the high score and the score (8 digits),
// then the five bonuses in hundreds (4 digits), one row apart.
constexpr std::size_t HIGH_SCORE_AT = 16;
constexpr std::size_t SCORE_AT = 64;
constexpr std::size_t FIRST_BONUS_AT = 138;
constexpr std::size_t BONUS_ROW = 48;

Result<vdp::Vdp> portrait(rom::Image image, std::uint8_t r) {
    front_vdp::FrontVdp picture;
    const std::uint32_t table = TRY(rom::pointer(image, PORTRAIT_TABLE));
    const std::uint32_t block = TRY(rom::pointer(image, std::size_t{table} + 4u * r));
    const std::uint16_t tile = TRY(rom::word(image, block));
    TRY(picture.kosinski_tiles_at(image, block, tile));
    const front_vdp::MapHeader h = TRY(front_vdp::map_header(image, PORTRAIT_MAP));
    const std::size_t n = h.width * h.height;
    if (n > MAX_CELLS) return fail("portrait map exceeds VRAM");
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = h.vram + 128 * (i / h.width) + 2 * (i % h.width);
        picture.vdp.write_word(static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(h.base + i));
    }
    const auto lines = TRY(front_vdp::palette_set(image, PORTRAIT_PALETTES));
    for (std::size_t l = 0; l < 4; ++l) std::copy(lines[l].begin(), lines[l].end(), picture.vdp.cram.begin() + 16 * l);
    return std::move(picture.vdp);
}

void put(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& digits) {
    if (at > bytes.size() || digits.size() > bytes.size() - at) return;
    std::copy(digits.begin(), digits.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::optional<vdp::Vdp> boss_portrait(rom::Image image, std::uint8_t r) {
    if (r >= PORTRAITS) return std::nullopt;
    auto built = portrait(image, r);
    if (!built) return std::nullopt;
    return std::move(*built);
}

Bonuses bonuses(const game::Game& game) {
    const combat::Combat& c = game.combat;
    const bool full = c.status.health == c.status.full_health;
    Bonuses b;
    b.values[0] = game.threw ? 0 : STAR_BONUS;
    b.values[1] = game.used_magic ? 0 : NINJUTSU_BONUS * c.weapons.ninjutsu;
    b.values[2] = HEALTH_BONUS * c.status.health;
    b.values[3] = full ? FULL_HEALTH_BONUS : 0;
    b.perfect = !game.threw && !game.used_magic && !game.damaged && full;
    b.values[4] = b.perfect ? PERFECT_BONUS : 0;
    return b;
}

std::uint32_t count_step(Bonuses& bonuses) {
    for (std::uint32_t& v : bonuses.values) {
        if (v == 0) continue;
        const std::uint32_t amount = std::min(v, COUNT_STEP);
        v -= amount;
        return amount;
    }
    return 0;
}

void credit(game::Game& game, std::uint32_t amount) {
    combat::Combat& c = game.combat;
    c.status.stage_score += amount;
    game.high_score = std::max(game.high_score, c.status.stage_score);
    game.award_extra_life();
    // The score and lives change while the game is not ticking: its stock,
    // lives and score rules are judged after every step.
    game.run.candidates |= profile::rules::standing(game.run, {c.status.shurikens, c.status.lives, c.status.stage_score});
}

std::vector<std::uint8_t> StageClear::sheet() const {
    if (!tally_texts_[1]) return {};
    std::vector<std::uint8_t> bytes = tally_texts_[1]->bytes;
    const game::Game* g = game();
    if (!g) return bytes;
    const std::uint32_t score = g->combat.status.stage_score;
    put(bytes, HIGH_SCORE_AT, text::blank_zeros(std::max(g->high_score, score), 8));
    put(bytes, SCORE_AT, text::blank_zeros(score, 8));
    for (std::size_t k = 0; k < bonuses_.values.size(); ++k)
        put(bytes, FIRST_BONUS_AT + BONUS_ROW * k, text::blank_zeros(bonuses_.values[k] / 100, 4));
    return bytes;
}

void StageClear::draw_tally(render::Frame& frame, const text::Font* font) const {
    if (state_ == 1 && portrait_) portrait_->render(frame, render::Fade::Out(0));
    if (!font) return;
    if (const auto& title = tally_texts_[0]) draw_block(frame, *font, title->bytes, *title, true, title->bytes.size());
    if (state_ < 2) return;
    const auto& block = tally_texts_[1];
    if (!block) return;
    const std::vector<std::uint8_t> bytes = sheet();
    const std::size_t shown = bonuses_.perfect || block->height < 2 ? bytes.size() : block->width * (block->height - 2);
    draw_block(frame, *font, bytes, *block, false, shown);
}

}  // namespace round_screens
