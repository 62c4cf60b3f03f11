// The yardstick for the window's cost: the least an SDL program can do to
// show a changing picture (320x200, or --picture WxH) in a window (960x720,
// --window WxH, or --fullscreen on the desktop).  Each frame it writes the
// picture into a streaming texture and lets the renderer stretch it over the
// window in one pass, at most 70 frames a second, with the same renderer
// flags as the demo.  Runs until it is signalled.
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {
volatile std::sig_atomic_t stop = 0;
void on_signal(int) { stop = 1; }

bool read_size(const char* text, int& width, int& height) {
    return std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0 && width <= 16384 &&
           height <= 16384;
}
}  // namespace

int main(int argc, char** argv) {
    int window_width = 960, window_height = 720, picture_width = 320, picture_height = 200;
    Uint32 flags = SDL_WINDOW_RESIZABLE;  // as the demo's: a window manager grants fullscreen only then
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fullscreen") == 0) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--window") == 0) {
            if (!read_size(argv[++i], window_width, window_height)) return 2;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--picture") == 0) {
            if (!read_size(argv[++i], picture_width, picture_height)) return 2;
        } else {
            std::fprintf(stderr, "usage: taluvern_minimal_sdl [--window WxH] [--fullscreen] [--picture WxH]\n");
            return 2;
        }
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    std::signal(SIGINT, on_signal);  // SDL takes them over at start-up
    std::signal(SIGTERM, on_signal);
    SDL_Window* window =
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_width, window_height, flags);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) return 1;
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             picture_width, picture_height);
    if (picture == nullptr) return 1;
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);

    const std::chrono::nanoseconds period{1000000000 / 70};
    auto next = std::chrono::steady_clock::now();
    for (uint32_t frame = 0; stop == 0; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            if (event.type == SDL_QUIT) stop = 1;
        void* pixels;
        int pitch;
        if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < picture_height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < picture_width; ++x)
                    row[x] = 0xFF000000u | ((x + frame) & 255) << 8 | ((y + frame) & 255);
            }
            SDL_UnlockTexture(picture);
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        next += period;
        std::this_thread::sleep_until(next);
    }
    SDL_Quit();
    return 0;
}
