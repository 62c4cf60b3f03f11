#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/palette.h"
#include "fake_platform.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "flow/screenshot.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// An earlier picture that a failed save must leave as it was.
const std::string earlier_screenshot = std::string(1000, 'e') + std::string(300000, 'x');

// What the current folder holds: each name with its kind and, for a regular
// file, its bytes; a leftover temporary file shows as a name of its own.
std::map<std::string, std::string> folder_contents() {
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            contents[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            contents[name] = "file " + read_text(entry.path());
        else
            contents[name] = entry.is_directory() ? "folder" : "other";
    }
    return contents;
}

std::vector<uint8_t> expected_picture() {
    std::vector<uint8_t> expected(screenshot_size);
    build_screenshot(raster.visible_frame_buffer, assets.demo_palette, expected.data());
    return expected;
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Cases change the file size limit, SIGXFSZ and the folder's
        // permissions; TearDown puts them back whatever the case did.
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old_limit));
        ASSERT_EQ(0, sigaction(SIGXFSZ, nullptr, &old_action));
        fake_reset();
        std::memset(assets.demo_palette, 0, sizeof assets.demo_palette);
        assets.demo_palette[3 * 7 + 0] = 63;  // entry 7: (63, 0, 0)
        assets.demo_palette[3 * 9 + 0] = 1;   // entry 9: (1, 2, 3)
        assets.demo_palette[3 * 9 + 1] = 2;
        assets.demo_palette[3 * 9 + 2] = 3;
        std::memset(raster.visible_frame_buffer, 0, raster.screen_size);
        raster.visible_frame_buffer[0] = 7;
        raster.visible_frame_buffer[1] = 9;
        raster.visible_frame_buffer[raster.screen_size - 1] = 9;
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &old_limit);
        sigaction(SIGXFSZ, &old_action, nullptr);
        chmod(dir.path.c_str(), 0755);
        raster_init();  // a case at another detail leaves the original screen
    }
    TempDir dir;
    rlimit old_limit{};
    struct sigaction old_action {};
};

TEST_F(Screenshot, HeaderAndPixelsInFileOrder) {
    std::vector<uint8_t> bytes(screenshot_size);
    build_screenshot(raster.visible_frame_buffer, assets.demo_palette, bytes.data());
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x01, 0xC8, 0x00, 0x18, 0x20};
    EXPECT_EQ(0, std::memcmp(bytes.data(), header, sizeof header));
    // (63, 0, 0) is stored blue first: 0, 0, 252.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 252}), std::vector<uint8_t>(bytes.begin() + 18, bytes.begin() + 21));
    EXPECT_EQ((std::vector<uint8_t>{12, 8, 4}), std::vector<uint8_t>(bytes.begin() + 21, bytes.begin() + 24));
    EXPECT_EQ((std::vector<uint8_t>{12, 8, 4}), std::vector<uint8_t>(bytes.end() - 3, bytes.end()));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 27));
}

TEST_F(Screenshot, SaveWritesTheFileAndReplacesAnOlderOne) {
    write_text(screenshot_file_name, earlier_screenshot);
    ::testing::internal::CaptureStderr();
    save_screenshot();
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(expected_picture(), read_file(screenshot_file_name));
    EXPECT_EQ("", fake.console);
    // Nothing else in the folder: the file it was written to first is gone.
    EXPECT_EQ((std::vector<std::string>{screenshot_file_name}), [] {
        std::vector<std::string> names;
        for (const auto& [name, kind] : folder_contents()) names.push_back(name);
        return names;
    }());
}

// At detail K the picture is the 320K x 200K screen: the header gives its
// size (little-endian), every pixel follows in order, and the same safe save
// writes it.
TEST_F(Screenshot, AtDetailTheWholeFinerScreen) {
    for (int k : {2, 8}) {
        SCOPED_TRACE(k);
        raster_init(k);
        raster.visible_frame_buffer[0] = 7;
        raster.visible_frame_buffer[raster.screen_width] = 9;  // the second row's first pixel
        raster.visible_frame_buffer[raster.screen_size - 1] = 9;
        ::testing::internal::CaptureStderr();
        save_screenshot();
        EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
        const std::vector<uint8_t> bytes = read_file(screenshot_file_name);
        ASSERT_EQ(18 + 3 * 64000u * k * k, bytes.size());
        EXPECT_EQ(bytes[12] | bytes[13] << 8, 320 * k);
        EXPECT_EQ(bytes[14] | bytes[15] << 8, 200 * k);
        EXPECT_EQ((std::vector<uint8_t>{0x18, 0x20}), std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 18));
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 252}), std::vector<uint8_t>(bytes.begin() + 18, bytes.begin() + 21));
        const size_t second_row = 18 + 3 * static_cast<size_t>(raster.screen_width);
        EXPECT_EQ((std::vector<uint8_t>{12, 8, 4}),
                  std::vector<uint8_t>(bytes.begin() + second_row, bytes.begin() + second_row + 3));
        EXPECT_EQ((std::vector<uint8_t>{12, 8, 4}), std::vector<uint8_t>(bytes.end() - 3, bytes.end()));
    }
}

