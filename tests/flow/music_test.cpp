#include <fcntl.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/embedded_data.h"
#include "fake_platform.h"
#include "flow/music.h"
#include "flow/music_file.h"
#include "flow/platform.h"
#include "test_files.h"
#include "short_song.h"

namespace {

constexpr size_t rate = 44100;

void write_file(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool any_sound(const std::vector<int16_t>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
}

class Music : public ::testing::Test {
protected:
    void SetUp() override { fake_reset(); }
    void TearDown() override { music_reset(); }

    // Renders up to `seconds` of music in steps of one 70 Hz frame; returns
    // the frames rendered before the song ended (all of them if it did not).
    static size_t render_seconds(double seconds, std::vector<int>* orders = nullptr) {
        const size_t step = 630;
        std::vector<int16_t> samples(2 * step);
        size_t total = 0;
        for (size_t done = 0; done < seconds * rate; done += step) {
            const size_t count = music_render(samples.data(), step);
            total += count;
            if (orders != nullptr && (orders->empty() || orders->back() != music_current_order()))
                orders->push_back(music_current_order());
            if (count < step) break;
        }
        return total;
    }
};

TEST_F(Music, ChannelCountAndSongFieldsComeFromTheHeader) {
    TempDir dir;
    for (int channels : {1, 4, 8, 32}) {
        TestXm song;
        song.channels = channels;
        song.order_count = 3;
        song.restart = 2;
        write_file("talu.xm", build_test_xm(song));
        const std::unique_ptr<MusicModule> module = music_load_file("talu.xm");
        ASSERT_NE(nullptr, module);
        EXPECT_EQ(channels, module->channel_count);
        EXPECT_EQ(3, module->song_length);
        EXPECT_EQ(2, module->restart_position);
    }
}

struct EndCase {
    int order_count;
    int restart;
    int jump;  // -1, or the order entry that the last row jumps back to
    bool ends;
};

class MusicEnd : public Music, public ::testing::WithParamInterface<EndCase> {};

// A song that jumps back from its last row never steps past its last order
// entry, so it never ends, wherever its restart position lies.
TEST_P(MusicEnd, SongEndsOnlyWhenItStepsPastTheOrderListAndTheRestartLiesOutside) {
    const EndCase c = GetParam();
    TestXm song;
    song.order_count = c.order_count;
    song.restart = c.restart;
    song.jump = c.jump;
    play_short_song(song);
    EXPECT_EQ(!c.ends, module_loops(*music_player.module));

    std::vector<int> orders;
    const double song_seconds = 0.48 * c.order_count;
    const size_t rendered = render_seconds(song_seconds * 3 + 1, &orders);
    EXPECT_EQ(c.ends, music_song_ended());
    if (c.ends) {
        EXPECT_NEAR(song_seconds, static_cast<double>(rendered) / rate, 0.05);
        // Once ended, nothing more comes.
        std::vector<int16_t> samples(2 * 100, 1);
        EXPECT_EQ(0u, music_render(samples.data(), 100));
        EXPECT_FALSE(any_sound(samples));
    } else {
        // First pass through every entry, then round the entries from the
        // jump's target or the restart position on, for ever.
        const int loop_start = c.jump >= 0 ? c.jump : c.restart;
        std::vector<int> expected;
        for (int pass = 0; expected.size() < orders.size(); ++pass)
            for (int k = pass == 0 ? 0 : loop_start; k < c.order_count && expected.size() < orders.size(); ++k)
                expected.push_back(k);
        EXPECT_EQ(expected, orders);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicEnd,
                         ::testing::Values(EndCase{2, 0, -1, false}, EndCase{3, 1, -1, false},
                                           EndCase{3, 2, -1, false}, EndCase{1, 0, -1, false},
                                           EndCase{2, 2, -1, true}, EndCase{2, 7, -1, true},
                                           EndCase{1, 1, -1, true}, EndCase{3, 255, -1, true},
                                           EndCase{2, 2, 0, false}, EndCase{3, 3, 1, false},
                                           EndCase{3, 0, 2, false}));

// The order walk at load reads the file's own pattern sizes: one that claims
// more rows than the format allows must not lead it outside its bookkeeping.
TEST_F(Music, OversizedPatternsDoNotUpsetTheOrderWalk) {
    music_open();
    TestXm song;
    song.order_count = 1;
    song.rows = 300;
    song.restart = 1;
    song.jump = 0;
    const std::vector<uint8_t> bytes = build_test_xm(song);
    const std::unique_ptr<MusicModule> module = music_load_memory(bytes.data(), bytes.size(), "long.xm");
    if (module != nullptr) {
        EXPECT_EQ(song.order_count, module->song_length);
    }
}

TEST_F(Music, WithoutADeviceTheSongIsSilentAndNeverEnds) {
    fake.audio_device = false;
    TestXm song;
    song.restart = song.order_count;  // would end after 0.96 s
    play_short_song(song);
    ASSERT_NE(nullptr, music_player.module);
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(music_queue_top_up());
    std::vector<int16_t> samples(2 * rate, 1);
    EXPECT_EQ(0u, music_render(samples.data(), rate));
    EXPECT_FALSE(any_sound(samples));
    EXPECT_FALSE(music_song_ended());
    music_shutdown();
    EXPECT_EQ(nullptr, music_player.module);
    EXPECT_EQ(0, std::count(fake.calls.begin(), fake.calls.end(), "audio_output_close"));
}

// Once stopped, a song that had ended is no longer the song that ended.
TEST_F(Music, OnlyAPlayingSongHasEnded) {
    music_open();
    EXPECT_FALSE(music_song_ended());
    EXPECT_EQ(-1, music_current_order());
    play_short_song(ending_song());
    render_seconds(2);
    EXPECT_TRUE(music_song_ended());
    music_play(nullptr);
    EXPECT_FALSE(music_song_ended());
    EXPECT_EQ(-1, music_current_order());
}

// The player mixes with linear interpolation and without dither: the same
// samples as libopenmpt set that way, and not those of the nearest sample.
TEST_F(Music, MixesWithLinearInterpolation) {
    play_short_song(TestXm{});
    std::vector<int16_t> played(2 * 4000);
    ASSERT_EQ(4000u, music_render(played.data(), 4000));
    EXPECT_TRUE(any_sound(played));
    const std::vector<uint8_t> bytes = build_test_xm(TestXm{});
    for (int filter_length : {1, 2}) {
        openmpt_module* reference =
            openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                               nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, reference);
        openmpt_module_ctl_set_integer(reference, "dither", 0);
        openmpt_module_set_render_param(reference, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, filter_length);
        std::vector<int16_t> samples(2 * 4000);
        EXPECT_EQ(4000u, openmpt_module_read_interleaved_stereo(reference, rate, 4000, samples.data()));
        openmpt_module_destroy(reference);
        EXPECT_EQ(filter_length == 2, samples == played) << "interpolation filter length " << filter_length;
    }
}

TEST_F(Music, QueueHoldsWhatTheTickRenderedAndNoMore) {
    // The same song rendered directly, for comparison.
    play_short_song(TestXm{});
    std::vector<int16_t> direct(2 * 6000);
    ASSERT_EQ(6000u, music_render(direct.data(), 6000));
    music_reset();

    music_open();
    music_queue_enable(4096);
    play_short_song(TestXm{});
    std::vector<int16_t> pulled(2 * 5000, 1);
    music_queue_read(pulled.data(), 5000);  // nothing rendered yet
    EXPECT_FALSE(any_sound(pulled));
    ASSERT_TRUE(music_queue_top_up());
    music_queue_read(pulled.data(), 1000);
    EXPECT_TRUE(std::equal(pulled.begin(), pulled.begin() + 2000, direct.begin()));
    ASSERT_TRUE(music_queue_top_up());  // tops up to 4096 again
    music_queue_read(pulled.data(), 5000);
    EXPECT_TRUE(std::equal(pulled.begin(), pulled.begin() + 2 * 4096, direct.begin() + 2000));
    EXPECT_TRUE(std::all_of(pulled.begin() + 2 * 4096, pulled.end(), [](int16_t s) { return s == 0; }));
}

struct BrokenCase {
    const char* name;
    void (*make)();
    const char* reason;
};

class MusicBrokenFile : public Music, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(MusicBrokenFile, GivesNoModuleAndOneLineNamingFileAndReason) {
    TempDir dir;
    GetParam().make();
    ::testing::internal::CaptureStderr();
    // On a thread of its own, so that a load that blocks (on a FIFO without
    // a writer) fails the case instead of hanging the run.
    auto loading = std::async(std::launch::async, [] { return music_load_file("talu.xm"); });
    const bool finished = loading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!finished) {
        // A writer lets a blocked open of the FIFO go on, so the thread ends.
        const int writer = ::open("talu.xm", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    const std::unique_ptr<MusicModule> module = loading.get();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished) << "the load waited for the file";
    EXPECT_EQ(nullptr, module);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(0u, printed.find("talu.xm: ")) << printed;
    EXPECT_NE(std::string::npos, printed.find(GetParam().reason)) << printed;
    EXPECT_EQ(printed.size() - 1, printed.find('\n')) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicBrokenFile,
    ::testing::Values(
        BrokenCase{"NotAModule", [] { write_file("talu.xm", {'h', 'e', 'l', 'l', 'o'}); }, "not an XM module"},
        BrokenCase{"OtherFormat",
                   [] {
                       std::vector<uint8_t> bytes(2000, 0);
                       std::copy_n("IMPM", 4, bytes.begin());
                       write_file("talu.xm", bytes);
                   },
                   "not an XM module"},
        BrokenCase{"Truncated",
                   [] {
                       std::vector<uint8_t> bytes = build_test_xm(TestXm{});
                       bytes.resize(70);
                       write_file("talu.xm", bytes);
                   },
                   "not an XM module"},
        // Only "Extended Module: " is right: libopenmpt refuses the rest.
        BrokenCase{"JunkAfterTheSignature",
                   [] {
                       std::vector<uint8_t> bytes(400, 0xA5);
                       std::copy_n("Extended Module: ", 17, bytes.begin());
                       write_file("talu.xm", bytes);
                   },
                   "the XM module cannot be loaded"},
        // Folders, FIFOs and devices are refused before anything is read:
        // a FIFO without a writer would block, /dev/zero never ends.
        BrokenCase{"Directory", [] { std::filesystem::create_directory("talu.xm"); }, "not a regular file"},
        BrokenCase{"Fifo", [] { ASSERT_EQ(0, ::mkfifo("talu.xm", 0644)); }, "not a regular file"},
        BrokenCase{"LinkToDevZero", [] { std::filesystem::create_symlink("/dev/zero", "talu.xm"); },
                   "not a regular file"},
        // A valid song padded with a hole to one byte past the limit: refused
        // for its size alone, without reading it.
        BrokenCase{"LargerThanTheLimit",
                   [] {
                       write_file("talu.xm", build_test_xm(TestXm{}));
                       std::filesystem::resize_file("talu.xm", music_file_size_limit + 1);
                   },
                   "talu.xm: larger than 64 MiB; the demo runs without music"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    size_t (*kept)(const std::vector<uint8_t>& whole);  // bytes left of data/talu.xm
    bool cut_off;
};

class MusicCutOff : public Music, public ::testing::WithParamInterface<CutCase> {};

// Each of libopenmpt's warnings about a copy of our song that ends early is
// one line naming the file.  Then the song plays what is there, and one more
// such line says it is cut off, or, if libopenmpt refuses it, says that the
// demo runs without music.
TEST_P(MusicCutOff, WarnsOneLineEachAndPlaysWhatIsThere) {
    TempDir dir;
    const auto embedded = embedded_talu_xm();
    ASSERT_GE(embedded.size(), 80u) << "data/talu.xm is not built into the program";
    std::vector<uint8_t> bytes(embedded.begin(), embedded.end());
    bytes.resize(GetParam().kept(bytes));
    write_file("cut song.xm", bytes);

    // What libopenmpt itself says about these bytes.
    std::vector<std::string> warnings;
    openmpt_module* reference = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(),
        [](const char* message, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(message); },
        &warnings, openmpt_error_func_store, nullptr, nullptr, nullptr, nullptr);
    const bool playable = reference != nullptr;
    if (playable) openmpt_module_destroy(reference);

    music_open();
    ::testing::internal::CaptureStderr();
    std::unique_ptr<MusicModule> module = music_load_file("cut song.xm");
    const std::vector<std::string> lines = lines_of(::testing::internal::GetCapturedStderr());
    std::vector<std::string> expected;
    for (const std::string& warning : warnings) expected.push_back("cut song.xm: " + warning);
    if (playable) {
        if (GetParam().cut_off) expected.push_back("cut song.xm: cut off: the file ends inside the song's data");
        EXPECT_EQ(expected, lines);
        ASSERT_NE(nullptr, module);
        music_play(std::move(module));
    } else {
        EXPECT_EQ(nullptr, module);
        ASSERT_EQ(expected.size() + 1, lines.size());
        EXPECT_EQ(expected, std::vector<std::string>(lines.begin(), lines.end() - 1));
        EXPECT_EQ(0u, lines.back().find("cut song.xm: the XM module cannot be loaded")) << lines.back();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicCutOff,
    ::testing::Values(
        CutCase{"Whole", [](const std::vector<uint8_t>& whole) { return whole.size(); }, false},
        CutCase{"OneByteShort", [](const std::vector<uint8_t>& whole) { return whole.size() - 1; }, true},
        CutCase{"Half", [](const std::vector<uint8_t>& whole) { return whole.size() / 2; }, true},
        // Inside the first pattern, which starts right after the header.
        CutCase{"InThePatterns", [](const std::vector<uint8_t>& whole) { return 60 + size_t{le32(whole, 60)} + 20; },
                true},
        CutCase{"AtTheFirstPattern", [](const std::vector<uint8_t>& whole) { return 60 + size_t{le32(whole, 60)}; },
                true}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(Music, MissingFilePlaysOurOwnModule) {
    TempDir dir;
    const auto embedded = embedded_talu_xm();
    ASSERT_GE(embedded.size(), 80u) << "data/talu.xm is not built into the program";
    music_open();
    ::testing::internal::CaptureStderr();
    std::unique_ptr<MusicModule> module = music_load_file("talu.xm");
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(embedded[68] | (embedded[69] << 8), module->channel_count);
    EXPECT_GE(module->channel_count, 1);  // the format's range of channels
    EXPECT_LE(module->channel_count, 32);
    music_play(std::move(module));
    std::vector<int16_t> samples(2 * 10 * rate);
    music_render(samples.data(), 10 * rate);
    EXPECT_TRUE(any_sound(samples));
}

TEST_F(Music, OurModuleFollowsTheEndRule) {
    const auto embedded = embedded_talu_xm();
    ASSERT_GE(embedded.size(), 80u) << "data/talu.xm is not built into the program";
    music_open();
    music_play(music_load_memory(embedded.data(), embedded.size(), "talu.xm"));
    ASSERT_NE(nullptr, music_player.module);
    openmpt_module* reference =
        openmpt_module_create_from_memory2(embedded.data(), embedded.size(), openmpt_log_func_silent, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, reference);
    const double length = openmpt_module_get_duration_seconds(reference);
    openmpt_module_destroy(reference);
    ASSERT_GT(length, 1.0);
    ASSERT_LT(length, 900.0);
    const size_t rendered = render_seconds(length * 2 + 5);
    const bool ended = music_song_ended();
    if (module_loops(*music_player.module)) {
        EXPECT_FALSE(ended);
        EXPECT_GT(static_cast<double>(rendered) / rate, length * 2);
    } else {
        EXPECT_TRUE(ended);
        EXPECT_NEAR(length, static_cast<double>(rendered) / rate, 0.1);
    }
}

}  // namespace
