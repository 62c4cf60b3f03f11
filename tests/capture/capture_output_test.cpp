// The capture's parts that need no demo: options, clock arithmetic, the 4:3
// picture, and the writers.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/capture_options.h"
#include "flow/frame_clock.h"
#include "capture/frame_files.h"
#include "capture/frame_to_rgb.h"
#include "capture/video_writer.h"
#include "capture/wav_writer.h"
#include "scene/tick_count.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;


OptionsResult parse(std::vector<const char*> arguments, CaptureOptions& options, std::string& error) {
    arguments.insert(arguments.begin(), "taluvern-capture");
    return parse_capture_options(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

// ---------------------------------------------------------------- options

struct GoodCommandLine {
    std::vector<const char*> arguments;
    int frame_rate;
    int64_t present_limit;
    bool no_title;
    int png_scale;
    int detail = 1;
    MotionChoice motion = MotionChoice::original;
};

TEST(CaptureOptions, ReadsWhatWasAskedFor) {
    const GoodCommandLine cases[] = {
        {{"--wav", "a.wav"}, 70, unlimited_presents, false, 3},
        {{"--raw", "d", "--frames", "12"}, 70, 12, false, 3},
        {{"--raw=d", "--frames=12", "--fps=60"}, 60, 12, false, 3},
        {{"--png", "d", "--scale", "5", "--no-title"}, 70, unlimited_presents, true, 5},
        // Seconds are counted after --fps, wherever it stands, and exactly:
        // 0.3 x 10 is 3 frames, not 2 through binary rounding.
        {{"--seconds", "2", "--fps", "25", "--wav", "a"}, 25, 50, false, 3},
        {{"--fps", "10", "--seconds", "0.3", "--wav", "a"}, 10, 3, false, 3},
        {{"--seconds", "2.5", "--wav", "a"}, 70, 175, false, 3},
        {{"--seconds", "0.99", "--fps", "1", "--seconds", "1.99", "--wav", "a"}, 1, 1, false, 3},
        {{"--wav", "a", "--no-t", "--fr", "9"}, 70, 9, true, 3},  // unique abbreviations
        // Without --scale the pictures are at least as fine as the screens.
        {{"--raw", "d", "--detail", "4"}, 70, unlimited_presents, false, 4, 4},
        {{"--png", "d", "--detail=2"}, 70, unlimited_presents, false, 3, 2},
        {{"--png", "d", "--detail", "8", "--scale", "2"}, 70, unlimited_presents, false, 2, 8},
        {{"--video", "v.mp4", "--scale", "5", "--detail", "1"}, 70, unlimited_presents, false, 5, 1},
        {{"--raw", "d", "--motion", "smooth"}, 70, unlimited_presents, false, 3, 1, MotionChoice::smooth},
        {{"--raw", "d", "--motion=smooth", "--motion", "original"}, 70, unlimited_presents, false, 3, 1},
        {{"--raw", "d", "--mo", "smooth", "--fps", "144"}, 144, unlimited_presents, false, 3, 1, MotionChoice::smooth},
    };
    for (const GoodCommandLine& c : cases) {
        CaptureOptions options;
        std::string error;
        ASSERT_EQ(parse(c.arguments, options, error), OptionsResult::ok) << c.arguments[0] << ": " << error;
        EXPECT_EQ(options.frame_rate, c.frame_rate) << c.arguments[0];
        EXPECT_EQ(options.present_limit, c.present_limit) << c.arguments[0];
        EXPECT_EQ(options.no_title, c.no_title) << c.arguments[0];
        EXPECT_EQ(options.png_scale, c.png_scale) << c.arguments[0];
        EXPECT_EQ(options.detail, c.detail) << c.arguments[0];
        EXPECT_EQ(options.motion, c.motion) << c.arguments[0];
    }
}

TEST(CaptureOptions, KeepsTheFileNamesAsGiven) {
    CaptureOptions options;
    std::string error;
    ASSERT_EQ(parse({"--raw", "r dir", "--png", "-p", "--wav", "w;rm x.wav", "--video", "$(v).mkv", "--music",
                     "m.xm"},
                    options, error),
              OptionsResult::ok)
        << error;
    EXPECT_EQ(options.raw_directory, "r dir");
    EXPECT_EQ(options.png_directory, "-p");
    EXPECT_EQ(options.wav_file, "w;rm x.wav");
    EXPECT_EQ(options.video_file, "$(v).mkv");
    EXPECT_EQ(options.music_file, "m.xm");
}

TEST(CaptureOptions, HelpIsNotAnError) {
    CaptureOptions options;
    std::string error;
    EXPECT_EQ(parse({"--help"}, options, error), OptionsResult::help);
    EXPECT_EQ(parse({"--wav", "a", "-h"}, options, error), OptionsResult::help);
    EXPECT_EQ(parse({"--help", "--colour", "extra"}, options, error),
              OptionsResult::help);  // help wins over what follows
    EXPECT_EQ(parse({"--colour", "--help"}, options, error), OptionsResult::invalid);
}

TEST(CaptureOptions, RejectsWhatCannotBeUsed) {
    const std::vector<std::vector<const char*>> cases = {
        {},                            // nothing to write
        {"--frames", "10"},            // still nothing to write
        {"--wav"},                     // value missing
        {"--wav", "a", "--fps"},       // value missing at the end
        {"--wav", "a", "--fps", "0"},  // out of range
        {"--wav", "a", "--fps", "1001"},
        {"--wav", "a", "--fps", "6O"},
        {"--wav", "a", "--fps", "-5"},
        {"--wav", "a", "--fps", "2.5"},
        {"--wav", "a", "--frames", "0"},
        {"--wav", "a", "--frames", "1000000001"},
        {"--wav", "a", "--frames", "99999999999999999999"},
        {"--wav", "a", "--frames", ""},
        {"--wav", "a", "--seconds", "0"},
        {"--wav", "a", "--seconds", "0.001"},  // less than one frame at 70
        {"--wav", "a", "--seconds", "1.2.3"},
        {"--wav", "a", "--seconds", "."},
        {"--wav", "a", "--seconds", "-1"},
        {"--wav", "a", "--frames", "5", "--seconds", "1"},
        {"--wav", "a", "--scale", "0"},
        {"--wav", "a", "--scale", "17"},
        {"--wav", "a", "--detail", "0"},
        {"--wav", "a", "--detail", "9"},
        {"--wav", "a", "--detail", "x"},
        {"--wav", "a", "--detail", "2.5"},
        {"--wav", "a", "--detail", ""},
        {"--wav", ""},
        {"--wav=", "--raw", "d"},
        {"--wav", "a", "--no-title=yes"},
        {"--wav", "a", "--colour"},
        {"--wav", "a", "extra"},
        {"--wav", "a", "-f"},
        {"--wav", "a", "--", "extra"},
        {"--wav", "a", "--f"},  // ambiguous: --fps or --frames
    };
    for (const auto& arguments : cases) {
        CaptureOptions options;
        std::string error;
        std::string shown;
        for (const char* argument : arguments) shown += std::string(argument) + " ";
        EXPECT_EQ(parse(arguments, options, error), OptionsResult::invalid) << shown;
        EXPECT_FALSE(error.empty()) << shown;
    }
}

// ---------------------------------------------------------------- clock

TEST(FrameClock, PresentsAddUpToTheExactTotal) {
    // After n presents the clock holds floor(n x rate / F) exactly, for any
    // rate, so nothing drifts over a long run.
    const int frame_rates[] = {1, 7, 25, 30, 60, 64, 70, 144, 1000};
    for (int frame_rate : frame_rates) {
        int64_t ticks = 0;
        int64_t samples = 0;
        for (int64_t n = 0; n < 5000; ++n) {
            const int32_t tick_step = ticks_after_present(n, frame_rate);
            const int64_t sample_step = samples_of_present(n, frame_rate);
            // Each step is the whole part of the rate per frame or one more.
            EXPECT_GE(tick_step, 64 / frame_rate);
            EXPECT_LE(tick_step, 64 / frame_rate + 1);
            EXPECT_GE(sample_step, 44100 / frame_rate);
            EXPECT_LE(sample_step, 44100 / frame_rate + 1);
            ticks += tick_step;
            samples += sample_step;
            ASSERT_EQ(ticks, (n + 1) * 64 / frame_rate) << frame_rate << " " << n;
            ASSERT_EQ(samples, (n + 1) * 44100 / frame_rate) << frame_rate << " " << n;
        }
    }
}

TEST(FrameClock, SeventyFramesASecond) {
    // 64 ticks over 70 frames: the first frame sees no tick, then one per
    // frame with a pause every 70/6 frames; 630 samples each.
    const int32_t expected_ticks[] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    for (int n = 0; n < 13; ++n) EXPECT_EQ(ticks_after_present(n, 70), expected_ticks[n]) << n;
    for (int n = 0; n < 100; ++n) EXPECT_EQ(samples_of_present(n, 70), 630);
    // Far into a run the products still fit: a billion frames at 7 per second.
    EXPECT_EQ(units_before_present(1000000000, 44100, 7), 6300000000000);
    EXPECT_EQ(samples_of_present(999999999, 7), 6300);
}

TEST(FrameClock, MomentOfAPresentIsSixtyFourNOverF) {
    const struct {
        int64_t present;
        int frame_rate;
        int32_t tick;
        double fraction;
    } cases[] = {{0, 60, 0, 0.0},       {1, 60, 1, 4.0 / 60},  {15, 60, 16, 0.0},   {3, 128, 1, 0.5},
                 {7, 144, 3, 16.0 / 144}, {9, 144, 4, 0.0},    {70, 70, 64, 0.0},   {1, 1000, 0, 64.0 / 1000},
                 {999999, 7, 9142848, 0.0}, {1000000, 7, 9142857, 1.0 / 7}};
    for (const auto& c : cases) {
        const Moment m = moment_of_present(c.present, c.frame_rate);
        EXPECT_EQ(m.fraction, c.fraction) << c.present << " at " << c.frame_rate;
        EXPECT_EQ(m.tick, c.tick) << c.present << " at " << c.frame_rate;
        // The clock's own count after the same presents: no drift.
        EXPECT_EQ(m.tick, units_before_present(c.present, ticks_per_second, c.frame_rate));
    }
}

// ---------------------------------------------------------------- 4:3 picture

// A palette with index 1 white, the rest black.
std::vector<uint8_t> white_one_palette() {
    std::vector<uint8_t> palette(768, 0);
    palette[3] = palette[4] = palette[5] = 63;
    return palette;
}

TEST(FrameToRgb, WidensDacValuesSoThat63IsWhite) {
    const struct {
        uint8_t six_bit;
        uint8_t eight_bit;
    } cases[] = {{0, 0}, {1, 4}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
    for (const auto& c : cases) EXPECT_EQ(widen_dac_value(c.six_bit), c.eight_bit) << int(c.six_bit);
}

TEST(FrameToRgb, EverySourceRowGetsTheSameHeight) {
    // Every fifth row white, starting at each of the five phases in turn: in
    // any column the white of all output rows adds up to 6K/5 rows of full
    // white per white source row, whichever rows they are.  (Repeating whole
    // rows would give some phases K rows each and others 2K.)
    const std::vector<uint8_t> palette = white_one_palette();
    std::vector<uint8_t> pixels(64000);
    for (int scale = 1; scale <= 6; ++scale) {
        std::vector<uint8_t> rgb(rgb_frame_size(scale));
        ASSERT_EQ(rgb_frame_width(scale), 320 * scale);
        ASSERT_EQ(rgb_frame_height(scale), 240 * scale);
        const size_t row_bytes = static_cast<size_t>(rgb_frame_width(scale)) * 3;
        for (int phase = 0; phase < 5; ++phase) {
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = y % 5 == phase ? 1 : 0;
            frame_to_rgb(pixels.data(), palette.data(), scale, rgb.data());
            for (int column : {0, 319 * scale, 160 * scale + scale - 1}) {
                int64_t total = 0;
                for (int y = 0; y < rgb_frame_height(scale); ++y) total += rgb[y * row_bytes + column * 3];
                // 40 white rows of 255 x 6K/5; 255 is a multiple of 5, so
                // every mix is exact and the sum is too.
                EXPECT_EQ(total, 40 * 255 * 6 * scale / 5) << "scale " << scale << " phase " << phase;
            }
        }
        // Each output pixel is repeated exactly K times across.
        for (int y = 0; y < rgb_frame_height(scale); y += 7)
            for (int x = 0; x < rgb_frame_width(scale); ++x)
                ASSERT_EQ(rgb[y * row_bytes + x * 3], rgb[y * row_bytes + (x / scale) * scale * 3]);
    }
}

TEST(FrameToRgb, MultiplesOfFiveGiveWholeBlocks) {
    // K = 5: each pixel is a 5 x 6 block, nothing mixed.
    std::vector<uint8_t> pixels(64000);
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64);
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>((i * 31 + i / 320 * 17) % 256);
    const int scale = 5;
    std::vector<uint8_t> rgb(rgb_frame_size(scale));
    frame_to_rgb(pixels.data(), palette.data(), scale, rgb.data());
    const int width = rgb_frame_width(scale);
    for (int y = 0; y < rgb_frame_height(scale); ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t index = pixels[(y / 6) * 320 + x / 5];
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rgb[(static_cast<size_t>(y) * width + x) * 3 + c], widen_dac_value(palette[index * 3 + c]))
                    << x << "," << y;
        }
}

TEST(FrameToRgb, ScaleOneMixesOnlyBoundaryRows) {
    // K = 1: output rows of 1/1.2 source row; row 0 is all source row 0,
    // row 1 takes 1/5 of row 0 and 4/5 of row 1.  Source row 0 white.
    std::vector<uint8_t> pixels(64000, 0);
    for (int x = 0; x < 320; ++x) pixels[x] = 1;
    const std::vector<uint8_t> palette = white_one_palette();
    std::vector<uint8_t> rgb(rgb_frame_size(1));
    frame_to_rgb(pixels.data(), palette.data(), 1, rgb.data());
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[320 * 3], 51);  // 255 / 5
    EXPECT_EQ(rgb[2 * 320 * 3], 0);
}

