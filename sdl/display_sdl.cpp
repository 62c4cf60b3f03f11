// The 320x200 indexed picture in an SDL window, 4:3, scaled sharp but even.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "flow/error_line.h"
#include "assets/palette.h"
#include "flow/platform.h"
#include "raster/present.h"
#include "sdl/display_sdl.h"

namespace {

using Clock = std::chrono::steady_clock;
// At most display_refresh_rate frames a second: the fish's per-frame
// steering and body chain assume frames that far apart.
constexpr std::chrono::nanoseconds frame_period{1000000000 / display_refresh_rate};

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;  // 320x200, shown with nearest-neighbour
SDL_Texture* scaled = nullptr;   // whole multiple of 320x200, shown with linear filtering
int scaled_width = 0;
int scaled_height = 0;
bool render_targets = false;
uint32_t colours[256];  // ARGB of the uploaded palette
Clock::time_point next_frame;
int chosen_width = 0;  // 0: from the desktop
int chosen_height = 0;
bool chosen_fullscreen = false;

void destroy_all() {
    if (scaled != nullptr) SDL_DestroyTexture(scaled);
    if (picture != nullptr) SDL_DestroyTexture(picture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    scaled = nullptr;
    picture = nullptr;
    renderer = nullptr;
    window = nullptr;
    scaled_width = scaled_height = 0;
}

[[noreturn]] void fail(const char* what) {
    error_line(std::string(what) + ": " + SDL_GetError());
    platform_exit(1);
}

bool ensure_scaled(int width, int height) {
    if (scaled != nullptr && scaled_width == width && scaled_height == height) return true;
    if (scaled != nullptr) SDL_DestroyTexture(scaled);
    scaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (scaled == nullptr) {
        scaled_width = scaled_height = 0;
        return false;
    }
    SDL_SetTextureScaleMode(scaled, SDL_ScaleModeLinear);
    scaled_width = width;
    scaled_height = height;
    return true;
}

void show() {
    if (window == nullptr) return;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < screen_height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* source = visible_frame_buffer + y * screen_width;
            for (int x = 0; x < screen_width; ++x) row[x] = colours[source[x]];
        }
        SDL_UnlockTexture(picture);
    }
    int output_width, output_height;
    SDL_GetRendererOutputSize(renderer, &output_width, &output_height);
    const PictureLayout layout = picture_layout(output_width, output_height);
    const SDL_Rect destination{layout.x, layout.y, layout.width, layout.height};

    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (render_targets && ensure_scaled(layout.scaled_width, layout.scaled_height) &&
        SDL_SetRenderTarget(renderer, scaled) == 0) {
        // Whole pixels first, so every row and column is equally thick;
        // then the small remaining step down with filtering.
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, scaled, nullptr, &destination);
    } else {
        SDL_RenderCopy(renderer, picture, nullptr, &destination);
    }
    SDL_RenderPresent(renderer);
}

}  // namespace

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
    layout.scaled_width = screen_width * std::max(1, (layout.width + screen_width - 1) / screen_width);
    layout.scaled_height = screen_height * std::max(1, (layout.height + screen_height - 1) / screen_height);
    return layout;
}

void vga_set_graphics_mode() {
    if (window != nullptr) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("cannot open the display");
    std::memset(visible_frame_buffer, 0, screen_size);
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
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    render_targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                screen_height);
    if (picture == nullptr) fail("cannot draw into the window");
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    SDL_ShowCursor(SDL_DISABLE);
    show();
    next_frame = Clock::now();
}

void vga_set_text_mode() {
    if (window == nullptr) return;
    destroy_all();
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void vga_upload_palette(const uint8_t* palette) {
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
    show();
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
