#pragma once
// The music: an XM module played by libopenmpt, rendered on demand or into
// a queue that the clock tick keeps filled for an output device with a
// thread of its own.  One lock makes every call safe from the main flow, the
// clock tick and the output device's thread at once.
//
// With no output device (audio_output_open said no) a song plays silently:
// it never advances and never ends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct openmpt_module;

inline constexpr int music_sample_rate = 44100;  // Hz, 16-bit stereo

struct MusicModule {
    // The file's name, in the lines of libopenmpt's warnings: declared
    // before `player`, so it outlives it.
    std::string name;
    struct Destroy {
        void operator()(openmpt_module* player) const;
    };
    std::unique_ptr<openmpt_module, Destroy> player;
    int song_length;       // order entries
    int restart_position;  // where the song resumes past its end
    int channel_count;
    // Playback, followed from the first order entry through its pattern
    // breaks (Dxx) and position jumps (Bxx), steps past the last order entry
    // before it comes back to a row it has played: false when a jump keeps
    // it inside the order list for ever.
    bool steps_past_end;
};

inline constexpr size_t music_queue_capacity = 16384;  // frames

// Everything the player holds, in one record; music_reset() frees the song
// and puts the record back in one step.
struct MusicPlayer {
    std::unique_ptr<MusicModule> module;  // the song being played, if any
    bool device_open = false;
    bool song_ended = false;
    // The output queue (see music_queue_enable).
    bool queue_enabled = false;
    size_t queue_target = 0;  // frames
    size_t queue_start = 0;   // frame index of the oldest frame
    size_t queue_fill = 0;    // frames waiting
    int16_t queue_samples[2 * music_queue_capacity]{};
};

extern MusicPlayer music_player;

// File that start-up loads, from the current directory.  When no file of
// that name exists, the module built into the program plays instead.  A
// setting of the front end: music_reset leaves it alone.
extern const char* music_file_name;  // "talu.xm"

// Opens the output device at music_sample_rate (audio_output_open), unless
// it is open already.  No device is not an error: the music is just silent.
void music_open();

// Loads `file_name` (see read_music_file): null on failure, with one stderr
// line naming the file and the reason.  Each warning of libopenmpt about the
// song is one stderr line "<file name>: <warning>"; so is a file that ends
// before the song data its headers describe ("<file name>: cut off: ...").
std::unique_ptr<MusicModule> music_load_file(const char* file_name);

// The same loader on bytes in memory; `name` is used in the stderr lines.
std::unique_ptr<MusicModule> music_load_memory(const uint8_t* data, size_t size, const char* name);

// Plays `module` from its start in place of the song before it, which is
// freed; null stops the music.
void music_play(std::unique_ptr<MusicModule> module);

// True when the song never ends: it resumes at its restart position past its
// last order entry, or a position jump keeps it from ever getting there.
// False when it steps past its last order entry and ends there.
bool module_loops(const MusicModule& module);

// Renders the next `frames` frames (interleaved left, right) of the playing
// song.  Fewer than asked only at the end of the song, which is then marked
// ended; the rest of the buffer is zero-filled.  With no song playing or no
// device open: all zeros, returns 0, marks nothing.
size_t music_render(int16_t* interleaved_stereo, size_t frames);

// Output queue between the clock tick and a device that pulls its samples
// from its own thread.  Once enabled (by the front end's audio_output_open),
// music_queue_top_up renders until `frames_ahead` frames wait in the queue;
// music_queue_read takes them, zero-filling what is missing.  A front end
// that calls music_render itself leaves the queue disabled.
void music_queue_enable(size_t frames_ahead);
void music_queue_read(int16_t* interleaved_stereo, size_t frames);
// 64 times a second from the clock tick.  Never waits: returns false at once
// while another call holds the player.
bool music_queue_top_up();

// Whether the playing song has ended; false while no song plays.
bool music_song_ended();

// Order list entry the player is at, -1 when no song is playing.
int music_current_order();

// The song's length from its start, once through (seconds; 0 with no song).
double music_song_seconds();

// Stops and frees the song, then closes the output device.
void music_shutdown();

// Frees everything and puts the player back to its start state.
void music_reset();
