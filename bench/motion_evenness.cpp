// How evenly the fish and the background move from frame to frame, in the
// original motion and in smooth motion, from the scene itself (no pictures):
//
//   taluvern_bench_motion [SECONDS [SKIP]]   (default 8 and 3)
//
// For 60 and 144 frames a second at detail 1 and 4 it runs the animation
// without the title for SECONDS and measures the frames after the first
// SKIP seconds (the fish comes into view after about 2.5 s):
//   background still  share of frames whose background window (the camera
//                     in pixels of the detail) stands where it stood in the
//                     frame before, among the frames in which the camera
//                     moves (its smooth position changed: not held at the
//                     edge of the picture);
//   background cv     coefficient of variation (standard deviation over
//                     mean) of the window's step over those frames;
//   fish cv           the same for the fish's step in the world (its nose).
// The mean steps are in original pixels (3 units); 0 cv is perfectly even.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "flow/frame_clock.h"
#include "raster/raster_state.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/motion.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"

namespace {

struct Sample {
    double window_x, window_y;  // original pixels
    Vec3i fish;
    Vec3i camera;
};

struct Spread {
    double mean, cv;
};

Spread spread(const std::vector<double>& values) {
    if (values.empty()) return {0, 0};
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(values.size()));
    return {mean, mean > 0 ? deviation / mean : 0};
}

double length(double x, double y, double z = 0) { return std::sqrt(x * x + y * y + z * z); }

std::vector<Sample> run(int frame_rate, int detail, bool smooth, int seconds, int skip_seconds) {
    raster_init(detail);
    scene_reset();
    scene_init();
    tick_count = 0;
    fish_update();  // the title's step
    if (smooth) motion_begin(0);
    std::vector<Sample> samples;
    for (int64_t n = 0; n < int64_t{seconds} * frame_rate; ++n) {
        const Moment m = moment_of_present(n, frame_rate);
        if (smooth) {
            motion_simulate_to(m.tick + 1);
            motion_pose_at(m);
        } else {
            tick_count = m.tick;
            fish_update();
        }
        if (n < int64_t{skip_seconds} * frame_rate) continue;
        samples.push_back({static_cast<double>(camera_pixel_x()) / detail,
                           static_cast<double>(camera_pixel_y()) / detail, scene.fish.position, scene.camera_position});
    }
    return samples;
}

// `moving`: the smooth run's samples, whose camera tells which frames count.
void measure(const std::vector<Sample>& samples, const std::vector<Sample>& moving, int frame_rate, int detail,
             bool smooth) {
    int moved = 0;
    int still = 0;
    std::vector<double> window_steps;
    std::vector<double> fish_steps;
    for (size_t i = 1; i < samples.size(); ++i) {
        const Sample& a = samples[i - 1];
        const Sample& b = samples[i];
        fish_steps.push_back(length(b.fish.x - static_cast<double>(a.fish.x), b.fish.y - static_cast<double>(a.fish.y),
                                    b.fish.z - static_cast<double>(a.fish.z)) /
                             units_per_background_pixel);
        if (moving[i].camera.x == moving[i - 1].camera.x && moving[i].camera.y == moving[i - 1].camera.y) continue;
        ++moved;
        const double step = length(b.window_x - a.window_x, b.window_y - a.window_y);
        still += step == 0;
        window_steps.push_back(step);
    }
    const Spread window = spread(window_steps);
    const Spread fish = spread(fish_steps);
    std::printf("%4d %6d %-8s %9.1f%% %10.3f %6.2f %10.3f %6.2f\n", frame_rate, detail, smooth ? "smooth" : "original",
                moved > 0 ? 100.0 * still / moved : 0.0, window.mean, window.cv, fish.mean, fish.cv);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 8;
    const int skip_seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::printf("no title, %d s of the demo, measured after its first %d s\n", seconds, skip_seconds);
    std::printf("%4s %6s %-8s %10s %17s %17s\n", "fps", "detail", "motion", "bg still", "bg step (mean cv)",
                "fish step (mean cv)");
    for (int frame_rate : {60, 144})
        for (int detail : {1, 4}) {
            const std::vector<Sample> smooth = run(frame_rate, detail, true, seconds, skip_seconds);
            measure(run(frame_rate, detail, false, seconds, skip_seconds), smooth, frame_rate, detail, false);
            measure(smooth, smooth, frame_rate, detail, true);
        }
    return 0;
}
