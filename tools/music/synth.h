#pragma once
// The instruments' samples, all synthesised here. Every function is
// deterministic: the only randomness is the caller's Prng.
#include <cstdint>

#include "xm_writer.h"

// xorshift32; never 0.
struct Prng {
    uint32_t state = 0x2545F491u;
};
uint32_t prng_next(Prng& prng);
double prng_uniform(Prng& prng);  // -1 .. 1
int prng_below(Prng& prng, int count);  // 0 .. count - 1

// Soft pad: three detuned saws and a sub-octave sine, 2-second seamless loop.
XmSample make_pad_sample(Prng& prng);
// Round sub bass: sine with a little second and third harmonic, looped.
XmSample make_bass_sample();
// Glassy pluck for the arpeggio: looped tone, shaped by the volume envelope.
XmSample make_pluck_sample(Prng& prng);
// Soft bell for the melody: inharmonic partials that die away, not looped.
XmSample make_bell_sample();
// Bubble: a short sine blip that sweeps upward.
XmSample make_bubble_sample();
// Deep kick: falling sine and a low-passed noise thump.
XmSample make_kick_sample(Prng& prng);
// Hat: high-passed noise burst.
XmSample make_hat_sample(Prng& prng);