TEST(FrameToRgb, VideoLayoutIsTheSamePictureAsBlueGreenRedZero) {
    std::vector<uint8_t> pixels(64000);
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 11 + i / 3) % 64);
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>((i * 7919 + i / 320 * 13) % 256);
    for (int scale = 1; scale <= 4; ++scale) {
        const int width = rgb_frame_width(scale);
        const int height = rgb_frame_height(scale);
        std::vector<uint8_t> rgb(frame_size(width, height, PixelLayout::rgb24));
        std::vector<uint8_t> bgr0(frame_size(width, height, PixelLayout::bgr0));
        ASSERT_EQ(bgr0.size(), static_cast<size_t>(width) * height * 4);
        frame_to_rgb(pixels.data(), palette.data(), scale, rgb.data());
        frame_to_pixels(pixels.data(), palette.data(), scale, PixelLayout::bgr0, bgr0.data());
        for (size_t p = 0; p < static_cast<size_t>(width) * height; ++p) {
            ASSERT_EQ(bgr0[p * 4 + 0], rgb[p * 3 + 2]) << "scale " << scale << " pixel " << p;
            ASSERT_EQ(bgr0[p * 4 + 1], rgb[p * 3 + 1]) << "scale " << scale << " pixel " << p;
            ASSERT_EQ(bgr0[p * 4 + 2], rgb[p * 3 + 0]) << "scale " << scale << " pixel " << p;
            ASSERT_EQ(bgr0[p * 4 + 3], 0) << "scale " << scale << " pixel " << p;
        }
    }
}

