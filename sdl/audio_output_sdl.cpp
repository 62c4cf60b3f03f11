// Music output through SDL: the device's thread takes the samples that the
// clock tick queued.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "flow/music.h"
#include "flow/platform.h"
#include "sdl/audio_output_sdl.h"
#include "system/stderr_line.h"

namespace {

SDL_AudioDeviceID output_device = 0;
bool muted = false;
constexpr Uint16 device_buffer_frames = 1024;  // about 23 ms at 44100 Hz
// Ticks come every 15.6 ms and may be 30 ms late; the queue holds enough
// for that on top of what the device asks for at once.
constexpr size_t queue_margin_frames = 2048;

void pull_samples(void*, Uint8* stream, int length) {
    music_queue_read(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

// The demo goes on without sound; the user hears why not.
bool no_sound(const char* what) {
    stderr_line(std::string(what) + " (" + SDL_GetError() + "); the demo runs without sound");
    return false;
}

}  // namespace

bool audio_output_open(int sample_rate) {
    if (output_device != 0) return true;
    if (muted) return false;  // as with no device: silent, the song never ends
    // SDL picks among the real devices only; its dummy and disk drivers are
    // used when SDL_AUDIODRIVER names them.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return no_sound("cannot start the sound");
    SDL_AudioSpec wanted{};
    wanted.freq = sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = device_buffer_frames;
    wanted.callback = pull_samples;
    SDL_AudioSpec obtained{};
    output_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output_device == 0) {
        no_sound("cannot open a sound device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    music_queue_enable(2 * static_cast<size_t>(obtained.samples) + queue_margin_frames);
    SDL_PauseAudioDevice(output_device, 0);
    return true;
}

void audio_output_mute() { muted = true; }

void audio_output_close() {
    if (output_device == 0) return;
    SDL_CloseAudioDevice(output_device);
    output_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
