// Measures how the demo looks and sounds, from a capture of the whole song
// and from the committed pictures:
//
//   measure_demo [--frames DIR] [--wav FILE] [--background PAK] [--font PAK]
//                [--contact-sheet PNG]
//
//   --frames DIR   DIR/palette.raw and DIR/screen_NNNNN.raw of
//                  taluvern-capture --no-title --raw DIR: the fish
//   --wav FILE     taluvern-capture --wav FILE: the song's spectrum and ending
//   --background   data/background.pak: the brightness the shade rule sees
//   --font         data/font.pak: the gaps between the title's letters
//   --contact-sheet PNG  (with --frames) 24 frames spread over the run, 6 x 4
//
// Each measure is printed with the bound it should meet and "ok" or "MISS".
// The exit status is 0 unless an input cannot be read.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/packed_image.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "tools/pictures/png_writer.h"

namespace {

// A frame file holds one palette index per pixel, so it must be exactly frame_pixels = 64000 bytes
// long.
constexpr int frame_width = 320;
constexpr int frame_height = 200;
constexpr int frame_pixels = frame_width * frame_height;
constexpr int fish_first_index = 128;   // the red half of the palette
constexpr int near_white_green = 200;   // shown 8-bit green at and above which a fish pixel is near white
// A frame counts as burnt when its near-white fish pixels exceed this share of its fish pixels;
// with 200 fish pixels, 61 near white makes it burnt and 59 do not.
constexpr double burnt_frame_share = 0.30;

// The capture's name for a frame: DIR/screen_NNNNN.raw, counted from 0.
std::string frame_file_name(const std::string& directory, int64_t present) {
    // The 32 bytes hold "/screen_" (8 characters), at least five digits and ".raw" (4 characters);
    // %05lld pads to five digits, so frame 7 becomes /screen_00007.raw, and larger numbers simply
    // grow longer.
    char name[32];
    std::snprintf(name, sizeof name, "/screen_%05lld.raw", static_cast<long long>(present));
    return directory + name;
}

// Replaces `bytes` with the whole file. It returns false only when the file cannot be opened, so
// an empty file gives true with no bytes.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Prints one aligned row: the name padded to 44 columns, the value through the caller's printf
// format (which must take exactly one double), the bound in parentheses, and ok or MISS from the
// verdict the caller has already computed.
void report(const char* name, double value, const char* format, bool ok, const char* bound) {
    std::printf("%-44s ", name);
    std::printf(format, value);
    std::printf("   (%s) %s\n", bound, ok ? "ok" : "MISS");
}

// The brightness the shade table gives a palette entry of 6-bit components:
// channels stacked like translucent layers.
double shade_brightness(const uint8_t* rgb6) {
    // Each channel adds 75 % of its 6-bit fraction of the darkness the earlier channels left, so
    // red weighs most. Pure red 63 gives 0.75; red and green at 63 give 0.75 + 0.75 * 0.25 =
    // 0.9375; white reaches 0.984375.
    const double step = 0.015873015873015876;  // 1/63
    double v = rgb6[0] * step * 0.75;
    v = v + rgb6[1] * step * 0.75 * (1.0 - v);
    v = v + rgb6[2] * step * 0.75 * (1.0 - v);
    return v;
}

// Reads a packed image and unpacks it into `image`, expecting `expected_size` bytes. On a read or
// unpack failure it prints the reason on stderr and returns false.
bool unpack_file(const std::string& path, size_t expected_size, std::vector<uint8_t>& image) {
    std::vector<uint8_t> packed;
    if (!read_file(path, packed)) {
        std::fprintf(stderr, "measure_demo: cannot read %s\n", path.c_str());
        return false;
    }
    UnpackResult result = unpack_image(PackedImage{packed.data(), packed.size()}, expected_size, image);
    if (result != UnpackResult::ok) {
        std::fprintf(stderr, "measure_demo: %s: %s\n", path.c_str(), unpack_result_text(result));
        return false;
    }
    return true;
}

// ---- the fish, over every captured frame ------------------------------------

bool measure_frames(const std::string& directory, const std::string& contact_sheet) {
    std::vector<uint8_t> palette;
    // 768 bytes is 256 entries of three components; any other size is rejected here, before
    // indexing by i * 3 + 1.
    if (!read_file(directory + "/palette.raw", palette) || palette.size() != 768) {
        std::fprintf(stderr, "measure_demo: cannot read %s/palette.raw\n", directory.c_str());
        return false;
    }
    std::array<bool, 256> near_white{};
    // Precomputes the verdict per palette index. Only the fish half (index 128 and up) can be near
    // white, judged by the green component after widen_dac_value.
    for (int i = 0; i < 256; ++i) near_white[i] = i >= fish_first_index && widen_dac_value(palette[i * 3 + 1]) >= near_white_green;

    std::array<uint64_t, 256> fish_histogram{};
    uint64_t fish_pixels = 0, white_pixels = 0;
    int64_t frames = 0, frames_with_fish = 0, burnt_frames = 0;
    std::vector<uint8_t> screen;
    // Frames are read from 0 upwards until the first file that cannot be opened, so a gap in the
    // numbering ends the run there; on leaving, `frames` is the count read.
    for (;; ++frames) {
        std::string path = frame_file_name(directory, frames);
        if (!read_file(path, screen)) break;
        if (screen.size() != frame_pixels) {
            std::fprintf(stderr, "measure_demo: %s is not a 320x200 frame\n", path.c_str());
            return false;
        }
        uint64_t fish = 0, white = 0;
        // Indices below 128 are background and are skipped. Every other pixel counts as fish and
        // feeds the histogram used for the percentiles.
        for (uint8_t p : screen) {
            if (p < fish_first_index) continue;
            ++fish;
            white += near_white[p];
            ++fish_histogram[p];
        }
        fish_pixels += fish;
        white_pixels += white;
        if (fish > 0) {
            ++frames_with_fish;
            // The bool comparison adds 1 only when near-white pixels exceed 30 % of this frame's
            // fish.
            burnt_frames += white > burnt_frame_share * fish;
        }
    }
    // Any fish pixel implies at least one frame with fish, so the burnt share below never divides
    // by zero.
    if (frames == 0 || fish_pixels == 0) {
        std::fprintf(stderr, "measure_demo: no frames with fish in %s\n", directory.c_str());
        return false;
    }
    // Returns the smallest index whose running count exceeds share * fish_pixels. With 1000 fish
    // pixels, share 0.10 gives rank 100, so the index holding the 101st pixel in index order is
    // returned.
    auto percentile = [&](double share) {
        uint64_t rank = static_cast<uint64_t>(share * static_cast<double>(fish_pixels));
        uint64_t seen = 0;
        for (int i = 0; i < 256; ++i) {
            seen += fish_histogram[i];
            if (seen > rank) return i;
        }
        // Reached only when the rank is at or above the total, as share 1.0 would make it.
        return 255;
    };
    std::printf("frames: %lld, showing the fish: %lld\n", static_cast<long long>(frames),
                static_cast<long long>(frames_with_fish));
    double white_share = static_cast<double>(white_pixels) / static_cast<double>(fish_pixels);
    report("near-white fish pixels", 100.0 * white_share, "%6.1f %%", white_share <= 0.05, "at most 5 %");
    double burnt_share = static_cast<double>(burnt_frames) / static_cast<double>(frames_with_fish);
    report("frames with over 30 % of the fish near white", 100.0 * burnt_share, "%6.1f %%", burnt_share <= 0.05,
           "at most 5 %");
    int p10 = percentile(0.10), p90 = percentile(0.90);
    std::printf("fish indices: 10th percentile %d, median %d, 90th percentile %d\n", p10, percentile(0.5), p90);
    // The integer spread is passed to the %6.0f format as a double; a spread of at least 50
    // indices counts as ok.
    report("fish index spread, 90th - 10th percentile", p90 - p10, "%6.0f", p90 - p10 >= 50, "at least 50");

    if (!contact_sheet.empty()) {
        // 24 frames evenly over the run, each stretched to 320x240 (4:3) as
        // the screen showed it, by repeating rows.
        constexpr int columns = 6, rows = 4;
        // cell_height is 200 * 6 / 5 = 240, which gives the 4:3 shape of the shown screen.
        constexpr int cell_width = frame_width, cell_height = frame_height * 6 / 5;
        const int width = columns * cell_width, height = rows * cell_height;
        std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 3);
        for (int k = 0; k < columns * rows; ++k) {
            // Picks the centre of each of 24 equal slices of the run. With 2400 frames, k = 0
            // picks frame 50 and k = 23 picks frame 2350; the pick is always below `frames`, so
            // the pass above has already read it.
            int64_t present = (2 * k + 1) * frames / (2 * columns * rows);
            if (!read_file(frame_file_name(directory, present), screen) || screen.size() != frame_pixels) return false;
            for (int y = 0; y < cell_height; ++y) {
                // Source row y * 200 / 240 repeats one row in six: output rows 0 to 6 take source
                // rows 0, 0, 1, 2, 3, 4, 5.
                const uint8_t* row = &screen[static_cast<size_t>(y * frame_height / cell_height) * frame_width];
                // Cell k sits in sheet row k / 6 and column k % 6, at three bytes a pixel.
                uint8_t* out = &sheet[(static_cast<size_t>((k / columns) * cell_height + y) * width + (k % columns) * cell_width) * 3];
                for (int x = 0; x < cell_width; ++x)
                    for (int c = 0; c < 3; ++c) out[x * 3 + c] = widen_dac_value(palette[row[x] * 3 + c]);
            }
        }
        if (!write_rgb_png(contact_sheet, sheet, width, height)) {
            std::fprintf(stderr, "measure_demo: cannot write %s\n", contact_sheet.c_str());
            return false;
        }
        std::printf("contact sheet: %s\n", contact_sheet.c_str());
    }
    return true;
}

