// The indexed picture (320K x 200K at detail K) in an SDL window, 4:3,
// scaled sharp but even; the detail follows the window's size when asked.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "assets/palette.h"
#include "flow/detail_change.h"
#include "flow/motion.h"
#include "flow/platform.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "sdl/clock_tick_sdl.h"
#include "sdl/display_sdl.h"
#include "sdl/keyboard_sdl.h"
#include "sdl/window_picture.h"
#include "system/stderr_line.h"
#ifdef TALUVERN_X11
#include "sdl/x_display.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;
// At most display_refresh_rate frames a second: the fish's per-frame
// steering and body chain assume frames that far apart.
constexpr std::chrono::nanoseconds frame_period{1000000000 / display_refresh_rate};

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
// The picture as make_window_picture makes it for the present destination.
SDL_Texture* picture = nullptr;
WindowPicture picture_size{};
uint32_t colours[256];  // ARGB of the uploaded palette
Clock::time_point next_frame;
// Smooth motion: frames follow the display.  The own deadline, at the
// desktop's refresh rate, counts only once vsync is seen not to pace:
// slightly off the true rate it would fight vsync and drop frames.
std::chrono::nanoseconds smooth_frame_period{1000000000 / 60};
bool vsync_paces = true;
int quick_frames = 0;  // frames in a row that came far faster than the display
Clock::time_point last_frame_end;
constexpr int quick_frames_to_distrust = 8;
int chosen_width = 0;  // 0: from the desktop
int chosen_height = 0;
bool chosen_fullscreen = false;
// The display went away: the exit that follows at once must not talk to it.
bool display_gone = false;
int asked_detail = 1;  // --detail K, or max_raster_detail for auto
bool detail_auto = false;
bool said_too_small = false;
// The output size the detail was last chosen for (-1: not yet).
int detail_output_width = -1;
int detail_output_height = -1;

