#pragma once
// The music: an XM module played by libopenmpt behind the eleven operations
// the run sequence calls.  Every operation returns an AudioResult; the run
// sequence looks at none of them.  One lock makes every call safe from
// the main flow, the clock tick and the output device's own thread at once.
//
// With no output device (audio_output_open said no) every call succeeds, the
// song never advances and never ends.
#include <cstddef>
#include <cstdint>
#include <string>

struct openmpt_module;

// The output is always the first device the front end finds.
struct AudioOpenRequest {
    uint16_t format_flags;  // audio_format_*; written back as used
    uint16_t sample_rate;   // Hz; written back as used
};

inline constexpr uint16_t audio_format_16bit = 0x0001;
inline constexpr uint16_t audio_format_stereo = 0x0100;
inline constexpr uint16_t audio_format_filtered = 0x8000;  // interpolated resampling

enum class AudioResult {
    ok,
    not_initialized,
    bad_module,   // missing, unreadable or not a playable XM
    no_module,    // an empty handle was given
    not_playing,  // no song is playing
    bad_voices,   // voice count outside 1..32
    busy,         // audio_update: another call holds the player
};

struct MusicModule {
    openmpt_module* player;
    int song_length;       // XM header bytes 64..65 (little-endian): order entries
    int restart_position;  // bytes 66..67: where the song resumes past its end
    int channel_count;     // bytes 68..69
    // Playback, followed from the first order entry through its pattern
    // breaks (Dxx) and position jumps (Bxx), steps past the last order entry
    // before it comes back to a row it has played: false when a jump keeps
    // it inside the order list for ever.
    bool steps_past_end;
    std::string name;  // of the file, in the lines of libopenmpt's warnings
};

inline constexpr size_t music_queue_capacity = 16384;  // frames

// Everything the player holds, in one record; music_reset() frees the song
// and puts the record back in one step.
struct MusicPlayer {
    MusicModule* module = nullptr;  // music_module
    bool initialized = false;
    bool device_open = false;
    int sample_rate = 44100;  // Hz
    bool filtered_mixing = true;
    MusicModule* playing = nullptr;  // the song being played, if any
    bool song_ended = false;
    // The output queue (see music_queue_enable).
    bool queue_enabled = false;
    size_t queue_target = 0;  // frames
    size_t queue_start = 0;   // frame index of the oldest frame
    size_t queue_fill = 0;    // frames waiting
    int16_t queue_samples[2 * music_queue_capacity]{};
};

extern MusicPlayer music_player;

// The loaded song, from start-up to shutdown; null when loading failed.
inline MusicModule*& music_module = music_player.module;

// File that start-up loads, from the current directory.  When no file of
// that name exists, the module built into the program plays instead.  A
// setting of the front end: music_reset leaves it alone.
extern const char* music_file_name;  // "talu.xm"

AudioResult audio_initialize();
AudioResult audio_open(AudioOpenRequest* request);
// A song file larger than this is refused, not read.
inline constexpr size_t music_file_size_limit = size_t{64} << 20;

// Loads `file_name` into *module (null on failure; one line on stderr names
// the file and the reason).  Only a regular file is read, without blocking,
// and only when it starts with an XM header and is within
// music_file_size_limit.  Each warning of libopenmpt about the song is one
// stderr line "<file name>: <warning>"; so is a file that ends before the
// song data its headers describe ("<file name>: cut off: ...").
AudioResult module_load_file(const char* file_name, MusicModule** module);
AudioResult voices_open(int count);  // 1..32
AudioResult module_play(MusicModule* module);
// 64 times a second from the clock tick: keeps the output queue filled.
// Returns at once (AudioResult::busy) while another call holds the player.
AudioResult audio_update();
// *ended = 1 once the song has ended, else 0.  Fails and writes nothing
// while no song is playing.
AudioResult module_get_status(int* ended);
AudioResult module_stop();
AudioResult voices_close();
AudioResult module_free(MusicModule* module);
AudioResult audio_close();

// The same module loader on bytes in memory; `name` is used in the stderr
// lines.
AudioResult module_load_memory(const uint8_t* data, size_t size, const char* name, MusicModule** module);

// True when the song never ends: it resumes at its restart position past its
// last order entry, or a position jump keeps it from ever getting there.
// False when it steps past its last order entry and ends there.
bool module_loops(const MusicModule& module);

// Renders the next `frames` frames (interleaved left, right) of the playing
// song at the opened rate.  Fewer than asked only at the end of the song,
// which is then marked ended; the rest of the buffer is zero-filled.  With no
// song playing or no device open: all zeros, returns 0, marks nothing.
size_t music_render(int16_t* interleaved_stereo, size_t frames);

// Output queue between the clock tick and a device that pulls its samples
// from its own thread.  Once enabled (by the front end's audio_output_open),
// audio_update renders until `frames_ahead` frames wait in the queue;
// music_queue_read takes them, zero-filling what is missing.  A front end
// that calls music_render itself leaves the queue disabled.
void music_queue_enable(size_t frames_ahead);
void music_queue_read(int16_t* interleaved_stereo, size_t frames);

// Order list entry the player is at, -1 when no song is playing.
int music_current_order();

// The shutdown steps in their order: module_stop, voices_close, module_free
// on music_module (then null), audio_close.
void music_shutdown();

// Frees everything and puts the player back to its start state.
void music_reset();