// ---- the background ----------------------------------------------------------

bool measure_background(const std::string& path) {
    std::vector<uint8_t> image;
    // The unpacked image holds a palette at image_palette_offset and the pixels from
    // image_pixel_offset to its end.
    if (!unpack_file(path, background_image_size, image)) return false;
    std::array<double, 256> brightness{};
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb6[3];
        // Shifting right by 2 brings each 8-bit palette component back to the 6-bit range
        // shade_brightness expects; 255 becomes 63.
        for (int c = 0; c < 3; ++c) rgb6[c] = image[image_palette_offset + i * 3 + c] >> 2;
        brightness[i] = shade_brightness(rgb6);
    }
    double sum = 0.0;
    // The image's pixel count. The mean and the percentiles divide by it or index with it.
    size_t count = image.size() - image_pixel_offset, in_band = 0;
    std::vector<double> values;
    values.reserve(count);
    for (size_t i = image_pixel_offset; i < image.size(); ++i) {
        double v = brightness[image[i]];
        sum += v;
        in_band += v >= 0.15 && v <= 0.5;
        values.push_back(v);
    }
    std::sort(values.begin(), values.end());
    double mean = sum / static_cast<double>(count);
    // Percentiles are read straight from the sorted values at count / 10, count / 2 and count * 9
    // / 10.
    std::printf("background brightness: 10th percentile %.3f, median %.3f, 90th percentile %.3f, %.1f %% within 0.15..0.5\n",
                values[count / 10], values[count / 2], values[count * 9 / 10],
                100.0 * static_cast<double>(in_band) / static_cast<double>(count));
    report("background mean brightness v", mean, "%6.3f", mean >= 0.2 && mean <= 0.45, "0.2 to 0.45");
    return true;
}

