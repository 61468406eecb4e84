#include "enemies/round6/contact.hpp"

#include "play/enemy_hitbox.hpp"

namespace enemies::round6 {

namespace {

// The player's body box in the part's mapping table.
constexpr std::uint16_t PLAYER_MAPPING = 1;

}  // namespace

bool touches_player(const ctx::Ctx& ctx, const play::objects::Enemy& object) {
    const combat::mapping::Box player =
        combat::mapping::mapping_hitbox(ctx.mappings, PLAYER_MAPPING, ctx.player_x, ctx.player_y, false);
    return player.overlaps(combat::mapping::enemy_hitbox(ctx.mappings, object));
}

}  // namespace enemies::round6