TEST(FrameToRgb, AFinerScreenOfBlocksGivesTheSamePicture) {
    // A screen at detail D whose every pixel is a D x D block of a 1x
    // screen gives the 1x picture byte for byte, at every scale; a screen
    // with detail inside a block gives its mean.
    std::vector<uint8_t> pixels(64000);
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 13 + i / 5) % 64);
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>((i * 7919 + i / 320 * 29) % 256);
    for (int detail : {2, 3, 4, 8}) {
        std::vector<uint8_t> fine(64000 * static_cast<size_t>(detail * detail));
        for (int y = 0; y < 200 * detail; ++y)
            for (int x = 0; x < 320 * detail; ++x)
                fine[static_cast<size_t>(y) * 320 * detail + x] = pixels[(y / detail) * 320 + x / detail];
        for (int scale : {1, 2, 3, 4, 5}) {
            std::vector<uint8_t> one(rgb_frame_size(scale));
            std::vector<uint8_t> finer(rgb_frame_size(scale));
            frame_to_rgb(pixels.data(), palette.data(), scale, one.data());
            frame_to_rgb(fine.data(), palette.data(), scale, finer.data(), detail);
            ASSERT_EQ(one, finer) << "detail " << detail << ", scale " << scale;
        }
        std::vector<uint8_t> archive(frame_size(320 * detail, 200 * detail, PixelLayout::bgr0));
        screen_to_pixels(fine.data(), palette.data(), PixelLayout::bgr0, archive.data(), detail);
        const size_t last = fine.size() - 1;
        EXPECT_EQ(archive[last * 4 + 2], widen_dac_value(palette[fine[last] * 3]));
    }
    // At scale 1 an output pixel covers two columns of a detail-2 screen:
    // one black, one white give mid grey.
    const std::vector<uint8_t> white = white_one_palette();
    std::vector<uint8_t> stripes(256000);
    for (int i = 0; i < 256000; ++i) stripes[i] = static_cast<uint8_t>(i % 2);
    std::vector<uint8_t> rgb(rgb_frame_size(1));
    frame_to_rgb(stripes.data(), white.data(), 1, rgb.data(), 2);
    EXPECT_EQ(rgb[0], 128);  // (255 x 10 + 0 x 10 + 10) / 20
}