void destroy_all() {
    if (picture != nullptr) SDL_DestroyTexture(picture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    picture = nullptr;
    picture_size = WindowPicture{};
    renderer = nullptr;
    window = nullptr;
}

[[noreturn]] void fail(const char* what) {
    stderr_line(std::string(what) + ": " + SDL_GetError());
    platform_exit(1);
}

bool ensure_picture(const WindowPicture& size) {
    if (picture != nullptr && picture_size.width == size.width && picture_size.height == size.height &&
        picture_size.smooth == size.smooth) {
        picture_size = size;  // the texture fits: only the source may differ
        return true;
    }
    if (picture != nullptr) SDL_DestroyTexture(picture);
    picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    if (picture == nullptr) {
        picture_size = WindowPicture{};
        return false;
    }
    SDL_SetTextureScaleMode(picture, size.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    picture_size = size;
    return true;
}

// The rows are made to the destination's height here, so the renderer draws
// once: widening by whole pixels, or narrowing a whole multiple slightly
// with filtering.  (Two passes through a target texture cost a software
// renderer more than the whole frame.)
void show() {
    if (window == nullptr) return;
    int output_width, output_height;
    SDL_GetRendererOutputSize(renderer, &output_width, &output_height);
    const PictureLayout layout = picture_layout(output_width, output_height);
    const SDL_Rect destination{layout.x, layout.y, layout.width, layout.height};
    if (!ensure_picture(window_picture_for(layout.width, layout.height, raster.screen_width, raster.screen_height)))
        fail("cannot draw into the window");
    void* pixels;
    int pitch;
    if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) == 0) {
        make_window_picture(raster.visible_frame_buffer, colours, picture_size, static_cast<uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(picture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, nullptr, &destination);
    SDL_RenderPresent(renderer);
}

// The detail for an output of the given size: what was asked, or less when
// it does not fit; an explicit K that does not fit is said once.
int detail_for_output(int output_width, int output_height) {
    const int detail = std::min(asked_detail, window_detail_fit(output_width, output_height));
    if (detail < asked_detail && !detail_auto && !said_too_small) {
        stderr_line("the window is too small for --detail " + std::to_string(asked_detail) + "; drawing at detail " +
                    std::to_string(detail));
        said_too_small = true;
    }
    return detail;
}

// Between frames: the detail follows the window's size (resized, fullscreen).
void follow_output_size() {
    if (asked_detail == 1 || window == nullptr || display_gone) return;
    int output_width, output_height;
    if (SDL_GetRendererOutputSize(renderer, &output_width, &output_height) != 0) return;
    if (output_width == detail_output_width && output_height == detail_output_height) return;
    detail_output_width = output_width;
    detail_output_height = output_height;
    const int detail = detail_for_output(output_width, output_height);
    // Natively the art is always there; were it not, the present detail stays.
    if (detail != raster.detail) change_demo_detail(detail);
}

}  // namespace

void display_choose_detail(int detail, bool automatic) {
    asked_detail = std::clamp(detail, 1, max_raster_detail);
    detail_auto = automatic;
}

int window_detail_fit(int output_width, int output_height) {
    const PictureLayout layout = picture_layout(output_width, output_height);
    const int fit = std::min(layout.width / 320, layout.height / 240);
    return std::clamp(fit, 1, max_raster_detail);
}

int display_start_detail() {
    if (asked_detail == 1) return 1;
    int width = chosen_fullscreen ? 0 : chosen_width;
    int height = chosen_fullscreen ? 0 : chosen_height;
    if (width == 0 || height == 0) {
        // The desktop's size, asked before the window opens; when that
        // fails the window's own opening says why.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
        SDL_Rect desktop{0, 0, 960, 720};
        if (chosen_fullscreen) {
            SDL_DisplayMode mode;
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0) desktop = SDL_Rect{0, 0, mode.w, mode.h};
            width = desktop.w;
            height = desktop.h;
        } else {
            if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
            initial_window_size(desktop.w, desktop.h, width, height);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return detail_for_output(width, height);
}

void initial_window_size(int desktop_width, int desktop_height, int& width, int& height) {
    const int multiple = std::max(1, std::min({3, desktop_width / 320, desktop_height / 240}));
    width = 320 * multiple;
    height = 240 * multiple;
}

PictureLayout picture_layout(int output_width, int output_height) {
    PictureLayout layout{};
    output_width = std::max(output_width, 1);
    output_height = std::max(output_height, 1);
    if (static_cast<int64_t>(output_width) * 3 >= static_cast<int64_t>(output_height) * 4) {
        layout.height = output_height;
        layout.width = std::max(1, static_cast<int>((static_cast<int64_t>(output_height) * 4 + 1) / 3));
        layout.width = std::min(layout.width, output_width);
    } else {
        layout.width = output_width;
        layout.height = std::max(1, static_cast<int>((static_cast<int64_t>(output_width) * 3 + 2) / 4));
        layout.height = std::min(layout.height, output_height);
    }
    layout.x = (output_width - layout.width) / 2;
    layout.y = (output_height - layout.height) / 2;
    layout.scaled_width =
        raster.screen_width * std::max(1, (layout.width + raster.screen_width - 1) / raster.screen_width);
    layout.scaled_height =
        raster.screen_height * std::max(1, (layout.height + raster.screen_height - 1) / raster.screen_height);
    return layout;
}

namespace {

// SDL falls back to drivers that show nothing when it finds no display;
// the demo would then run unseen.  They count only when asked for by name.
bool shows_nothing(const char* driver) {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return false;
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// The pacing of smooth motion, and the moment of the first frame: the title
// starts the tick count afresh just before it.
void start_smooth_pacing() {
    SDL_RenderSetVSync(renderer, 1);  // where the renderer was made without it
    SDL_RendererInfo info;
    vsync_paces = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                  std::strcmp(info.name, "software") != 0;  // claims vsync, shows at once
    quick_frames = 0;
    SDL_DisplayMode mode;
    int rate = 0;
    const int index = SDL_GetWindowDisplayIndex(window);
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0) rate = mode.refresh_rate;
    smooth_frame_period = std::chrono::nanoseconds{1000000000 / (rate > 0 ? rate : 60)};
    motion.moment = Moment{0, 0.0};
}

void smooth_frame_presented() {
    show();
    follow_output_size();
    Clock::time_point now = Clock::now();
    if (vsync_paces) {
        quick_frames = now - last_frame_end < smooth_frame_period * 3 / 4 ? quick_frames + 1 : 0;
        if (quick_frames >= quick_frames_to_distrust) vsync_paces = false;
        next_frame = now;
    } else {
        next_frame += smooth_frame_period;
        if (next_frame < now - smooth_frame_period)
            next_frame = now;  // far behind: start afresh instead of hurrying
        else
            std::this_thread::sleep_until(next_frame);
        now = Clock::now();
    }
    last_frame_end = now;
    // The next frame is drawn at the moment it is begun.
    motion.moment = moment_no_earlier(motion.moment, clock_tick_moment());
}

}  // namespace

void display_lost() { display_gone = true; }

void display_open() {
    if (window != nullptr) return;
    // A signal that came while the demo was loading ends it before any
    // window is shown: the title sees it as a key at once.
    if (keyboard_end_requested()) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("cannot open the display");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (shows_nothing(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no display found (DISPLAY and WAYLAND_DISPLAY are unset or unusable)");
        fail("cannot open the display");
    }
#ifdef TALUVERN_X11
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) watch_x_display();
#endif
    std::memset(raster.visible_frame_buffer, 0, raster.screen_size);
    std::fill(std::begin(colours), std::end(colours), 0xFF000000u);

    SDL_Rect desktop{0, 0, 960, 720};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
    int width = chosen_width, height = chosen_height;
    if (width == 0 || height == 0) initial_window_size(desktop.w, desktop.h, width, height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (chosen_fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("TALU VERN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) fail("cannot open the window");
    SDL_SetWindowMinimumSize(window, 320, 240);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) fail("cannot draw into the window");
    SDL_ShowCursor(SDL_DISABLE);
    if (motion.choice == MotionChoice::smooth) start_smooth_pacing();
    show();
    next_frame = Clock::now();
    last_frame_end = next_frame;
}

void display_close() {
    if (window == nullptr || display_gone) return;
    destroy_all();
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void display_set_palette(const uint8_t* palette) {
    for (int i = 0; i < 256; ++i) {
        uint32_t argb = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            argb |= uint32_t{widen_dac_value(palette[3 * i + c] & 63u)} << (16 - 8 * c);
        }
        colours[i] = argb;
    }
    show();  // the picture on the screen changes colour at once
}

void display_frame_presented() {
    if (motion.choice == MotionChoice::smooth) return smooth_frame_presented();
    show();
    follow_output_size();
    // The program's own deadline: vsync may be missing or not wait at all.
    next_frame += frame_period;
    const Clock::time_point now = Clock::now();
    if (next_frame < now - frame_period)
        next_frame = now;  // far behind: start afresh instead of hurrying
    else
        std::this_thread::sleep_until(next_frame);
}

void display_choose(int width, int height, bool fullscreen) {
    chosen_width = width;
    chosen_height = height;
    chosen_fullscreen = fullscreen;
}

void display_toggle_fullscreen() {
    if (window == nullptr) return;
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
