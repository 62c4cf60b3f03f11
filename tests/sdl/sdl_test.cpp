// The SDL front end: keyboard rules, the tick thread, the picture's layout,
// and the music through SDL's own audio drivers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "scene/tick_count.h"
#include "sdl/clock_tick_sdl.h"
#include "sdl/display_sdl.h"
#include "sdl/keyboard_sdl.h"
#include "flow/music.h"
#include "flow/platform.h"
#include "short_song.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Builds a synthetic key press. The scancode is looked up from the keycode, so the event looks
// like one SDL itself would queue.
SDL_Event key_down(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    return event;
}

// SDL_strlcpy cuts the text to the event's fixed buffer and always ends it with a terminator.
SDL_Event text(const char* characters) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, characters, sizeof event.text.text);
    return event;
}

// The event SDL queues when the window is closed.
SDL_Event quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

struct KeyCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<int> keys;
};

// Only SDL's event subsystem is started. Resetting the keyboard both before and after each case
// keeps keys from one case out of the next.
class Keyboard : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_EVENTS));
        keyboard_reset();
    }
    void TearDown() override {
        keyboard_reset();
        SDL_Quit();
    }
    // Drains the queue: it reads keys until none is waiting.
    static std::vector<int> keys_read() {
        std::vector<int> keys;
        while (key_waiting()) keys.push_back(read_key());
        return keys;
    }
};

TEST_P(Keyboard, EventsGiveTheCharactersOfAPcKeyboard) {
    // SDL_PushEvent returns 1 once the event is queued. Events are pushed in the order the case
    // lists them.
    for (SDL_Event event : GetParam().events) ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_EQ(GetParam().keys, keys_read());
}

