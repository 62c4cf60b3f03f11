#include "synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double synth_rate = 22050.0;    // frames per second of the tonal samples
constexpr double middle_c = 261.6255653;  // what note C-4 must sound
constexpr double xm_c4_rate = 8363.0;     // playback rate of C-4 with no relative note or finetune
constexpr int fade_in_frames = 64;        // start ramp: no sample begins with a step

struct Partial {
    double frequency;  // Hz at synth_rate
    double amplitude;
    double phase;      // radians
};

// Sum of sine partials. For a seamless loop every frequency must complete a
// whole number of cycles in the loop length.
std::vector<double> sum_partials(const std::vector<Partial>& partials, int frames, double rate) {
    std::vector<double> wave(static_cast<size_t>(frames), 0.0);
    for (const Partial& partial : partials)
        for (int n = 0; n < frames; ++n)
            wave[static_cast<size_t>(n)] += partial.amplitude * std::sin(2.0 * pi * (partial.frequency * n / rate) + partial.phase);
    return wave;
}

// Raised-cosine ramp from 0 to 1 over the first `frames`.
void fade_in(std::vector<double>& wave, int frames) {
    for (int n = 0; n < frames && n < static_cast<int>(wave.size()); ++n)
        wave[static_cast<size_t>(n)] *= 0.5 - 0.5 * std::cos(pi * n / frames);
}

// Raised-cosine ramp down to 0 at the last frame.
void fade_out(std::vector<double>& wave, int frames) {
    const int size = static_cast<int>(wave.size());
    for (int i = 0; i < frames && i < size; ++i)
        wave[static_cast<size_t>(size - 1 - i)] *= 0.5 - 0.5 * std::cos(pi * i / frames);
}

// Scales the wave to a common peak and rounds it to 16 bits; sets the relative
// note and finetune so that note C-4 plays the sample at `rate_at_c4`.
XmSample finish(const std::vector<double>& wave, double rate_at_c4, int loop_start, int loop_length) {
    double peak = 0.0;
    for (double v : wave) peak = std::max(peak, std::abs(v));
    const double scale = peak > 0.0 ? 30000.0 / peak : 0.0;
    XmSample sample;
    sample.frames.reserve(wave.size());
    for (double v : wave) sample.frames.push_back(static_cast<int16_t>(std::lround(v * scale)));
    sample.loop_start = static_cast<uint32_t>(loop_start);
    sample.loop_length = static_cast<uint32_t>(loop_length);

    const double semitones = 12.0 * std::log2(rate_at_c4 / xm_c4_rate);
    const long relative = std::lround(semitones);
    const long finetune = std::lround((semitones - static_cast<double>(relative)) * 128.0);
    sample.relative_note = static_cast<int8_t>(relative);
    sample.finetune = static_cast<int8_t>(std::clamp(finetune, -128L, 127L));
    return sample;
}

// A looped tone whose content sounds `fundamental` Hz at synth_rate: a short
// ramp-in, then `loop_frames` that repeat seamlessly.
XmSample finish_looped_tone(const std::vector<Partial>& partials, int loop_frames, double fundamental) {
    std::vector<double> wave = sum_partials(partials, fade_in_frames + loop_frames, synth_rate);
    fade_in(wave, fade_in_frames);
    return finish(wave, synth_rate * middle_c / fundamental, fade_in_frames, loop_frames);
}

// Gentle low-pass roll-off of a partial at `frequency` Hz.
double soft_lowpass(double frequency, double corner) {
    const double x = frequency / corner;
    return 1.0 / std::sqrt(1.0 + x * x * x * x);
}

}  // namespace

uint32_t prng_next(Prng& prng) {
    uint32_t x = prng.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    prng.state = x;
    return x;
}

double prng_uniform(Prng& prng) { return static_cast<double>(prng_next(prng)) / 2147483648.0 - 1.0; }

int prng_below(Prng& prng, int count) { return static_cast<int>(prng_next(prng) % static_cast<uint32_t>(count)); }

XmSample make_pad_sample(Prng& prng) {
    // A 2-second loop: every frequency a multiple of 0.5 Hz, so all repeat.
    // The three saws beat against each other at 0.5 to 1.5 Hz (the chorus).
    const int loop_frames = 2 * static_cast<int>(synth_rate);
    // The saws are rolled off early so that the pad fills the low end
    // without clouding the low mids that the melody lives in.
    const double voices[3] = {220.0, 220.5, 221.5};
    std::vector<Partial> partials;
    for (double voice : voices)
        for (int h = 1; h * voice < 4500.0; ++h)
            partials.push_back({h * voice, soft_lowpass(h * voice, 440.0) / h, 2.0 * pi * prng_uniform(prng)});
    partials.push_back({110.0, 1.4, 0.0});  // sub-octave warmth
    return finish_looped_tone(partials, loop_frames, 220.5);
}

XmSample make_bass_sample() {
    // 0.1-second loop of a 110 Hz tone: 11 whole cycles.
    const std::vector<Partial> partials = {{110.0, 1.0, 0.0}, {220.0, 0.18, 0.0}, {330.0, 0.05, 0.0}};
    return finish_looped_tone(partials, static_cast<int>(synth_rate / 10), 110.0);
}

