// Checks of data/talu.xm: it is well-formed XM, libopenmpt plays it cleanly
// for three to four minutes without clipping or long silences, and make_music
// still makes exactly these bytes.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "test_files.h"
#include "xm_reader.h"

namespace {

// Used for every render and to turn seconds into frame counts: 10 s is 441000 frames.
constexpr int render_rate = 44100;

// Read once and shared by every test in the file.
const std::vector<uint8_t>& talu_xm() {
    static const std::vector<uint8_t> bytes = read_file(TALU_XM_PATH);
    return bytes;
}

// A null message is still stored, as an empty line, so it still fails the check that the log stays
// empty.
void collect_log(const char* message, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(message ? message : "");
}

// Keeps only the last error code; returning NONE asks libopenmpt neither to log nor to store the
// error itself.
int store_error(int error, void* user) {
    *static_cast<int*>(user) = error;
    return OPENMPT_ERROR_FUNC_RESULT_NONE;
}

// module is null when loading fails and must otherwise be released with openmpt_module_destroy;
// error is create's own error code, callback_error the one store_error saw.
struct LoadedModule {
    openmpt_module* module = nullptr;
    std::vector<std::string> log;
    int error = 0;
    int callback_error = 0;
    std::string error_message;
};

LoadedModule load(const std::vector<uint8_t>& bytes) {
    LoadedModule loaded;
    const char* message = nullptr;
    // The final nullptr passes no initial controls.
    loaded.module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), collect_log, &loaded.log, store_error,
                                                       &loaded.callback_error, &loaded.error, &message, nullptr);
    // The message string belongs to libopenmpt, so it is copied before being freed with
    // openmpt_free_string.
    if (message) {
        loaded.error_message = message;
        openmpt_free_string(message);
    }
    return loaded;
}

// The whole song as the demo plays it: 44100 Hz stereo, 8-tap windowed-sinc
// interpolation, default stereo separation, rendered until libopenmpt stops.
struct SongRender {
    std::vector<float> frames;  // interleaved left, right
    bool ended = false;
    double duration_seconds = 0.0;
};

// Rendered once on first use and shared by the playback tests. If loading fails, an empty render
// is returned, with ended false.
const SongRender& rendered_song() {
    static const SongRender song = [] {
        SongRender render;
        LoadedModule loaded = load(talu_xm());
        if (!loaded.module) return render;
        openmpt_module_set_render_param(loaded.module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 8);
        // libopenmpt's own length estimate, checked later against the number of frames actually
        // rendered.
        render.duration_seconds = openmpt_module_get_duration_seconds(loaded.module);
        // 300 s is 13,230,000 frames; a song that never stops leaves the loop here with ended
        // still false.
        const size_t limit = static_cast<size_t>(300 * render_rate);  // well past any plausible end
        std::vector<float> block(2 * 4096);
        while (render.frames.size() / 2 < limit) {
            // Asks for up to 4096 frames (8192 floats); a return of 0 means the song has ended.
            const size_t got = openmpt_module_read_interleaved_float_stereo(loaded.module, render_rate, 4096, block.data());
            if (got == 0) {
                render.ended = true;
                break;
            }
            // Copies only 2 × got floats, since the last block may be partial.
            render.frames.insert(render.frames.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * got));
        }
        openmpt_module_destroy(loaded.module);
        return render;
    }();
    return song;
}

