// The whole demo run again in one process: every run starts from the same
// state, however the run before it ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "fake_platform.h"
#include "flow/run_sequence.h"
#include "flow/screenshot.h"
#include "raster/present.h"
#include "test_files.h"

namespace {

// 64-bit FNV-1a of each presented screen, its palette and the music
// rendered for it.
std::vector<uint64_t> screens;

uint64_t hash_bytes(uint64_t h, const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

void record_screen() {
    uint64_t h = 0xcbf29ce484222325ull;
    h = hash_bytes(h, raster.visible_frame_buffer, raster.screen_size);
    h = hash_bytes(h, fake.palette, sizeof fake.palette);
    h = hash_bytes(h, reinterpret_cast<const uint8_t*>(fake.last_music.data()), fake.last_music.size() * 2);
    screens.push_back(h);
}

// One run_sequence on the fake platform: 16 ticks a frame (the title takes
// about 300 frames), the music pulled frame by frame, `key` waiting from
// frame `key_frame` on.  Nothing is reset by hand between runs.
std::vector<uint64_t> run(int key_frame, int key) {
    fake = FakePlatform{};
    fake.ticks_per_frame = 16;
    fake.render_music = true;
    fake.keys = {{key_frame, key}};
    fake.frame_hook = record_screen;
    screens.clear();
    EXPECT_EQ(0, run_sequence());
    return screens;
}

constexpr int full_run_frames = 420;  // the title and 120 frames of animation

TEST(RunAgain, EveryRunShowsAndPlaysWhatTheFirstDid) {
    TempDir dir;  // no talu.xm here: our own module plays; screenshots land here
    fake_reset();
    const std::vector<uint64_t> first = run(full_run_frames, 'x');
    ASSERT_EQ(static_cast<size_t>(full_run_frames), first.size());

    const struct {
        const char* name;
        int key_frame;
        int key;
        bool screenshot;
    } runs_before[] = {
        {"a run ended in the middle of the title", 100, 'x', false},
        {"a run that saved a screenshot", 360, 's', true},
        {"a whole run", full_run_frames, 'x', false},
    };
    for (const auto& before : runs_before) {
        SCOPED_TRACE(before.name);
        std::filesystem::remove(screenshot_file_name);
        run(before.key_frame, before.key);
        EXPECT_EQ(before.screenshot, std::filesystem::exists(screenshot_file_name));

        const std::vector<uint64_t> again = run(full_run_frames, 'x');
        ASSERT_EQ(first.size(), again.size());
        for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], again[i]) << "frame " << i;
    }
}

}  // namespace
