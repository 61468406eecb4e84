#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. Layers, low to
# high (a file's rank is that of the first pattern it matches below; equal
# ranks may include each other):
#   base < video/render, input < cart < video, sound, art_pack
#        < settings < movement < play, enemies < bosses < combat < game < front
#        < desktop < app
# input holds the pad's buttons every screen and the asset viewer take;
# video/mapping the sprite mappings the scene's scenery is drawn with. Inside
# play, settings are the plain records the front end edits; movement is the
# player's record, which the game owns and combat's riding mode and stage
# objects move; play is the object model and hit signals every behaviour
# shares, ranked with enemies, whose behaviour contract it belongs to; the
# roster takes the bosses' behaviours from a registration the caller passes,
# and combat reaches the player through its record. The game's per-tick
# movement (game/movement) reaches combat through the game's hooks. The mode
# stack opens the front end's screens through the builders the front end
# installs (game/modes/screens.hpp).
set -euo pipefail
cd "$(dirname "$0")/../src"
# One awk pass over every file: the check runs in a fraction of a second.
find . \( -name '*.hpp' -o -name '*.cpp' -o -name '*.frag' -o -name '*.vert' \) | sed 's|^\./||' | sort |
awk '
function rank(f) {
    if (f ~ /^base\//) return 0
    if (f ~ /^video\/render\// || f == "video/render.hpp" || f ~ /^input\//) return 1
    if (f ~ /^cart\//) return 2
    if (f ~ /^(video|sound|art_pack)\//) return 3
    if (f ~ /^settings\//) return 4
    if (f ~ /^movement\//) return 5
    if (f ~ /^(play|enemies)\//) return 6
    if (f ~ /^bosses\//) return 7
    if (f ~ /^combat\//) return 8
    if (f ~ /^game\//) return 9
    if (f ~ /^front\//) return 10
    if (f ~ /^desktop\//) return 11
    if (f ~ /^app\//) return 12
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
