#pragma once
// An XM module's layout, read from its bytes without playing it: the
// header's fields, whether the file holds all that its headers describe, and
// whether playback ever steps past the last order entry.
#include <cstddef>
#include <cstdint>

inline constexpr size_t xm_header_minimum = 80;  // bytes: up to the order table

// Whether the bytes start with "Extended Module: " and reach the order table.
bool is_xm_header(const uint8_t* data, size_t size);

// The fields of a header that passed is_xm_header.
struct XmHeader {
    int song_length;       // bytes 64..65 (little-endian): order entries
    int restart_position;  // bytes 66..67: where the song resumes past its end
    int channel_count;     // bytes 68..69
};
XmHeader read_xm_header(const uint8_t* data);

// True when the file ends before the patterns, instruments and samples its
// headers describe do.  libopenmpt plays such a file without a word.
bool xm_cut_off(const uint8_t* data, size_t size);

// Follows playback from order entry 0, row 0 through its pattern breaks
// (Dxx) and position jumps (Bxx): true once it steps past the last of
// `song_length` order entries, false once it comes back to a row it has
// played (a jump keeps it inside the order list for ever).  Cut-off or
// malformed pattern data counts as stepping past: the player stops where the
// data does.
bool xm_steps_past_end(const uint8_t* data, size_t size, int song_length, int channels);
