// The capture program run for real, its files checked against the demo's own
// libraries driven by hand with the same clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "assets/demo_tables.h"
#include "assets/detail_pictures.h"
#include "assets/light_tables.h"
#include "assets/packed_image.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "capture/capture_options.h"
#include "capture/capture_run.h"
#include "capture/frame_to_rgb.h"
#include "capture/video_writer.h"
#include "data/detail_data.h"
#include "data/embedded_data.h"
#include "flow/frame_loop.h"
#include "flow/title.h"
#include "raster/filler.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/render.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"
#include "demo_fixture.h"
#include "test_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- running programs

struct Finished {
    int status;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs `arguments` (program first) in `directory` with extra environment
// entries ("NAME=value"); stdout and stderr land in `logs`.
pid_t start_program(const fs::path& directory, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const fs::path& logs) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string& extra : environment)
            replaced = replaced || text.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced) entries.push_back(text);
    }
    for (const std::string& extra : environment) entries.push_back(extra);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(result, 0) << arguments[0] << ": " << std::strerror(result);
    return result == 0 ? pid : -1;
}

Finished finish_program(pid_t pid, const fs::path& logs) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return {-1, "", ""};
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, read_text(logs / "out"), read_text(logs / "err")};
}

Finished run_program(const fs::path& directory, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}) {
    TemporaryDirectory logs;
    return finish_program(start_program(directory, arguments, environment, logs.path), logs.path);
}

Finished run_capture(const fs::path& directory, std::vector<std::string> arguments,
                     const std::vector<std::string>& environment = {}) {
    arguments.insert(arguments.begin(), TALUVERN_CAPTURE_PROGRAM);
    return run_program(directory, arguments, environment);
}

int count_frame_files(const fs::path& directory, const char* extension) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().rfind("screen_", 0) == 0 && entry.path().extension() == extension)
            ++count;
    return count;
}

std::vector<uint8_t> raw_frame(const fs::path& directory, int present) {
    char name[32];
    std::snprintf(name, sizeof name, "screen_%05d.raw", present);
    return read_file(directory / name);
}

// ---------------------------------------------------------------- the demo by hand

// What the run sequence prepares before the first frame that the reference
// needs: the background, the palette and tables, the raster context.
void prepare_reference() {
    static bool prepared = false;
    if (prepared) return;
    prepare_demo_tables();
    prepared = true;
}

// The scene as the title leaves it: set up, one fish_update at tick 0, tick 0.
void start_scene_as_after_title() {
    raster_init();
    start_scene();
    fish_update();
    tick_count = 0;
}

// ---------------------------------------------------------------- tests

TEST(CaptureRun, TwoRunsGiveTheSameBytes) {
    TemporaryDirectory first;
    TemporaryDirectory second;
    const std::vector<std::string> arguments = {"--no-title", "--frames", "12", "--raw", "raw", "--png", "png",
                                                "--scale", "2", "--wav", "music.wav"};
    ASSERT_EQ(run_capture(first.path, arguments).status, 0);
    ASSERT_EQ(run_capture(second.path, arguments).status, 0);

    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(first.path)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), first.path);
        ASSERT_TRUE(fs::exists(second.path / relative)) << relative;
        EXPECT_EQ(read_file(entry.path()), read_file(second.path / relative)) << relative;
        ++files;
    }
    EXPECT_EQ(files, 12 + 1 + 12 + 1);  // raw frames, palette, PNGs, WAV
    // The fish moves: the frames are not all the same.
    EXPECT_NE(raw_frame(first.path / "raw", 2), raw_frame(first.path / "raw", 11));
}