TEST(MusicFile, IsWellFormedXmThatEnds) {
    const std::vector<uint8_t>& file = talu_xm();
    ASSERT_FALSE(file.empty()) << "cannot read " << TALU_XM_PATH;
    const XmFileInfo info = read_xm(file);
    ASSERT_EQ(info.error, "");
    EXPECT_EQ(info.version, 0x0104);
    EXPECT_EQ(info.header_size, 276u);
    // A restart position at or past the song length names no order to loop back to.
    EXPECT_GE(info.restart, info.song_length) << "the song would loop instead of ending";
    EXPECT_GE(info.channels, 8);
    EXPECT_LE(info.channels, 16);
    EXPECT_GT(info.speed, 0);
    EXPECT_GE(info.bpm, 32);
    EXPECT_EQ(info.pattern_rows.size(), static_cast<size_t>(info.patterns));
    EXPECT_GE(info.instruments, 1);
    EXPECT_EQ(info.samples.size(), static_cast<size_t>(info.instruments));  // one sample each
    for (const XmSampleInfo& sample : info.samples) EXPECT_GT(sample.length_bytes, 0u);
    // Every pattern is played: nothing in the file is dead weight.
    for (int p = 0; p < info.patterns; ++p)
        EXPECT_NE(std::find(info.orders.begin(), info.orders.end(), p), info.orders.end()) << "pattern " << p;
    // The reader must have consumed every byte, so nothing trails the last sample.
    EXPECT_EQ(info.bytes_read, file.size()) << "bytes after the last sample";
    EXPECT_LT(file.size(), 2u * 1024 * 1024);
}

// The reader itself must notice broken files, or the check above proves nothing.
TEST(MusicFile, ReaderRejectsDamagedCopies) {
    const std::vector<uint8_t>& original = talu_xm();
    ASSERT_EQ(read_xm(original).error, "");
    // The XM header's 60 fixed bytes plus its 276-byte remainder end where the first pattern
    // header starts; in that header, offset 5 holds the row count and offset 7 the packed data
    // size. In the damages, 9 is inside the ID text, 58 the version's low byte, 70 the pattern
    // count's low byte, and 80 the first order entry.
    const size_t first_pattern = 60 + 276;
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"last byte cut off", [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"cut inside the header", [](std::vector<uint8_t>& f) { f.resize(200); }},
        {"wrong signature", [](std::vector<uint8_t>& f) { f[9] = 'x'; }},
        {"old version", [](std::vector<uint8_t>& f) { f[58] = 0x03; }},
        {"order names a missing pattern", [](std::vector<uint8_t>& f) { f[80] = static_cast<uint8_t>(f[70] + 1); }},
        {"one pattern too many", [](std::vector<uint8_t>& f) { ++f[70]; }},
        {"first pattern one row longer", [=](std::vector<uint8_t>& f) { ++f[first_pattern + 5]; }},
        {"first pattern data one byte longer", [=](std::vector<uint8_t>& f) { ++f[first_pattern + 7]; }},
    };
    for (const Damage& damage : damages) {
        // A fresh copy for each damage, so no two damages combine and each must be caught on its
        // own.
        std::vector<uint8_t> copy = original;
        damage.apply(copy);
        EXPECT_NE(read_xm(copy).error, "") << damage.what;
    }
}

TEST(MusicPlayback, LoadsWithoutWarningsAndLastsThreeToFourMinutes) {
    LoadedModule loaded = load(talu_xm());
    ASSERT_NE(loaded.module, nullptr) << loaded.error_message;
    EXPECT_EQ(loaded.error, OPENMPT_ERROR_OK);
    EXPECT_EQ(loaded.callback_error, OPENMPT_ERROR_OK);
    // Any log line at all fails the test, not only warnings.
    for (const std::string& line : loaded.log) ADD_FAILURE() << "libopenmpt: " << line;
    for (const char* key : {"type", "warnings"}) {
        const char* value = openmpt_module_get_metadata(loaded.module, key);
        // type must read "xm" and warnings must be the empty string.
        EXPECT_STREQ(value, std::string(key) == "type" ? "xm" : "") << key;
        openmpt_free_string(value);
    }
    // libopenmpt must see the same module as our own reader.
    const XmFileInfo info = read_xm(talu_xm());
    ASSERT_EQ(info.error, "");
    EXPECT_EQ(openmpt_module_get_num_channels(loaded.module), info.channels);
    EXPECT_EQ(openmpt_module_get_num_orders(loaded.module), info.song_length);
    EXPECT_EQ(openmpt_module_get_num_patterns(loaded.module), info.patterns);
    EXPECT_EQ(openmpt_module_get_num_instruments(loaded.module), info.instruments);
    for (int p = 0; p < info.patterns; ++p)
        EXPECT_EQ(openmpt_module_get_pattern_num_rows(loaded.module, p), info.pattern_rows[static_cast<size_t>(p)])
            << "pattern " << p;
    const double seconds = openmpt_module_get_duration_seconds(loaded.module);
    // Three to four minutes.
    EXPECT_GE(seconds, 180.0);
    EXPECT_LE(seconds, 240.0);
    openmpt_module_destroy(loaded.module);
}