XmSample make_pluck_sample(Prng& prng) {
    // 0.1-second loop of a 440 Hz tone: 44 whole cycles.  The upper
    // partials (2 to 6 kHz on the arpeggio's notes) give it its glassy air.
    const double amplitudes[12] = {1.0, 0.4, 0.3, 0.35, 0.4, 0.4, 0.36, 0.3, 0.25, 0.2, 0.14, 0.1};
    std::vector<Partial> partials;
    for (int h = 1; h <= 12; ++h) partials.push_back({440.0 * h, amplitudes[h - 1], 2.0 * pi * prng_uniform(prng)});
    return finish_looped_tone(partials, static_cast<int>(synth_rate / 10), 440.0);
}

XmSample make_bell_sample() {
    struct BellPartial {
        double ratio;
        double amplitude;
        double decay;  // seconds to fall by 1/e
    };
    const BellPartial partials[] = {
        {1.0, 1.0, 0.9},    {2.0, 0.4, 0.6},     {3.01, 0.3, 0.45},  {4.17, 0.3, 0.35},
        {5.43, 0.24, 0.28}, {6.79, 0.18, 0.22},  {8.21, 0.12, 0.18}, {9.9, 0.08, 0.14},
    };
    const double fundamental = 523.2511;  // C5
    const int frames = static_cast<int>(2.4 * synth_rate);
    std::vector<double> wave(static_cast<size_t>(frames), 0.0);
    for (int n = 0; n < frames; ++n) {
        const double t = n / synth_rate;
        double v = 0.0;
        for (const BellPartial& p : partials)
            v += p.amplitude * std::exp(-t / p.decay) * std::sin(2.0 * pi * p.ratio * fundamental * t);
        wave[static_cast<size_t>(n)] = v * (1.0 - std::exp(-t / 0.004));  // soft mallet
    }
    fade_out(wave, static_cast<int>(0.4 * synth_rate));
    return finish(wave, synth_rate * middle_c / fundamental, 0, 0);
}

XmSample make_bubble_sample() {
    // Rises 1.6 octaves in 70 ms from 350 Hz; played at A-4 it sounds as made.
    const int frames = static_cast<int>(0.14 * synth_rate);
    std::vector<double> wave(static_cast<size_t>(frames), 0.0);
    double phase = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double t = n / synth_rate;
        const double frequency = 350.0 * std::pow(2.0, 1.6 * std::min(t / 0.07, 1.0));
        const double envelope = (1.0 - std::exp(-t / 0.002)) * std::exp(-t / 0.035);
        wave[static_cast<size_t>(n)] = envelope * (std::sin(phase) + 0.15 * std::sin(2.0 * phase));
        phase += 2.0 * pi * frequency / synth_rate;
    }
    fade_out(wave, 256);
    return finish(wave, synth_rate * middle_c / 440.0, 0, 0);
}

XmSample make_kick_sample(Prng& prng) {
    const int frames = static_cast<int>(0.5 * synth_rate);
    std::vector<double> wave(static_cast<size_t>(frames), 0.0);
    const double noise_pole = std::exp(-2.0 * pi * 600.0 / synth_rate);
    double phase = 0.0;
    double noise = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double t = n / synth_rate;
        const double frequency = 42.0 + 90.0 * std::exp(-t / 0.035);
        noise = noise_pole * noise + (1.0 - noise_pole) * prng_uniform(prng);
        const double body = std::sin(phase) * std::exp(-t / 0.18);
        const double thump = 1.6 * noise * std::exp(-t / 0.008);
        wave[static_cast<size_t>(n)] = (body + thump) * (1.0 - std::exp(-t / 0.001));
        phase += 2.0 * pi * frequency / synth_rate;
    }
    fade_out(wave, static_cast<int>(0.06 * synth_rate));
    return finish(wave, synth_rate, 0, 0);
}

XmSample make_hat_sample(Prng& prng) {
    // Made at the output rate so that nothing high is lost on the way.
    const double rate = 44100.0;
    const int frames = static_cast<int>(0.1 * rate);
    std::vector<double> wave(static_cast<size_t>(frames), 0.0);
    const double smooth_pole = std::exp(-2.0 * pi * 11000.0 / rate);
    double previous_input = 0.0, previous_high = 0.0, smooth = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double t = n / rate;
        const double input = prng_uniform(prng);
        // A first difference and half of a second: a high-pass that keeps
        // some of the 2 to 6 kHz sizzle; then a gentle top cut.
        const double high = input - previous_input;
        const double band = high - 0.5 * previous_high;
        previous_input = input;
        previous_high = high;
        smooth = smooth_pole * smooth + (1.0 - smooth_pole) * band;
        wave[static_cast<size_t>(n)] = smooth * (1.0 - std::exp(-t / 0.0005)) * std::exp(-t / 0.025);
    }
    fade_out(wave, static_cast<int>(0.02 * rate));
    return finish(wave, rate, 0, 0);
}