TEST(CaptureRun, TitleStartsOverEmptyBuffersAndTheFourthFrameShowsTheFirstWindow) {
    TemporaryDirectory directory;
    const Finished run = run_capture(directory.path, {"--frames", "4", "--raw", "raw"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Nothing of the demo's console text reaches the capture's stdout.
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(count_frame_files(directory.path / "raw", ".raw"), 4);

    // The first title line starts at row 175; the ripple moves rows by at
    // most 3, so rows 0..169 show only what lies under the text.
    constexpr int rows_clear_of_text = 170;
    for (int present = 0; present < 3; ++present) {
        const std::vector<uint8_t> frame = raw_frame(directory.path / "raw", present);
        ASSERT_EQ(frame.size(), 64000u);
        for (int i = 0; i < rows_clear_of_text * 320; ++i) ASSERT_EQ(frame[i], 0) << present << " at " << i;
    }

    prepare_reference();
    start_scene_as_after_title();
    const uint8_t* window = background_window();
    tick_count = 3 * 64 / 70;  // what the fourth frame reads
    wave_tables_update();
    const std::vector<uint8_t> fourth = raw_frame(directory.path / "raw", 3);
    ASSERT_EQ(fourth.size(), 64000u);
    int nonzero = 0;
    for (int y = 0; y < rows_clear_of_text; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t expected = window[(scene.wave_rows[y] / 320) * 640 + scene.wave_columns[x]];
            ASSERT_EQ(fourth[y * 320 + x], expected) << x << "," << y;
            nonzero += expected != 0;
        }
    EXPECT_GT(nonzero, 10000);  // a picture, not an empty buffer
    EXPECT_EQ(read_file(directory.path / "raw" / "palette.raw"),
              std::vector<uint8_t>(assets.demo_palette, assets.demo_palette + 768));
}

TEST(CaptureRun, WithoutTitleEachFrameIsTheFrameLoopOnTheSameClock) {
    constexpr int frames = 16;
    constexpr int frame_rate = 30;
    TemporaryDirectory directory;
    const Finished run = run_capture(directory.path, {"--no-title", "--fps", std::to_string(frame_rate), "--frames",
                                                      std::to_string(frames), "--raw", "raw"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(count_frame_files(directory.path / "raw", ".raw"), frames);

    // The loop by hand: the title's start steps, then per frame the steps
    // of the frame loop, the clock moving only between frames.
    prepare_reference();
    start_scene_as_after_title();
    for (int present = 0; present < frames; ++present) {
        animation_frame();
        const std::vector<uint8_t> captured = raw_frame(directory.path / "raw", present);
        ASSERT_EQ(captured.size(), 64000u);
        int different = 0;
        for (int i = 0; i < 64000; ++i) different += captured[i] != raster.visible_frame_buffer[i];
        EXPECT_EQ(different, 0) << "frame " << present;
        tick_count = static_cast<int32_t>((present + 1) * 64 / frame_rate);
    }
}

TEST(CaptureRun, AtDetailTwoEachFrameIsTheFrameLoopAtDetailTwo) {
    constexpr int frames = 6;
    TemporaryDirectory directory;
    const Finished run = run_capture(directory.path, {"--no-title", "--fps", "35", "--frames", std::to_string(frames),
                                                      "--raw", "raw", "--png", "png", "--detail", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(count_frame_files(directory.path / "raw", ".raw"), frames);
    // Without --scale the PNGs have the default size, 960x720, finer than
    // the 640x400 screens.
    const std::vector<uint8_t> png = read_file(directory.path / "png" / "screen_00000.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png[18] * 256 + png[19], 960);  // IHDR width, big-endian
    EXPECT_EQ(png[22] * 256 + png[23], 720);

    // Start-up at detail 2 from the unpacked (not yet remapped) pictures.
    unpack_pictures();
    std::vector<uint8_t> background;
    std::vector<uint8_t> font;
    set_detail_art_source({embedded_detail_background_pak, embedded_detail_font_pak});
    ASSERT_TRUE(make_detail_pictures(2, assets.background_image, assets.font_image, background, font));
    assets.background_image.swap(background);
    build_demo_tables();
    raster_init(2);
    start_scene();
    fish_update();
    tick_count = 0;
    for (int present = 0; present < frames; ++present) {
        animation_frame();
        const std::vector<uint8_t> captured = raw_frame(directory.path / "raw", present);
        ASSERT_EQ(captured.size(), 256000u);
        EXPECT_TRUE(std::equal(captured.begin(), captured.end(), raster.visible_frame_buffer)) << "frame " << present;
        tick_count = static_cast<int32_t>((present + 1) * 64 / 35);
    }
    // Back to the 1x pictures and tables for the tests that follow.
    prepare_demo_tables();
}

// ---------------------------------------------------------------- smooth motion

bool same_frame(const std::vector<uint8_t>& frame, const uint8_t* expected) {
    return std::equal(frame.begin(), frame.end(), expected);
}

// At 64 frames a second smooth frame n is drawn at tick n exactly: the
// fish, the camera, the title and the background are the original's, and
// only the ripple's clock differs (2 n / 3 against its whole part).  So
// frames at ticks that are multiples of 3 are the original's bytes, and
// every frame is the original's frame drawn by hand with the real clock.
TEST(SmoothMotion, At64FramesASecondIsTheOriginalWithTheRipplesRealClock) {
    const struct {
        bool title;
        int detail;
        int frames;
    } cases[] = {{true, 1, 200}, {false, 1, 200}, {false, 4, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title ? "title" : "animation") + " at detail " + std::to_string(c.detail));
        TemporaryDirectory directory;
        std::vector<std::string> common = {"--fps", "64", "--frames", std::to_string(c.frames), "--detail",
                                           std::to_string(c.detail)};
        if (!c.title) common.push_back("--no-title");
        std::vector<std::string> original = common, smooth = common;
        original.insert(original.end(), {"--raw", "original"});
        smooth.insert(smooth.end(), {"--raw", "smooth", "--motion", "smooth"});
        ASSERT_EQ(run_capture(directory.path, original).status, 0);
        ASSERT_EQ(run_capture(directory.path, smooth).status, 0);
        int differing = 0;
        for (int n = 0; n < c.frames; ++n) {
            const std::vector<uint8_t> a = raw_frame(directory.path / "original", n);
            const std::vector<uint8_t> b = raw_frame(directory.path / "smooth", n);
            ASSERT_EQ(a.size(), 64000u * c.detail * c.detail);
            if (n % 3 == 0)
                EXPECT_EQ(a, b) << "frame " << n;
            else
                differing += a != b;
        }
        // The waves move between whole steps of their clock.
        if (c.frames > 20) {
            EXPECT_GT(differing, c.frames / 3);
        }
        if (c.detail != 1) continue;

        // Every frame by hand: the original's steps, the ripple on 2 n / 3.
        prepare_demo_tables();
        raster_init();
        start_scene();
        fish_update();
        tick_count = 0;
        uint8_t* const sheet = assets.font_image.data() + image_pixel_offset;
        if (c.title) {
            recolour_font_sheet(sheet);
            build_glyph_blend_table();
        }
        for (int n = 0; n < c.frames; ++n) {
            tick_count = n;
            const double ripple_clock = 2.0 * n / 3.0;
            if (c.title) {
                draw_title_line(raster.frame_buffers[0], sheet, title_lines[0], title_phase(n));
                wave_tables_update_at(ripple_clock);
                present_frame(background_window(), scene.wave_columns, scene.wave_rows);
            } else {
                fish_update();
                wave_tables_update_at(ripple_clock);
                view_update();
                scene_render();
                present_frame(background_window(), scene.wave_columns, scene.wave_rows);
            }
            EXPECT_TRUE(same_frame(raw_frame(directory.path / "smooth", n), raster.visible_frame_buffer))
                << "frame " << n;
        }
        prepare_demo_tables();  // the font as unpacked again, for the tests that follow
    }
}

// Twice the original's rate: every second frame lies on a whole tick, every
// sixth on a multiple of 3 (the original's bytes at 64 a second); the frames
// between them are new pictures, not copies of a neighbour.
TEST(SmoothMotion, At128FramesASecondEverySixthFrameIsTheOriginalsThird) {
    for (const bool title : {true, false}) {
        SCOPED_TRACE(title ? "title" : "animation");
        constexpr int frames = 120;
        TemporaryDirectory directory;
        std::vector<std::string> original = {"--fps", "64", "--frames", std::to_string(frames / 2), "--raw",
                                             "original"};
        std::vector<std::string> smooth = {"--fps", "128", "--frames", std::to_string(frames), "--raw",
                                           "smooth", "--motion", "smooth"};
        if (!title) {
            original.push_back("--no-title");
            smooth.push_back("--no-title");
        }
        ASSERT_EQ(run_capture(directory.path, original).status, 0);
        ASSERT_EQ(run_capture(directory.path, smooth).status, 0);
        for (int j = 0; 6 * j < frames; ++j)
            EXPECT_EQ(raw_frame(directory.path / "smooth", 6 * j), raw_frame(directory.path / "original", 3 * j))
                << "frame " << 6 * j;
        // The first three ticks are black (the title's line at its faintest,
        // the fish not yet in view): from the background's first frame on.
        for (int n = 7; n < frames; ++n)
            EXPECT_NE(raw_frame(directory.path / "smooth", n), raw_frame(directory.path / "smooth", n - 1))
                << "frame " << n << " repeats the one before";
    }
}

// The demo at detail 4, smooth at 60 frames a second: the same bytes when run
// again, and a moving picture.
TEST(SmoothMotion, AtDetailFourRunsAgainToTheSameBytes) {
    constexpr int frames = 24;
    TemporaryDirectory directory;
    const std::vector<std::string> common = {"--no-title", "--detail", "4",  "--fps",
                                             "60",         "--frames", "24", "--motion", "smooth"};
    std::vector<std::string> first = common, second = common;
    first.insert(first.end(), {"--raw", "first"});
    second.insert(second.end(), {"--raw", "second"});
    ASSERT_EQ(run_capture(directory.path, first).status, 0);
    ASSERT_EQ(run_capture(directory.path, second).status, 0);
    for (int n = 0; n < frames; ++n) {
        const std::vector<uint8_t> frame = raw_frame(directory.path / "first", n);
        ASSERT_EQ(frame.size(), 1024000u);
        EXPECT_EQ(frame, raw_frame(directory.path / "second", n)) << "frame " << n;
        // From the fourth frame on (3.2 ticks) the background lies under the screen.
        if (n >= 4) {
            EXPECT_NE(frame, raw_frame(directory.path / "first", n - 1)) << "frame " << n;
            EXPECT_GT(std::count_if(frame.begin(), frame.end(), [](uint8_t p) { return p != 0; }), 512000);
        }
    }
}

TEST(CaptureRun, WavHoldsExactlyTheSamplesOfTheFramesWritten) {
    const struct {
        int frame_rate;
        int frames;
        uint32_t samples;  // floor(frames x 44100 / frame_rate)
    } cases[] = {{70, 5, 3150}, {64, 7, 4823}, {25, 3, 5292}, {1, 1, 44100}, {144, 9, 2756}};
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        const Finished run = run_capture(directory.path, {"--fps", std::to_string(c.frame_rate), "--frames",
                                                          std::to_string(c.frames), "--wav", "m.wav"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<uint8_t> wav = read_file(directory.path / "m.wav");
        ASSERT_EQ(wav.size(), 44 + 4 * c.samples) << c.frame_rate;
        EXPECT_EQ(le32(wav, 40), 4 * c.samples) << c.frame_rate;
        EXPECT_EQ(le32(wav, 4), 36 + 4 * c.samples) << c.frame_rate;
        EXPECT_EQ(le32(wav, 24), 44100u);
    }
}

TEST(CaptureRun, MusicRunsOnFrameByFrame) {
    // A shorter run is the start of a longer one, and the song is heard.
    TemporaryDirectory short_run;
    TemporaryDirectory long_run;
    ASSERT_EQ(run_capture(short_run.path, {"--frames", "35", "--wav", "m.wav"}).status, 0);
    ASSERT_EQ(run_capture(long_run.path, {"--frames", "70", "--wav", "m.wav"}).status, 0);
    const std::vector<uint8_t> part = read_file(short_run.path / "m.wav");
    const std::vector<uint8_t> whole = read_file(long_run.path / "m.wav");
    ASSERT_EQ(part.size(), 44u + 35 * 630 * 4);
    ASSERT_EQ(whole.size(), 44u + 70 * 630 * 4);
    EXPECT_TRUE(std::equal(part.begin() + 44, part.end(), whole.begin() + 44));
    bool heard = false;
    for (size_t i = 44; i < whole.size() && !heard; ++i) heard = whole[i] != 0;
    EXPECT_TRUE(heard);
}

TEST(CaptureRun, StopsInsideTheTitleWithoutAScreenshot) {
    TemporaryDirectory directory;
    const Finished run = run_capture(directory.path, {"--frames", "5", "--raw", "raw", "--wav", "m.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The frame loop still draws its one frame after the title, but it is
    // past the limit: not written, no music, and the stop key is not "s".
    EXPECT_EQ(count_frame_files(directory.path / "raw", ".raw"), 5);
    EXPECT_EQ(read_file(directory.path / "m.wav").size(), 44u + 5 * 630 * 4);
    EXPECT_FALSE(fs::exists(directory.path / "taluvern.tga"));
}

// An XM module with one empty pattern of `rows` rows, no instruments, speed
// 6 and 125 BPM: each row lasts 6 ticks of 882 samples at 44100 Hz.
std::vector<uint8_t> silent_module(int rows, int restart_position) {
    // Pattern 0 follows the 336-byte header: 9 bytes of its own header, then
    // each channel of each row packed as "nothing".
    const size_t data_size = static_cast<size_t>(rows) * 2;
    std::vector<uint8_t> xm(336 + 9 + data_size, 0x80);
    std::fill(xm.begin(), xm.begin() + 336, uint8_t{0});
    std::memcpy(xm.data(), "Extended Module: ", 17);
    std::memcpy(xm.data() + 17, "capture test", 12);
    xm[37] = 0x1A;
    std::memcpy(xm.data() + 38, "tests", 5);
    const auto put16 = [&xm](size_t at, int value) {
        xm[at] = static_cast<uint8_t>(value);
        xm[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    put16(58, 0x0104);  // version
    put16(60, 276);     // header size
    put16(64, 1);       // song length
    put16(66, restart_position);
    put16(68, 2);  // channels
    put16(70, 1);  // patterns
    put16(72, 0);  // instruments
    put16(74, 1);  // linear frequencies
    put16(76, 6);  // speed
    put16(78, 125);  // BPM
    const uint8_t pattern_header[9] = {9, 0, 0, 0, 0, static_cast<uint8_t>(rows), static_cast<uint8_t>(rows >> 8),
                                       static_cast<uint8_t>(data_size), static_cast<uint8_t>(data_size >> 8)};
    std::memcpy(xm.data() + 336, pattern_header, 9);
    return xm;
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST(CaptureRun, EndsAfterTheFrameInWhichTheSongEnded) {
    // 4 rows: 24 ticks of 882 samples, 21168 samples.  The frame whose
    // samples run out reports the end, and the loop ends after it.  At 25
    // frames a second the song fills frame 11 exactly, so the end shows in
    // frame 12, the first that gets nothing.
    const struct {
        int frame_rate;
        int frames;
    } cases[] = {{70, 34}, {64, 31}, {25, 13}};
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        write_bytes(directory.path / "short.xm", silent_module(4, 1));
        const Finished run =
            run_capture(directory.path, {"--no-title", "--music", "short.xm", "--fps", std::to_string(c.frame_rate),
                                         "--raw", "raw", "--wav", "m.wav"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(count_frame_files(directory.path / "raw", ".raw"), c.frames) << c.frame_rate;
        const uint64_t samples = static_cast<uint64_t>(c.frames) * 44100 / c.frame_rate;
        EXPECT_EQ(read_file(directory.path / "m.wav").size(), 44 + 4 * samples) << c.frame_rate;
    }
}

TEST(CaptureRun, RefusesAnEndlessRunWithoutALimit) {
    TemporaryDirectory directory;
    // Restart position 0 lies inside the order list: the song never ends.
    write_bytes(directory.path / "loop.xm", silent_module(4, 0));
    // Restart position 1 lies outside, but the last row jumps back (B00) to
    // the first order entry, so the song never gets past its order list.
    std::vector<uint8_t> jump = silent_module(4, 1);
    const size_t last_row_first_cell = 336 + 9 + 3 * 2;
    jump[last_row_first_cell] = 0x80 | 0x08 | 0x10;  // effect and parameter follow
    jump.insert(jump.begin() + static_cast<std::ptrdiff_t>(last_row_first_cell) + 1, {0x0B, 0x00});
    jump[336 + 7] = static_cast<uint8_t>(jump[336 + 7] + 2);  // packed pattern size
    write_bytes(directory.path / "jump.xm", jump);
    write_bytes(directory.path / "broken.xm", {'n', 'o', 't', ' ', 'x', 'm'});
    for (const char* module : {"loop.xm", "jump.xm", "broken.xm"}) {
        const Finished endless = run_capture(directory.path, {"--music", module, "--raw", "raw"});
        EXPECT_EQ(endless.status, 1) << module;
        EXPECT_NE(endless.err.find("--frames"), std::string::npos) << endless.err;
        EXPECT_EQ(count_frame_files(directory.path / "raw", ".raw"), 0) << module;
    }
    // With a limit the same song is fine.
    const Finished limited = run_capture(directory.path, {"--music", "loop.xm", "--frames", "3", "--raw", "raw"});
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(count_frame_files(directory.path / "raw", ".raw"), 3);

    const Finished missing = run_capture(directory.path, {"--music", "missing.xm", "--frames", "3", "--wav", "m.wav"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.xm"), std::string::npos) << missing.err;
}

TEST(CaptureRun, BadCommandLinesGiveStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--frames", "10"}, {"--wav"}, {"--fps", "0", "--wav", "m.wav"}, {"--frames", "x", "--wav", "m.wav"},
        {"--bogus", "--wav", "m.wav"}, {"--frames", "3", "--seconds", "1", "--wav", "m.wav"}, {"m.wav"},
        {"--scale", "99", "--png", "p"}, {"--detail", "0", "--raw", "r"}, {"--detail", "9", "--raw", "r"},
        {"--detail", "x", "--raw", "r"}, {"--detail", "2.5", "--raw", "r"}, {"--motion", "fast", "--raw", "r"},
        {"--motion", "Smooth", "--raw", "r"}, {"--motion", "", "--raw", "r"}, {"--motion"}};
    for (const auto& arguments : cases) {
        TemporaryDirectory directory;
        const Finished run = run_capture(directory.path, arguments);
        EXPECT_EQ(run.status, 2) << (arguments.empty() ? "(none)" : arguments[0]);
        EXPECT_NE(run.err.find("Usage: taluvern-capture"), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(directory.path)) << "nothing written";
    }
    TemporaryDirectory directory;
    const Finished help = run_capture(directory.path, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--video FILE"), std::string::npos);
}

TEST(CaptureRun, ASignalFinishesTheFilesInOrder) {
    TemporaryDirectory directory;
    TemporaryDirectory logs;
    const pid_t pid = start_program(directory.path, {TALUVERN_CAPTURE_PROGRAM, "--no-title", "--raw", "raw", "--wav",
                                                     "m.wav"},
                                    {}, logs.path);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(directory.path / "raw" / "screen_00003.raw") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGTERM);
    const Finished run = finish_program(pid, logs.path);
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    const int frames = count_frame_files(directory.path / "raw", ".raw");
    EXPECT_GE(frames, 4);
    // The WAV is complete and holds the music of exactly those frames.
    const std::vector<uint8_t> wav = read_file(directory.path / "m.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.size(), 44u + 4u * 630u * static_cast<uint32_t>(frames));
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
}

TEST(CaptureRun, VideoWithoutFfmpegSaysSo) {
    TemporaryDirectory directory;
    TemporaryDirectory empty;
    const Finished run = run_capture(directory.path, {"--frames", "3", "--video", "demo.mkv"},
                                     {"PATH=" + empty.path.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ffmpeg"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(directory.path));
}

TEST(CaptureRun, LosslessVideoHoldsTheFramesAndTheSound) {
    const char* path = std::getenv("PATH");
    const std::string ffmpeg = find_on_path("ffmpeg", path);
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    constexpr int frames = 6;
    TemporaryDirectory directory;
    const Finished run = run_capture(directory.path, {"--no-title", "--frames", std::to_string(frames), "--scale", "1",
                                                      "--video", "-demo.mkv", "--raw", "raw", "--wav", "m.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the video is left of ffmpeg's work.
    EXPECT_TRUE(fs::exists(directory.path / "-demo.mkv"));
    EXPECT_FALSE(fs::exists(directory.path / "-demo.mkv.video-part.mkv"));
    EXPECT_FALSE(fs::exists(directory.path / "-demo.mkv.sound-part.wav"));

    // Decoded again, the picture is the raw frames at 4:3, bit for bit.
    ASSERT_EQ(run_program(directory.path, {ffmpeg, "-nostdin", "-loglevel", "error", "-i", "file:-demo.mkv", "-map",
                                           "0:v", "-f", "rawvideo", "-pix_fmt", "rgb24", "video.rgb"})
                  .status,
              0);
    const std::vector<uint8_t> decoded = read_file(directory.path / "video.rgb");
    const size_t frame_bytes = rgb_frame_size(1);
    ASSERT_EQ(decoded.size(), frames * frame_bytes);
    const std::vector<uint8_t> palette = read_file(directory.path / "raw" / "palette.raw");
    std::vector<uint8_t> expected(frame_bytes);
    for (int present = 0; present < frames; ++present) {
        frame_to_rgb(raw_frame(directory.path / "raw", present).data(), palette.data(), 1, expected.data());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), decoded.begin() + present * frame_bytes))
            << "frame " << present;
    }

    // And the sound is the WAV's, sample for sample.
    ASSERT_EQ(run_program(directory.path, {ffmpeg, "-nostdin", "-loglevel", "error", "-i", "file:-demo.mkv", "-map",
                                           "0:a", "-f", "s16le", "sound.pcm"})
                  .status,
              0);
    const std::vector<uint8_t> sound = read_file(directory.path / "sound.pcm");
    const std::vector<uint8_t> wav = read_file(directory.path / "m.wav");
    ASSERT_EQ(sound.size(), frames * 630u * 4);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), wav.begin() + 44));
}

TEST(CaptureRun, ArchivalVideoGivesBackEveryScreenThroughThePalette) {
    const char* path = std::getenv("PATH");
    const std::string ffmpeg = find_on_path("ffmpeg", path);
    const std::string ffprobe = find_on_path("ffprobe", path);
    if (ffmpeg.empty() || ffprobe.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"title", {"--frames", "150"}},
        {"animation", {"--no-title", "--frames", "150"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        std::vector<std::string> arguments = c.arguments;
        for (const char* argument : {"--archive", "screens", "--raw", "raw"}) arguments.push_back(argument);
        const Finished run = run_capture(directory.path, arguments);
        ASSERT_EQ(run.status, 0) << run.err;

        // 320x200, pixels 5:6, shown at 4:3; Matroska with FFV1 and FLAC
        // though the name has no extension.
        const Finished probe = run_program(directory.path, {ffprobe, "-v", "error", "-show_entries",
                                                            "stream=codec_name,width,height,sample_aspect_ratio,"
                                                            "display_aspect_ratio:format=format_name",
                                                            "-of", "csv=p=0", "screens"});
        ASSERT_EQ(probe.status, 0) << probe.err;
        EXPECT_NE(probe.out.find("ffv1,320,200,5:6,4:3"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("flac"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("matroska"), std::string::npos) << probe.out;

        ASSERT_EQ(run_program(directory.path, {ffmpeg, "-nostdin", "-loglevel", "error", "-i", "file:screens", "-map",
                                               "0:v", "-f", "rawvideo", "-pix_fmt", "rgb24", "screens.rgb"})
                      .status,
                  0);
        const std::vector<uint8_t> decoded = read_file(directory.path / "screens.rgb");
        ASSERT_EQ(decoded.size(), 150u * 64000 * 3);
        const std::vector<uint8_t> palette = read_file(directory.path / "raw" / "palette.raw");
        ASSERT_EQ(palette.size(), 768u);
        int frames_with_picture = 0;
        for (int present = 0; present < 150; ++present) {
            const std::vector<uint8_t> screen = raw_frame(directory.path / "raw", present);
            ASSERT_EQ(screen.size(), 64000u);
            const uint8_t* frame = decoded.data() + static_cast<size_t>(present) * 64000 * 3;
            for (int i = 0; i < 64000; ++i)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(frame[i * 3 + c], widen_dac_value(palette[screen[i] * 3 + c]))
                        << "frame " << present << " pixel " << i << " channel " << c;
            frames_with_picture += std::any_of(screen.begin(), screen.end(), [](uint8_t p) { return p != 0; });
        }
        EXPECT_GT(frames_with_picture, 100);  // real screens, not empty ones
    }
}

TEST(CaptureRun, VideosOfTwoRunsAreTheSameBytes) {
    const std::string ffmpeg = find_on_path("ffmpeg", std::getenv("PATH"));
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    TemporaryDirectory first;
    TemporaryDirectory second;
    for (const fs::path& directory : {first.path, second.path}) {
        Finished run = run_capture(directory, {"--no-title", "--frames", "20", "--scale", "2", "--video", "demo.mkv",
                                               "--archive", "screens.mkv"});
        ASSERT_EQ(run.status, 0) << run.err;
        run = run_capture(directory, {"--no-title", "--frames", "20", "--scale", "1", "--video", "demo.mp4"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    for (const char* name : {"demo.mkv", "screens.mkv", "demo.mp4"}) {
        const std::vector<uint8_t> bytes = read_file(first.path / name);
        EXPECT_GT(bytes.size(), 1000u) << name;
        EXPECT_EQ(bytes, read_file(second.path / name)) << name;
    }
}

TEST(CaptureRun, PlayableVideoIsH264WithAac) {
    const std::string ffmpeg = find_on_path("ffmpeg", std::getenv("PATH"));
    const std::string ffprobe = find_on_path("ffprobe", std::getenv("PATH"));
    if (ffmpeg.empty() || ffprobe.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    TemporaryDirectory directory;
    const Finished run = run_capture(directory.path, {"--frames", "4", "--scale", "1", "--video", "demo.mp4"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Finished probe = run_program(directory.path, {ffprobe, "-v", "error", "-show_entries",
                                                        "stream=codec_name,width,height,r_frame_rate", "-of",
                                                        "csv=p=0", "demo.mp4"});
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_NE(probe.out.find("h264,320,240,70/1"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("aac"), std::string::npos) << probe.out;
}

}  // namespace

namespace {

// Every file under `first` has a twin with the same bytes under `second`,
// and nothing more is there.
void expect_same_files(const fs::path& first, const fs::path& second) {
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), first);
        ASSERT_TRUE(fs::exists(second / relative)) << relative;
        ASSERT_EQ(read_file(entry.path()), read_file(second / relative)) << relative;
        ++files;
    }
    size_t twins = 0;
    for (const auto& entry : fs::recursive_directory_iterator(second)) twins += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, twins);
}

// 600 frames at 7 a second: the whole title, then the animation, with sound.
TEST(CaptureTake, TakesInOneProcessEqualAFreshProcess) {
    for (const MotionChoice motion : {MotionChoice::original, MotionChoice::smooth}) {
        const bool smooth = motion == MotionChoice::smooth;
        SCOPED_TRACE(smooth ? "smooth" : "original");
        TempDir work;  // no talu.xm here: our own module plays
        std::vector<std::string> arguments = {"--fps", "7", "--frames", "600", "--raw", "raw", "--wav", "music.wav"};
        if (smooth) arguments.insert(arguments.end(), {"--motion", "smooth"});

        fs::create_directory(work.path / "fresh");
        const Finished fresh = run_capture(work.path / "fresh", arguments);
        ASSERT_EQ(fresh.status, 0) << fresh.err;

        CaptureOptions options = default_capture_options();
        options.frame_rate = 7;
        options.present_limit = 600;
        options.motion = motion;
        for (const char* take : {"first", "second"}) {
            SCOPED_TRACE(take);
            options.raw_directory = (work.path / take / "raw").string();
            options.wav_file = (work.path / take / "music.wav").string();
            fs::create_directory(work.path / take);
            std::string error;
            ASSERT_TRUE(capture_take(options, error)) << error;
            EXPECT_EQ(capture_run.presents, 600);
            expect_same_files(work.path / "fresh", work.path / take);
        }
        // The animation was reached: the last frame shows the fish (red half).
        const std::vector<uint8_t> last = raw_frame(work.path / "fresh" / "raw", 599);
        EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](uint8_t p) { return p > 128 && p < 255; }));
    }
}

}  // namespace
