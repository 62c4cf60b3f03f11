#pragma once
// The program's icon, made from the pictures themselves: the middle of the
// underwater background with "TV" in the title's glyphs over it, in a red
// of the fish's ramp, so it follows whatever the art is.
#include <cstdint>
#include <string>
#include <vector>

// The sizes desktops look for (hicolor NxN/apps), in pixels.
inline constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

// size x size RGB triples.  background: the 640x480 painting's indices;
// sheet: the 320x120 font sheet as stored; palette: 768 8-bit values.
std::vector<uint8_t> make_icon(const std::vector<uint8_t>& background, const std::vector<uint8_t>& sheet,
                               const uint8_t* palette, int size);

// Writes DIR/taluvern_N.png for every size N; false (and a line on
// stderr) if one cannot be written.
bool write_icons(const std::string& directory, const std::vector<uint8_t>& background,
                 const std::vector<uint8_t>& sheet, const uint8_t* palette);