TEST(FrameToRgb, FastConverterGivesThePlainOnesBytes) {
    // Every screen pixel its own colour, every palette entry used, 63 among
    // them so that the sums reach their largest: the two passes of the fast
    // converter must give each output pixel the sum the plain one does, on
    // sizes where a screen pixel covers several output pixels, the other
    // way round, one to one, and neither divides the other.  The cases
    // alternate sizes, so a size's tables kept from the case before would
    // show too.
    const struct {
        int detail;
        int scale;
    } cases[] = {{2, 1}, {1, 3}, {2, 3}, {3, 4}, {4, 4}, {8, 1}, {1, 2}, {2, 4},
                 {5, 2}, {4, 5}, {8, 3}, {7, 6}, {3, 3}, {3, 6}};
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 37 + i / 7) % 64);
    palette[255 * 3] = palette[255 * 3 + 1] = palette[255 * 3 + 2] = 63;
    for (const auto& c : cases) {
        const size_t count = 64000 * static_cast<size_t>(c.detail * c.detail);
        std::vector<uint8_t> pixels(count);
        uint32_t state = 12345u + static_cast<uint32_t>(c.detail * 16 + c.scale);
        for (size_t i = 0; i < count; ++i) {
            state = state * 1664525u + 1013904223u;
            pixels[i] = static_cast<uint8_t>(state >> 24);
        }
        // A block of full white: the largest sum in every lane.
        for (int y = 0; y < 16 * c.detail; ++y)
            for (int x = 0; x < 16 * c.detail; ++x) pixels[static_cast<size_t>(y) * 320 * c.detail + x] = 255;
        for (PixelLayout layout : {PixelLayout::rgb24, PixelLayout::bgr0}) {
            const size_t size = frame_size(rgb_frame_width(c.scale), rgb_frame_height(c.scale), layout);
            std::vector<uint8_t> fast(size, 0xAA);
            std::vector<uint8_t> plain(size, 0x55);
            frame_to_pixels(pixels.data(), palette.data(), c.scale, layout, fast.data(), c.detail);
            frame_to_pixels_plain(pixels.data(), palette.data(), c.scale, layout, plain.data(), c.detail);
            const auto differ = std::mismatch(fast.begin(), fast.end(), plain.begin());
            ASSERT_TRUE(differ.first == fast.end())
                << "detail " << c.detail << ", scale " << c.scale << ", layout " << bytes_per_pixel(layout)
                << " bytes: first difference at byte " << (differ.first - fast.begin());
        }
        // White stays white through the widest sums.
        std::vector<uint8_t> rgb(rgb_frame_size(c.scale));
        frame_to_rgb(pixels.data(), palette.data(), c.scale, rgb.data(), c.detail);
        EXPECT_EQ(rgb[0], 255) << "detail " << c.detail << ", scale " << c.scale;
    }
}