TEST(MusicPlayback, RendersWithoutClippingSilenceOrOffsetAndEnds) {
    const SongRender& song = rendered_song();
    ASSERT_FALSE(song.frames.empty());
    EXPECT_TRUE(song.ended) << "libopenmpt still playing after 300 s";
    const size_t frames = song.frames.size() / 2;
    // The rendered length must match the estimate to within a second.
    EXPECT_NEAR(static_cast<double>(frames) / render_rate, song.duration_seconds, 1.0);

    float peak = 0.0f;
    double sum[2] = {0.0, 0.0};
    // Even indices are left, odd are right; the peak covers both channels.
    for (size_t i = 0; i < song.frames.size(); ++i) {
        peak = std::max(peak, std::abs(song.frames[i]));
        sum[i % 2] += song.frames[i];
    }
    std::printf("rendered %.2f s, peak %.4f (%.2f dBFS), mean %.6f / %.6f\n", static_cast<double>(frames) / render_rate,
                peak, 20.0 * std::log10(peak), sum[0] / static_cast<double>(frames), sum[1] / static_cast<double>(frames));
    EXPECT_LT(peak, 1.0f) << "clips";
    // Mean sample value, as a fraction of full scale.
    EXPECT_LT(std::abs(sum[0] / static_cast<double>(frames)), 0.002) << "DC offset on the left";
    EXPECT_LT(std::abs(sum[1] / static_cast<double>(frames)), 0.002) << "DC offset on the right";

    // Loudness of every 10-second stretch, sliding by one second; print the
    // non-overlapping ones as a listening proxy.
    std::vector<double> energy(frames + 1, 0.0);  // running sum of squares, both sides
    // energy[f] is the summed per-frame mean square of the first f frames, so the energy of any
    // stretch is the difference of two entries, e.g. energy[s + 441000] - energy[s] for the 10 s
    // starting at frame s.
    for (size_t f = 0; f < frames; ++f) {
        const double l = song.frames[2 * f], r = song.frames[2 * f + 1];
        energy[f + 1] = energy[f] + 0.5 * (l * l + r * r);
    }
    const size_t window = 10 * render_rate;
    ASSERT_GE(frames, window);
    // Windows start every second and overlap by nine seconds.
    for (size_t start = 0; start + window <= frames; start += render_rate) {
        const double rms = std::sqrt((energy[start + window] - energy[start]) / static_cast<double>(window));
        // Only starts that are multiples of 441000 are printed, giving back-to-back,
        // non-overlapping stretches; 1e-12 keeps the log finite on silence.
        if (start % window == 0) std::printf("  %3zu-%3zu s: RMS %6.1f dBFS\n", start / render_rate, start / render_rate + 10, 20.0 * std::log10(rms + 1e-12));
        // 0.003 RMS is about -50.5 dBFS.
        EXPECT_GT(rms, 0.003) << "the 10 s from " << start / render_rate << " s are (nearly) silent";
    }
    // Ends exactly at the last frame, which the stepped windows above may not reach.
    const double tail_rms = std::sqrt((energy[frames] - energy[frames - window]) / static_cast<double>(window));
    EXPECT_GT(tail_rms, 0.003) << "the last 10 s are (nearly) silent";
}

