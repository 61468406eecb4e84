#pragma once

// Window dumps as xwd writes them (ZPixmap, 24 or 32 bits a pixel, either
// byte order), read back as RGB for screenshot tests.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace support {

struct XwdImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 3>> pixels;  // rows top to bottom

    const std::array<std::uint8_t, 3>& at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
};

Result<XwdImage> parse_xwd(const std::vector<std::uint8_t>& bytes);
Result<XwdImage> read_xwd(const std::filesystem::path& path);

// A shell function for test scripts that wait for a window to draw something:
// `window_shows X0 Y0 X1 Y1 [R G B TOLERANCE]` dumps the window "$wid" until
// a pixel inside the rectangle (both corners included) has that colour, each
// channel within TOLERANCE, or without a colour until one is near white (text:
// every channel 200 or more). It gives up after a minute, returning 1. The
// dump that showed it is kept as "$dir/shown.xwd".
inline constexpr const char* WINDOW_SHOWS_SH = R"sh(
window_shows() {
  ws_end=$(($(date +%s) + 60))
  while :; do
    timeout 10 xwd -id "$wid" -silent >"$dir/shown.xwd" 2>/dev/null &&
      perl -e '
        local $/; open(my $f, "<", shift) or exit 2; binmode $f; my $d = <$f>;
        my ($x0, $y0, $x1, $y1, @want) = @ARGV;
        my @h = unpack("N25", $d);
        my ($bpp, $line, $order) = ($h[11] / 8, $h[12], $h[7]);
        exit 1 if $x1 >= $h[4] || $y1 >= $h[5];
        my @mask = @h[14, 15, 16];
        my (@shift, @top);
        for my $m (@mask) { my $s = 0; $s++ while $m && !(($m >> $s) & 1); push @shift, $s; push @top, $m >> $s }
        my $start = $h[0] + $h[19] * 12;
        for my $y ($y0 .. $y1) { for my $x ($x0 .. $x1) {
          my @p = unpack("C$bpp", substr($d, $start + $y * $line + $x * $bpp, $bpp));
          @p = reverse @p unless $order == 1;
          my $v = 0; $v = $v * 256 + $_ for @p;
          my $hit = 1;
          for my $c (0 .. 2) {
            my $level = (($v & $mask[$c]) >> $shift[$c]) * 255 / $top[$c];
            $hit = 0 if @want ? abs($level - $want[$c]) > $want[3] : $level < 200;
          }
          exit 0 if $hit } }
        exit 1' "$dir/shown.xwd" "$@" && return 0
    [ "$(date +%s)" -ge "$ws_end" ] && return 1
    sleep 0.1
  done
}
)sh";

}  // namespace support