// ---- the title's letters ------------------------------------------------------

bool measure_font(const std::string& path) {
    static const char* const lines[] = {
        " ORVA, KESTO & LIRU ", "     present you    ", "   the first demo   ",
        " they made together ", "      on PC ...     ", " What's more boring ",
        "       than a       ", "      TALU VERN     ", "          ?         ",
    };
    std::vector<uint8_t> image;
    if (!unpack_file(path, font_image_size, image)) return false;
    const uint8_t* sheet = image.data() + image_pixel_offset;
    // At full strength every ink pixel of a glyph shows, so a letter's extent
    // is its cell's first and last inked column.
    auto ink_column = [&](char c, bool rightmost) {
        // Glyphs start at the space character (32) and sit 20 to a row in 16 x 24 cells of a
        // 320-pixel-wide sheet. 'A' (65) is glyph 33, in cell row 1 and column 13, at offset 24 *
        // 320 + 208.
        int g = static_cast<unsigned char>(c) - 32;
        const uint8_t* cell = sheet + (g / 20) * 24 * 320 + (g % 20) * 16;
        int found = -1;
        // Columns are scanned left to right, and the first inked pixel in a column stops that
        // column's scan. The leftmost search keeps the first inked column; the rightmost search
        // overwrites it with each later one and ends on the last. An empty cell gives -1.
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 24; ++y)
                if (cell[y * 320 + x] != 0) {
                    if (rightmost || found < 0) found = x;
                    break;
                }
        return found;
    };
    int smallest = 1000, largest = -1000;
    std::string smallest_pair, largest_pair;
    for (const char* line : lines)
        for (int i = 0; i + 1 < 20; ++i) {
            char a = line[i], b = line[i + 1];
            if (!std::isalpha(static_cast<unsigned char>(a)) || !std::isalpha(static_cast<unsigned char>(b))) continue;
            // Cells stand 16 pixels apart, so the blank columns between the two inks are 16 + b's
            // first column - a's last column - 1. If a ends at column 12 and b starts at column 2,
            // the gap is 16 + 2 - 12 - 1 = 5 px.
            int gap = 16 + ink_column(b, false) - ink_column(a, true) - 1;
            if (gap < smallest) smallest = gap, smallest_pair = std::string{a, b};
            if (gap > largest) largest = gap, largest_pair = std::string{a, b};
        }
    std::printf("gaps between the title's letters: %d px (\"%s\") to %d px (\"%s\")\n", smallest, smallest_pair.c_str(),
                largest, largest_pair.c_str());
    report("letter gap variation", largest - smallest, "%6.0f px", largest - smallest <= 4, "at most 4 px");
    return true;
}

