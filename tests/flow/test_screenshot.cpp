/*
 * Checks the screenshot code against the fake platform, each test in a fresh temporary directory.
 * The fixture resets the fake, sets palette entries 7 and 9 and three frame-buffer pixels; the
 * tests then compare build_screenshot's bytes, the saved file, and failed saves. A failed save
 * shows up as a thrown FakeExit that carries the exit status, plus the text left in fake.console.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/palette.h"
#include "fake_platform.h"
#include "raster/present.h"
#include "flow/screenshot.h"
#include "test_files.h"

namespace {

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        fake_reset();
        std::memset(demo_palette, 0, sizeof demo_palette);
        // Components are stored times four, so 63 becomes 252 and (1, 2, 3) becomes 4, 8, 12,
        // written blue first.
        demo_palette[3 * 7 + 0] = 63;  // entry 7: (63, 0, 0)
        demo_palette[3 * 9 + 0] = 1;   // entry 9: (1, 2, 3)
        demo_palette[3 * 9 + 1] = 2;
        demo_palette[3 * 9 + 2] = 3;
        std::memset(visible_frame_buffer, 0, screen_size);
        visible_frame_buffer[0] = 7;
        visible_frame_buffer[1] = 9;
        visible_frame_buffer[screen_size - 1] = 9;
    }
    // Constructed before SetUp runs, so every file a test writes lands in the fresh directory.
    TempDir dir;
};

TEST_F(Screenshot, HeaderAndPixelsInFileOrder) {
    std::vector<uint8_t> bytes(screenshot_size);
    build_screenshot(visible_frame_buffer, demo_palette, bytes.data());
    // TGA layout: image type 2, width 0x0140 = 320, height 0x00C8 = 200, 24 bits per pixel,
    // descriptor 0x20; pixels follow from offset 18, frame-buffer pixel 0 first.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x01, 0xC8, 0x00, 0x18, 0x20};
    EXPECT_EQ(0, std::memcmp(bytes.data(), header, sizeof header));
    // (63, 0, 0) is stored blue first: 0, 0, 252.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 252}), std::vector<uint8_t>(bytes.begin() + 18, bytes.begin() + 21));
    EXPECT_EQ((std::vector<uint8_t>{12, 8, 4}), std::vector<uint8_t>(bytes.begin() + 21, bytes.begin() + 24));
    EXPECT_EQ((std::vector<uint8_t>{12, 8, 4}), std::vector<uint8_t>(bytes.end() - 3, bytes.end()));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 27));
}

TEST_F(Screenshot, SaveWritesTheFileAndReplacesAnOlderOne) {
    {
        std::ofstream old(screenshot_file_name, std::ios::binary);
        // Longer than any screenshot, so the size check shows the old file was truncated rather
        // than overwritten in place.
        old << std::string(300000, 'x');
    }
    save_screenshot();
    const std::vector<uint8_t> bytes = read_file(screenshot_file_name);
    ASSERT_EQ(screenshot_size, bytes.size());
    std::vector<uint8_t> expected(screenshot_size);
    build_screenshot(visible_frame_buffer, demo_palette, expected.data());
    EXPECT_EQ(expected, bytes);
    EXPECT_EQ("", fake.console);
}

struct FailureCase {
    const char* name;
    void (*prepare)();
    const char* message;
};

// A file that can take only the first 1000 bytes: the write stores part of
// the picture and then fails.  A cut-off screenshot is reported, not kept
// as if it had worked.
TEST_F(Screenshot, ShortWriteIsReportedAsAFailure) {
    rlimit old_limit{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old_limit));
    rlimit small = old_limit;
    small.rlim_cur = 1000;
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    int status = 0;
    try {
        save_screenshot();
    } catch (const FakeExit& exit) {
        status = exit.status;
    }
    // Restored before the checks, so nothing after this runs under the 1000-byte limit.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    // status stays 0 if save_screenshot returns without exiting.
    EXPECT_EQ(-1, status);
    EXPECT_EQ("Can't write file\n", fake.console);
    EXPECT_EQ(1000u, std::filesystem::file_size(screenshot_file_name));
}

class ScreenshotFailure : public Screenshot, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ScreenshotFailure, PrintsTheMessageAndExitsWithMinusOne) {
    GetParam().prepare();
    try {
        save_screenshot();
        FAIL() << "save_screenshot returned";
    } catch (const FakeExit& exit) {
        EXPECT_EQ(-1, exit.status);
    }
    EXPECT_EQ(GetParam().message, fake.console);
    ASSERT_GE(fake.calls.size(), 2u);
    EXPECT_EQ("platform_exit", fake.calls.back());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotFailure,
    ::testing::Values(
        FailureCase{"DirectoryInTheWay", [] { std::filesystem::create_directory(screenshot_file_name); },
                    "Can't create file\n"},
        FailureCase{"DeviceFull", [] { std::filesystem::create_symlink("/dev/full", screenshot_file_name); },
                    "Can't write file\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