// Each save makes a new file like any other: read and write for all, less
// what the umask takes away now (not the 0600 of a private temporary file,
// nor the mode of the file it replaces).
TEST_F(Screenshot, FileModeFollowsTheUmask) {
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        const mode_t previous = umask(mask);
        save_screenshot();
        umask(previous);
        struct stat status {};
        ASSERT_EQ(0, stat(screenshot_file_name, &status));
        EXPECT_EQ(0666 & ~mask, status.st_mode & 07777);
    }
}

struct LinkCase {
    const char* name;
    const char* target;
    void (*prepare)();
};

class ScreenshotOverLink : public Screenshot, public ::testing::WithParamInterface<LinkCase> {};

// A link named taluvern.tga is replaced by the picture: the file it points
// to is never written, nor made when it is missing.
TEST_P(ScreenshotOverLink, ReplacesTheLinkAndLeavesItsTargetAlone) {
    GetParam().prepare();
    const fs::path target = GetParam().target;
    const fs::file_status target_before = fs::symlink_status(target);
    const std::vector<uint8_t> bytes_before = fs::is_regular_file(target_before) ? read_file(target)
                                                                                 : std::vector<uint8_t>{};
    fs::create_symlink(target, screenshot_file_name);

    save_screenshot();

    EXPECT_EQ("", fake.console);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(screenshot_file_name)));
    EXPECT_EQ(expected_picture(), read_file(screenshot_file_name));
    const fs::file_status target_after = fs::symlink_status(target);
    EXPECT_EQ(target_before.type(), target_after.type());
    EXPECT_EQ(bytes_before, fs::is_regular_file(target_after) ? read_file(target) : std::vector<uint8_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotOverLink,
    ::testing::Values(LinkCase{"ToAnotherFile", "other.tga", [] { write_text("other.tga", earlier_screenshot); }},
                      LinkCase{"ToAnotherFolder", "elsewhere/taluvern.tga",
                               [] {
                                   fs::create_directory("elsewhere");
                                   write_text("elsewhere/taluvern.tga", earlier_screenshot);
                               }},
                      LinkCase{"DanglingIntoAnotherFolder", "elsewhere/made.tga",
                               [] { fs::create_directory("elsewhere"); }},
                      LinkCase{"ToAFullDevice", "/dev/full", [] {}}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    void (*prepare)();
    const char* message;
    const char* stderr_line;
    bool needs_permission_checks;  // root writes to any folder
};

class ScreenshotFailure : public Screenshot, public ::testing::WithParamInterface<FailureCase> {};

// However saving fails, the folder is left as it was: an earlier picture
// byte for byte, and no temporary file.
TEST_P(ScreenshotFailure, PrintsTheMessageExitsWithMinusOneAndLeavesTheFolderAsItWas) {
    if (GetParam().needs_permission_checks && geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    write_text(screenshot_file_name, earlier_screenshot);
    GetParam().prepare();
    const std::map<std::string, std::string> before = folder_contents();
    ::testing::internal::CaptureStderr();
    try {
        save_screenshot();
        ADD_FAILURE() << "save_screenshot returned";
    } catch (const FakeExit& exit) {
        EXPECT_EQ(-1, exit.status);
    }
    setrlimit(RLIMIT_FSIZE, &old_limit);  // before anything else is written
    EXPECT_EQ(GetParam().stderr_line, ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(GetParam().message, fake.console);
    ASSERT_GE(fake.calls.size(), 2u);
    EXPECT_EQ("platform_exit", fake.calls.back());
    EXPECT_EQ(before, folder_contents());
}

void limit_file_size(rlim_t bytes) {
    rlimit small{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &small));
    small.rlim_cur = bytes;
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotFailure,
    ::testing::Values(
        FailureCase{"DirectoryInTheWay",
                    [] {
                        fs::remove(screenshot_file_name);
                        fs::create_directory(screenshot_file_name);
                    },
                    "Can't create file\n",
                    "taluvern: cannot create taluvern.tga: Is a directory\n", false},
        // A file that can take only the first 1000 bytes: the write stores
        // part of the picture and then fails.
        FailureCase{"ShortWrite", [] { limit_file_size(1000); }, "Can't write file\n",
                    "taluvern: cannot write taluvern.tga: File too large\n", false},
        FailureCase{"FolderNotWritable", [] { ASSERT_EQ(0, chmod(".", 0555)); }, "Can't create file\n",
                    "taluvern: cannot create taluvern.tga: Permission denied\n", true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
