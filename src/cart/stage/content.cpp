/*
 * Finds where a stage part's plane B maps, layout pattern and plane A overlays are read from by
 * checking the 68000 setup instructions of the known plane B routines and taking their operands.
 * stage_plan picks the instruction sites for the stage's routine and reads each data address
 * through lea. overlay reads its fields through the MOVE.L and MOVE.W readers. Every reader checks
 * the opcode word before it reads the operand, so any mismatch fails the whole plan instead of
 * giving a wrong address.
 */
#include "cart/stage/content.hpp"

#include <array>

#include <fmt/format.h>

#include "base/try.hpp"

namespace stage::content {

namespace {

[[gnu::cold]] std::unexpected<std::string> unexpected_setup(std::uint32_t address) {
    return fail(fmt::format("unexpected setup instruction at ${:06x}", address));
}

// MOVE.W #imm,Dn: the immediate word.
Result<std::uint16_t> move_w(rom::Image image, std::uint32_t address) {
    const std::uint16_t op = TRY(rom::word(image, address));
    // Masking out bits 9..11 lets the immediate go to any data register.
    if ((op & 0xF1FF) != 0x303C) return unexpected_setup(address);
    return rom::word(image, std::size_t{address} + 2);
}

// MOVE.L #cmd,D0: the VRAM address of the VDP write command.
Result<std::uint32_t> move_l_d0(rom::Image image, std::uint32_t address) {
    const std::uint16_t op = TRY(rom::word(image, address));
    if (op != 0x203C) return fail(fmt::format("unexpected overlay instruction at ${:06x}", address));
    const std::uint32_t c = TRY(rom::pointer(image, std::size_t{address} + 2));
    // Bits 0..1 of the VDP command are address bits 14..15, and command bits 16..29 are address
    // bits 0..13. For example, command $40000003 gives (3 << 14) | 0 = $C000.
    return ((c & 3u) << 14) | ((c >> 16) & 0x3FFFu);
}

// These are the instruction addresses of one overlay setup; only the first count destinations are
// used.
struct OverlaySite {
    std::uint32_t data;
    std::array<std::uint32_t, 4> destinations;
    std::size_t count;
    std::uint32_t base, width, height;
};

// The overlay setups in the plane B routines of rounds 2 and 4.
constexpr OverlaySite ROUND2_FIRST{0x2EA0, {0x2EB2}, 1, 0x2EB8, 0x2EBC, 0x2EC0};
constexpr OverlaySite ROUND2_SECOND{0x2ED0, {0x2EE2, 0x2EEC, 0x2EF6, 0x2F00}, 4, 0x2F06, 0x2F0A, 0x2F0E};
constexpr OverlaySite ROUND4{0x2F30, {0x2F42, 0x2F4C}, 2, 0x2F52, 0x2F56, 0x2F5A};

Result<Overlay> overlay_at(rom::Image image, const OverlaySite& site) {
    return overlay(image, site.data, std::span(site.destinations.data(), site.count), site.base, site.width,
                   site.height);
}

}  // namespace

Result<std::uint32_t> lea(rom::Image image, std::uint32_t address) {
    const std::uint16_t op = TRY(rom::word(image, address));
    // LEA abs.L,An encodes the register in bits 9..11.
    const auto delta = static_cast<std::uint16_t>(op - 0x41F9u);
    // A 16-bit rotate right by 9 brings the register field down to bits 0..2 and moves any other
    // differing bits high, so only $41F9 plus a register field passes. For example, $45F9 (LEA
    // into A2) gives delta $0400 and reg 2.
    const auto reg = static_cast<std::uint16_t>((delta >> 9) | (delta << 7));
    if (reg != 0 && reg != 1 && reg != 2 && reg != 6) return unexpected_setup(address);
    return rom::pointer(image, std::size_t{address} + 2);
}

Result<Overlay> overlay(rom::Image image, std::uint32_t data, std::span<const std::uint32_t> destinations,
                        std::uint32_t base, std::uint32_t width, std::uint32_t height) {
    Overlay out;
    for (std::uint32_t d : destinations) out.destinations.push_back(TRY(move_l_d0(image, d)));
    out.data = TRY(lea(image, data));
    out.base = TRY(move_w(image, base));
    // The immediates are DBRA loop counters.
    out.width = std::uint32_t{TRY(move_w(image, width))} + 1;
    out.height = std::uint32_t{TRY(move_w(image, height))} + 1;
    return out;
}

Result<StagePlan> stage_plan(rom::Image image, id::StageId stage, std::uint16_t mode) {
    const unsigned r = stage.round - 1u;
    const unsigned s = stage.substage - 1u;
    // Entries are words, four per round, so round 3 substage 2 reads PLANE_B_ROUTINES + 18.
    const std::uint16_t routine = TRY(rom::word(image, id::PLANE_B_ROUTINES + 8u * r + 2u * s));

    StagePlan plan;
    // Reads the LEA at the site and appends its address with the given map kind, in call order.
    auto source = [&](std::uint32_t lea_at, std::uint8_t kind) -> Result<void> {
        plan.plane_b_sources.push_back({TRY(lea(image, lea_at)), kind});
        return {};
    };
    // The routine address selects the setup, and several routines begin with the very LEA that is
    // read. Routines that draw plane B some other way leave only a note.
    switch (routine) {
    case 0x1AB2:
        plan.plane_b_note = "boss code draws plane B";
        break;
    case 0x303C: {
        const std::uint32_t table = TRY(lea(image, 0x3000));
        // The table holds one pointer per stage: 16 bytes per round and 4 per substage.
        plan.plane_b_sources.push_back({TRY(rom::pointer(image, std::size_t{table} + 16u * r + 4u * s)), 0});
        break;
    }
    case 0x30F4:
        TRY(source(0x30F4, 0));
        TRY(source(0x3100, 0));
        break;
    case 0x310C:
        TRY(source(stage.part == 0 ? 0x3114 : 0x3120, 0));
        break;
    case 0x312C:
        TRY(source(0x312C, 1));
        TRY(source(0x3140, 0));
        break;
    case 0x319A:
        plan.plane_b_note = "procedural boss backdrop";
        break;
    case 0x326C:
        plan.plane_b_note = "plane B cleared";
        break;
    case 0x3272:
        TRY(source(0x3272, 0));
        TRY(source(0x327E, 1));
        break;
    case 0x3292:
        TRY(source(0x3292, 1));
        TRY(source(0x32A6, 0));
        break;
    case 0x32B2: {
        const std::uint32_t table = TRY(lea(image, 0x32B2));
        plan.plane_b_sources.push_back({TRY(rom::pointer(image, std::size_t{table} + 4u * stage.part)), 2});
        break;
    }
    case 0x32E6:
        TRY(source(0x32E6, 0));
        break;
    default:
        return fail(fmt::format("unknown plane B routine ${:04x}", routine));
    }

    // Only these three stages use a repeated pattern in place of the run-length layout; 16 or 32
    // is its byte length.
    if (stage.round == 2 && stage.substage == 1) {
        plan.layout_pattern = LayoutPattern{TRY(lea(image, 0x2D3E)), 16};
    } else if (stage.round == 4 && stage.substage == 1) {
        plan.layout_pattern = LayoutPattern{TRY(lea(image, 0x2D48)), 16};
    } else if (stage.round == 4 && stage.substage == 3) {
        plan.layout_pattern = LayoutPattern{TRY(lea(image, 0x2D7A)), 32};
    }

    // Mode bit 4 enables overlays; load_plane_a_overlay also checks this bit, as run-time flag bit
    // 5.
    if ((mode & 0x10) != 0) {
        if (stage.round == 2) {
            plan.overlays.push_back(TRY(overlay_at(image, ROUND2_FIRST)));
            plan.overlays.push_back(TRY(overlay_at(image, ROUND2_SECOND)));
        } else if (stage.round == 4 && stage.part != 2) {
            plan.overlays.push_back(TRY(overlay_at(image, ROUND4)));
        }
    }
    return plan;
}

}  // namespace stage::content
