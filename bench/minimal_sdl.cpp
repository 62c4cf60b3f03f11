// The yardstick for the window's cost: the least an SDL program can do to
// show a changing 320x200 picture in a 960x720 window.  Each frame it
// writes the picture into a streaming texture and lets the renderer stretch
// it over the window in one pass, at most 70 frames a second, with the same
// renderer flags as the demo.  Runs until it is signalled.
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>

namespace {
volatile std::sig_atomic_t stop = 0;
void on_signal(int) { stop = 1; }
}  // namespace

int main(int, char**) {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    std::signal(SIGINT, on_signal);  // SDL takes them over at start-up
    std::signal(SIGTERM, on_signal);
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) return 1;
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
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
            for (int y = 0; y < 200; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < 320; ++x) row[x] = 0xFF000000u | ((x + frame) & 255) << 8 | ((y + frame) & 255);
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
