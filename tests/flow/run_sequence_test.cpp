/*
 * Checks the credits text the demo prints on leaving, and the start-up path on the fake platform.
 * Damaged built-in pictures should stop with one stderr line and status 1. A key at the first
 * frame drives run_sequence, and the order of the recorded platform calls is checked. Each case
 * calls fake_reset first, since fake.calls and fake.console collect across calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "data/embedded_data.h"
#include "fake_platform.h"
#include "flow/run_sequence.h"
#include "test_files.h"

namespace {

const std::string document_lines =
    "      --  TALU VERN  --\n\n"
    "released in january 1997\n"
    "code:     ORVA\n"
    "music:    KESTO\n"
    "graphics: LIRU\n\n"
    "You can contact us: (we're not pirates)\n"
    "ORVA:                   KESTO:                    LIRU:\n";

TEST(Credits, FirstSevenLinesAsWritten) {
    std::string start;
    // The entries are joined as printed, so this checks their text and line breaks together, not
    // how the text is split into entries.
    for (int i = 0; i < 7; ++i) start += credits_block[i];
    EXPECT_EQ(document_lines, start);
}

TEST(Credits, ContactLinesInThreeColumns) {
    // Entries 6 to 11 must put a word at columns 0, 24 and 50, with a blank just before the second
    // and third. A size above 51 keeps column 50 inside the line and ahead of its newline.
    for (int i = 6; i < 12; ++i) {
        const std::string line = credits_block[i];
        ASSERT_EQ('\n', line.back()) << i;
        ASSERT_GT(line.size(), 51u) << i;
        for (size_t column : {size_t{0}, size_t{24}, size_t{50}}) {
            EXPECT_NE(' ', line[column]) << "line " << i + 1 << " column " << column;
            if (column > 0) {
                EXPECT_EQ(' ', line[column - 1]) << "line " << i + 1 << " column " << column;
            }
        }
        // Blanks, not tabs: the columns stay put on every terminal.
        EXPECT_EQ(std::string::npos, line.find('\t'));
    }
    // Entry 12 closes the block: it has no newline of its own and starts flush left.
    const std::string last = credits_block[12];
    EXPECT_EQ(std::string::npos, last.find('\n'));
    EXPECT_NE(' ', last[0]);
}

TEST(Credits, EveryMailAddressIsUnderExampleOrg) {
    int addresses = 0;
    for (const char* entry : credits_block) {
        const std::string line = entry;
        // Each '@' is taken up to the next blank or newline. The whole piece must equal the
        // domain, so a longer host or a trailing character fails.
        for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1)) {
            ++addresses;
            size_t end = at;
            while (end < line.size() && line[end] != ' ' && line[end] != '\n') ++end;
            EXPECT_EQ("@example.org", line.substr(at, end - at)) << line;
        }
    }
    EXPECT_EQ(4, addresses);  // one per author and one more in the last line
}

// Gives the index of the first call with that text. If it is missing, the case fails and the index
// is the call count, so an ordering check on it cannot pass by accident.
size_t position(const std::string& call) {
    const auto at = std::find(fake.calls.begin(), fake.calls.end(), call);
    EXPECT_NE(fake.calls.end(), at) << call;
    return static_cast<size_t>(at - fake.calls.begin());
}

struct DamagedCase {
    const char* name;
    std::vector<uint8_t> blob;
    size_t expected_size;
    const char* reason;
};

TEST(RunSequence, DamagedPictureStopsStartUpWithOneLineAndStatusOne) {
    const auto real = embedded_font_pak();
    std::vector<uint8_t> cut(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(real.size() / 2));
    std::vector<uint8_t> bad_code(real.begin(), real.end());
    bad_code[8] = 0xff;  // the first tokens now name entries that do not exist yet
    bad_code[9] = 0xff;
    bad_code[10] = 0xff;
    // The wrong_size case feeds the intact font sheet but expects the background's size, so only
    // the size check can refuse it.
    const DamagedCase cases[] = {
        {"truncated", cut, font_image_size, unpack_result_text(UnpackResult::truncated)},
        {"bad_code", bad_code, font_image_size, unpack_result_text(UnpackResult::bad_code)},
        {"wrong_size", {real.begin(), real.end()}, background_image_size, unpack_result_text(UnpackResult::wrong_size)},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake_reset();
        std::vector<uint8_t> image;
        testing::internal::CaptureStderr();
        // Starts at -1 so that a return without FakeExit shows up as a wrong status rather than as
        // 1.
        int status = -1;
        try {
            unpack_picture_or_exit(c.blob, image, c.expected_size, "font sheet");
        } catch (const FakeExit& e) {
            status = e.status;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, status);
        EXPECT_EQ(std::string("taluvern: the built-in font sheet is damaged: ") + c.reason + "\n", err);
    }

    // Reset again so the good blob is unpacked with no record left by the damaged ones.
    fake_reset();
    std::vector<uint8_t> image;
    unpack_picture_or_exit(real, image, font_image_size, "font sheet");  // the real one passes
    EXPECT_EQ(font_image_size, image.size());
}

TEST(RunSequence, ConsoleTextAndOrderOfTheSteps) {
    TempDir dir;  // no talu.xm here: our own module plays
    fake_reset();
    // A key waiting from frame 0 ends the animation at once, which keeps the run short while every
    // step still happens.
    fake.keys = {{0, 'x'}};
    EXPECT_EQ(0, run_sequence());

    std::string credits;
    for (const char* line : credits_block) credits += line;
    EXPECT_EQ("Please wait.\nStarting demo animation\nDemo animation is over\n" + credits, fake.console);

    // The clock tick goes in before anything else is printed or opened.
    EXPECT_EQ("clock_tick_install", fake.calls.front());
    EXPECT_LT(position("print:Please wait.\n"), position("audio_output_open"));
    EXPECT_LT(position("audio_output_open"), position("display_open"));
    EXPECT_LT(position("display_open"), position("print:Starting demo animation\n"));
    EXPECT_LT(position("print:Starting demo animation\n"), position("display_set_palette"));
    EXPECT_LT(position("read_key"), position("print:Demo animation is over\n"));
    EXPECT_LT(position("print:Demo animation is over\n"), position("clock_tick_remove"));
    EXPECT_LT(position("clock_tick_remove"), position("audio_output_close"));
    EXPECT_LT(position("audio_output_close"), position("display_close"));
    EXPECT_LT(position("display_close"), position(std::string("print:") + credits_block[0]));
    // The credits are the last thing done, after the display is closed.
    EXPECT_EQ(std::string("print:") + credits_block[12], fake.calls.back());
    EXPECT_FALSE(fake.display_is_open);
}

}  // namespace