// The cases show the rules. A key press and its text input together give one character, not two.
// Enter, Escape, Backspace and Tab give their control codes. Keys with no character give 0.
// Modifiers alone, and Alt+Enter, give nothing. Ctrl with a letter gives the control code ('s'
// becomes 19). A text input beyond ASCII gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keyboard,
    ::testing::Values(
        KeyCase{"LowerS", {key_down(SDLK_s), text("s")}, {'s'}},
        KeyCase{"UpperS", {key_down(SDLK_s, KMOD_LSHIFT), text("S")}, {'S'}},
        KeyCase{"ShiftedDigit", {key_down(SDLK_1, KMOD_LSHIFT), text("!")}, {'!'}},
        KeyCase{"LetterWithoutText", {key_down(SDLK_s)}, {'s'}},
        KeyCase{"TwoLetters", {key_down(SDLK_a), text("a"), key_down(SDLK_b), text("b")}, {'a', 'b'}},
        KeyCase{"Enter", {key_down(SDLK_RETURN)}, {13}},
        KeyCase{"KeypadEnter", {key_down(SDLK_KP_ENTER)}, {13}},
        KeyCase{"Escape", {key_down(SDLK_ESCAPE)}, {27}},
        KeyCase{"Backspace", {key_down(SDLK_BACKSPACE)}, {8}},
        KeyCase{"TabAndItsText", {key_down(SDLK_TAB), text("\t")}, {9}},
        KeyCase{"FunctionKey", {key_down(SDLK_F1)}, {0}},
        KeyCase{"Cursor", {key_down(SDLK_UP), key_down(SDLK_LEFT)}, {0, 0}},
        KeyCase{"Delete", {key_down(SDLK_DELETE)}, {0}},
        KeyCase{"ModifiersAlone",
                {key_down(SDLK_LSHIFT), key_down(SDLK_RSHIFT), key_down(SDLK_LCTRL), key_down(SDLK_RCTRL),
                 key_down(SDLK_LALT), key_down(SDLK_RALT), key_down(SDLK_LGUI), key_down(SDLK_CAPSLOCK)},
                {}},
        KeyCase{"AltEnterIsTheWindowsShortcut", {key_down(SDLK_RETURN, KMOD_LALT)}, {}},
        KeyCase{"CtrlLetter", {key_down(SDLK_s, KMOD_LCTRL)}, {19}},
        KeyCase{"CtrlDigitAndItsText", {key_down(SDLK_1, KMOD_LCTRL), text("1")}, {0}},
        KeyCase{"AltLetterAndItsText", {key_down(SDLK_s, KMOD_LALT), text("s")}, {0}},
        KeyCase{"AltGrCharacter", {key_down(SDLK_q, KMOD_RALT), text("@")}, {'@'}},
        KeyCase{"KeypadDigit", {key_down(SDLK_KP_5), text("5")}, {'5'}},
        KeyCase{"KeypadWithoutNumLock", {key_down(SDLK_KP_5)}, {0}},
        KeyCase{"TextBeyondAscii", {text("\xC3\xA9")}, {0}},
        KeyCase{"ClosingTheWindow", {quit()}, {quit_key}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Each signal must set the end request before any key is read, then queue exactly one key,
// quit_key. OR-ing 0x20 folds 'S' into 's' (0x73), so the check rules out both cases of that
// letter.
TEST(KeyboardSignals, InterruptTerminateAndHangupCountAsAKeyThatIsNotS) {
    keyboard_catch_signals();
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        keyboard_reset();
        EXPECT_FALSE(key_waiting());
        EXPECT_FALSE(keyboard_end_requested());
        std::raise(signal_number);
        // Seen before any key is read: a signal while loading keeps the
        // window from opening.
        EXPECT_TRUE(keyboard_end_requested());
        ASSERT_TRUE(key_waiting());
        const int key = read_key();
        EXPECT_NE(0x73, key | 0x20);
        EXPECT_EQ(quit_key, key);
        EXPECT_FALSE(key_waiting());
    }
}

// A signal while the demo loads: the window never opens (here it could not:
// the video driver named does not exist, and opening would end the test
// program), and the title then finds the key at once.
TEST(KeyboardSignals, ASignalWhileLoadingKeepsTheWindowShut) {
    // The signal is raised before display_open, and the video driver is pointed at a driver that
    // does not exist. SDL_WasInit returning 0 afterwards shows that video was never initialised.
    keyboard_catch_signals();
    keyboard_reset();
    std::raise(SIGTERM);
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    display_open();
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(quit_key, read_key());
    display_close();
    keyboard_reset();
}

// keyboard_skip_title answers one key_waiting call with true and queues nothing. Real keys pressed
// afterwards are still delivered, and keyboard_reset cancels a skip that has not been used.
TEST(KeyboardSkipTitle, AnswersTheFirstQuestionOnlyAndLeavesRealKeys) {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_EVENTS));
    keyboard_reset();
    const auto keys_read = [] {
        std::vector<int> keys;
        while (key_waiting()) keys.push_back(read_key());
        return keys;
    };
    // What the title sees: a key waiting before its first frame, which ends
    // it without reading; the frame loop then finds no key unless one came.
    keyboard_skip_title();
    EXPECT_TRUE(key_waiting());
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(std::vector<int>{}, keys_read());

    keyboard_skip_title();
    SDL_Event press = key_down(SDLK_x);
    ASSERT_EQ(1, SDL_PushEvent(&press));
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(std::vector<int>{'x'}, keys_read());  // the key pressed during loading still ends the demo

    keyboard_skip_title();
    keyboard_reset();  // a new run starts with its title
    EXPECT_FALSE(key_waiting());
    SDL_Quit();
}

// Starts from 12345 to show that installation restarts the count near 0. At 64 ticks a second one
// tick is 15.625 ms, so the two ticks counted during installation take 31.25 ms.
TEST(ClockTick, CountsSixtyFourTicksASecondFromItsInstallationToItsRemoval) {
    tick_count = 12345;
    const Clock::time_point start = Clock::now();
    clock_tick_install();
    const auto installed = Clock::now() - start;
    EXPECT_GE(tick_count.load(), 2);
    EXPECT_LT(tick_count.load(), 12345);  // counted from 0
    EXPECT_GE(installed, 30ms);           // two tick periods, 31.25 ms, were waited for

    const int32_t first = tick_count.load();
    std::this_thread::sleep_for(2s);
    // Two seconds is 128 ticks; the checks allow 8 either way.
    const int32_t counted = tick_count.load() - first;
    clock_tick_remove();
    // Deadlines on a steady clock: about 128 in 2 s, whatever the load.
    EXPECT_GE(counted, 120);
    EXPECT_LE(counted, 136);

    // Once the clock is removed the count must stay frozen.
    const int32_t stopped = tick_count.load();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(stopped, tick_count.load());
}

