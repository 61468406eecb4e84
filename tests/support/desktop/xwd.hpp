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

// Shell functions for test scripts that wait for a window to draw something.
// Each dumps the window "$wid" until what it looks for is there, keeping the
// dump that showed it as "$dir/shown.xwd", and gives up after a minute,
// returning 1.
//
// `window_reads PROGRAM ARGS...` runs the Perl PROGRAM on each dump, with
// ARGS in @ARGV, the dump's size in $w and $h and `px(X, Y)` giving a
// pixel's (R, G, B) from 0 to 255, until it exits 0; what it printed then is
// printed: a script can find its widgets where the window drew them,
// whatever the layout.
//
// `window_shows X0 Y0 X1 Y1 [R G B TOLERANCE]` waits until a pixel inside
// the rectangle (both corners included) has that colour, each channel
// within TOLERANCE, or without a colour until one is near white (text:
// every channel 200 or more).
inline constexpr const char* WINDOW_SHOWS_SH = R"sh(
window_reads() {
  wr_program=$1; shift
  wr_end=$(($(date +%s) + 60))
  while :; do
    timeout 10 xwd -id "$wid" -silent >"$dir/shown.xwd" 2>/dev/null &&
      perl -e '
        local $/; open(my $f, "<", shift) or exit 2; binmode $f; my $d = <$f>;
        my $program = shift;
        my @h = unpack("N25", $d);
        my ($w, $h) = @h[4, 5];
        my ($bpp, $line, $order) = ($h[11] / 8, $h[12], $h[7]);
        my @mask = @h[14, 15, 16];
        my (@shift, @top);
        for my $m (@mask) { my $s = 0; $s++ while $m && !(($m >> $s) & 1); push @shift, $s; push @top, $m >> $s }
        my $start = $h[0] + $h[19] * 12;
        sub px {
          my ($x, $y) = @_;
          my @p = unpack("C$bpp", substr($d, $start + $y * $line + $x * $bpp, $bpp));
          @p = reverse @p unless $order == 1;
          my $v = 0; $v = $v * 256 + $_ for @p;
          return map { (($v & $mask[$_]) >> $shift[$_]) * 255 / $top[$_] } 0 .. 2;
        }
        eval $program; die $@ if $@;
        exit 1' "$dir/shown.xwd" "$wr_program" "$@" && return 0
    [ "$(date +%s)" -ge "$wr_end" ] && return 1
    sleep 0.1
  done
}
window_shows() {
  window_reads '
    my ($x0, $y0, $x1, $y1, @want) = @ARGV;
    exit 1 if $x1 >= $w || $y1 >= $h;
    for my $y ($y0 .. $y1) { for my $x ($x0 .. $x1) {
      my @p = px($x, $y);
      my $hit = 1;
      for my $c (0 .. 2) { $hit = 0 if @want ? abs($p[$c] - $want[$c]) > $want[3] : $p[$c] < 200 }
      exit 0 if $hit } }
    exit 1' "$@"
}
)sh";

}  // namespace support
