#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. Layers, low to
# high (a file's rank is that of the first pattern it matches below; equal
# ranks may include each other):
#   base < video/render < cart < video, sound, art_pack
#        < settings < game, combat, enemies, bosses < front < desktop < app
# Two modules sit below their subsystem's layer because lower layers read them:
# game/input (the buttons every screen and the asset viewer take) with the
# frame model, and combat/mapping (the sprite mappings the scene's scenery is
# drawn with) with the video layer. The settings are plain records (the game
# options among them) that play reads and the front end edits. The front end
# sits on top of play: the mode stack opens its screens through the builders
# the front end installs (game/modes/screens.hpp), and the records the game
# keeps for the front end (the front-end state it carries, the practice
# attempt, the run and the profile it is folded into) live with the game.
# Inside play the game owns each part's combat state while combat's stage
# objects and riding mode move the player; the contracts (terrain, behaviour)
# keep those apart, not folders.
set -euo pipefail
cd "$(dirname "$0")/../src"
# One awk pass over every file: the check runs in a fraction of a second.
find . \( -name '*.hpp' -o -name '*.cpp' -o -name '*.frag' -o -name '*.vert' \) | sed 's|^\./||' | sort | awk '
function rank(f) {
    if (f ~ /^base\//) return 0
    if (f ~ /^video\/render\// || f == "video/render.hpp" || f ~ /^game\/input\./) return 1
    if (f ~ /^cart\//) return 2
    if (f ~ /^(video|sound|art_pack)\// || f ~ /^combat\/mapping\./) return 3
    if (f ~ /^settings\//) return 4
    if (f ~ /^(game|combat|enemies|bosses)\//) return 5
    if (f ~ /^front\//) return 6
    if (f ~ /^desktop\//) return 7
    if (f ~ /^app\//) return 8
    return -1
}
{
    file = $0
    from = rank(file)
    if (from < 0) { print file ": not in a known layer"; status = 1; next }
    while ((getline line < file) > 0) {
        if (match(line, /^#include "[^"]*"/)) {
            header = substr(line, 11, RLENGTH - 11)
            to = rank(header)
            if (to < 0 || to > from) { print file " includes " header " from a higher layer"; status = 1 }
        }
    }
    close(file)
}
END { exit status }'