// The fraction is the time since the tick divided by 15.625 ms, so 7812500 ns gives 0.5. It is
// clamped to 0 for a negative time. For a full period or more it stays just below 1.0: within 1e-9
// of 1.0, but strictly less.
TEST(ClockTick, TheMomentBetweenTicksIsTheTickAndItsPartKeptBelowTheNext) {
    struct Case {
        int32_t tick;
        std::chrono::nanoseconds since_tick;
        double fraction;
    };
    const Case cases[] = {
        {0, 0ns, 0.0},
        {5, 7812500ns, 0.5},              // half of 15.625 ms
        {100, 3906250ns, 0.25},
        {7, -1ms, 0.0},                   // a clock read just before the stamp
        {7, 15625000ns, 1.0},             // the next tick is late: not past it
        {7, 2s, 1.0},
    };
    for (const Case& c : cases) {
        const Moment m = moment_after_tick(c.tick, c.since_tick);
        EXPECT_EQ(c.tick, m.tick) << c.since_tick.count();
        EXPECT_LT(m.fraction, 1.0) << c.since_tick.count();
        EXPECT_NEAR(c.fraction, m.fraction, 1e-9) << c.since_tick.count();
    }
    // Moments only go on.
    const struct {
        Moment last, now;
        bool now_kept;
    } orders[] = {
        {{3, 0.5}, {3, 0.75}, true},
        {{3, 0.5}, {4, 0.0}, true},
        {{3, 0.5}, {3, 0.5}, true},
        {{3, 0.5}, {3, 0.25}, false},
        {{3, 0.9}, {2, 0.95}, false},
    };
    for (const auto& c : orders) {
        const Moment kept = moment_no_earlier(c.last, c.now);
        const Moment expected = c.now_kept ? c.now : c.last;
        EXPECT_EQ(expected.tick, kept.tick) << c.last.tick << " " << c.now.tick;
        EXPECT_EQ(expected.fraction, kept.fraction) << c.last.tick << " " << c.now.tick;
    }
}

// Each moment is read between two loads of the tick count, so its tick must lie between them.
// Successive moments must never go backwards.
TEST(ClockTick, TheMomentFollowsTheTickCount) {
    clock_tick_install();
    Moment last{0, 0.0};
    for (int i = 0; i < 40; ++i) {
        const int32_t before = tick_count.load();
        const Moment m = clock_tick_moment();
        const int32_t after = tick_count.load();
        EXPECT_LE(before, m.tick);
        EXPECT_LE(m.tick, after);
        EXPECT_GE(m.fraction, 0.0);
        EXPECT_LT(m.fraction, 1.0);
        // Read in order, the moments never go back.
        EXPECT_TRUE(m.tick > last.tick || (m.tick == last.tick && m.fraction >= last.fraction))
            << last.tick << "+" << last.fraction << " then " << m.tick << "+" << m.fraction;
        last = m;
        std::this_thread::sleep_for(3ms);
    }
    clock_tick_remove();
    EXPECT_GE(last.tick, 2);
}

// The 4:3 box is centred in the output. For example, 1920x1080 gives a height of 1080, a width of
// 1440 and x = (1920 - 1440) / 2 = 240. Each scaled size is the smallest multiple of 320 (for
// width) or 200 (for height) that is at least the box size: 1440 becomes 1600 and 1080 becomes
// 1200. Odd halves round down, so 640 - 533 = 107 gives x = 53.
TEST(PictureLayout, FourToThreeLetterboxAndTheWholeMultipleThatCoversIt) {
    struct Case {
        int output_width, output_height;
        PictureLayout expected;
    };
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720, 960, 800}},
        {1920, 1080, {240, 0, 1440, 1080, 1600, 1200}},
        {1000, 1000, {0, 125, 1000, 750, 1280, 800}},
        {320, 240, {0, 0, 320, 240, 320, 400}},
        {640, 400, {53, 0, 533, 400, 640, 400}},
        {200, 100, {33, 0, 133, 100, 320, 200}},
    };
    for (const Case& c : cases) {
        const PictureLayout got = picture_layout(c.output_width, c.output_height);
        const PictureLayout& e = c.expected;
        EXPECT_EQ(e.x, got.x) << c.output_width << "x" << c.output_height;
        EXPECT_EQ(e.y, got.y) << c.output_width << "x" << c.output_height;
        EXPECT_EQ(e.width, got.width) << c.output_width << "x" << c.output_height;
        EXPECT_EQ(e.height, got.height) << c.output_width << "x" << c.output_height;
        EXPECT_EQ(e.scaled_width, got.scaled_width) << c.output_width << "x" << c.output_height;
        EXPECT_EQ(e.scaled_height, got.scaled_height) << c.output_width << "x" << c.output_height;
    }
}

