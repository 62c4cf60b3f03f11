#pragma once
// What main asks of the SDL audio output.

// --mute: audio_output_open opens no device and touches SDL's audio not at
// all, so the demo runs as on a machine without sound.
void audio_output_mute();
