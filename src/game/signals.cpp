// Signals left by enemies, bosses, the riding mode and combat, carried out in
// three passes: the game's own signals, then the palette operations, then the
// boss-plane instructions, whatever their order in the list.

#include <algorithm>

#include "base/fatal.hpp"
#include "base/wrap.hpp"
#include "game/game.hpp"
#include "game/tick_helpers.hpp"

namespace game {

namespace {

using play::hits::PaletteOp;
using play::hits::Signal;
namespace sig = play::hits::signals;

// The signal's 32-bit values at offsets 4 and 8, read as signed.
std::int32_t value_v(const Signal& s) { return static_cast<std::int32_t>(s.long_at(4)); }
std::int32_t value_u(const Signal& s) { return static_cast<std::int32_t>(s.long_at(8)); }

// One step of each 4-bit field of c toward the same field of t.
std::uint16_t step_toward(std::uint16_t c, std::uint16_t t) {
    std::uint32_t out = c;
    // Only the lowest three nibbles move, and bits above them are kept; e.g. c=0x0123 and t=0x0321
    // give 0x0222.
    for (unsigned shift : {0u, 4u, 8u}) {
        const std::uint32_t a = (std::uint32_t{c} >> shift) & 0xFu;
        const std::uint32_t b = (std::uint32_t{t} >> shift) & 0xFu;
        // A field below its target is at most 14 and one above it at least 1, so a step of one
        // never carries or borrows into the next field.
        if (a < b) out += 1u << shift;
        if (a > b) out -= 1u << shift;
    }
    return static_cast<std::uint16_t>(out);
}

}  // namespace

void Game::apply_signals(std::span<const Signal> list) {
    for (const auto& s : list) apply_game_signal(s);
    // All palette operations run as one batch, so the colour memory is turned into palettes once.
    apply_palette_signals(list);
    for (const auto& s : list) apply_plane_signal(s);
}

void Game::apply_game_signal(const Signal& s) {
    switch (s.tag()) {
    case sig::NextSubstage::TAG:
        flags |= STAGE_CLEAR;
        break;
    case sig::StageEvent::TAG:
        if (auto e = play::hits::read<sig::StageEvent>(s)) viewer.column_override = e->values;
        break;
    case sig::Pickup::TAG:
    case sig::MechHands::TAG:
    case sig::CellChange::TAG:
        // Queued for handling elsewhere, not acted on here.
        signals.push_back(s);
        break;
    case sig::HoldPlayer::TAG:
        // The player is clamped to the screen and the camera locked, then the viewer's bounds are
        // rebuilt for the locked camera.
        clamp_player_to_screen();
        combat.input.camera_locked = 1;
        viewer.bounds_override = view_camera_limits();
        break;
    case sig::LimitPlayerX::TAG:
        // The value is shifted left 8 to match player.x, whose low byte lies below a whole unit;
        // this case can only move x down.
        player.x = std::min(player.x, wrap::shl32(value_v(s), 8));
        break;
    case sig::SectionLimit::TAG:
        // Sets the current part's right camera bound, then rebuilds the viewer's bounds from it.
        camera_bounds[stage.part].x.second = value_v(s);
        viewer.bounds_override = view_camera_limits();
        break;
    case sig::GameValue::TAG:
        viewer.lift = value_v(s);
        break;
    case sig::Mark::TAG:
        // Marks beyond MAX_MARKERS are dropped.
        if (markers.size() < markers::MAX_MARKERS) {
            const std::uint16_t w = s.word_at(4);
            // The word at offset 4 holds a 12-bit value in its low bits and a mapping offset in
            // its top 4, and the long value is cut to 16 bits; e.g. 0x3005 gives 5 and
            // FIRST_MAPPING + 3.
            markers.push_back({w & 0xFFF, static_cast<std::int32_t>(static_cast<std::uint32_t>(value_v(s)) & 0xFFFFu),
                               static_cast<std::uint16_t>(markers::FIRST_MAPPING + (w >> 12))});
        }
        break;
    case sig::ShovePlayer::TAG:
        player.x = wrap::add32(player.x, wrap::shl32(value_v(s), 8));
        break;
    case sig::PlacePlayer::TAG:
        // Replaces the whole-unit part of the position, keeps the low byte and stops all motion.
        player.x = wrap::shl32(value_v(s), 8) | (player.x & 0xFF);
        player.y = wrap::shl32(value_u(s), 8) | (player.y & 0xFF);
        player.vx = 0;
        player.vy = 0;
        player.gravity_used = 0;
        break;
    case sig::Push::TAG:
        player.push_x = value_v(s);
        break;
    case sig::Flag32::TAG:
        boss_pad.reversed = true;
        break;
    case sig::Toggle33::TAG:
        player.facing = player.facing != 0 ? 0 : 1;
        break;
    case sig::Flag34::TAG:
        boss_pad.ninjutsu_forbidden = true;
        break;
    default:
        break;
    }
}

void Game::apply_palette_signals(std::span<const Signal> list) {
    bool palette = false;
    for (const auto& s : list) {
        if (s.tag() != sig::Palette::TAG) continue;
        palette = true;
        PaletteOp op;
        play::hits::detail::get_fields(s, 2, op);
        apply_palette_op(op);
    }
    if (palette) viewer.state.palettes = render::cram_palettes(viewer.state.cram);
}

void Game::apply_plane_signal(const Signal& s) {
    const std::uint8_t tag = s.tag();
    // Tags above 12 are not plane instructions.
    if (tag > 12) return;
    if (tag == 9) {
        viewer.line_wave = viewer::LineWave{static_cast<std::int16_t>(s.word_at(4)),
                                            static_cast<std::uint16_t>(value_v(s))};
    } else if (tag == 10) {
        viewer.line_wave.reset();
    } else if (tag == 11) {
        load_boss_art(s.bytes[1]);
    } else if (tag == 12) {
        viewer.boss_scroll = viewer::BossScroll{s.bytes[1], static_cast<std::int16_t>(s.word_at(4)),
                                                static_cast<std::uint16_t>(value_v(s))};
    } else if (viewer.boss_raster) {
        (void)viewer.boss_raster->apply(*rom, s);
    }
}

void Game::load_boss_art(std::uint8_t round) {
    // The shared assets are copied, changed and then swapped in at the end, so any other holder of
    // the old pointer keeps the old assets.
    auto copy = std::make_shared<assets::StageAssets>(*viewer.state.assets);
    const std::size_t before = copy->data.uploads.size();
    if (!copy->data.load_boss_art(*rom, round)) fatal("validated boss art table");
    // Only the uploads that the boss art added are copied into the live tiles, and only at indices
    // both tile tables hold.
    for (std::size_t i = before; i < copy->data.uploads.size(); ++i) {
        const auto& upload = copy->data.uploads[i];
        for (std::size_t t = upload.first; t < upload.first + upload.count; ++t) {
            if (t < copy->data.tiles.size() && t < viewer.state.tiles.size()) viewer.state.tiles[t] = copy->data.tiles[t];
        }
    }
    // The final arena is loaded into the same copy before the copy is swapped in.
    if (round == FINAL_ARENA_ART && !copy->data.final_boss_arena(*rom)) fatal("validated final boss arena");
    viewer.state.assets = std::move(copy);
}

void Game::apply_palette_op(const PaletteOp& op) {
    auto& cram = viewer.state.cram;
    const std::uint8_t l = op.line;
    switch (op.number) {
    case PaletteOp::SPLIT_OFF:
    case PaletteOp::SPLIT_ON: {
        const bool on = op.number == PaletteOp::SPLIT_ON && player.animator.pose <= 63 && !entered_fade &&
                        (flags & LOSE_LIFE) == 0 && cram[1][0] != 0;
        if (on) {
            viewer.raster_colors = viewer::RasterColors{op.colours, op.screen_line, op.line};
        } else {
            viewer.raster_colors.reset();
        }
        return;
    }
    case PaletteOp::BACKDROP:
        viewer.backdrop = static_cast<std::uint8_t>(op.value & 0x3F);
        return;
    default:
        break;
    }
    // The split and backdrop operations ignore the line; every other operation needs a line from 0
    // to 3.
    if (l > 3) return;
    auto& line = cram[l];
    const auto& stage_line = viewer.state.assets->data.cram[l];
    switch (op.number) {
    case PaletteOp::WHITEN:
        // Each call moves every colour nibble one step toward 0xF, so the three nibbles reach 0xF
        // within 15 calls.
        for (auto& c : line) c = step_toward(c, 0x0FFF);
        break;
    case PaletteOp::STEP_LINE:
        for (std::size_t i = 0; i < 16; ++i) line[i] = step_toward(line[i], op.colours[i]);
        break;
    case PaletteOp::STEP_FIRST:
        // count is capped at 16, so the loop stays inside the line.
        for (std::size_t i = 0; i < std::min<std::size_t>(op.count, 16); ++i) line[i] = step_toward(line[i], op.colours[i]);
        break;
    case PaletteOp::STEP_COLOUR:
        if (op.index < 16) line[op.index] = step_toward(line[op.index], op.colour);
        break;
    case PaletteOp::FILL_LINE:
        line.fill(op.colour);
        break;
    case PaletteOp::FILL_FIRST:
        for (std::size_t i = 0; i < std::min<std::size_t>(op.count, 16); ++i) line[i] = op.colour;
        break;
    case PaletteOp::STEP_TO_STAGE:
        for (std::size_t i = 0; i < 16; ++i) line[i] = step_toward(line[i], stage_line[i]);
        break;
    case PaletteOp::RESTORE_STAGE:
        line = stage_line;
        break;
    case PaletteOp::SET_LINE:
        line = op.colours;
        break;
    case PaletteOp::SET_EIGHT:
        // A start of 8 or lower keeps the eight copied colours inside the 16-entry line.
        if (op.start <= 8) std::copy_n(op.colours.begin(), 8, line.begin() + op.start);
        break;
    case PaletteOp::SET_COLOUR:
        if (op.index <= 15) line[op.index] = op.colour;
        break;
    case PaletteOp::ROTATE: {
        // Rotates entries start to end-1 right by one, the last moving to start; e.g. start 2 and
        // count 4 move entry 5 to 2 and entries 2 to 4 up by one. The sum wraps at 8 bits, and an
        // end past 16, an end below start or a zero count does nothing.
        const unsigned end = (op.start + op.count) & 0xFFu;
        if (end > 16 || end < op.start || op.count == 0) break;
        std::rotate(line.begin() + op.start, line.begin() + end - 1, line.begin() + end);
        break;
    }
    default:
        break;
    }
}

}  // namespace game