// The song fades out instead of stopping: over the eight one-second stretches
// before its last second, no stretch is more than 1 dB louder than the one
// before, and the last is at least 20 dB below the first.
TEST(MusicPlayback, EndsWithAFadeOfEightSecondsOrMore) {
    const SongRender& song = rendered_song();
    const size_t frames = song.frames.size() / 2;
    ASSERT_GE(frames, static_cast<size_t>(9 * render_rate));
    double level[8];
    for (int i = 0; i < 8; ++i) {
        // i = 0 starts 9 s before the end and i = 7 starts 2 s before it, so the final second is
        // left out.
        const size_t first = frames - static_cast<size_t>(9 - i) * render_rate;
        double energy = 0.0;
        for (size_t f = first; f < first + render_rate; ++f) {
            const double mono = 0.5 * (song.frames[2 * f] + song.frames[2 * f + 1]);
            energy += mono * mono;
        }
        // Mean square of the mono mix in dB; 1e-20 puts silence at -200 dB instead of minus
        // infinity.
        level[i] = 10.0 * std::log10(energy / render_rate + 1e-20);
        if (i > 0) {
            EXPECT_LE(level[i], level[i - 1] + 1.0) << "second " << i << " of the last eight";
        }
    }
    // The first of the eight seconds must be at least 20 dB louder than the last.
    EXPECT_GE(level[0] - level[7], 20.0) << "from " << level[0] << " dB to " << level[7] << " dB";
}

// Energy at one frequency in a Hann-windowed stretch of the mono mix (Goertzel).
double tone_energy(const SongRender& song, size_t first, size_t count, double frequency) {
    // Goertzel's coefficient 2 cos(2π f / 44100) tunes the recurrence to frequency f.
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / render_rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < count; ++i) {
        // Hann window across the stretch: 0 at i = 0, 1 at its middle.
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count));
        // Left plus right, unhalved; only ratios of these energies are compared.
        const double x = window * (song.frames[2 * (first + i)] + song.frames[2 * (first + i) + 1]);
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude of the stretch at the target frequency.
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// Every instrument tuned right and every chord in the key: at 2-second
// stretches through the song, the notes from C3 to B5 that sound are those of
// D minor (with C# for the A major chord). A sample a semitone or a quarter
// tone off would put its energy outside these pitch classes.
TEST(MusicPlayback, StaysInDMinor) {
    const SongRender& song = rendered_song();
    const size_t frames = song.frames.size() / 2;
    // Indexed by pitch class from C (midi % 12): C, C#, D, E, F, G, A and B flat are in the key.
    const bool in_key[12] = {true, true, true, false, true, true, false, true, false, true, true, false};
    const size_t stretch = 2 * render_rate;
    // 2-second stretches starting at 5 s and then every 20 s.
    for (size_t first = 5 * render_rate; first + stretch <= frames; first += 20 * render_rate) {
        double inside = 0.0, outside = 0.0;
        // MIDI 48 to 83 is C3 to B5, 36 semitones; e.g. 62 gives 440 × 2^(-7/12) ≈ 293.7 Hz.
        for (int midi = 48; midi < 84; ++midi) {
            const double energy = tone_energy(song, first, stretch, 440.0 * std::pow(2.0, (midi - 69) / 12.0));
            (in_key[midi % 12] ? inside : outside) += energy;
        }
        ASSERT_GT(inside + outside, 0.0) << "silence at " << first / render_rate << " s";
        // At least 95% of the energy measured at these pitches must fall on in-key notes.
        EXPECT_GT(inside / (inside + outside), 0.95) << "out of key at " << first / render_rate << " s";
    }
}

#ifdef MAKE_MUSIC_PATH
TEST(MusicMaker, RemakesTheCommittedFileByteForByte) {
    // The process id in the name keeps runs in parallel from sharing a file.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("talu_remade_" + std::to_string(getpid()) + ".xm");
    // Both paths are quoted; make_music's stdout is discarded.
    const std::string command = std::string("\"") + MAKE_MUSIC_PATH + "\" \"" + out.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> remade = read_file(out.string());
    // Removed before the checks, so a failed assertion doesn't leave the file behind.
    std::filesystem::remove(out);
    ASSERT_FALSE(remade.empty());
    EXPECT_EQ(remade.size(), talu_xm().size());
    EXPECT_TRUE(remade == talu_xm()) << "data/talu.xm is not what make_music makes now; remake and commit it";
}
#endif

}  // namespace
