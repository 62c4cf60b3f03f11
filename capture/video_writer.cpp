/*
 * Records a capture as a video file by running ffmpeg twice. video_open finds ffmpeg, opens a WAV
 * for the sound and starts an encoder that reads raw frames from a pipe into a Matroska file
 * holding only the picture. video_append_frame and video_append_sound feed those two parts while
 * the capture runs. video_close ends the pipe, waits for the encoder and finishes the WAV; on a
 * complete run it then starts a second ffmpeg that copies the picture and encodes the sound into
 * the requested file. The profile, picked from the extension, fixes both the pixel layout sent
 * down the pipe and the codecs of both command lines.
 */
#include "capture/video_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/system_files.h"

namespace {

// Returns the text after the last dot, lowered in ASCII only. It returns empty when there is no
// dot, when the name ends in a dot, or when the last dot lies in a directory name: "clip.MP4"
// gives "mp4", while "out.d/clip" has its dot at 3 and its slash at 5 and gives "".
std::string lower_extension(const std::string& path) {
    const size_t slash = path.find_last_of(path_separators);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// ffmpeg reads a leading '-' as an option and "name:" as a protocol; the file
// protocol takes any path as it is.
std::string ffmpeg_file(const std::string& path) { return "file:" + path; }

}  // namespace

// Only mp4, mov and m4v, in any letter case, get the H.264 profile; every other extension, and a
// name with none, gets lossless, so ".mkv" and unknown names alike become FFV1.
VideoProfile video_profile_for(const std::string& path) {
    const std::string extension = lower_extension(path);
    if (extension == "mp4" || extension == "mov" || extension == "m4v") return VideoProfile::playable;
    return VideoProfile::lossless;
}

// playable sends rgb24 at 3 bytes a pixel; lossless and archival both send bgr0 at 4 bytes, the
// fourth byte padding, which FFV1 takes without conversion.
PixelLayout video_pixel_layout(VideoProfile profile) {
    return profile == VideoProfile::playable ? PixelLayout::rgb24 : PixelLayout::bgr0;
}

// The list is split on ':' by hand, so a leading, trailing or doubled colon yields an empty entry,
// which is searched as ".". A candidate counts only if stat finds a regular file and access grants
// execute permission, so a directory or a non-executable file of that name is passed over. For
// example, ":/usr/bin" with "ffmpeg" tries "./ffmpeg", then "/usr/bin/ffmpeg".
std::string find_on_path(const std::string& name, const char* path_variable) {
    if (path_variable == nullptr) return "";
    const std::string directories = path_variable;
    size_t start = 0;
    while (true) {
        const size_t end = directories.find(':', start);
        // With no further colon, end is npos and substr takes the rest of the list.
        std::string directory = directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (directory.empty()) directory.push_back('.');  // an empty entry is the current directory
        const std::string candidate = directory + "/" + name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // The last entry has been tried without a match.
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

// Raw frames of the given size and rate arrive on the encoder's standard input (pipe:0), and audio
// is left out. -y lets the encoder overwrite a part left over from an earlier run.
std::vector<std::string> encoder_arguments(const std::string& ffmpeg, VideoProfile profile, int width, int height,
                                           int frame_rate, const std::string& video_part) {
    // Derived through video_pixel_layout, the same function callers use to lay out their frames,
    // so the bytes sent and the format declared to ffmpeg agree.
    const char* pixel_format = video_pixel_layout(profile) == PixelLayout::bgr0 ? "bgr0" : "rgb24";
    std::vector<std::string> arguments = {ffmpeg,
                                          "-nostdin",
                                          "-hide_banner",
                                          "-loglevel",
                                          "error",
                                          "-y",
                                          "-f",
                                          "rawvideo",
                                          "-pixel_format",
                                          pixel_format,
                                          "-video_size",
                                          std::to_string(width) + "x" + std::to_string(height),
                                          "-framerate",
                                          std::to_string(frame_rate),
                                          "-i",
                                          "pipe:0",
                                          "-an"};
    if (profile == VideoProfile::playable) {
        // H.264 in its common 4:2:0 form, colours as BT.709.  Flat pixel art
        // needs no deep motion search: with the animation tune, superfast at
        // CRF 12 keeps the edges as sharp as the slow preset did (the same
        // PSNR against the frames) for a fifth of the time, in a larger file.
        for (const char* argument :
             {"-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-c:v", "libx264", "-preset",
              "superfast", "-tune", "animation", "-crf", "12", "-colorspace", "bt709", "-color_primaries", "bt709",
              "-color_trc", "bt709", "-color_range", "tv"})
            arguments.push_back(argument);
    } else {
        // FFV1 takes bgr0 as it comes.  Its slices are coded apart, one
        // thread each; their number fixes the bytes, not the thread count.
        if (profile == VideoProfile::archival)
            // Pixels 5/6 as wide as tall: 320x200 shows as 4:3.
            for (const char* argument : {"-vf", "setsar=5/6"}) arguments.push_back(argument);
        for (const char* argument : {"-c:v", "ffv1", "-level", "3", "-slices", "12", "-threads", "auto"})
            arguments.push_back(argument);
    }
    // Matroska holds both H.264 and FFV1, so one container serves the picture part of every
    // profile.
    for (const std::string& argument : {std::string("-f"), std::string("matroska"), ffmpeg_file(video_part)})
        arguments.push_back(argument);
    return arguments;
}

// Input 0 is the picture part and input 1 the WAV. The maps take only the first video stream of
// the one and the first audio stream of the other. The picture is copied, never re-encoded, so the
// encoder's lossy or lossless choice stands; only the sound is encoded here.
std::vector<std::string> mux_arguments(const std::string& ffmpeg, VideoProfile profile, const std::string& video_part,
                                       const std::string& sound_part, const std::string& path) {
    std::vector<std::string> arguments = {ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                                          ffmpeg_file(video_part), "-i", ffmpeg_file(sound_part), "-map", "0:v:0",
                                          "-map", "1:a:0", "-c:v", "copy",
                                          // No random identifiers in the file: two runs give the same bytes.
                                          "-fflags", "+bitexact"};
    // +faststart moves the MP4 index to the front after writing, so a player can start before it
    // has read the whole file.
    if (profile == VideoProfile::playable) {
        for (const char* argument : {"-c:a", "aac", "-b:a", "320k", "-movflags", "+faststart"})
            arguments.push_back(argument);
    } else {
        // FLAC keeps the sound lossless, to match FFV1 in the other two profiles.
        for (const char* argument : {"-c:a", "flac"}) arguments.push_back(argument);
        // A name without an extension gives ffmpeg no format to go by; the
        // archival video is Matroska whatever its name.
        if (lower_extension(path).empty() || profile == VideoProfile::archival)
            for (const char* argument : {"-f", "matroska"}) arguments.push_back(argument);
    }
    // The output name goes last, after all the options that apply to it.
    arguments.push_back(ffmpeg_file(path));
    return arguments;
}

// The writer is reset first, so that its pipe reads -1 and its sound file null even when a step
// below fails. Each failure undoes what was done before it: the WAV is closed and deleted, and the
// pipe ends are closed. On success the writer holds the running encoder and the write end of the
// pipe.
bool video_open(VideoWriter& writer, const std::string& path, VideoProfile profile, int width, int height,
                int frame_rate, int sample_rate, std::string& error) {
    writer = VideoWriter{path, "", path + ".video-part.mkv", profile, ChildProgram{}, -1, WavWriter{nullptr, "", 0, 0}};
    writer.ffmpeg = find_ffmpeg(error);
    // An empty name ends the open here, with nothing yet to undo.
    if (writer.ffmpeg.empty()) return false;
    if (!wav_open(writer.sound, path + ".sound-part.wav", sample_rate, error)) return false;

    int read_end = -1;
    int write_end = -1;
    if (!make_frame_pipe(read_end, write_end, error)) {
        std::string ignored;
        wav_close(writer.sound, ignored);
        remove_file(writer.sound.path.c_str());
        return false;
    }
    const std::vector<std::string> arguments =
        encoder_arguments(writer.ffmpeg, writer.profile, width, height, frame_rate, writer.video_part);
    const bool started = start_program(arguments, read_end, writer.encoder, error);
    // The parent drops its read end whether or not the start worked. If it kept it, a write made
    // after the encoder had exited would still find a reader, and would block once the pipe filled
    // instead of failing with EPIPE.
    close(read_end);
    if (!started) {
        close(write_end);
        std::string ignored;
        wav_close(writer.sound, ignored);
        remove_file(writer.sound.path.c_str());
        return false;
    }
    // Set last, so frame_pipe is non-negative only once the encoder is running.
    writer.frame_pipe = write_end;
    return true;
}

// The caller must pass exactly one frame: ffmpeg cuts the byte stream by the -video_size it was
// given, so 640x480 in rgb24 needs 640 × 480 × 3 = 921600 bytes. The loop is there because a write
// to a pipe may take only part of a large frame; EINTR from a signal retries the same remaining
// range.
bool video_append_frame(VideoWriter& writer, const uint8_t* pixels, size_t size, std::string& error) {
    if (writer.frame_pipe < 0) {
        error = "the video is not open";
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(writer.frame_pipe, pixels + done, size - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno == EPIPE ? std::string("ffmpeg stopped taking frames")
                                   : std::string("cannot send a frame to ffmpeg: ") + std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// Forwards to wav_append, which fails once the sound part is closed.
bool video_append_sound(VideoWriter& writer, const int16_t* samples, int64_t sample_frames, std::string& error) {
    return wav_append(writer.sound, samples, sample_frames, error);
}

// Returns true at once when nothing is open. Otherwise it closes the pipe so that ffmpeg sees end
// of input, waits for the encoder and rewrites the WAV header; the muxer runs only when complete
// is set and every earlier step succeeded. A later failure never overwrites an earlier one's
// message. With complete false, failures are ignored and the result is always true, so the call
// only cleans up.
bool video_close(VideoWriter& writer, bool complete, std::string& error) {
    if (writer.encoder.id == 0 && writer.frame_pipe < 0 && writer.sound.file == nullptr) return true;
    bool ok = true;
    if (writer.frame_pipe >= 0) {
        close(writer.frame_pipe);  // end of input: the encoder finishes the picture
        writer.frame_pipe = -1;
    }
    if (writer.encoder.id != 0) {
        std::string failure;
        if (!wait_for_program(writer.encoder, "ffmpeg (encoding the picture)", failure) && complete) {
            error = failure;
            ok = false;
        }
    } else {
        // Something open without an encoder counts as a failure, so no file is muxed from a
        // missing picture.
        ok = false;
    }
    if (writer.sound.file != nullptr) {
        std::string failure;
        if (!wav_close(writer.sound, failure) && complete && ok) {
            error = failure;
            ok = false;
        }
    }
    // The muxer is started and then waited for, so the file at path is finished when this returns
    // true.
    if (complete && ok) {
        ChildProgram muxer;
        ok = start_program(
                 mux_arguments(writer.ffmpeg, writer.profile, writer.video_part, writer.sound.path, writer.path), -1,
                 muxer, error) &&
             wait_for_program(muxer, "ffmpeg (joining picture and sound)", error);
    }
    // Both parts are removed even after a failed encode or mux, so no part file is left beside the
    // requested one.
    if (!writer.sound.path.empty()) remove_file(writer.sound.path.c_str());
    remove_file(writer.video_part.c_str());
    return ok || !complete;
}