// ---------------------------------------------------------------- files

TEST(FrameFiles, NamesCountFromFiveDigits) {
    EXPECT_EQ(frame_file_name("out", 0, "raw"), "out/screen_00000.raw");
    EXPECT_EQ(frame_file_name("a/b", 4321, "png"), "a/b/screen_04321.png");
    EXPECT_EQ(frame_file_name("d", 99999, "raw"), "d/screen_99999.raw");
    EXPECT_EQ(frame_file_name("d", 100000, "raw"), "d/screen_100000.raw");
}

TEST(FrameFiles, ReportsAFullDisk) {
    // /dev/full takes the bytes into the buffer and fails on the flush.
    std::string error;
    const std::vector<uint8_t> bytes(64000, 7);
    EXPECT_FALSE(write_whole_file("/dev/full", bytes.data(), bytes.size(), error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

TEST(FrameFiles, MakesDirectoriesButNotOverFiles) {
    TemporaryDirectory temporary;
    std::string error;
    EXPECT_TRUE(make_output_directory((temporary.path / "a" / "b").string(), error)) << error;
    EXPECT_TRUE(fs::is_directory(temporary.path / "a" / "b"));
    EXPECT_TRUE(make_output_directory((temporary.path / "a").string(), error)) << error;
    std::ofstream(temporary.path / "plain") << "x";
    EXPECT_FALSE(make_output_directory((temporary.path / "plain").string(), error));
    EXPECT_FALSE(error.empty());
}

TEST(FrameFiles, PngReadsBackAsWritten) {
    TemporaryDirectory temporary;
    const int width = 7;
    const int height = 5;
    std::vector<uint8_t> rgb(width * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37);
    const std::string path = (temporary.path / "p.png").string();
    std::string error;
    ASSERT_TRUE(write_png_file(path, rgb.data(), width, height, error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 7u);
    EXPECT_EQ(image.height, 5u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr), 0) << image.message;
    EXPECT_EQ(back, rgb);

    EXPECT_FALSE(write_png_file((temporary.path / "missing" / "p.png").string(), rgb.data(), width, height, error));
    EXPECT_FALSE(error.empty());
}

// ---------------------------------------------------------------- WAV

TEST(WavWriter, HeaderOfAStereo16BitFile) {
    uint8_t header[wav_header_size];
    make_wav_header(630, 44100, header);
    const std::vector<uint8_t> bytes(header, header + wav_header_size);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), 36u + 630 * 4);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le16(bytes, 20), 1);  // PCM
    EXPECT_EQ(le16(bytes, 22), 2);
    EXPECT_EQ(le32(bytes, 24), 44100u);
    EXPECT_EQ(le32(bytes, 28), 176400u);
    EXPECT_EQ(le16(bytes, 32), 4);
    EXPECT_EQ(le16(bytes, 34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(le32(bytes, 40), 2520u);
}

TEST(WavWriter, SamplesFollowTheHeaderLittleEndian) {
    TemporaryDirectory temporary;
    const std::string path = (temporary.path / "s.wav").string();
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(wav_open(writer, path, 44100, error)) << error;
    const int16_t first[] = {1, -2, 0x1234, -32768};
    const int16_t second[] = {32767, 0};
    ASSERT_TRUE(wav_append(writer, first, 2, error)) << error;
    ASSERT_TRUE(wav_append(writer, second, 1, error)) << error;
    ASSERT_TRUE(wav_close(writer, error)) << error;
    EXPECT_EQ(writer.file, nullptr);
    EXPECT_TRUE(wav_close(writer, error));  // closing twice is harmless

    const std::vector<uint8_t> bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 44u + 12);
    EXPECT_EQ(le32(bytes, 4), 36u + 12);
    EXPECT_EQ(le32(bytes, 40), 12u);
    const std::vector<uint8_t> data(bytes.begin() + 44, bytes.end());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00}));
}

