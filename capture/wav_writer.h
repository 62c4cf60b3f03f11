#pragma once
// A growing WAV file of 16-bit stereo PCM.  The header's two sizes are
// written when the file is closed, so a file is complete only after
// wav_close.
#include <cstdint>
#include <cstdio>
#include <string>

struct WavWriter {
    FILE* file = nullptr;  // nullptr while closed
    std::string path;
    int64_t sample_frames = 0;  // stereo pairs appended so far
    int sample_rate = 0;
};

inline constexpr size_t wav_header_size = 44;

// The 44-byte header for `sample_frames` stereo pairs of int16 (RIFF, "fmt "
// with PCM format 1, "data"), all fields little-endian.
void make_wav_header(int64_t sample_frames, int sample_rate, uint8_t header[wav_header_size]);

bool wav_open(WavWriter& writer, const std::string& path, int sample_rate, std::string& error);
// `samples`: interleaved left, right; `sample_frames` pairs.  Fails once the
// data would no longer fit the format's 32-bit sizes (about 6.7 hours).
bool wav_append(WavWriter& writer, const int16_t* samples, int64_t sample_frames, std::string& error);
// Writes the final header and closes; safe on a closed writer.
bool wav_close(WavWriter& writer, std::string& error);
