/*
 * Drives run_animation on the fake platform to check how the frame loop starts and ends. The
 * palette goes up before any frame. A key ends the loop after the frame at which it becomes
 * readable, and the end of the song ends it without reading a key. Only 's' or 'S' saves the
 * picture shown when the loop stopped, and the full path is reported on stderr. Each test advances
 * 100 ticks per presented frame, so the title is over after 48 frames.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/demo_tables.h"
#include "assets/light_tables.h"
#include "assets/palette.h"
#include "fake_platform.h"
#include "test_files.h"
#include "demo_fixture.h"
#include "raster/present.h"
#include "flow/frame_loop.h"
#include "flow/music.h"
#include "flow/screenshot.h"
#include "short_song.h"

namespace {

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }

    static void prepare() {
        fake_reset();
        prepare_demo_tables();
        fake.ticks_per_frame = 100;  // the title takes 48 frames
    }

    // A song of two patterns that ends (restart at the song length).
    static void play_short_song() {
        ::play_short_song();
        // Without this the fake never pulls music, so music_song_ended is never asked and
        // song_end_frame stays -1.
        fake.render_music = true;
    }

    TempDir dir;
};

// The frame hook refills this after every present, so after the loop it holds the last frame on
// the screen, which the saved picture must match.
std::vector<uint8_t> shown_at_end;

struct KeyCase {
    const char* name;
    int key;
    bool screenshot;
};

class FrameLoopKey : public FrameLoop, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FrameLoopKey, KeyDuringTheTitleGivesOneFrameThenEnds) {
    // A key at frame 0 is readable before the first present, so the loop presents once, reads the
    // key and stops.
    fake.keys = {{0, GetParam().key}};
    fake.frame_hook = [] {
        shown_at_end.assign(raster.visible_frame_buffer, raster.visible_frame_buffer + raster.screen_size);
    };
    ::testing::internal::CaptureStderr();
    run_animation();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Where the picture went, as a full path, on stderr; nothing otherwise.
    const std::string saved = (std::filesystem::current_path() / screenshot_file_name).string();
    EXPECT_EQ(GetParam().screenshot ? "taluvern: saved the picture as " + saved + "\n" : "", said);
    EXPECT_EQ(1, fake.frames_presented);
    EXPECT_EQ(1, fake.keys_read);
    EXPECT_EQ(GetParam().screenshot, std::filesystem::exists(screenshot_file_name));
    if (GetParam().screenshot) {
        std::ifstream in(screenshot_file_name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<uint8_t> expected(screenshot_size);
        build_screenshot(shown_at_end.data(), assets.demo_palette, expected.data());
        EXPECT_EQ(expected, bytes);  // the frame on the screen when the loop ended
    }
}

// Ctrl-S (19), Escape and a zero code are checked as not saving; only the letter s, in either
// case, does.
INSTANTIATE_TEST_SUITE_P(Keys, FrameLoopKey,
                         ::testing::Values(KeyCase{"LowerS", 's', true}, KeyCase{"UpperS", 'S', true},
                                           KeyCase{"OtherLetter", 'x', false}, KeyCase{"FunctionKey", 0, false},
                                           KeyCase{"Escape", 27, false}, KeyCase{"CtrlS", 19, false}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(FrameLoop, SavedPictureMessageShowsAnOddFolderNameSafely) {
    // The folder name holds a newline and an escape sequence. The expected message shows them as
    // backslash escapes, not raw bytes.
    const std::filesystem::path odd = dir.path / "odd\nname\x1b[2J";
    std::filesystem::create_directory(odd);
    std::filesystem::current_path(odd);
    fake.keys = {{0, 's'}};
    ::testing::internal::CaptureStderr();
    run_animation();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(odd / screenshot_file_name));
    EXPECT_EQ("taluvern: saved the picture as " + dir.path.string() + "/odd\\nname\\x1b[2J/taluvern.tga\n", said);
    // Leaves the odd folder, so the working directory is the temporary one again.
    std::filesystem::current_path(dir.path);
}

TEST_F(FrameLoop, PaletteGoesUpBeforeTheFirstFrame) {
    fake.keys = {{0, 'x'}};
    run_animation();
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ("display_set_palette", fake.calls.front());
    EXPECT_EQ(0, std::memcmp(fake.palette, assets.demo_palette, 768));
}

TEST_F(FrameLoop, EndOfSongEndsTheLoopAfterThatFrameWithoutReadingAKey) {
    play_short_song();
    // The key waits at frame 100000, far past the song's end, so only the end of the song can stop
    // the run.
    fake.keys = {{100000, 's'}};
    run_animation();
    ASSERT_GT(fake.song_end_frame, 48);  // the song ended after the title
    EXPECT_EQ(fake.song_end_frame, fake.frames_presented);
    EXPECT_EQ(0, fake.keys_read);
    EXPECT_FALSE(std::filesystem::exists(screenshot_file_name));
}

TEST_F(FrameLoop, KeyAndEndOfSongTogetherReadTheKey) {
    play_short_song();
    // A first run with no keys finds the frame at which the song ends. Each pass then puts its key
    // at that same frame.
    run_animation();
    const int end_frame = fake.song_end_frame;
    ASSERT_GT(end_frame, 48);

    for (int key : {'s', 'q'}) {
        music_reset();
        prepare();
        // The 's' pass leaves a picture behind, and removing it lets the 'q' pass show that it
        // saved nothing.
        std::filesystem::remove(screenshot_file_name);  // from the run before
        play_short_song();
        fake.keys = {{end_frame, key}};
        run_animation();
        EXPECT_EQ(end_frame, fake.song_end_frame);
        EXPECT_EQ(end_frame, fake.frames_presented);
        EXPECT_EQ(1, fake.keys_read);
        EXPECT_EQ(key == 's', std::filesystem::exists(screenshot_file_name));
    }
}

TEST_F(FrameLoop, WithoutASongOnlyAKeyEndsIt) {
    // Music is open but no song plays, so no end is ever seen and only the key at frame 300 stops
    // the loop.
    music_open();  // and no song played
    fake.render_music = true;
    fake.keys = {{300, 'x'}};
    run_animation();
    EXPECT_EQ(300, fake.frames_presented);
    EXPECT_EQ(1, fake.keys_read);
}

TEST_F(FrameLoop, WithoutAnAudioDeviceTheSongNeverEnds) {
    fake.audio_device = false;
    play_short_song();
    fake.keys = {{400, 'x'}};
    run_animation();
    // With no device the rendered music is empty and no end is reported, so the key at frame 400
    // ends the run.
    EXPECT_EQ(-1, fake.song_end_frame);
    EXPECT_EQ(400, fake.frames_presented);
}

}  // namespace