TEST(WavWriter, FailuresAreReported) {
    TemporaryDirectory temporary;
    WavWriter writer;
    std::string error;
    EXPECT_FALSE(wav_open(writer, (temporary.path / "no" / "s.wav").string(), 44100, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(wav_append(writer, nullptr, 0, error));  // not open

    // The format's 32-bit sizes end near 4 GB; the writer refuses to pass it.
    ASSERT_TRUE(wav_open(writer, (temporary.path / "big.wav").string(), 44100, error)) << error;
    writer.sample_frames = (0xFFFFFFFFll - 36) / 4;  // as if that much were written
    const int16_t one[2] = {0, 0};
    EXPECT_FALSE(wav_append(writer, one, 1, error));
    EXPECT_NE(error.find("4 GB"), std::string::npos) << error;
    writer.sample_frames = 0;
    EXPECT_TRUE(wav_close(writer, error)) << error;

    ASSERT_TRUE(wav_open(writer, "/dev/full", 44100, error)) << error;
    std::vector<int16_t> many(2 * 44100);
    // Either an append or the close (which flushes) sees the full disk.
    const bool appended = wav_append(writer, many.data(), 44100, error);
    const bool closed = wav_close(writer, error);
    EXPECT_FALSE(appended && closed);
}

// ---------------------------------------------------------------- ffmpeg

TEST(VideoWriter, ProfileFollowsTheExtension) {
    const struct {
        const char* path;
        VideoProfile profile;
    } cases[] = {{"demo.mkv", VideoProfile::lossless}, {"demo.MP4", VideoProfile::playable},
                 {"a.b/demo.mov", VideoProfile::playable}, {"demo.m4v", VideoProfile::playable},
                 {"demo", VideoProfile::lossless}, {"dir.mp4/demo", VideoProfile::lossless},
                 {"demo.avi", VideoProfile::lossless}};
    for (const auto& c : cases) EXPECT_EQ(video_profile_for(c.path), c.profile) << c.path;
}

TEST(VideoWriter, PathsReachFfmpegAsFilesNotOptions) {
    // A name starting with '-' would be an option, one with ':' a protocol;
    // each path is one argument behind "file:", with no shell involved.
    const std::string odd = "-y; rm -rf x:$(y).mkv";
    for (VideoProfile profile : {VideoProfile::lossless, VideoProfile::playable, VideoProfile::archival}) {
        const auto encoder = encoder_arguments("/bin/ffmpeg", profile, 960, 720, 70, odd + ".video-part.mkv");
        EXPECT_EQ(encoder.front(), "/bin/ffmpeg");
        EXPECT_EQ(encoder.back(), "file:" + odd + ".video-part.mkv");
        bool size_found = false;
        for (size_t i = 0; i + 1 < encoder.size(); ++i)
            if (encoder[i] == "-video_size") size_found = encoder[i + 1] == "960x720";
        EXPECT_TRUE(size_found);

        const auto mux = mux_arguments("/bin/ffmpeg", profile, "v.mkv", "s.wav", odd);
        EXPECT_EQ(mux.back(), "file:" + odd);
        for (const std::string& argument : mux) EXPECT_NE(argument, odd);
    }
    // No extension: the format is named for ffmpeg.  The archive is
    // Matroska whatever its name.
    const auto plain = mux_arguments("ffmpeg", VideoProfile::lossless, "v", "s", "out");
    EXPECT_EQ(plain[plain.size() - 2], "matroska");
    const auto archive = mux_arguments("ffmpeg", VideoProfile::archival, "v", "s", "out.mp4");
    EXPECT_EQ(archive[archive.size() - 2], "matroska");
}

TEST(VideoWriter, FindsOnlyExecutableFilesOnThePath) {
    TemporaryDirectory temporary;
    const fs::path plain = temporary.path / "plain";
    const fs::path runnable = temporary.path / "runnable";
    const fs::path folder = temporary.path / "folder";
    fs::create_directories(plain);
    fs::create_directories(runnable);
    fs::create_directories(folder / "ffmpeg");
    std::ofstream(plain / "ffmpeg") << "x";
    std::ofstream(runnable / "ffmpeg") << "#!/bin/sh\n";
    chmod((runnable / "ffmpeg").c_str(), 0755);

    const std::string path = folder.string() + ":" + plain.string() + "::" + runnable.string();
    EXPECT_EQ(find_on_path("ffmpeg", path.c_str()), (runnable / "ffmpeg").string());
    EXPECT_EQ(find_on_path("ffmpeg", (folder.string() + ":" + plain.string()).c_str()), "");
    EXPECT_EQ(find_on_path("ffmpeg", nullptr), "");
}

TEST(VideoWriter, WithoutFfmpegSaysSoAndLeavesNothing) {
    TemporaryDirectory temporary;
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path != nullptr ? old_path : "";
    setenv("PATH", temporary.path.c_str(), 1);
    VideoWriter writer;
    std::string error;
    const std::string file = (temporary.path / "demo.mkv").string();
    const bool opened = video_open(writer, file, VideoProfile::lossless, 320, 240, 70, 44100, error);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_NE(error.find("ffmpeg"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(temporary.path));
    EXPECT_TRUE(video_close(writer, true, error));  // nothing open, nothing to do
}

}  // namespace