// The cases agree with min(width / 320, height / 240), kept within 1 to 8. For example, 1920x1080
// gives min(6, 4) = 4, 0x0 gives 1, and 16384x16384 is capped at 8.
TEST(PictureLayout, DetailIsTheLargestWhose320Kx240KFitsThePictureArea) {
    struct Case {
        int output_width, output_height, detail;
    };
    const Case cases[] = {
        {320, 240, 1},   {639, 479, 1},   {640, 480, 2},   {960, 720, 3},    {1280, 720, 3},
        {1920, 1080, 4}, {1920, 1440, 6}, {2560, 1440, 6}, {2560, 1920, 8},  {3840, 2160, 8},
        {800, 2000, 2},  {200, 100, 1},   {0, 0, 1},       {16384, 16384, 8}, {1279, 960, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.detail, window_detail_fit(c.output_width, c.output_height))
            << c.output_width << "x" << c.output_height;
}

// The window is 960x720 when the desktop holds it, otherwise the largest multiple of 320x240 that
// fits, and never smaller than 320x240. For example, 1280x700 allows only two times 240 in height,
// so it gives 640x480.
TEST(PictureLayout, InitialWindowIs960x720OrTheLargestMultipleThatFits) {
    struct Case {
        int desktop_width, desktop_height, width, height;
    };
    const Case cases[] = {{1920, 1080, 960, 720}, {960, 720, 960, 720}, {800, 600, 640, 480},
                          {1280, 700, 640, 480},  {639, 479, 320, 240}, {200, 100, 320, 240}};
    for (const Case& c : cases) {
        int width = 0, height = 0;
        initial_window_size(c.desktop_width, c.desktop_height, width, height);
        EXPECT_EQ(c.width, width) << c.desktop_width << "x" << c.desktop_height;
        EXPECT_EQ(c.height, height) << c.desktop_width << "x" << c.desktop_height;
    }
}

// The run sequence's music steps with a song that ends after 0.96 s, on
// the real tick thread and an SDL audio driver.
bool play_ending_song_for(std::chrono::milliseconds how_long, const char* driver) {
    // The driver is chosen through the environment before the music starts, and the variable is
    // removed at the end.
    setenv("SDL_AUDIODRIVER", driver, 1);
    clock_tick_install();
    play_short_song();
    EXPECT_NE(nullptr, music_player.module);
    bool ended = false;
    const Clock::time_point end = Clock::now() + how_long;
    // Polls every 10 ms until the song reports its end or the time runs out.
    while (Clock::now() < end) {
        ended = music_song_ended();
        if (ended) break;
        std::this_thread::sleep_for(10ms);
    }
    // The tick thread is removed before the music is shut down.
    clock_tick_remove();
    music_shutdown();
    unsetenv("SDL_AUDIODRIVER");
    return ended;
}

TEST(SdlMusic, ADeviceTakesTheSongToItsEnd) {
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(play_ending_song_for(10s, "dummy"));
    EXPECT_GE(Clock::now() - start, 900ms);  // played at its own pace
}

// When no audio device can be opened, the song never reports its end within 2.5 s. stderr must
// hold exactly one line: the fixed prefix, SDL's reason (which names the driver) and the fixed
// ending.
TEST(SdlMusic, WithoutADeviceTheSongNeverEndsAndOneLineSaysWhy) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(play_ending_song_for(2500ms, "no-such-driver"));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string ending = "; the demo runs without sound\n";
    EXPECT_EQ(0u, said.find("taluvern: cannot start the sound (")) << said;
    EXPECT_NE(std::string::npos, said.find("no-such-driver")) << said;  // SDL names the driver
    ASSERT_GE(said.size(), ending.size()) << said;
    EXPECT_EQ(ending, said.substr(said.size() - ending.size())) << said;
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
}

}  // namespace
