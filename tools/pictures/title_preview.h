#pragma once
// A preview of the title as it runs: lines of the font sheet blended over
// the background window the title shows, through the water ripple, at a
// few moments of the fade, each frame stretched to 4:3 (640x480).
#include <cstdint>
#include <vector>

inline constexpr int preview_frame_width = 640;
inline constexpr int preview_frame_height = 480;
inline constexpr int preview_columns = 3;
inline constexpr int preview_rows = 3;

// background: 640x480 indices; sheet: 320x120 font sheet as stored (before
// the title recolours it); palette: 768 8-bit values.  Returns RGB triples
// of a (3 x 640) x (3 x 480) picture: each of the nine lines once, the
// first three fading in, the middle three held, the last three fading out.
std::vector<uint8_t> make_title_preview(const std::vector<uint8_t>& background, const std::vector<uint8_t>& sheet,
                                        const uint8_t* palette);
