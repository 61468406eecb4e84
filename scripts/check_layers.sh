#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. Layers, low to
# high (a file's rank is that of the first pattern it matches below; equal
# ranks may include each other):
#   base < video/render, input < cart < video, sound, art_pack
#        < settings < movement < play < enemies < bosses < combat < game
#        < front < desktop < app
# input holds the pad's buttons every screen and the asset viewer take;
# video/mapping the sprite mappings the scene's scenery is drawn with. Inside
# play, settings are the plain records the front end edits; movement is the
# player's record, which the game owns and combat's riding mode and stage
# objects move; the play folder is what every behaviour shares and the spawn
# reader asks, below the enemies: the object model, the hit signals, the
# random step and the list of object codes with a native behaviour. The
# roster takes the bosses' behaviours from a registration the caller passes,
# and combat reaches the player through its record. The game's per-tick
# movement (game/movement) reaches combat through the game's hooks. The mode
# stack opens the front end's screens through the builders the front end
# installs (game/modes/screens.hpp).
set -euo pipefail
cd "$(dirname "$0")/../src"
# One awk pass, a fraction of a second: it takes the list of every file under
# src (what an angle include may name), then reads each source file once.
#
# Every line the compiler takes as an include is checked: #include,
# #include_next or #import, written with # or %:, with blanks or /* */
# comments around either word and backslash-newlines anywhere. A "header" is
# the file beside the includer when there is one, else the path from src,
# ranked even when no such file is there (the generated headers); a <header>
# is ranked when it names a file under src and left alone otherwise (the
# system's and the packages' headers). An include through a macro is refused:
# the check cannot see where it leads. Conditions are not evaluated and a
# block comment is not followed from line to line, so an include under #if 0,
# or alone on a line inside a block comment, is checked too; a line that
# starts with // is a comment.
find . -type f | sed 's|^\./||' | sort |
awk '
function rank(f) {
    if (f ~ /^base\//) return 0
    if (f ~ /^video\/render\// || f == "video/render.hpp" || f ~ /^input\//) return 1
    if (f ~ /^cart\//) return 2
    if (f ~ /^(video|sound|art_pack)\//) return 3
    if (f ~ /^settings\//) return 4
    if (f ~ /^movement\//) return 5
    if (f ~ /^play\//) return 6
    if (f ~ /^enemies\//) return 7
    if (f ~ /^bosses\//) return 8
    if (f ~ /^combat\//) return 9
    if (f ~ /^game\//) return 10
    if (f ~ /^front\//) return 11
    if (f ~ /^desktop\//) return 12
    if (f ~ /^app\//) return 13
    return -1
}
# s without its leading blanks and whole /* */ comments.
function skip(s,   end) {
    while (1) {
        sub(/^[[:space:]]+/, "", s)
        if (substr(s, 1, 2) != "/*") return s
        end = index(substr(s, 3), "*/")
        if (end == 0) return s
        s = substr(s, end + 4)
    }
}
# The path p with its "." and ".." parts resolved.
function tidy(p,   n, part, out, m, i) {
    n = split(p, part, "/")
    m = 0
    for (i = 1; i <= n; i++) {
        if (part[i] == "." || part[i] == "") continue
        if (part[i] == ".." && m > 0 && out[m] != "..") { m--; continue }
        out[++m] = part[i]
    }
    p = ""
    for (i = 1; i <= m; i++) p = p (i > 1 ? "/" : "") out[i]
    return p
}
# What the line s includes: "\"header", "<header", "=macro", or "" when it is
# no include.
function included(s,   rest) {
    s = skip(s)
    if (substr(s, 1, 1) == "#") s = substr(s, 2)
    else if (substr(s, 1, 2) == "%:") s = substr(s, 3)
    else return ""
    s = skip(s)
    if (!match(s, /^(include_next|include|import)/)) return ""
    rest = substr(s, RLENGTH + 1)
    if (rest ~ /^[A-Za-z0-9_]/) return ""
    rest = skip(rest)
    if (match(rest, /^"[^"]*"/) || match(rest, /^<[^>]*>/)) return substr(rest, 1, RLENGTH - 1)
    if (match(rest, /^[A-Za-z_][A-Za-z0-9_]*/)) return "=" substr(rest, 1, RLENGTH)
    return ""
}
function check(file, inc,   kind, header, near, dir, from, to) {
    kind = substr(inc, 1, 1)
    header = substr(inc, 2)
    if (kind == "=") { print file " includes through the macro " header ", which the check cannot follow"; return 1 }
    if (kind == "<") {
        header = tidy(header)
        if (!(header in exists)) return 0
    } else {
        dir = file
        sub(/[^\/]*$/, "", dir)
        near = tidy(dir header)
        header = (near in exists) ? near : tidy(header)
    }
    from = rank(file)
    to = rank(header)
    if (to < 0) { print file " includes " header ", which is in no known layer"; return 1 }
    if (to > from) { print file " includes " header " from a higher layer"; return 1 }
    return 0
}
# Checks one line of file; 1 when it includes what file may not.
function scan(file, line,   inc, end) {
    inc = included(line)
    # A line that closes a block comment may carry an include after it.
    if (inc == "" && (end = index(line, "*/")) > 0) inc = included(substr(line, end + 2))
    return inc != "" && check(file, inc)
}
{ exists[$0] = 1; if ($0 ~ /\.(hpp|cpp|frag|vert)$/) sources[++count] = $0 }
END {
    for (n = 1; n <= count; n++) {
        file = sources[n]
        if (rank(file) < 0) { print file ": not in a known layer"; status = 1; continue }
        joined = ""
        while ((getline line < file) > 0) {
            # Backslash-newlines join lines before anything else.
            if (line ~ /\\[ \t]*\r?$/) {
                sub(/\\[ \t]*\r?$/, "", line)
                joined = joined line
                continue
            }
            if (scan(file, joined line)) status = 1
            joined = ""
        }
        if (joined != "" && scan(file, joined)) status = 1
        close(file)
    }
    exit status
}'
