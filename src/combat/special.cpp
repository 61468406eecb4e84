/*
 * Builds the riding mode of the horse and board stages from tables read out of the cartridge
 * image, and drives the rider's shown frame. for_stage builds the mode, then marks the player as
 * riding and sets its first frame through animate. animate takes a frame from the current attack
 * animation while attack_ticks runs, then lets the mount's hurt, spin, air and ride frames
 * override it. animation_length turns an animation's frame count and speed into the tick count the
 * attack timer starts from. throw_rider pushes the death sprite that the stage loaded, the thrown
 * rider on the board or the wreck on the horse.
 */
#include "combat/special.hpp"

#include <algorithm>

#include "base/wrap.hpp"
#include "cart/assets/player_animation.hpp"
#include "combat/combat.hpp"
#include "movement/player.hpp"

namespace special {

namespace {

constexpr std::uint32_t HORSE_JUMP_SOUND = 0x5BA6;
constexpr std::uint32_t BOARD_JUMP_SOUND = 0x5DC6;
constexpr std::uint32_t WARNING_SOUND = rom::address::SELECT_CUE;

constexpr std::uint8_t RIDER_KIND = 26;
constexpr std::uint8_t WRECK_KIND = 27;

// The frames of the board and the horse.
constexpr std::uint16_t BOARD_HURT = 191;
constexpr std::array<std::uint16_t, 3> BOARD_SPIN{189, 189, 188};
constexpr std::uint16_t BOARD_UPRIGHT = 187;
constexpr std::uint16_t BOARD_CROUCH = 192;
constexpr std::uint16_t BOARD_RIDE = 183;
constexpr std::uint16_t HORSE_HURT = 156;
constexpr std::uint16_t HORSE_SPIN = 165;
constexpr std::uint16_t HORSE_RISING = 163;
constexpr std::uint16_t HORSE_TOP = 164;
constexpr std::uint16_t HORSE_FALLING = 165;
constexpr std::uint16_t HORSE_RIDE = 150;
constexpr std::uint16_t HORSE_RIDE_FORWARD = 172;

// Any failed read gives no riding mode. The mount is chosen only from round and substage: round 2
// substage 1 is the horse, and every round 4 substage except 2 is the board.
std::optional<Special> build(rom::Image image, stage::id::StageId stage, const stage::sections::Section& section,
                             movement::player::Player& player) {
    const bool horse = stage.round == 2 && stage.substage == 1;
    const bool board = stage.round == 4 && stage.substage != 2;
    if (!horse && !board) return std::nullopt;
    const auto sine = rom::Sine::load(image);
    if (!sine) return std::nullopt;
    Special s;
    s.board = board;
    // Takes every 16th sine entry starting at entry 2, divides it by 4096 with an arithmetic shift
    // and adds 4, giving the board's wave height in pixels for each of the 64 phase steps. For
    // example, a sample of 8192 gives 2 + 4 = 6.
    for (std::size_t k = 0; k < s.bob.size(); ++k) s.bob[k] = wrap::asr(sine->values[2 + 16 * k], 12) + 4;
    const std::uint16_t w = section.words[13];
    // The view auto-scrolls only when bits 0 and 2 of word 13 are both set. Bits 8 to 15 of the
    // word become bits 4 to 11 of a 24.8 speed, and bit 4 of the word makes it negative. For
    // example, 0x0315 gives (0x31 & 0xFF0) = 48, negated to -48.
    if ((w & 5u) == 5u) {
        const auto speed = static_cast<std::int32_t>((w >> 4) & 0x0FF0u);
        s.scroll_speed = (w & 0x10u) != 0 ? -speed : speed;
    }
    const auto jump = rom::byte(image, board ? BOARD_JUMP_SOUND : HORSE_JUMP_SOUND);
    if (!jump) return std::nullopt;
    s.jump_sound = *jump;
    // The warnings are loaded only when bit 7 of the section mode is set. Otherwise the default
    // Warnings has no triggers, so its tick never starts a warning.
    if ((section.mode & 0x80u) != 0) {
        auto warnings = warning::Warnings::load(image, stage.round - 1u);
        if (!warnings) return std::nullopt;
        s.warnings = std::move(*warnings);
    }
    const auto warning_sound = rom::byte(image, WARNING_SOUND);
    if (!warning_sound) return std::nullopt;
    s.warning_sound = *warning_sound;
    if (board) {
        auto rider = thrown::ThrownRider::load(image);
        auto slash = thrown::SlashBoard::load(image);
        if (!rider || !slash) return std::nullopt;
        s.thrown_rider = *rider;
        s.slash_board = *slash;
    } else {
        auto wreck = thrown::HorseWreck::load(image);
        if (!wreck) return std::nullopt;
        s.horse_wreck = *wreck;
    }
    s.mount_sprite = horse;
    // attack_ticks is still 0, so animate ignores this animation until an attack replaces it.
    s.animation = s.poses().throw_;
    // camera_x is in pixels and scroll_x is 24.8, hence the shift by 8.
    s.scroll_x = wrap::shl32(player.camera_x, 8);
    s.scrolling = s.scroll_speed != 0;
    // ground_y is kept without the wave. move_up_down adds 256 × the current bob value back, so
    // the board's ground follows the wave around this line.
    s.ground_y = board ? wrap::sub32(player.y, 256 * s.bob[0]) : player.y;
    return s;
}

}  // namespace

// The player's riding flag and frame change only when build succeeded. A failed build leaves the
// player untouched.
std::optional<Special> Special::for_stage(rom::Image image, stage::id::StageId stage,
                                          const stage::sections::Section& section, movement::player::Player& player) {
    auto s = build(image, stage, section, player);
    if (!s) return s;
    player.riding = 1;
    s->animate(player, 0);
    return s;
}

// The length is computed as frame count × 256 / speed, rounded up. For example, 4 frames at speed
// 96 give (1024 + 95) / 96 = 11 ticks. An index outside the table gives 0, and a missing frame
// list counts as 0 frames. The cast keeps only the low 8 bits, so 8 frames at speed 4 (512) come
// out as 0.
std::uint8_t animation_length(std::uint64_t animation) {
    const auto& tables = assets::player_animation::PLAYER_TABLES.tables();
    if (animation >= tables.animations.size()) return 0;
    const auto& a = tables.animations[animation];
    const std::size_t n = a.frames ? a.frames->size() : 0;
    // A still animation (speed 0) never ends: the longest length.
    if (a.speed == 0) return 255;
    return static_cast<std::uint8_t>((n * 256 + a.speed - 1) / a.speed);
}

void Special::animate(movement::player::Player& player, std::int32_t dir) const {
    std::uint16_t f = 0;
    if (attack_ticks != 0) {
        const auto& tables = assets::player_animation::PLAYER_TABLES.tables();
        if (animation < tables.animations.size() && tables.animations[animation].frames &&
            !tables.animations[animation].frames->empty()) {
            const auto& a = tables.animations[animation];
            const std::size_t n = a.frames->size();
            // The elapsed ticks are the full length minus the ticks left, never below 0. The frame
            // index is speed × elapsed / 256, capped at the last frame. For example, length 11,
            // speed 96 and 5 ticks left give elapsed 6 and index 576 >> 8 = 2.
            const std::int32_t elapsed = std::max(0, std::int32_t{animation_length(animation)} - attack_ticks);
            const std::size_t index = std::min<std::size_t>((std::size_t{a.speed} * static_cast<std::size_t>(elapsed)) >> 8, n - 1);
            f = (*a.frames)[index];
        }
    }
    std::uint16_t shown = f;
    if (board) {
        if (hurt_ticks != 0) {
            shown = BOARD_HURT;
        } else if (spinning) {
            // run_timers adds 64 to spin each tick. Each 256 of spin therefore picks the next
            // BOARD_SPIN entry, and from 768 on the board shows upright.
            shown = spin < 768 ? BOARD_SPIN[spin >> 8] : BOARD_UPRIGHT;
        } else if (attack_ticks == 0) {
            if (crouch != 0) shown = BOARD_CROUCH;
            else if (airborne) shown = BOARD_UPRIGHT;
            else if (player.crouch != 0) shown = BOARD_CROUCH;
            else if (dir <= 0 || held_ticks <= 12 || idle_ticks >= 8 || last_held >= 8) shown = BOARD_RIDE;
            else shown = BOARD_UPRIGHT;
        }
    } else {
        if (hurt_ticks != 0) {
            shown = HORSE_HURT;
        } else if (spinning) {
            shown = HORSE_SPIN;
        } else if (attack_ticks == 0) {
            if (airborne) {
                // The vertical speed is 24.8: faster than -192 upward shows rising, faster than
                // 287 downward shows falling, and anything between shows the top.
                shown = vy < -192 ? HORSE_RISING : vy > 287 ? HORSE_FALLING : HORSE_TOP;
            } else {
                // The gallop frame advances every 4 ticks of mount_counter. Steps 6 and 7 fold
                // back to 0, and without a mount sprite the step stays 0.
                unsigned gallop = mount_sprite ? (mount_counter >> 2) & 7u : 0u;
                if (gallop > 5) gallop = 0;
                shown = static_cast<std::uint16_t>((dir > 0 ? HORSE_RIDE_FORWARD : HORSE_RIDE) + gallop);
            }
        }
    }
    // While an attack runs with no override, this is the animation frame found above, or 0 when
    // the animation had no frames.
    player.animator.frame = shown;
}

// The 24.8 position becomes pixels, and each sprite starts raised by the drop it loaded. Only the
// loaded sprite is pushed: the board stages load the rider, the horse stage loads the wreck.
void Special::throw_rider(std::int32_t x, std::int32_t y, combat::Combat& combat) const {
    const std::int32_t px = wrap::asr(x, 8);
    const std::int32_t py = wrap::asr(y, 8);
    if (thrown_rider) {
        auto e = play::objects::Effect::pushed(RIDER_KIND);
        e.x = px;
        e.y = wrap::sub32(py, thrown_rider->drop);
        e.aside = 1;
        combat.lists.effects.push_back(e);
    }
    if (horse_wreck) {
        auto e = play::objects::Effect::pushed(WRECK_KIND);
        e.x = px;
        e.y = wrap::sub32(py, static_cast<std::int32_t>(horse_wreck->drop));
        combat.lists.effects.push_back(e);
    }
}

}  // namespace special