// ---- the song -------------------------------------------------------------------

void fft(std::vector<std::complex<double>>& a) {
    // An in-place radix-2 transform with a negative exponent; its size must be a power of two (the
    // caller uses 8192). The first loop steps j as a bit-reversed counter and swaps each pair
    // once, where i < j, which puts the input in bit-reversed order.
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each stage doubles the butterfly length. The twiddle w starts at 1 for each block and is
    // advanced by multiplying by step rather than by calling cos and sin again.
    for (size_t length = 2; length <= n; length <<= 1) {
        double angle = -2.0 * 3.14159265358979323846 / static_cast<double>(length);
        std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k) {
                std::complex<double> u = a[start + k], v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

// p[3] is widened to uint32_t before the shift by 24, because a uint8_t promotes to int and a high
// byte of 128 or more would overflow it.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool measure_wav(const std::string& path) {
    std::vector<uint8_t> file;
    if (!read_file(path, file) || file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        std::fprintf(stderr, "measure_demo: %s is not a WAV file\n", path.c_str());
        return false;
    }
    int channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t data_bytes = 0;
    // Each chunk has an 8-byte header (its ID and a little-endian size) and is padded to an even
    // length. The walk stops once fewer than 8 bytes remain, and a later chunk of the same ID
    // replaces an earlier one.
    for (size_t at = 12; at + 8 <= file.size();) {
        size_t size = le32(&file[at + 4]);
        // The fmt fields are read at fixed offsets from the chunk start: channels at 10 (after the
        // 8-byte header and the 2-byte format tag), the sample rate at 12, and bits per sample at
        // 22.
        if (std::memcmp(&file[at], "fmt ", 4) == 0 && size >= 16 && at + 8 + size <= file.size()) {
            channels = le16(&file[at + 10]);
            rate = static_cast<int>(le32(&file[at + 12]));
            bits = le16(&file[at + 22]);
        } else if (std::memcmp(&file[at], "data", 4) == 0) {
            data = &file[at + 8];
            // The data size is clamped to the bytes actually present, so a truncated file is
            // measured as far as it goes.
            data_bytes = std::min(size, file.size() - at - 8);
        }
        at += 8 + size + (size & 1);
    }
    if (!data || bits != 16 || channels < 1 || rate <= 0) {
        std::fprintf(stderr, "measure_demo: %s is not 16-bit PCM\n", path.c_str());
        return false;
    }
    // A frame holds one 16-bit sample per channel; a trailing partial frame is dropped.
    const size_t frames = data_bytes / (2 * static_cast<size_t>(channels));
    std::vector<double> mono(frames);
    int peak = 0;
    for (size_t n = 0; n < frames; ++n) {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c) {
            int16_t s = static_cast<int16_t>(le16(data + (n * channels + c) * 2));
            // The peak is the absolute sample value, so -32768 counts as 32768.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            sum += s;
        }
        // Channels are averaged and scaled so that full scale is -1 to 1.
        mono[n] = sum / channels / 32768.0;
    }
    std::printf("song: %.1f s at %d Hz\n", static_cast<double>(frames) / rate, rate);

    // Power spectrum summed over Hann windows of 8192 frames, half overlapping.
    constexpr size_t window = 8192;
    // Bins 0 to 4096 inclusive cover DC up to the Nyquist frequency; the input is real, so the
    // upper half of the transform mirrors these bins.
    std::vector<double> power(window / 2 + 1, 0.0);
    std::vector<std::complex<double>> buffer(window);
    // Windows advance by 4096 frames, and a final partial window is skipped. A song shorter than
    // 8192 frames therefore leaves every power bin at zero.
    for (size_t start = 0; start + window <= frames; start += window / 2) {
        for (size_t k = 0; k < window; ++k) {
            // The Hann weight rises from 0 at k = 0 to 1 at mid-window and back, which tapers each
            // window's edges before the transform.
            double hann = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * static_cast<double>(k) / window);
            buffer[k] = mono[start + k] * hann;
        }
        fft(buffer);
        for (size_t k = 0; k <= window / 2; ++k) power[k] += std::norm(buffer[k]);
    }
    auto band = [&](double low, double high) {
        double sum = 0.0;
        for (size_t k = 0; k <= window / 2; ++k) {
            // Bin k lies at k * rate / 8192 Hz; at 44100 Hz, bin 1 is about 5.4 Hz and bin 4096 is
            // 22050 Hz.
            double hz = static_cast<double>(k) * rate / window;
            if (hz >= low && hz < high) sum += power[k];
        }
        return sum;
    };
    // The top bin is at rate / 2, which is below `rate`, so this band takes in every bin.
    double total = band(0.0, rate);
    auto relative_db = [&](double low, double high) { return 10.0 * std::log10(band(low, high) / total); };
    std::printf("energy below 250 Hz: %.1f dB, above 6 kHz: %.1f dB (of the total)\n", relative_db(0.0, 250.0),
                relative_db(6000.0, rate));
    double mids = relative_db(250.0, 2000.0), presence = relative_db(2000.0, 6000.0);
    report("energy 2-6 kHz relative to the total", presence, "%6.1f dB", presence >= -22.0, "at least -22 dB");
    report("energy 250 Hz-2 kHz relative to the total", mids, "%6.1f dB", mids <= -7.0, "at most -7 dB");

    // The ending: the last eight one-second windows before the final second.
    const size_t second = static_cast<size_t>(rate);
    // The fade is judged only for a song of at least 9 seconds; a shorter song skips both fade
    // reports.
    if (frames >= 9 * second) {
        double level[8];
        bool falling = true;
        std::printf("last 8 s before the final second, dB:");
        for (int i = 0; i < 8; ++i) {
            // Window i starts 9 - i seconds before the end: i = 0 covers 9 to 8 seconds before the
            // end and i = 7 covers 2 to 1 seconds before it, so the final second is never
            // measured.
            size_t start = frames - (9 - i) * second;
            double energy = 0.0;
            for (size_t n = start; n < start + second; ++n) energy += mono[n] * mono[n];
            // The mean square of the second is in dB relative to full scale; adding 1e-20 keeps a
            // silent second finite, at -200 dB.
            level[i] = 10.0 * std::log10(energy / static_cast<double>(second) + 1e-20);
            std::printf(" %.1f", level[i]);
            // A rise of up to 1 dB from one second to the next is tolerated; anything more fails
            // the whole fade.
            if (i > 0) falling = falling && level[i] <= level[i - 1] + 1.0;
        }
        std::printf("\n");
        report("fade: each second no louder than the last + 1 dB", falling ? 1.0 : 0.0, "%6.0f", falling, "1 = yes");
        report("fade: first minus last of the 8 seconds", level[0] - level[7], "%6.1f dB", level[0] - level[7] >= 20.0,
               "at least 20 dB");
    }
    // A peak below 32767 means neither channel reached the largest positive value or its negative
    // counterpart.
    report("peak of either channel, of full scale", peak / 32768.0, "%6.2f", peak < 32767, "below 1");
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: measure_demo [--frames DIR] [--wav FILE] [--background PAK] [--font PAK] "
                 "[--contact-sheet PNG]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string frames, wav, background, font, contact_sheet;
    // Options come in pairs. An option with no value after it, or an unknown option, ends with
    // usage and status 2.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 == argc) return usage();
        std::string value = argv[++i];
        if (option == "--frames") frames = value;
        else if (option == "--wav") wav = value;
        else if (option == "--background") background = value;
        else if (option == "--font") font = value;
        else if (option == "--contact-sheet") contact_sheet = value;
        else return usage();
    }
    // At least one input must be given, and a contact sheet needs the frames it is made from.
    if ((frames.empty() && wav.empty() && background.empty() && font.empty()) || (!contact_sheet.empty() && frames.empty()))
        return usage();
    bool ok = true;
    // ok stands on the right of &&, so every requested measure runs even after an earlier one has
    // failed.
    if (!background.empty()) ok = measure_background(background) && ok;
    if (!font.empty()) ok = measure_font(font) && ok;
    if (!frames.empty()) ok = measure_frames(frames, contact_sheet) && ok;
    if (!wav.empty()) ok = measure_wav(wav) && ok;
    // Status 1 means some input could not be read or written; a measure that reports MISS still
    // exits 0.
    return ok ? 0 : 1;
}
