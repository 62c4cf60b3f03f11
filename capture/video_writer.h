#pragma once
// A video with sound through ffmpeg.  While the capture runs, the frames go
// as raw RGB through a pipe into an ffmpeg that encodes the picture alone,
// and the sound goes into a WAV beside it; at the end a second ffmpeg puts
// the two together into the file asked for, and both parts are removed.
// Two steps, so that ffmpeg never waits for sound the capture has not made
// yet while the capture waits for ffmpeg to take a frame.
//
// ffmpeg is started with its arguments as they are (no shell), out of reach
// of the Ctrl+C meant for the capture, which then finishes the file in order.
#include <cstdint>
#include <string>
#include <vector>

#include "capture/child_program.h"
#include "capture/frame_to_rgb.h"
#include "capture/wav_writer.h"

enum class VideoProfile {
    lossless,  // FFV1 and FLAC (Matroska and the like), the 4:3 picture
    playable,  // H.264 4:2:0 and AAC, for .mp4, .mov and .m4v
    archival,  // FFV1 and FLAC, the 320x200 screens themselves, shown at 4:3
};

struct VideoWriter {
    std::string path;
    std::string ffmpeg;      // full path of the program
    std::string video_part;  // picture only, while the capture runs
    VideoProfile profile = VideoProfile::lossless;
    ChildProgram encoder;  // id 0 when not running
    int frame_pipe = -1;   // -1 when closed
    WavWriter sound;       // the sound part
};

// The profile that suits the name's extension (never archival: that one is
// asked for by its own option).
VideoProfile video_profile_for(const std::string& path);

// How the frames of `profile` go down the pipe.
PixelLayout video_pixel_layout(VideoProfile profile);

// The first executable `name` in the directories of `path_variable`
// (colon-separated, an empty entry meaning the current directory); empty if
// there is none.
std::string find_on_path(const std::string& name, const char* path_variable);

// The two ffmpeg command lines, program name first.
std::vector<std::string> encoder_arguments(const std::string& ffmpeg, VideoProfile profile, int width, int height,
                                           int frame_rate, const std::string& video_part);
std::vector<std::string> mux_arguments(const std::string& ffmpeg, VideoProfile profile, const std::string& video_part,
                                       const std::string& sound_part, const std::string& path);

// Finds ffmpeg, starts the encoder and opens the sound part.
bool video_open(VideoWriter& writer, const std::string& path, VideoProfile profile, int width, int height,
                int frame_rate, int sample_rate, std::string& error);
// pixels: width x height in video_pixel_layout(profile), top row first.
bool video_append_frame(VideoWriter& writer, const uint8_t* pixels, size_t size, std::string& error);
bool video_append_sound(VideoWriter& writer, const int16_t* samples, int64_t sample_frames, std::string& error);
// Ends the encoder and, when `complete` and all went well, makes the file.
// The parts are removed in any case.  Safe on a writer that is not open.
bool video_close(VideoWriter& writer, bool complete, std::string& error);
