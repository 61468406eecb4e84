// The image a game run reads: every subsystem's preset on one cartridge.

#include "support/cartridge.hpp"

namespace support {
namespace {

void game(Cartridge& c) {
    for (const char* name : {"stage", "hud", "player-frames", "sound"}) c.preset(name);
}

}  // namespace

SUPPORT_CARTRIDGE_PRESET("game", "stage, hud, player-frames and sound on one cartridge: what a game run reads", game);

}  // namespace support
