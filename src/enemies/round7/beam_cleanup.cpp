/*
 * One std::erase_if pass over the list; shots with no owner never match, since presence is tested
 * before comparing.
 */
#include "enemies/round7/beam_cleanup.hpp"

#include <algorithm>

namespace enemies::round7::beam_cannon {

void remove_segments(std::vector<play::objects::Projectile>& projectiles, std::size_t owner) {
    std::erase_if(projectiles, [owner](const play::objects::Projectile& p) {
        return p.owner && *p.owner == owner && p.lifetime == 2;
    });
}

}  // namespace enemies::round7::beam_cannon
